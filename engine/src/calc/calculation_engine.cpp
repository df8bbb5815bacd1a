/*
 * Evaluates workbook formulas on demand, keeps their results, and drops them when cells change.
 * Lookups by sheet id first bring the sheet slots up to date, then turn the id into a small number
 * that is packed with row and column into a Key. evaluateTop drives evalAt, which runs one
 * formula; the formula reads further cells through its CellContext, and the graph keeps those
 * reads. Array results go into spills and spillCells, where reads of empty cells find them.
 * Invalidation walks the graph from the changed cells and clears caches and placed arrays along
 * the way.
 */
#include "tavro/calc/calculation_engine.hpp"

#include <algorithm>
#include <charconv>
#include <span>

#include "calc/engine_impl.hpp"
#include "formula/interpreter.hpp"
#include "formula/shared_form.hpp"
#include "tavro/address.hpp"
#include "tavro/coerce.hpp"
#include "tavro/text_case.hpp"

namespace tavro::calc {

namespace {

// Bytes of text a result holds (its own, or its elements').
std::size_t textBytesOf(const Value& v) {
  // Only text counts towards the budget: a number weighs 0, and an array held inside an array is
  // not looked into.
  if (const auto* s = std::get_if<std::string>(&v)) return s->size();
  if (const auto* a = std::get_if<ArrayPtr>(&v); a && *a) {
    std::size_t total = 0;
    for (const Value& e : (*a)->values)
      if (const auto* s = std::get_if<std::string>(&e)) total += s->size();
    return total;
  }
  return 0;
}

std::size_t textBytesOf(const std::vector<Value>& values) {
  std::size_t total = 0;
  for (const Value& e : values)
    if (const auto* s = std::get_if<std::string>(&e)) total += s->size();
  return total;
}

// The payload is a pool index only for Rich cells, so the kind is tested first; other cells give
// null.
const model::JsonValue* richRecord(const model::WorkbookModel& wb, const model::Cell& c) {
  return c.kind == model::ValueKind::Rich ? &wb.pools().rich[c.payload] : nullptr;
}

// A missing, null or compound JSON value reads as empty text.
Value jsonToValue(const model::JsonValue* v) {
  if (!v) return std::string();
  if (v->isNumber()) return v->asNumber();
  if (v->isString()) return v->asString();
  if (v->isBool()) return v->asBool();
  return std::string();
}

// Whole-word mentions of these make a formula volatile before it runs.
constexpr std::string_view kVolatileNames[] = {"TODAY", "NOW", "OFFSET", "INDIRECT"};
// Formulas mentioning these are evaluated by the sheet scan so that their arrays are placed.
constexpr std::string_view kDynamicNames[] = {
    "TEXTSPLIT", "TREND",     "LINEST", "FILTER",    "SORT",       "SORTBY",     "UNIQUE",
    "SEQUENCE",  "TRANSPOSE", "TAKE",   "DROP",      "CHOOSECOLS", "CHOOSEROWS", "HSTACK",
    "VSTACK",    "TOCOL",     "TOROW",  "EXPAND",    "WRAPROWS",   "WRAPCOLS",   "MAP",
    "BYROW",     "BYCOL",     "SCAN",   "MAKEARRAY", "XLOOKUP",    "RANDARRAY",  "FREQUENCY",
    "MMULT",     "MINVERSE",  "MUNIT"};

// Bytes from 0x80 up count as letters so that UTF-8 names stay in one piece, and the dot keeps a
// prefix joined to its name.
bool identChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '.' || static_cast<unsigned char>(c) >= 0x80;
}

bool among(std::string_view name, std::span<const std::string_view> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// One pass over the text: every name called outside string literals is looked up (a prefix
// such as "_xlfn." is ignored).
std::uint8_t scanFormulaFlags(std::string_view formula) {
  // Bit 1 says the text was scanned, which lets flagsOf store 0 for "not yet"; bit 2 marks
  // volatile functions and bit 4 those that may return arrays.
  std::uint8_t flags = 1;
  // The listed names have at most 10 letters, so a longer name than this buffer holds cannot match
  // and is skipped.
  char upper[24];
  for (std::size_t i = 0; i < formula.size();) {
    const char c = formula[i];
    if (c == '"') {
      for (++i; i < formula.size(); ++i)
        if (formula[i] == '"') {
          // Two quotes in a row are one quote inside the literal: in "a""NOW()" the scan runs on
          // to the last quote and sees no call.
          if (i + 1 < formula.size() && formula[i + 1] == '"')
            ++i;
          else
            break;
        }
      ++i;
      continue;
    }
    if (!identChar(c)) {
      ++i;
      continue;
    }
    const std::size_t begin = i;
    while (i < formula.size() && identChar(formula[i])) ++i;
    std::size_t after = i;
    while (after < formula.size() && (formula[after] == ' ' || formula[after] == '\n')) ++after;
    // Without an opening bracket it is not a call, so a reference to something named NOW sets no
    // flag, while "NOW ()" does.
    if (after >= formula.size() || formula[after] != '(') continue;
    std::string_view name = formula.substr(begin, i - begin);
    // Cutting at the last dot handles stacked prefixes too: "_xlfn._xlws.SORT" becomes "SORT".
    if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos)
      name = name.substr(dot + 1);
    if (name.empty() || name.size() > sizeof upper) continue;
    for (std::size_t k = 0; k < name.size(); ++k)
      upper[k] = name[k] >= 'a' && name[k] <= 'z' ? char(name[k] - 32) : name[k];
    const std::string_view up(upper, name.size());
    if (among(up, kVolatileNames)) flags |= 2;
    if (among(up, kDynamicNames)) flags |= 4;
  }
  return flags;
}

// Handed out while an abort is pending. evaluateTop discards the attempt, so this error is not a
// result to store or show.
const Value kPlaceholder = makeError(ErrorCode::Value);

}  // namespace

std::string upperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = char(c - 32);
  return out;
}

// ---- sheets ----

void CalculationEngine::Impl::refreshSheets() {
  // Slots come first: following the model's changes needs sheet numbers that match the present
  // sheets.
  syncSheets();
  if (wb && wb->revision() != seenRevision) followModel();
}

