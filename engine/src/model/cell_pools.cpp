/*
 * Stores each distinct text and style once and hands out small ids, so cells can hold and compare
 * numbers. Texts go through an open-addressing hash table whose slots name entries in a separate
 * list; styles are looked up by their JSON text. Ids are positions in append-only lists, so an id
 * stays valid when more is added or the table grows. A caller of probe must first make sure the
 * table has free slots.
 */
#include "tavro/model/cell_pools.hpp"

#include <algorithm>
#include <functional>

#include "tavro/model/json_text.hpp"

namespace tavro::model {

namespace {

std::uint32_t hashOf(std::string_view text) {
  // Keeps 32 bits of the standard hash. Its values may differ between program runs, so they must
  // not be saved.
  return static_cast<std::uint32_t>(std::hash<std::string_view>{}(text));
}

}  // namespace

std::uint32_t StringPool::intern(std::string_view text) {
  // At most half full, so probe runs stay short.
  if ((texts_.size() + 1) * 2 > slots_.size()) grow();
  return probe(text, hashOf(text));
}

// Gives the same ids as calling intern on each text in turn, with duplicates sharing one, but
// hashes everything up front so that memory can be fetched ahead of the probes.
void StringPool::internAll(const std::vector<std::string>& texts, std::vector<std::uint32_t>& ids) {
  ids.resize(texts.size());
  if (texts.empty()) return;
  // Room for all of them first, so that no slot moves while later probes are being fetched.
  while ((texts_.size() + texts.size() + 1) * 2 > slots_.size()) grow();
  std::vector<std::uint32_t> hashes(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) hashes[i] = hashOf(texts[i]);
  const std::size_t mask = slots_.size() - 1;
  // Three fetches ahead of each probe: its slot, then the text record the slot names, then
  // the characters.
  constexpr std::size_t kSlotAhead = 12;
  // The distances must fall from stage to stage, because each fetch reads what the one before it
  // brought in.
  constexpr std::size_t kRecordAhead = 8;
  constexpr std::size_t kTextAhead = 4;
  const auto slotOf = [&](std::size_t i) -> const Slot& { return slots_[hashes[i] & mask]; };
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i + kSlotAhead < texts.size()) __builtin_prefetch(&slotOf(i + kSlotAhead));
    if (i + kRecordAhead < texts.size()) {
      if (const Slot& s = slotOf(i + kRecordAhead); s.id1 != 0)
        __builtin_prefetch(&texts_[s.id1 - 1]);
    }
    if (i + kTextAhead < texts.size()) {
      if (const Slot& s = slotOf(i + kTextAhead); s.id1 != 0)
        __builtin_prefetch(texts_[s.id1 - 1].data());
    }
    ids[i] = probe(texts[i], hashes[i]);
  }
}

std::uint32_t StringPool::probe(std::string_view text, std::uint32_t hash) {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    Slot& slot = slots_[i];
    // Entries are not removed, so a free slot proves that the text is absent and is the right
    // place to add it. The table is kept at most half full, which guarantees that this loop ends.
    if (slot.id1 == 0) {
      const auto id = static_cast<std::uint32_t>(texts_.size());
      texts_.emplace_back(text);
      bytes_ += text.size();
      // The id is stored plus one so that 0 can mark a free slot.
      slot = Slot{id + 1, hash};
      return id;
    }
    // Comparing hashes first avoids most text comparisons; the text still decides, as different
    // texts can share a hash.
    if (slot.hash == hash && texts_[slot.id1 - 1] == text) return slot.id1 - 1;
  }
}

void StringPool::grow() {
  // Sizes start at 64 and double, so they stay powers of two, which the masks used in place of a
  // remainder depend on.
  std::vector<Slot> next(std::max<std::size_t>(64, slots_.size() * 2));
  const std::size_t mask = next.size() - 1;
  for (const Slot& slot : slots_) {
    if (slot.id1 == 0) continue;
    std::size_t i = slot.hash & mask;
    while (next[i].id1 != 0) i = (i + 1) & mask;
    // Stored hashes place the entries again without reading the texts. They are known to be
    // distinct, so no comparison is needed.
    next[i] = slot;
  }
  slots_ = std::move(next);
}

// Takes id 0 for an empty style, so that 0 in a cell can mean no style. It is not entered in the
// lookup, so an interned empty object gets an id of its own.
StylePool::StylePool() { styles_.emplace_back(); }

std::uint32_t StylePool::intern(const JsonObject& style) {
  std::string key;
  appendJson(key, JsonValue(style), false);
  if (auto it = ids_.find(key); it != ids_.end()) return it->second;
  const auto id = static_cast<std::uint32_t>(styles_.size());
  styles_.push_back(style);
  ids_.emplace(std::move(key), id);
  return id;
}

}  // namespace tavro::model
