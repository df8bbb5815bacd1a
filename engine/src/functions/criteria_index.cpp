/*
 * Prepares ranges so that conditional aggregations need not test each cell against each criterion.
 * CriteriaColumn gives equal values one id and keeps ids sorted by number and by folded text, so
 * select finds the matching ids by binary search. ValueColumn holds the numbers to aggregate.
 * MatchPlan combines one selection per column and lets the most selective one drive the search. At
 * the end, cachedColumn reads a range, builds either column and shares it through the evaluation
 * context's lookup cache.
 */
#include "functions/criteria_index.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>
#include <unordered_map>

#include "tavro/coerce.hpp"
#include "tavro/lookup_index.hpp"
#include "tavro/text_case.hpp"

namespace tavro {

namespace {

// Marks an id not yet assigned, and in NumberIds also an empty slot.
constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Distinct numbers by their bits: open addressing, kept at most half full.
class NumberIds {
 public:
  // Returns the id slot for a number. A new one comes back as kNone, and the caller must assign it
  // before the next call, since an unassigned slot still looks empty. The next call may also grow
  // the table and leave the reference dangling.
  uint32_t& at(double d) {
    // With 64 slots, the 33rd number triggers the growth (33 * 2 > 64). The free half guarantees
    // that probing ends.
    if ((used_ + 1) * 2 > slots_.size()) grow();
    uint64_t bits;
    // Comparing bits lets a NaN find its own slot again, and gives 0.0 and -0.0 separate ids,
    // which the numeric order later treats as equal.
    std::memcpy(&bits, &d, sizeof bits);
    for (size_t i = hash(bits);; i = (i + 1) & (slots_.size() - 1)) {
      Slot& s = slots_[i];
      if (s.id == kNone) {
        s.bits = bits;
        ++used_;
        return s.id;
      }
      if (s.bits == bits) return s.id;
    }
  }