void CalculationEngine::Impl::syncSheets() {
  // Most calls find the sheets as the last call left them.
  if (wb && wb->sheets().size() == tabOrder.size()) {
    bool same = true;
    for (std::size_t i = 0; same && i < tabOrder.size(); ++i) {
      const auto& sp = wb->sheets()[i];
      const SheetSlot& s = slots[tabOrder[i]];
      // Address, id, name and position must all agree, so a replaced, renamed or moved sheet leads
      // to the rebuild below.
      same = s.sheet == sp.get() && s.id == sp->id && *s.name == sp->name;
    }
    if (same) return;
  }
  // Slots are marked absent rather than removed. A number thus keeps its meaning in keys already
  // stored, and a sheet that comes back under its old id gets its old number back.
  for (SheetSlot& s : slots) {
    s.present = false;
    s.sheet = nullptr;
  }
  tabOrder.clear();
  if (!wb) return;
  for (const auto& sp : wb->sheets()) {
    auto [it, inserted] = sidById.try_emplace(sp->id, std::uint32_t(slots.size()));
    if (inserted) slots.emplace_back();
    SheetSlot& s = slots[it->second];
    if (s.id.empty()) s.id = sp->id;
    // A rename makes a new string instead of changing the shared one, so holders of the old
    // pointer keep a valid name.
    if (!s.name || *s.name != sp->name) {
      s.name = std::make_shared<const std::string>(sp->name);
      s.upperName = toUpperText(sp->name);
      s.lowerName = toLowerText(sp->name);
    }
    s.sheet = sp.get();
    s.present = true;
    tabOrder.push_back(it->second);
  }
}

std::optional<std::uint32_t> CalculationEngine::Impl::sidOf(std::string_view id) const {
  // One remembered answer saves building a string for the map when the same sheet is asked for
  // again. The size and presence tests guard against a number left over from earlier sheets.
  if (lastSid < slots.size() && slots[lastSid].present && slots[lastSid].id == id) return lastSid;
  auto it = sidById.find(std::string(id));
  if (it == sidById.end() || !slots[it->second].present) return std::nullopt;
  lastSid = it->second;
  return it->second;
}

// Compares upper-cased names and walks the tab order, so sheets marked absent are not found.
std::optional<std::uint32_t> CalculationEngine::Impl::sheetByName(std::string_view name) const {
  const std::string upper = toUpperText(name);
  for (std::uint32_t sid : tabOrder)
    if (slots[sid].upperName == upper) return sid;
  return std::nullopt;
}

// An empty name means the current sheet, and "First:Last" means the tabs between the two in either
// order: with tabs Jan, Feb, Mar, "Mar:Jan" gives all three. An empty list means the name could
// not be resolved.
std::vector<std::uint32_t> CalculationEngine::Impl::sheetSpan(std::uint32_t current,
                                                              std::string_view name) const {
  if (name.empty()) {
    if (sheetOf(current)) return {current};
    return {};
  }
  const std::size_t colon = name.find(':');
  if (colon == std::string_view::npos) {
    if (auto sid = sheetByName(name)) return {*sid};
    return {};
  }
  std::string_view a = name.substr(0, colon), b = name.substr(colon + 1);
  if (a.empty() || b.empty() || b.find(':') != std::string_view::npos) return {};
  auto sa = sheetByName(a), sb = sheetByName(b);
  if (!sa || !sb) return {};
  std::size_t ia = 0, ib = 0;
  for (std::size_t i = 0; i < tabOrder.size(); ++i) {
    if (tabOrder[i] == *sa) ia = i;
    if (tabOrder[i] == *sb) ib = i;
  }
  if (ia > ib) std::swap(ia, ib);
  return {tabOrder.begin() + std::ptrdiff_t(ia), tabOrder.begin() + std::ptrdiff_t(ib + 1)};
}

// ---- cells ----

const model::Cell* CalculationEngine::Impl::cellAt(std::uint32_t sid, int row, int col) const {
  const model::Sheet* sheet = sheetOf(sid);
  return sheet ? sheet->cells.find(row, col) : nullptr;
}

const std::string* CalculationEngine::Impl::formulaOf(const model::Cell& c) const {
  // Formula ids start at 1, as 0 means the cell has no pooled formula; a Rich cell may carry its
  // text under "f" instead.
  if (c.formula) return &wb->pools().formulas.text(c.formula - 1);
  if (const model::JsonValue* rec = richRecord(*wb, c))
    if (const model::JsonValue* f = rec->get("f"); f && f->isString()) return &f->asString();
  return nullptr;
}

Value CalculationEngine::Impl::storedValue(const model::Cell& c) const {
  switch (c.kind) {
    case model::ValueKind::Number:
      return c.number();
    case model::ValueKind::Text:
      return wb->pools().texts.text(c.ref());
    case model::ValueKind::True:
      return true;
    case model::ValueKind::False:
      return false;
    case model::ValueKind::Rich:
      return jsonToValue(richRecord(*wb, c)->get("v"));
    default:
      return std::string();
  }
}

// Judges the stored value only. A formula cell can be blank in this sense, which is why
// installSpill tests for a formula separately.
bool CalculationEngine::Impl::storedBlank(const model::Cell& c) const {
  switch (c.kind) {
    case model::ValueKind::None:
    case model::ValueKind::Null:
      return true;
    case model::ValueKind::Text:
      return wb->pools().texts.text(c.ref()).empty();
    case model::ValueKind::Rich: {
      const model::JsonValue* v = richRecord(*wb, c)->get("v");
      return !v || v->isNull() || (v->isString() && v->asString().empty());
    }
    default:
      return false;
  }
}

// The height and width of an array formula's area, taken from a two-number "array" entry in the
// cell's rich record; nothing when the entry is malformed.
std::optional<std::pair<int, int>> CalculationEngine::Impl::fixedArea(const model::Cell& c) const {
  const model::JsonValue* rich = richRecord(*wb, c);
  if (!rich) return std::nullopt;
  const model::JsonValue* a = rich->get("array");
  if (!a || !a->isArray() || a->asArray().size() != 2) return std::nullopt;
  const model::JsonValue& r = a->asArray()[0];
  const model::JsonValue& k = a->asArray()[1];
  if (!r.isNumber() || !k.isNumber()) return std::nullopt;
  const double rows = r.asNumber(), cols = k.asNumber();
  // Written as a negated test so that NaN fails it as well. The product is taken in doubles,
  // before the casts, so it cannot overflow an int.
  if (!(rows >= 1 && rows <= model::MAX_ROWS && cols >= 1 && cols <= model::MAX_COLS) ||
      rows * cols > double(kMaxRangeCells))
    return std::nullopt;
  return std::pair<int, int>{int(rows), int(cols)};
}

// A pooled formula is scanned once per formula id, however many cells use it; text in a rich
// record is scanned on each call.
std::uint8_t CalculationEngine::Impl::flagsOf(const model::Cell& c) {
  if (!c.formula) {
    const std::string* f = formulaOf(c);
    // An array formula over a fixed area places its values as a spilling formula does.
    return f ? std::uint8_t(scanFormulaFlags(*f) | (fixedArea(c) ? 4 : 0)) : 1;
  }
  const std::size_t id = c.formula - 1;
  if (formulaFlags.size() <= id) formulaFlags.resize(id + 1, 0);
  if (!formulaFlags[id]) formulaFlags[id] = scanFormulaFlags(*formulaOf(c));
  return formulaFlags[id];
}

