/*
 * Decides when two lookup values count as equal and builds the indexes that find the first equal
 * key without a scan. EqualityIndex splits its keys into lower-cased texts and plain numbers when
 * it is built; findFirst probes those parts and keeps the lowest position. The text forms of
 * non-text keys are added by the first text lookup, inside a const method, so a finished index
 * still changes once. OrderIndex maps each key's orderKey text to its first and last position, and
 * cacheKey names the range an index was built from.
 */
#include "functions/lookup_equality.hpp"

#include <bit>

#include "tavro/bit_cast.hpp"
#include "tavro/text_case.hpp"

namespace tavro::lookup {

bool lookupEqual(const Value& a, const Value& b) {
  if (isText(a) || isText(b)) return toLowerText(toText(a)) == toLowerText(toText(b));
  return compareValues(a, b) == 0;
}

namespace {

// try_emplace leaves an existing entry alone, so callers that pass rising positions keep the first
// one.
void remember(std::unordered_map<std::string, uint32_t>& m, std::string key, uint32_t i) {
  m.try_emplace(std::move(key), i);
}

// Zero and negative zero compare equal but differ in their bits, and home() hashes the bits. Both
// add and find must therefore get keys that went through here.
double normalZero(double d) {
  return d == 0 ? 0.0 : d;
}

}  // namespace

size_t NumberPositions::home(double key) const {
  // Keeps the top bits of the product: with 16 slots shift_ is 60 and the result lies in 0..15.
  return size_t((bitCast<uint64_t>(key) * 0x9E3779B97F4A7C15ull) >> shift_);
}

void NumberPositions::reserve(size_t n) {
  while ((count_ + n) * 2 > slots_.size()) grow();
}

void NumberPositions::grow() {
  std::vector<Slot> old = std::move(slots_);
  // The size stays a power of two, because probing wraps with & (size - 1) and shift_ is taken
  // from its logarithm.
  const size_t size = old.empty() ? 16 : old.size() * 2;
  slots_.assign(size, Slot{});
  shift_ = 64 - unsigned(std::countr_zero(size));
  for (const Slot& s : old)
    if (s.used) {
      // Homes depend on shift_, so every key is placed anew; old keys are distinct and need no
      // comparison.
      size_t i = home(s.key);
      while (slots_[i].used) i = (i + 1) & (size - 1);
      slots_[i] = s;
    }
}

void NumberPositions::add(double key, uint32_t pos) {
  // At least half the slots stay free, which is what ends the probe loops here and in find.
  if ((count_ + 1) * 2 > slots_.size()) grow();
  size_t i = home(key);
  for (; slots_[i].used; i = (i + 1) & (slots_.size() - 1))
    if (slots_[i].key == key) return;
  slots_[i] = Slot{key, pos, true};
  ++count_;
}

long NumberPositions::find(double key) const {
  // Before the first grow there is no slot to probe and shift_ is still 64, too wide for home().
  if (slots_.empty()) return -1;
  for (size_t i = home(key); slots_[i].used; i = (i + 1) & (slots_.size() - 1))
    if (slots_[i].key == key) return long(slots_[i].pos);
  return -1;
}

std::shared_ptr<EqualityIndex> EqualityIndex::build(std::vector<Value> keys,
                                                    std::optional<Value> firstError) {
  auto index = std::make_shared<EqualityIndex>();
  index->firstError = std::move(firstError);
  index->keys = std::move(keys);
  index->otherByNumber.reserve(index->keys.size());
  for (uint32_t i = 0; i < index->keys.size(); ++i) {
    const Value& k = index->keys[i];
    if (isError(k)) continue;
    if (isText(k)) {
      remember(index->textKeys, toLowerText(std::get<std::string>(k)), i);
    } else if (auto n = plainNumber(k)) {
      index->otherByNumber.add(normalZero(*n), i);
    }
  }
  return index;
}

const std::unordered_map<std::string, uint32_t>& EqualityIndex::otherByText() const {
  if (!otherByText_) {
    otherByText_.emplace();
    for (uint32_t i = 0; i < keys.size(); ++i)
      if (!isError(keys[i]) && !isText(keys[i]))
        remember(*otherByText_, toLowerText(toText(keys[i])), i);
  }
  return *otherByText_;
}

long EqualityIndex::findFirst(const Value& v) const {
  long best = -1;
  // A text "5" can match a text key at 3 and a number key at 1; the lower position, 1, wins.
  auto take = [&](long i) {
    if (i >= 0 && (best < 0 || i < best)) best = i;
  };
  if (isText(v)) {
    std::string t = toLowerText(std::get<std::string>(v));
    if (auto it = textKeys.find(t); it != textKeys.end()) take(long(it->second));
    const auto& others = otherByText();
    if (auto it = others.find(t); it != others.end()) take(long(it->second));
    return best;
  }
  // A number also equals a text key that reads the same, so 5 finds "5".
  if (!textKeys.empty())
    if (auto it = textKeys.find(toLowerText(toText(v))); it != textKeys.end())
      take(long(it->second));
  if (auto n = plainNumber(v)) take(otherByNumber.find(normalZero(*n)));
  return best;
}

// The prefix keeps kinds apart: the number 5 becomes "n5" and the text "5" becomes "t5", so they
// never meet.
std::string orderKey(const Value& v) {
  if (isBlank(v)) return "b";
  if (auto* d = std::get_if<double>(&v)) return "n" + toText(normalZero(*d));
  if (auto* b = std::get_if<bool>(&v)) return *b ? "l1" : "l0";
  return "t" + toLowerText(toText(v));
}

std::shared_ptr<OrderIndex> OrderIndex::build(std::vector<Value> keys) {
  auto index = std::make_shared<OrderIndex>();
  index->keys = std::move(keys);
  for (uint32_t i = 0; i < index->keys.size(); ++i) {
    const Value& k = index->keys[i];
    // Error keys get no position; they only set the flags.
    if (isError(k)) {
      index->hasError = true;
      if (isErrorOf(k, ErrorCode::Cycle) || errorText(k) == "#CYCLE!") index->hasCycle = true;
      continue;
    }
    // The pair starts as (i, i) and repeats move only its second half: a key at 2, 5 and 9 ends as
    // (2, 9).
    auto [it, inserted] = index->positions.try_emplace(orderKey(k), i, i);
    if (!inserted) it->second.second = i;
  }
  return index;
}

std::optional<LookupIndexCache::Key> cacheKey(const RangeRef& range, EvalContext& ctx,
                                              KeyLine line) {
  if (range.isSpan()) return std::nullopt;
  LookupIndexCache::Key key;
  // A range without a sheet name takes the current sheet's, so both spellings share one entry.
  key.sheet = toLowerText(range.hasSheet() ? range.sheetName() : ctx.currentSheetName());
  key.minRow = range.minRow();
  key.maxRow = range.maxRow();
  key.minCol = range.minCol();
  key.maxCol = range.maxCol();
  key.kind = int(line);
  return key;
}

}  // namespace tavro::lookup