 private:
  struct Slot {
    uint64_t bits = 0;
    uint32_t id = kNone;
  };
  size_t hash(uint64_t x) const {
    // Small whole numbers have zeros in their low bits as doubles, and the mask keeps just the low
    // bits, so the high ones are mixed down first.
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    return size_t(x) & (slots_.size() - 1);
  }
  void grow() {
    std::vector<Slot> old = std::move(slots_);
    // The size must stay a power of two, because hash and the probing wrap with a mask.
    slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
    for (const Slot& s : old) {
      if (s.id == kNone) continue;
      size_t i = hash(s.bits);
      while (slots_[i].id != kNone) i = (i + 1) & (slots_.size() - 1);
      // Entries are distinct already, so each goes to the first free slot without a comparison.
      slots_[i] = s;
    }
  }
  std::vector<Slot> slots_;
  size_t used_ = 0;
};

// Appends the part of `order` (n ids ascending by the compared key, [lo, hi) equal to the
// operand) that the operator selects.
void appendByOp(Criterion::Op op, const uint32_t* order, size_t n, size_t lo, size_t hi,
                std::vector<uint32_t>& out) {
  // With keys 1, 5, 5, 8 and the operand 5, lo is 1 and hi is 3: "<=" takes the first three and
  // ">" the last one. An operand that does not occur has lo == hi, so "=" takes nothing and "<>"
  // takes all.
  const auto add = [&](size_t a, size_t b) { out.insert(out.end(), order + a, order + b); };
  switch (op) {
    case Criterion::Op::Eq:
      add(lo, hi);
      break;
    case Criterion::Op::Ne:
      add(0, lo);
      add(hi, n);
      break;
    case Criterion::Op::Lt:
      add(0, lo);
      break;
    case Criterion::Op::Le:
      add(0, hi);
      break;
    case Criterion::Op::Gt:
      add(hi, n);
      break;
    case Criterion::Op::Ge:
      add(lo, n);
      break;
  }
}

}  // namespace

// ---- criteria columns ----

CriteriaColumn::CriteriaColumn(std::span<const Value> values) : size_(values.size()) {
  ids_.resize(size_);
  NumberIds numbers;
  // Views into `values`, which outlive the construction.
  std::unordered_map<std::string_view, uint32_t> texts;
  // Blank, FALSE, TRUE, and any other kind (they all read as the empty text and no number).
  uint32_t fixed[4] = {kNone, kNone, kNone, kNone};
  for (size_t pos = 0; pos < size_; ++pos) {
    const Value& v = values[pos];
    uint32_t* id = nullptr;
    // The cases follow the order of the alternatives in Value, so reordering those means changing
    // this switch.
    switch (v.index()) {
      case 0:
        id = &fixed[0];
        break;
      case 1:
        id = &numbers.at(std::get<double>(v));
        break;
      case 2:
        id = &fixed[std::get<bool>(v) ? 2 : 1];
        break;
      case 3:
        // Texts are told apart with their case: "A" and "a" get two ids and meet again in the
        // folded order.
        id = &texts.try_emplace(std::get<std::string>(v), kNone).first->second;
        break;
      default:
        if (isError(v)) {
          // One error ends the preparation and leaves the error and the size but no ids, so
          // firstError has to be checked before selecting.
          firstError_ = v;
          ids_ = {};
          distinct_ = {};
          return;
        }
        id = &fixed[3];
    }
    // First occurrence: the next id is the index its entry gets in distinct_. NaN is free to mean
    // "no number" because numericReading returns finite numbers only.
    if (*id == kNone) {
      *id = uint32_t(distinct_.size());
      distinct_.push_back(Distinct{v, Criterion::numericReading(v).value_or(kNaN)});
    }
    ids_[pos] = *id;
  }
  // A counting sort groups positions by id. For ids 0, 1, 0 the offsets become 0, 2, 3 and the
  // positions 0, 2, 1: id 0 owns the first two entries and id 1 the last.
  offsets_.assign(distinct_.size() + 1, 0);
  for (uint32_t id : ids_) ++offsets_[id + 1];
  for (size_t i = 1; i < offsets_.size(); ++i) offsets_[i] += offsets_[i - 1];
  positions_.resize(size_);
  // The write cursors are a copy, so offsets_ stays intact. Positions are visited upwards and are
  // therefore ascending within each id.
  std::vector<uint32_t> next(offsets_.begin(), offsets_.end() - 1);
  for (size_t pos = 0; pos < size_; ++pos) positions_[next[ids_[pos]]++] = uint32_t(pos);

  std::vector<std::pair<double, uint32_t>> numeric;
  for (uint32_t id = 0; id < distinct_.size(); ++id)
    if (!std::isnan(distinct_[id].number)) numeric.emplace_back(distinct_[id].number, id);
  // Ids with equal numbers may land in any order, since select takes the whole equal run.
  std::sort(numeric.begin(), numeric.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  numericOrder_.reserve(numeric.size());
  numericSorted_.reserve(numeric.size());
  for (const auto& [n, id] : numeric) {
    numericOrder_.push_back(id);
    numericSorted_.push_back(n);
  }
}

// Folded texts and their order are built at the first text comparison and then kept, so a column
// compared by number alone does not pay for them.
const CriteriaColumn::Texts& CriteriaColumn::texts() const {
  if (texts_) return *texts_;
  auto t = std::make_shared<Texts>();
  t->folded.reserve(distinct_.size());
  for (const Distinct& d : distinct_) t->folded.push_back(Criterion::foldedText(d.value));
  t->all.resize(distinct_.size());
  for (uint32_t id = 0; id < distinct_.size(); ++id) t->all[id] = id;
  std::sort(t->all.begin(), t->all.end(),
            [&](uint32_t a, uint32_t b) { return t->folded[a] < t->folded[b]; });
  // Filtering the sorted list keeps withoutNumber sorted as well, which the binary search in
  // selectByText relies on.
  for (uint32_t id : t->all)
    if (std::isnan(distinct_[id].number)) t->withoutNumber.push_back(id);
  texts_ = std::move(t);
  return *texts_;
}

void CriteriaColumn::selectByText(const Criterion& c, const std::vector<uint32_t>& order,
                                  std::vector<uint32_t>& out) const {
  // `order` must be ascending by folded text, as both lists from texts() are.
  const std::vector<std::string>& folded = texts().folded;
  const std::string& operand = c.operandText();
  auto lo = std::lower_bound(order.begin(), order.end(), operand,
                             [&](uint32_t id, const std::string& s) { return folded[id] < s; });
  auto hi = std::upper_bound(lo, order.end(), operand,
                             [&](const std::string& s, uint32_t id) { return s < folded[id]; });
  appendByOp(c.op(), order.data(), order.size(), size_t(lo - order.begin()),
             size_t(hi - order.begin()), out);
}

// Returns the ids that satisfy the criterion, each once but in no particular order, with the
// number of positions they cover. It must agree with Criterion::matches on each value.
CriteriaColumn::Selection CriteriaColumn::select(const Criterion& c) const {
  Selection out;
  if (c.mode() == Criterion::Mode::Wildcard) {
    // Wildcards cannot use the sorted order, but each distinct value is tested just once, however
    // often it occurs.
    for (uint32_t id = 0; id < distinct_.size(); ++id)
      if (c.matches(distinct_[id].value)) out.ids.push_back(id);
  } else if (std::optional<double> x = c.numericOperand()) {
    // Values with a numeric reading compare as numbers, the others as texts.
    auto lo = std::lower_bound(numericSorted_.begin(), numericSorted_.end(), *x);
    auto hi = std::upper_bound(lo, numericSorted_.end(), *x);
    appendByOp(c.op(), numericOrder_.data(), numericOrder_.size(),
               size_t(lo - numericSorted_.begin()), size_t(hi - numericSorted_.begin()), out.ids);
    // The two lists share no id, so nothing is selected twice. If every value has a number, the
    // texts are not built.
    if (numericOrder_.size() < distinct_.size()) selectByText(c, texts().withoutNumber, out.ids);
  } else {
    selectByText(c, texts().all, out.ids);
  }
  // An id's offsets differ by its number of positions, so counting needs no walk over them.
  for (uint32_t id : out.ids) out.positions += offsets_[id + 1] - offsets_[id];
  return out;
}

// ---- value columns ----

ValueColumn::ValueColumn(std::span<const Value> values) {
  // Both vectors run parallel to the range, one entry per cell.
  numbers_.reserve(values.size());
  averaged_.reserve(values.size());
  for (const Value& v : values) {
    if (isError(v)) {
      firstError_ = v;
      numbers_ = {};
      averaged_ = {};
      return;
    }
    std::optional<double> n;
    if (auto* d = std::get_if<double>(&v))
      n = *d;
    else
      n = plainNumber(v);
    // NaN stands for a cell without a finite number.
    numbers_.push_back(n && std::isfinite(*n) ? *n : kNaN);
    const auto* s = std::get_if<std::string>(&v);
    // The flag does not depend on the number: the text "abc" is flagged but holds NaN, while
    // blanks, booleans and empty texts are not flagged.
    averaged_.push_back(!isBlank(v) && !isBool(v) && !(s && s->empty()));
  }
}

// ---- matching ----

MatchPlan::MatchPlan(std::span<const CriteriaColumn* const> columns,
                     std::span<const Criterion> criteria)
    : size_(columns.empty() ? 0 : columns[0]->size()) {
  // Expects one criterion per column and columns of equal size. The plan keeps pointers into the
  // columns, so they must outlive it.
  std::vector<CriteriaColumn::Selection> selections;
  selections.reserve(columns.size());
  for (size_t k = 0; k < columns.size(); ++k) {
    selections.push_back(columns[k]->select(criteria[k]));
    // The column with the fewest selected positions drives the search; on a tie the earlier one
    // stays.
    if (selections[k].positions < selections[driver_].positions) driver_ = k;
  }
  // Without columns there is no selection to index below.
  if (selections.empty()) return;
  const CriteriaColumn::Selection& driver = selections[driver_];
  driverPositions_ = driver.positions;
  // One matched value's positions are ready; gathering several pays when they are few.
  useCandidates_ = driver.ids.size() <= 1 || driver.positions * 8 <= size_;
  // Of 1000 cells, several ids covering 125 positions are gathered (125 * 8 <= 1000), but 126 are
  // not. An empty selection also comes here and leaves an empty candidate list.
  if (useCandidates_) {
    if (driver.ids.size() == 1) {
      single_ = columns[driver_];
      singleId_ = driver.ids[0];
    } else {
      gathered_.reserve(driver.positions);
      for (uint32_t id : driver.ids) {
        auto p = columns[driver_]->positionsOf(id);
        gathered_.insert(gathered_.end(), p.begin(), p.end());
      }
      // Positions ascend within one id but not across several, so sorting restores the range's
      // order.
      std::sort(gathered_.begin(), gathered_.end());
    }
  }
  tests_.resize(columns.size());
  for (size_t k = 0; k < columns.size(); ++k) {
    Test& t = tests_[k];
    t.ids = columns[k]->idData();
    // Candidates satisfy the driver's criterion already, so its table stays empty.
    if (useCandidates_ && k == driver_) continue;
    // One flag per distinct id turns the test of a cell into a single lookup.
    t.table.assign(columns[k]->distinctCount(), 0);
    for (uint32_t id : selections[k].ids) t.table[id] = 1;
  }
}

size_t MatchPlan::count() const {
  // With one criterion, the positions counted during selection are the answer.
  if (tests_.size() == 1) return driverPositions_;
  size_t n = 0;
  forEach([&](uint32_t) { ++n; });
  return n;
}

// ---- cached columns ----

namespace {

// Cache kinds of the two preparations; the lookups use small numbers.
constexpr int kCriteriaKind = 101;
// Each column type needs its own kind, because cachedColumn casts a hit to the type without
// checking it.
constexpr int kValueKind = 102;
// Below this many cells a scan costs less than preparing the range.
constexpr int64_t kMinPreparedCells = 64;

// The sheet name is lower-cased so that different spellings share an entry, and a range without a
// sheet takes the current one.
LookupIndexCache::Key keyOf(const RangeRef& range, EvalContext& ctx, int kind) {
  LookupIndexCache::Key key;
  key.sheet = toLowerText(range.hasSheet() ? range.sheetName() : ctx.currentSheetName());
  key.minRow = range.minRow();
  key.maxRow = range.maxRow();
  key.minCol = range.minCol();
  key.maxCol = range.maxCol();
  key.kind = kind;
  return key;
}

// The context must have a cache, which usesColumnCache establishes. A failed read returns null and
// sets readError; an error among the cells still gives a column, which reports it through
// firstError.
template <class Column>
std::shared_ptr<const Column> cachedColumn(const RangeRef& range, EvalContext& ctx, int kind,
                                           std::optional<Value>& readError) {
  LookupIndexCache* cache = ctx.lookupIndexCache();
  LookupIndexCache::Key key = keyOf(range, ctx, kind);
  // A hit counts only if the context also agrees to reuse it for this range; otherwise the range
  // is read and prepared again.
  if (auto hit = cache->find(key); hit && ctx.reuseLookupIndex(range))
    return std::static_pointer_cast<const Column>(hit);
  RangeRead read = ctx.getDenseRangeValues(range, false);
  if (!read.ok()) {
    readError = std::move(read.error);
    return nullptr;
  }
  auto column = std::make_shared<const Column>(read.values);
  // A loop's "#CYCLE!" depends on where evaluation entered it.
  const std::optional<Value>& e = column->firstError();
  if (!(e && isErrorOf(*e, ErrorCode::Cycle))) cache->store(std::move(key), column);
  return column;
}

}  // namespace

// Callers ask this before requesting a column. An 8 by 8 range reaches the minimum of 64 cells, a
// 9 by 7 range with 63 does not.
bool usesColumnCache(const Value& arg, EvalContext& ctx) {
  const auto* r = std::get_if<RangeRef>(&arg);
  return r && !r->isSpan() && r->cellCount() >= kMinPreparedCells && ctx.lookupIndexCache();
}

std::shared_ptr<const CriteriaColumn> criteriaColumnOf(const RangeRef& range, EvalContext& ctx,
                                                       std::optional<Value>& readError) {
  return cachedColumn<CriteriaColumn>(range, ctx, kCriteriaKind, readError);
}

std::shared_ptr<const ValueColumn> valueColumnOf(const RangeRef& range, EvalContext& ctx,
                                                 std::optional<Value>& readError) {
  return cachedColumn<ValueColumn>(range, ctx, kValueKind, readError);
}

}  // namespace tavro