// Go through here to change isVolatile, or volatileCount drifts away from the nodes.
void CalculationEngine::Impl::setVolatile(CellNode& n, bool v) {
  if (n.isVolatile == v) return;
  n.isVolatile = v;
  volatileCount += v ? 1 : -1;
}

// Keeps cachedCount and resultTextBytes in step with the caches: the old result's text leaves the
// total before the new text is added. dropCache is the counterpart.
void CalculationEngine::Impl::setCache(CellNode& n, const Value& v) {
  if (!n.cache)
    ++cachedCount;
  else if (const Value* boxed = n.cache.boxed())
    resultTextBytes -= textBytesOf(*boxed);
  n.cache = v;
  resultTextBytes += textBytesOf(v);
}

void CalculationEngine::Impl::dropCache(CellNode& n) {
  if (!n.cache) return;
  --cachedCount;
  if (const Value* boxed = n.cache.boxed()) resultTextBytes -= textBytesOf(*boxed);
  n.cache.reset();
}

// ---- evaluation ----

Value CalculationEngine::Impl::evaluateTop(Key key) {
  // A read from outside any evaluation has nothing to save and reuses the driver's buffers.
  const bool outermost = driverDepth == 0;
  const std::uint32_t savedMark = currentMark;
  // A new mark for each drive: a cell whose stackMark equals currentMark is being evaluated in
  // this drive, while cells held by an outer drive do not look like loops here.
  currentMark = ++markCounter;
  std::vector<Key> savedPath;
  KeyMap<Value> savedRun;
  if (!outermost) {
    // evalAt judges nesting by the length of path, so a nested drive has to start with an empty
    // one.
    savedPath = std::move(path);
    path.clear();
    savedRun = std::move(runValues);
    runValues.clear();
  }
  ++driverDepth;

  std::vector<Pending> localPending;
  std::vector<Pending>& pending = outermost ? topPending : localPending;
  // A stack of unfinished work with the requested key at the bottom. The top is retried until it
  // completes, and its value then serves the entry beneath it.
  pending.assign(1, Pending{key, 0});
  Value result;
  for (;;) {
    const std::uint64_t stored = lookupCache.storeCount();
    Value v = evalAt(pending.back().key);
    if (abort.active) {
      Abort a = std::move(abort);
      // Cleared before the retry, because evalAt returns the placeholder at once while an abort is
      // active.
      abort = Abort{};
      // Ranges read during the attempt may be incomplete: indexes built over them go.
      lookupCache.dropStoredAfter(stored);
      if (a.scanSheet) {
        // Placing arrays needs a drive of its own; afterwards the same key is tried again.
        scanSheet(*a.scanSheet);
        continue;
      }
      // Finish the needed precedent first, with the keys that lead to it held as the
      // evaluation path so that loops through them are still seen.
      CellNode& top = node(pending.back().key);
      pending.back().priorMark = top.stackMark;
      top.stackMark = currentMark;
      // The last key is the one to evaluate next, so it stays unmarked: evalAt would otherwise
      // report a loop on it. The previous marks are kept in pending and put back as each entry
      // comes to the top.
      for (std::size_t i = 0; i < a.path.size(); ++i) {
        CellNode& n = node(a.path[i]);
        pending.push_back({a.path[i], n.stackMark});
        if (i + 1 < a.path.size()) n.stackMark = currentMark;
      }
      continue;
    }
    if (pending.size() == 1) {
      result = std::move(v);
      break;
    }
    const Key done = pending.back().key;
    pending.pop_back();
    // Volatile results are not cached, so without this the retried reader would have to compute
    // the precedent again and hit the same limit.
    if (isVolatileKey(done)) runValues[done] = std::move(v);
    node(pending.back().key).stackMark = pending.back().priorMark;
  }

  --driverDepth;
  if (outermost) {
    // Volatile values last for one outermost read; the next read computes them afresh.
    path.clear();
    if (!runValues.empty()) runValues.clear();
  } else {
    runValues = std::move(savedRun);
    path = std::move(savedPath);
  }
  currentMark = savedMark;
  return result;
}

Value CalculationEngine::Impl::evalAt(Key key) {
  // Once an attempt is given up, further reads return immediately so that the running formula
  // unwinds quickly.
  if (abort.active) return kPlaceholder;
  const std::uint32_t sid = keySheet(key);
  const int row = keyRow(key), col = keyCol(key);
  const model::Sheet* sheet = sheetOf(sid);
  if (!sheet) return std::string();
  // Only formula cells get a cached value, and an edit clears it: no need to find the cell.
  CellNode* found = nodes.find(key);
  if (found && found->cache && !found->isVolatile) {
    ++counters.cacheHits;
    return *found->cache;
  }
  const model::Cell* cell = sheet->cells.find(row, col);
  if (!cell) {
    if (const SpillCell* sc = spillAt(key)) return spillValue(*sc);
    // An unscanned sheet may still have an array formula that covers this empty cell, so the sheet
    // is scanned before the cell is taken as empty. During a scan the cell simply reads as empty,
    // and installSpill later invalidates readers that did so.
    if (!scannedSheets.count(sid) && !buildingSpills) {
      if (!path.empty()) {
        // Placing arrays evaluates other formulas; do it outside this evaluation.
        abort.active = true;
        abort.scanSheet = sid;
        return kPlaceholder;
      }
      scanSheet(sid);
      if (const SpillCell* sc = spillAt(key)) return spillValue(*sc);
    }
    // Neither stored nor covered by an array: an empty cell reads as 0.
    return 0.0;
  }
  if (!isFormula(*cell)) return storedValue(*cell);

  // This reference is used again after the formula has run, and the run can add nodes, so the node
  // table must not move its entries.
  CellNode& n = found ? *found : node(key);
  if (!n.isVolatile && n.cache) {
    ++counters.cacheHits;
    return *n.cache;
  }
  if (n.isVolatile)
    if (auto it = runValues.find(key); it != runValues.end()) return it->second;
  const SharedForm* form = formOf(n, *cell, row, col);
  if ((form ? form->flags : flagsOf(*cell)) & 2) setVolatile(n, true);
  // The cell is already on this drive's path, so it depends on itself. A mark of 0 means no drive
  // is running.
  if (currentMark && n.stackMark == currentMark) return makeError(ErrorCode::Cycle);
  if (path.size() >= kMaxNesting) {
    abort.active = true;
    // With a limit of 3, path [A, B, C] and a read of D, this hands over [B, C, D]. A is left out
    // because it is already on top of the pending stack.
    abort.path.assign(path.begin() + 1, path.end());
    abort.path.push_back(key);
    return kPlaceholder;
  }

  ++counters.evaluations;
  // A formula whose reads do not depend on values reads what it read last time: its recorded
  // dependencies stay and are not recorded again. One giving functions written ranges reads
  // within them, or less when it stopped early: its dependencies stay and reads add to them.
  const ReadSet reads = form ? form->reads : ReadSet::Varying;
  // Old dependencies may stay only when they were recorded in full for this same formula id and
  // the cell is not volatile.
  const bool kept = reads != ReadSet::Varying && n.depsFor == cell->formula && !n.isVolatile;
  const bool known = kept && reads == ReadSet::Fixed;
  if (!kept) {
    // Cleared before the run and set again only after a completed one, so an aborted attempt
    // cannot pass off partial reads as complete.
    n.depsFor = 0;
    if (graph.hasDeps(key)) {
      graph.forget(key);
      setVolatile(n, false);
    }
  }
  const std::uint32_t savedMark = n.stackMark;
  const long long namesBefore = namesResolved;
  n.stackMark = currentMark;
  path.push_back(key);
  CellContext ctx(*this, sid, row, col, key, true, known);
  const auto area = form ? std::nullopt : fixedArea(*cell);
  // A shared tree is evaluated with the distance from the cell it was compiled for: compiled at
  // row 1 and used at row 4 of the same column, the shift is 3 rows and 0 columns.
  Value v = form   ? evaluateShared(form->tree, ctx, row - form->row, col - form->col)
            : area ? evaluateArrayFormula(*formulaOf(*cell), ctx)
                   : evaluateFormula(*formulaOf(*cell), ctx);
  // The path and mark are restored before the abort test, so an abandoned attempt leaves no trace
  // that would look like a loop on the retry.
  path.pop_back();
  n.stackMark = savedMark;
  if (abort.active) {
    // The attempt will be repeated, so it must not be counted twice.
    --counters.evaluations;
    return kPlaceholder;
  }
  // 100,000 cells of =REPT("x",32767) would hold 3 GB: past the budget a result is refused.
  if (const std::size_t bytes = textBytesOf(v);
      bytes > 0 && resultTextBytes + bytes > kMaxResultTextBytes) {
    // Replaced before placing, so an oversized array is not spread over the sheet either.
    v = makeError(ErrorCode::Calc);
    resultBudgetPassed = true;
  }
  // A defined name may read different cells from one evaluation to the next.
  if (!kept && reads != ReadSet::Varying && namesResolved == namesBefore) n.depsFor = cell->formula;
  // Placing comes before caching because it rewrites v: an array becomes its first element, or the
  // spill error when there is no room.
  if (area)
    placeFixed(key, v, area->first, area->second);
  else
    placeResult(key, v);
  if (n.isVolatile)
    dropCache(n);
  else
    setCache(n, v);
  return v;
}

