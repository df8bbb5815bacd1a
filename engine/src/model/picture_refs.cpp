// Pooling the picture data of object records (see picture_refs.hpp).
#include "tavro/model/picture_refs.hpp"

#include <array>
#include <cmath>
#include <string_view>

namespace tavro::model {

namespace {

constexpr std::string_view kRefs = "pictureRefs";
constexpr std::array<std::string_view, 3> kPictureKeys = {"src", "dataUrl", "fillImageDataUrl"};

}  // namespace

// Moves long picture strings out of the record into the pool and leaves their ids under
// pictureRefs. With keepRefs, ids already in the record survive for keys it does not carry;
// otherwise old ids are dropped.
void poolPictures(JsonValue& record, StringPool& pool, bool keepRefs) {
  if (!record.isObject()) return;
  JsonObject& o = record.asObject();
  JsonObject refs;
  if (const JsonValue* old = o.find(kRefs); keepRefs && old && old->isObject())
    refs = old->asObject();
  o.erase(kRefs);
  for (std::string_view key : kPictureKeys) {
    const JsonValue* v = o.find(key);
    if (!v) continue;
    // A key present in the record replaces what the pool held for it.
    refs.erase(key);
    // Short strings and values that are not strings stay in the record itself.
    if (!v->isString() || v->asString().size() < kPooledPictureMin) continue;
    refs.set(key, static_cast<double>(pool.intern(v->asString())));
    o.erase(key);
  }
  if (!refs.empty()) o.set(kRefs, std::move(refs));
}

JsonValue withPictures(const JsonValue& record, const StringPool& pool) {
  const JsonValue* refs = record.get(kRefs);
  if (!refs) return record;
  JsonValue out = record;
  JsonObject& o = out.asObject();
  o.erase(kRefs);
  if (!refs->isObject()) return out;
  for (const auto& m : refs->asObject().members()) {
    if (!m.value.isFiniteNumber()) continue;
    const double id = m.value.asNumber();
    // Ids without a pool entry are skipped: with 5 pictures, 4 is valid, while 5, -1 and 2.5 are
    // not.
    if (id < 0 || id >= static_cast<double>(pool.size()) || std::floor(id) != id) continue;
    o.set(m.key, pool.text(static_cast<std::uint32_t>(id)));
  }
  return out;
}

}  // namespace tavro::model