// Finds the compiled tree for a cell: first the one kept in the node, then one in forms under the
// same key, and otherwise a newly compiled one. Null means the caller evaluates the text itself.
const SharedForm* CalculationEngine::Impl::formOf(CellNode& n, const model::Cell& c, int row,
                                                  int col) {
  if (!c.formula) return nullptr;
  // The tree found before, without touching the text (texts lie far apart in memory).
  if (n.form && n.formFor == c.formula) return n.form.get();
  const std::string& formula = *formulaOf(c);
  // Text that does not start with "=" is left to the unshared route.
  if (formula.empty() || formula[0] != '=') return nullptr;
  const std::string_view body = std::string_view(formula).substr(1);
  // The key is made from the text and the cell's position. Without one the tree still serves this
  // node but is not offered to others.
  std::optional<std::string> key = sharedFormKey(body, row, col);
  std::shared_ptr<const SharedForm> form;
  if (key) {
    if (auto it = forms.find(*key); it != forms.end()) form = it->second;
  }
  if (!form) {
    auto tree = compileShared(body);
    const ReadSet reads = tree->root ? readSetOf(*tree->root) : ReadSet::Varying;
    // Copies call the same functions: the marks found in one text hold for all of them.
    form = std::make_shared<const SharedForm>(
        SharedForm{std::move(tree), row, col, reads, scanFormulaFlags(body)});
    // Stale keys only hold memory: start again rather than grow without bound.
    if (forms.size() >= kMaxForms) forms.clear();
    if (key) forms.emplace(std::move(*key), form);
  }
  // The node shares ownership, so clearing forms does not free a tree that a node still uses.
  n.form = std::move(form);
  n.formFor = c.formula;
  return n.form.get();
}

// Values lie row by row: in an array 3 columns wide, row offset 2 and column offset 1 give index
// 7.
Value CalculationEngine::Impl::spillValue(const SpillCell& sc) const {
  const Spill& s = spills.at(sc.anchor);
  return s.values[std::size_t(sc.rowOffset) * std::size_t(s.cols) + std::size_t(sc.colOffset)];
}

// Places an array result from its anchor and reduces v to what the anchor cell shows. A scalar
// result instead takes away an array that this cell had placed before.
void CalculationEngine::Impl::placeResult(Key key, Value& v) {
  if (auto* arr = std::get_if<ArrayPtr>(&v)) {
    // Holds the array alive, since v is overwritten below while a is still being read.
    const ArrayPtr keep = *arr;
    const Array& a = *keep;
    if (!installSpill(key, a))
      v = makeError(ErrorCode::Spill);
    else if (a.rows == 0 || a.cols == 0 || a.values.empty())
      v = std::string();
    else
      v = a.values[0];
    return;
  }
  if (!spills.empty() && spills.count(key)) removeSpill(key, nullptr);
}

// An array formula over a fixed area: the result is fitted to the area (a single row or column
// repeats, positions beyond the result show "#N/A") and each cell shows its element.
void CalculationEngine::Impl::placeFixed(Key key, Value& v, int rows, int cols) {
  const auto* arr = std::get_if<ArrayPtr>(&v);
  // Null for a scalar and for an empty array. The element lambda tells them apart by arr: a scalar
  // repeats over the area, an empty array gives empty text.
  const Array* a = arr && *arr && (*arr)->rows > 0 && (*arr)->cols > 0 ? arr->get() : nullptr;
  const auto element = [&](int r, int c) -> Value {
    if (!a) return arr ? Value(std::string()) : v;
    // For the result {1,2} over 2 rows and 3 columns, both rows show 1, 2, #N/A: the single row
    // repeats, but the missing third column does not.
    const int rr = a->rows == 1 ? 0 : r, cc = a->cols == 1 ? 0 : c;
    if (rr >= a->rows || cc >= a->cols) return makeError(ErrorCode::NA);
    const Value& e = a->at(rr, cc);
    return isBlank(e) ? Value(0.0) : e;
  };
  // A one-cell area needs no placement, only the removal of a larger array left from before.
  if (rows == 1 && cols == 1) {
    Value first = element(0, 0);
    if (!spills.empty() && spills.count(key)) removeSpill(key, nullptr);
    v = std::move(first);
    return;
  }
  std::vector<Value> values;
  values.reserve(std::size_t(rows) * std::size_t(cols));
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) values.push_back(element(r, c));
  const Array fitted{rows, cols, std::move(values)};
  if (!installSpill(key, fitted))
    v = makeError(ErrorCode::Spill);
  else
    v = fitted.values[0];
}

// Evaluates the sheet's array-producing formulas once so that their results are placed. An edit on
// the sheet takes it out of scannedSheets, and the next need scans again.
void CalculationEngine::Impl::scanSheet(std::uint32_t sid) {
  if (buildingSpills || scannedSheets.count(sid)) return;
  const model::Sheet* sheet = sheetOf(sid);
  if (!sheet) return;
  // The keys are collected first, so no formula runs while the cell store is being walked.
  std::vector<Key> keys;
  sheet->cells.forEach([&](int row, int col, const model::Cell& c) {
    if (formulaOf(c) && (flagsOf(c) & 4)) keys.push_back(makeKey(sid, row, col));
  });
  // Stops evaluations within the scan from starting another one.
  buildingSpills = true;
  for (Key k : keys) evaluateTop(k);
  buildingSpills = false;
  scannedSheets.insert(sid);
}

// ---- spills ----

bool CalculationEngine::Impl::installSpill(Key anchor, const Array& arr) {
  // The anchor's own earlier array and its recorded blockers go first, or a re-evaluated array
  // would be judged against stale state.
  if (spills.count(anchor)) removeSpill(anchor, nullptr);
  dropBlocked(anchor);
  // An array without elements needs no room, which counts as success.
  if (arr.rows <= 0 || arr.cols <= 0) return true;
  const std::uint32_t sid = keySheet(anchor);
  const int row = keyRow(anchor), col = keyCol(anchor);
  const model::Sheet* sheet = sheetOf(sid);
  if (!sheet) return false;
  // Added in 64 bits, so a huge array cannot wrap round and pass the test.
  if (std::int64_t(row) + arr.rows > model::MAX_ROWS ||
      std::int64_t(col) + arr.cols > model::MAX_COLS)
    return false;
  const model::Range rect{row, row + arr.rows - 1, col, col + arr.cols - 1};

  std::vector<Key> blockers;
  const auto block = [&](int r, int c) {
    // The anchor holds the formula itself and does not block its own array.
    if (r != row || c != col) blockers.push_back(makeKey(sid, r, c));
  };
  const auto blockOverlap = [&](const model::Range& other) {
    if (!model::rangesOverlap(rect, other)) return;
    const model::Range cut{std::max(rect.minRow, other.minRow), std::min(rect.maxRow, other.maxRow),
                           std::max(rect.minCol, other.minCol),
                           std::min(rect.maxCol, other.maxCol)};
    for (int r = cut.minRow; r <= cut.maxRow; ++r)
      for (int c = cut.minCol; c <= cut.maxCol; ++c) block(r, c);
  };
  sheet->cells.forEachRowMajorInRange(rect, [&](int r, int c, const model::Cell& cell) {
    if (formulaOf(cell) || !storedBlank(cell)) block(r, c);
  });
  for (const model::Range& m : sheet->features->merges) blockOverlap(m);
  for (const model::JsonValue& t : sheet->features->tables)
    if (const model::JsonValue* r = t.get("range")) blockOverlap(model::normalizeRange(*r));
  // An array placed earlier keeps its cells: a later one that would overlap it is blocked.
  for (const auto& [otherAnchor, s] : spills)
    if (s.sid == sid && otherAnchor != anchor)
      blockOverlap(model::Range{s.row, s.row + s.rows - 1, s.col, s.col + s.cols - 1});

  if (!blockers.empty()) {
    // Blocked cells are recorded both ways: an edit looks up the waiting anchors by cell, and
    // dropBlocked finds the cells by anchor.
    std::vector<Key>& mine = blockedByAnchor[anchor];
    for (Key b : blockers) {
      blockedSpillCells[b].push_back(anchor);
      mine.push_back(b);
    }
    return false;
  }

  Spill s{sid, row, col, arr.rows, arr.cols, arr.values};
  // An array with fewer values than its shape is padded with empty text, so spillValue can index
  // any position.
  s.values.resize(std::size_t(arr.rows) * std::size_t(arr.cols), std::string());
  resultTextBytes += textBytesOf(s.values);
  spills.emplace(anchor, std::move(s));
  std::vector<Key> readers;
  for (int r = rect.minRow; r <= rect.maxRow; ++r)
    for (int c = rect.minCol; c <= rect.maxCol; ++c) {
      const Key k = makeKey(sid, r, c);
      spillCells[k] = SpillCell{anchor, r - row, c - col};
      if (k != anchor)
        graph.forEachDependent(k, [&](Key f) {
          // The anchor is left out because invalidating it would remove the array just placed.
          if (f != anchor) readers.push_back(f);
        });
    }
  lookupCache.sheetChanged(slots[sid].lowerName);
  // Readers that cached a covered cell before the array was placed saw it empty.
  if (!readers.empty()) invalidateFrom(readers, {});
  return true;
}

// Takes a placed array off the sheet. With a list given, it also collects the formulas that read
// the covered cells and the anchors that were blocked by them; these may now have room. Without
// one, no reader is collected.
void CalculationEngine::Impl::removeSpill(Key anchor, std::vector<Key>* collected) {
  auto it = spills.find(anchor);
  if (it == spills.end()) return;
  const Spill& s = it->second;
  for (int r = 0; r < s.rows; ++r)
    for (int c = 0; c < s.cols; ++c) {
      const Key k = makeKey(s.sid, s.row + r, s.col + c);
      auto sc = spillCells.find(k);
      // Only entries that still belong to this anchor are erased.
      if (sc != spillCells.end() && sc->second.anchor == anchor) spillCells.erase(sc);
      if (!collected || k == anchor) continue;
      graph.forEachDependent(k, [&](Key f) { collected->push_back(f); });
      if (auto b = blockedSpillCells.find(k); b != blockedSpillCells.end())
        collected->insert(collected->end(), b->second.begin(), b->second.end());
    }
  lookupCache.sheetChanged(slots[s.sid].lowerName);
  // Subtracted before the erase, because s refers into the entry that the erase destroys.
  resultTextBytes -= textBytesOf(s.values);
  spills.erase(it);
}

// Clears both directions of the blocked record for one anchor. A cell that blocks no other array
// loses its entry altogether.
void CalculationEngine::Impl::dropBlocked(Key anchor) {
  auto it = blockedByAnchor.find(anchor);
  if (it == blockedByAnchor.end()) return;
  for (Key cell : it->second) {
    auto b = blockedSpillCells.find(cell);
    if (b == blockedSpillCells.end()) continue;
    std::erase(b->second, anchor);
    if (b->second.empty()) blockedSpillCells.erase(b);
  }
  blockedByAnchor.erase(it);
}

// ---- invalidation ----

std::size_t CalculationEngine::Impl::invalidateFrom(const std::vector<Key>& starts,
                                                    const std::vector<Key>& forget) {
  // Visited keys carry this pass's mark; the order of the walk does not matter.
  const std::uint32_t mark = ++visitCounter;
  std::vector<Key> todo(starts.rbegin(), starts.rend());
  std::vector<Key> collected;
  std::size_t visited = 0;
  while (!todo.empty()) {
    const Key k = todo.back();
    todo.pop_back();
    CellNode& n = node(k);
    // The mark also ends the walk on circular references and makes duplicate starts harmless.
    if (n.visitMark == mark) continue;
    n.visitMark = mark;
    ++visited;
    dropCache(n);
    if (!runValues.empty()) runValues.erase(k);
    const std::uint32_t sid = keySheet(k);
    if (lookupCache.size() && sid < slots.size())
      lookupCache.cellChanged(slots[sid].lowerName, keyRow(k), keyCol(k));
    if (!spills.empty() && spills.count(k)) {
      collected.clear();
      // Readers of the array's other cells are not reached through the anchor's own edges, so they
      // are collected and queued here.
      removeSpill(k, &collected);
      dropBlocked(k);
      todo.insert(todo.end(), collected.begin(), collected.end());
    }
    graph.forEachDependent(k, [&](Key f) { todo.push_back(f); });
  }
  // Forgotten only after the walk, which still follows the recorded edges from one cell to the
  // next.
  for (Key k : forget) forgetDeps(k);
  counters.invalidations += static_cast<long long>(visited);
  return visited;
}

void CalculationEngine::Impl::forgetDeps(Key k) {
  graph.forget(k);
  if (CellNode* n = nodes.find(k)) {
    setVolatile(*n, false);
    n->depsFor = 0;
  }
}

// Empties everything derived from the workbook and returns how many cached results were lost. The
// totals are set to 0 by hand, as clearing nodes does not go through dropCache.
std::size_t CalculationEngine::Impl::resetAll() {
  const std::size_t n = std::size_t(cachedCount);
  nodes.clear();
  graph.clear();
  spills.clear();
  spillCells.clear();
  blockedSpillCells.clear();
  blockedByAnchor.clear();
  scannedSheets.clear();
  // Indexed by formula id, which has a meaning only within one workbook's pools, and setWorkbook
  // relies on this reset.
  formulaFlags.clear();
  lookupCache.clear();
  forms.clear();
  runValues.clear();
  cachedCount = 0;
  volatileCount = 0;
  resultTextBytes = 0;
  resultBudgetPassed = false;
  ++counters.fullResets;
  return n;
}

// ---- public interface ----

CalculationEngine::CalculationEngine(const model::WorkbookModel* workbook)
    : impl_(std::make_unique<Impl>()) {
  // Only the pointer is kept: the workbook has to outlive the engine or be replaced through
  // setWorkbook.
  impl_->wb = workbook;
  impl_->followFromNow();
}

CalculationEngine::~CalculationEngine() = default;

void CalculationEngine::setWorkbook(const model::WorkbookModel* workbook) {
  impl_->wb = workbook;
  // Sheet numbers belong to the old workbook, so the numbering starts again from 0.
  impl_->slots.clear();
  impl_->sidById.clear();
  impl_->tabOrder.clear();
  invalidateAll();
  impl_->followFromNow();
}

const model::WorkbookModel* CalculationEngine::workbook() const {
  return impl_->wb;
}

Value CalculationEngine::Impl::readCell(std::uint32_t sid, int row, int col) {
  const Key key = makeKey(sid, row, col);
  // A cached value is returned without starting an evaluation, as evalAt would return it.
  if (const CellNode* n = nodes.find(key); n && !n->isVolatile && n->cache && sheetOf(sid)) {
    ++counters.cacheHits;
    return *n->cache;
  }
  return evaluateTop(key);
}

// An unknown sheet or a position off the sheet reads as empty text, not as an error.
Value CalculationEngine::evaluateCell(std::string_view sheetId, int row, int col) {
  Impl& e = *impl_;
  e.refreshSheets();
  auto sid = e.sidOf(sheetId);
  if (!sid || !model::insideSheet(row, col)) return std::string();
  return e.readCell(*sid, row, col);
}

std::vector<Value> CalculationEngine::evaluateRange(std::string_view sheetId,
                                                    const model::Range& range) {
  Impl& e = *impl_;
  e.refreshSheets();
  auto sid = e.sidOf(sheetId);
  // A reversed or outlying range gives an empty list; otherwise there is one value per cell, row
  // by row.
  if (!sid || range.minRow < 0 || range.minCol < 0 || range.minRow > range.maxRow ||
      range.minCol > range.maxCol || !model::insideSheet(range.maxRow, range.maxCol))
    return {};
  std::vector<Value> out;
  out.reserve(std::size_t(range.cellCount()));
  for (int r = range.minRow; r <= range.maxRow; ++r)
    for (int c = range.minCol; c <= range.maxCol; ++c) {
      // Cached numbers go straight into place; a value made and moved costs more in
      // WebAssembly, where every variant operation is an indirect call.
      if (const CellNode* n = e.nodes.find(makeKey(*sid, r, c)); n && n->cache && !n->isVolatile)
        if (const double* d = n->cache.number()) {
          ++e.counters.cacheHits;
          out.emplace_back(*d);
          continue;
        }
      out.push_back(e.readCell(*sid, r, c));
    }
  return out;
}

std::size_t CalculationEngine::invalidateCell(std::string_view sheetId, int row, int col,
                                              InvalidateOptions options) {
  Impl& e = *impl_;
  e.refreshSheets();
  auto sid = e.sidOf(sheetId);
  if (!sid || !model::insideSheet(row, col)) return 0;
  return e.invalidateCellAt(*sid, row, col, options);
}

std::size_t CalculationEngine::Impl::invalidateCellAt(std::uint32_t sid, int row, int col,
                                                      InvalidateOptions options) {
  Impl& e = *this;
  // The edit may have added an array formula, so reads of empty cells must trigger a new scan.
  e.scannedSheets.erase(sid);
  const Key k = makeKey(sid, row, col);
  std::vector<Key> anchors;
  // An edit inside a placed array can block it, and an edit of a blocking cell can free one. Both
  // kinds of anchor have to be evaluated again.
  if (const SpillCell* sc = e.spillAt(k); sc && sc->anchor != k) anchors.push_back(sc->anchor);
  if (auto b = e.blockedSpillCells.find(k); b != e.blockedSpillCells.end())
    anchors.insert(anchors.end(), b->second.begin(), b->second.end());
  std::size_t n = anchors.empty() ? 0 : e.invalidateFrom(anchors, {});
  std::vector<Key> forget;
  if (options.formulaChanged) forget.push_back(k);
  // The two walks carry separate marks, so a key reached by both counts twice in the returned
  // number.
  return n + e.invalidateFrom({k}, forget);
}

std::size_t CalculationEngine::invalidateRange(std::string_view sheetId, const model::Range& range,
                                               InvalidateOptions options) {
  Impl& e = *impl_;
  e.refreshSheets();
  auto sid = e.sidOf(sheetId);
  if (!sid) return 0;
  return e.invalidateRangeAt(*sid, range, options);
}

// Collects every start the range touches and walks once: arrays overlapping it, arrays it blocks,
// cells in it that formulas read, formulas that read it as a range, and nodes inside it.
// Duplicates are fine, since the walk skips keys it has visited.
std::size_t CalculationEngine::Impl::invalidateRangeAt(std::uint32_t sheet,
                                                       const model::Range& range,
                                                       InvalidateOptions options) {
  Impl& e = *this;
  const std::optional<std::uint32_t> sid = sheet;
  e.scannedSheets.erase(*sid);
  std::vector<Key> starts, forget;
  const auto inside = [&](Key k) {
    return keySheet(k) == *sid && range.contains(keyRow(k), keyCol(k));
  };
  for (const auto& [anchor, s] : e.spills)
    if (s.sid == *sid && model::rangesOverlap(range, model::Range{s.row, s.row + s.rows - 1, s.col,
                                                                  s.col + s.cols - 1}))
      starts.push_back(anchor);
  for (const auto& [cell, anchors] : e.blockedSpillCells)
    if (inside(cell)) starts.insert(starts.end(), anchors.begin(), anchors.end());
  e.graph.forEachPrecedentIn(*sid, range, [&](Key k) { starts.push_back(k); });
  e.graph.forEachRangeReader(*sid, range, [&](Key k) { starts.push_back(k); });
  const auto addNode = [&](Key k) {
    starts.push_back(k);
    if (options.formulaChanged) forget.push_back(k);
  };
  // Walks whichever is smaller: for a million-cell range and 200 nodes, it goes through the 200
  // nodes.
  if (std::size_t(range.cellCount()) <= e.nodes.size()) {
    for (int r = range.minRow; r <= range.maxRow; ++r)
      for (int c = range.minCol; c <= range.maxCol; ++c)
        if (e.nodes.contains(makeKey(*sid, r, c))) addNode(makeKey(*sid, r, c));
  } else {
    e.nodes.forEach([&](Key k, const CellNode&) {
      if (inside(k)) addNode(k);
    });
  }
  // Catches formulas inside the range that became starts by another route. Readers outside it keep
  // their dependencies, as their own text has not changed.
  if (options.formulaChanged)
    for (Key k : starts)
      if (inside(k) && e.graph.hasDeps(k)) forget.push_back(k);
  e.lookupCache.sheetChanged(e.slots[*sid].lowerName);
  return e.invalidateFrom(starts, forget);
}

std::size_t CalculationEngine::invalidateAll() {
  return impl_->resetAll();
}

void CalculationEngine::ensureDynamicSpills(std::string_view sheetId) {
  Impl& e = *impl_;
  e.refreshSheets();
  if (auto sid = e.sidOf(sheetId)) e.scanSheet(*sid);
}

// Reports placed arrays only and evaluates nothing; call ensureDynamicSpills first when the sheet
// may not have been scanned.
std::optional<SpillInfo> CalculationEngine::spillInfoAt(std::string_view sheetId, int row,
                                                        int col) {
  Impl& e = *impl_;
  e.refreshSheets();
  auto sid = e.sidOf(sheetId);
  if (!sid || !model::insideSheet(row, col)) return std::nullopt;
  const SpillCell* sc = e.spillAt(makeKey(*sid, row, col));
  if (!sc) return std::nullopt;
  const Spill& s = e.spills.at(sc->anchor);
  SpillInfo info;
  info.anchorKey = key(e.slots[s.sid].id, s.row, s.col);
  info.rowOffset = sc->rowOffset;
  info.colOffset = sc->colOffset;
  info.anchorRow = s.row;
  info.anchorCol = s.col;
  info.rows = s.rows;
  info.cols = s.cols;
  info.value = e.spillValue(*sc);
  info.range = model::Range{s.row, s.row + s.rows - 1, s.col, s.col + s.cols - 1};
  return info;
}

std::optional<model::Range> CalculationEngine::spillRangeForAnchor(std::string_view sheetId,
                                                                   int row, int col) {
  Impl& e = *impl_;
  e.refreshSheets();
  auto sid = e.sidOf(sheetId);
  if (!sid || !model::insideSheet(row, col)) return std::nullopt;
  auto it = e.spills.find(makeKey(*sid, row, col));
  if (it == e.spills.end()) return std::nullopt;
  const Spill& s = it->second;
  return model::Range{s.row, s.row + s.rows - 1, s.col, s.col + s.cols - 1};
}

std::vector<SpillPlacement> CalculationEngine::spillsInRange(std::string_view sheetId,
                                                             const model::Range& range) {
  Impl& e = *impl_;
  e.refreshSheets();
  std::vector<SpillPlacement> out;
  auto sid = e.sidOf(sheetId);
  if (!sid) return out;
  for (const auto& [anchor, s] : e.spills) {
    const model::Range placed{s.row, s.row + s.rows - 1, s.col, s.col + s.cols - 1};
    if (s.sid == *sid && model::rangesOverlap(range, placed)) out.push_back({s.row, s.col, placed});
  }
  return out;
}

Precedents CalculationEngine::precedentsForFormula(std::string_view sheetId, int row, int col) {
  Precedents out;
  // Run for its effect: evaluating records the formula's reads in the graph, and the call also
  // refreshes the sheets.
  evaluateCell(sheetId, row, col);
  Impl& e = *impl_;
  auto sid = e.sidOf(sheetId);
  if (!sid || !model::insideSheet(row, col)) return out;
  const Key k = makeKey(*sid, row, col);
  e.graph.forEachDirect(
      k, [&](Key p) { out.direct.push_back({e.slots[keySheet(p)].id, keyRow(p), keyCol(p)}); });
  for (const RegisteredRange& r : e.graph.rangesOf(k))
    out.ranges.push_back({e.slots[r.sid].id, r.range});
  return out;
}

// Lists direct readers known to the graph. A formula that has not been evaluated yet is missing,
// which buildDependencyGraph can remedy.
std::vector<CellAddress> CalculationEngine::dependentsForCell(std::string_view sheetId, int row,
                                                              int col) {
  std::vector<CellAddress> out;
  Impl& e = *impl_;
  e.refreshSheets();
  auto sid = e.sidOf(sheetId);
  if (!sid || !model::insideSheet(row, col)) return out;
  std::unordered_set<Key, KeyHash> seen;
  e.graph.forEachDependent(makeKey(*sid, row, col), [&](Key f) {
    if (seen.insert(f).second) out.push_back({e.slots[keySheet(f)].id, keyRow(f), keyCol(f)});
  });
  return out;
}

GraphBuild CalculationEngine::buildDependencyGraph(long long limit) {
  GraphBuild out;
  Impl& e = *impl_;
  e.refreshSheets();
  // Loops over a copy, so it does not depend on tabOrder staying put while formulas run.
  for (std::uint32_t sid : std::vector<std::uint32_t>(e.tabOrder)) {
    const model::Sheet* sheet = e.sheetOf(sid);
    std::vector<Key> keys;
    sheet->cells.forEachRowMajorInRange(
        model::Range{0, model::MAX_ROWS - 1, 0, model::MAX_COLS - 1},
        [&](int r, int c, const model::Cell& cell) {
          if (e.formulaOf(cell)) keys.push_back(makeKey(sid, r, c));
        });
    for (Key k : keys) {
      // Tested before each formula, so a workbook with exactly as many formulas as the limit is
      // not reported as truncated.
      if (out.count >= limit) {
        out.truncated = true;
        return out;
      }
      e.evaluateTop(k);
      ++out.count;
    }
  }
  return out;
}

std::optional<FormulaTrace> CalculationEngine::traceFormula(std::string_view sheetId, int row,
                                                            int col, int maxSteps) {
  Impl& e = *impl_;
  e.refreshSheets();
  auto sid = e.sidOf(sheetId);
  if (!sid || !model::insideSheet(row, col)) return std::nullopt;
  const model::Cell* cell = e.cellAt(*sid, row, col);
  const std::string* formula = cell ? e.formulaOf(*cell) : nullptr;
  if (!formula) return std::nullopt;
  FormulaTrace out;
  const Key k = makeKey(*sid, row, col);
  CellContext ctx(e, *sid, row, col, k, false);
  out.trace = evaluateFormulaTrace(*formula, ctx, maxSteps);
  out.cellValue = e.evaluateTop(k);
  // The trace evaluates the formula alone and ends in an array, while the cell shows an error
  // because the array found no room. The extra step explains the difference.
  if (isArray(out.trace.result) && isErrorOf(out.cellValue, ErrorCode::Spill))
    out.trace.steps.push_back({"result", cellRef(row, col), "#SPILL!"});
  return out;
}

// Chooses the given sheet, or the active one when no id is given, and falls back to the first tab
// if that fails. The returned context refers to this engine and must not outlive it.
std::unique_ptr<EvalContext> CalculationEngine::namedFormulaContext(std::string_view sheetId,
                                                                    int row, int col) {
  Impl& e = *impl_;
  e.refreshSheets();
  std::optional<std::uint32_t> sid;
  if (!sheetId.empty())
    sid = e.sidOf(sheetId);
  else if (e.wb && e.wb->activeSheet())
    sid = e.sidOf(e.wb->activeSheetId());
  if (!sid && !e.tabOrder.empty()) sid = e.tabOrder.front();
  if (!sid) return std::make_unique<EvalContext>();
  return std::make_unique<CellContext>(e, *sid, row, col, makeKey(*sid, row, col), false);
}

std::optional<std::string> CalculationEngine::resolveSheet(std::string_view currentSheetId,
                                                           std::string_view sheetName) {
  Impl& e = *impl_;
  e.refreshSheets();
  if (sheetName.empty()) {
    if (e.sidOf(currentSheetId)) return std::string(currentSheetId);
    return std::nullopt;
  }
  if (auto sid = e.sheetByName(sheetName)) return e.slots[*sid].id;
  return std::nullopt;
}

std::vector<std::string> CalculationEngine::resolveSheetSpan(std::string_view currentSheetId,
                                                             std::string_view sheetName) {
  Impl& e = *impl_;
  e.refreshSheets();
  std::vector<std::string> out;
  auto cur = e.sidOf(currentSheetId);
  if (!cur && sheetName.empty()) return out;
  // The fallback 0 is not used as a sheet: the current sheet matters only for an empty name, and
  // that case without a current sheet has returned above.
  for (std::uint32_t sid : e.sheetSpan(cur.value_or(0), sheetName)) out.push_back(e.slots[sid].id);
  return out;
}

CalcStats CalculationEngine::getStats() const {
  const Impl& e = *impl_;
  // Starts from the running counters and fills in sizes as they are now, so resetStats clears the
  // former but not the latter.
  CalcStats s = e.counters;
  s.cachedFormulas = e.cachedCount;
  s.formulaNodes = static_cast<long long>(e.graph.formulaNodes());
  s.volatileFormulas = e.volatileCount;
  s.spills = static_cast<long long>(e.spills.size());
  s.directEdges = static_cast<long long>(e.graph.directEdges());
  s.rangeEdges = static_cast<long long>(e.graph.rangeEdges());
  return s;
}

bool CalculationEngine::resultMemoryExceeded() const {
  // Stays set until resetAll, even if the oversized results have since been replaced.
  return impl_->resultBudgetPassed;
}

void CalculationEngine::resetStats() {
  impl_->counters = CalcStats{};
}

std::string CalculationEngine::key(std::string_view sheetId, int row, int col) {
  std::string out(sheetId);
  out += '|';
  out += std::to_string(row);
  out += '|';
  out += std::to_string(col);
  return out;
}

// Reverses key, splitting from the right so that a sheet id may itself contain "|": "a|b|4|2"
// gives sheet "a|b", row 4, column 2. Keys for unknown sheets or positions off the sheet give
// nothing.
std::optional<CellAddress> CalculationEngine::decodeKey(std::string_view k) {
  const std::size_t b = k.rfind('|');
  // A bar at position 0 is refused here because b - 1 would wrap round in the next search.
  if (b == std::string_view::npos || b == 0) return std::nullopt;
  const std::size_t a = k.rfind('|', b - 1);
  if (a == std::string_view::npos) return std::nullopt;
  CellAddress out;
  out.sheet = std::string(k.substr(0, a));
  const auto num = [](std::string_view s, int& v) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The number must use up the whole part, so "4x" is refused instead of being read as 4.
    return ec == std::errc() && p == s.data() + s.size();
  };
  if (!num(k.substr(a + 1, b - a - 1), out.row) || !num(k.substr(b + 1), out.col))
    return std::nullopt;
  if (!model::insideSheet(out.row, out.col)) return std::nullopt;
  impl_->refreshSheets();
  if (!impl_->sidOf(out.sheet)) return std::nullopt;
  return out;
}

}  // namespace tavro::calc
