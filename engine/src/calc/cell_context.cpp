// How a formula cell reads the workbook: cells, ranges (sparse and dense), rows and names.
#include <algorithm>
#include <span>

#include "calc/engine_impl.hpp"
#include "tavro/text_case.hpp"

namespace tavro::calc {

// The view points into the slot's own name, so it holds only while that name stays unchanged. A
// slot without a name gives an empty view.
std::string_view CellContext::currentSheetName() const {
  const auto& name = e_.slots[sid_].name;
  return name ? std::string_view(*name) : std::string_view();
}

// An empty name means the formula's own sheet, and even that gives nullopt when its slot no longer
// leads to a sheet. Other names go through the workbook lookup.
std::optional<std::uint32_t> CellContext::targetSheet(std::string_view sheet) const {
  if (sheet.empty()) return e_.sheetOf(sid_) ? std::optional<std::uint32_t>(sid_) : std::nullopt;
  return e_.sheetByName(sheet);
}

// Positions count from 1 in tab order: the sheet at index 0 of tabOrder gives 1. A sheet that
// resolves but has no place in tabOrder gives nullopt, like an unknown one.
std::optional<int> CellContext::sheetPosition(std::string_view sheet) {
  const auto sid = targetSheet(sheet);
  if (!sid) return std::nullopt;
  const auto& order = e_.tabOrder;
  const auto at = std::find(order.begin(), order.end(), *sid);
  if (at == order.end()) return std::nullopt;
  return int(at - order.begin()) + 1;
}

int CellContext::sheetCount() {
  return int(e_.tabOrder.size());
}

// Starts a new evaluation when none is running and otherwise joins the running one through evalAt.
// A joined evaluation can be aborted, so callers that go on to use the value look at
// e_.abort.active first.
Value CellContext::evaluateKey(Key k) {
  if (e_.driverDepth == 0) {
    // Contexts handed out for previews run outside any evaluation.
    e_.refreshSheets();
    return e_.evaluateTop(k);
  }
  return e_.evalAt(k);
}

Value CellContext::readCell(std::uint32_t sid, int row, int col) {
  if (!model::insideSheet(row, col)) return makeError(ErrorCode::Ref);
  const Key k = makeKey(sid, row, col);
  // Registered before the evaluation, so that the dependency is on record even if evaluating the
  // cell is cut short.
  if (recordReads_) e_.graph.registerDirect(formula_, k);
  Value v = evaluateKey(k);
  // Asked only after the evaluation, because evaluating the cell is what may mark it volatile.
  // Volatility then passes on to the reading formula.
  if (e_.isVolatileKey(k)) markVolatile();
  return v;
}

Value CellContext::getCellValue(int32_t row, int32_t col, std::string_view sheet) {
  auto sid = targetSheet(sheet);
  if (!sid) return makeError(ErrorCode::Ref);
  return readCell(*sid, row, col);
}

// Reports what is stored without evaluating anything: a formula cell gives its formula text and
// the value stored with it. The kind tells an unknown sheet, a missing record and a record apart.
RawCell CellContext::getCellRaw(int32_t row, int32_t col, std::string_view sheet) {
  RawCell raw;
  auto sid = targetSheet(sheet);
  if (!sid) {
    raw.kind = RawCell::Kind::UnknownSheet;
    return raw;
  }
  // A position outside the sheet leaves the kind at its default and must return before makeKey,
  // which packs row and column into fixed bit fields that a negative number would overrun.
  if (!model::insideSheet(row, col)) return raw;
  // Registered before the record is looked up, so a formula that found nothing here still depends
  // on the cell.
  if (recordReads_) e_.graph.registerDirect(formula_, makeKey(*sid, row, col));
  const model::Cell* cell = e_.cellAt(*sid, row, col);
  if (!cell) {
    raw.kind = RawCell::Kind::NoRecord;
    return raw;
  }
  raw.kind = RawCell::Kind::Record;
  if (e_.storedBlank(*cell))
    raw.value = Blank{};
  else
    raw.value = e_.storedValue(*cell);
  if (const std::string* f = e_.formulaOf(*cell)) raw.formula = *f;
  return raw;
}

// An unknown sheet, a position outside it, a missing record and a cell without a formula all give
// nullopt; getCellRaw is the one that distinguishes them.
std::optional<std::string> CellContext::getCellFormula(int32_t row, int32_t col,
                                                       std::string_view sheet) {
  auto sid = targetSheet(sheet);
  if (!sid || !model::insideSheet(row, col)) return std::nullopt;
  const model::Cell* cell = e_.cellAt(*sid, row, col);
  const std::string* f = cell ? e_.formulaOf(*cell) : nullptr;
  if (!f) return std::nullopt;
  return *f;
}

RangeRead CellContext::getRangeValues(const RangeRef& range, bool preserveEmptyText) {
  return readRange(range, false, preserveEmptyText);
}

RangeRead CellContext::getDenseRangeValues(const RangeRef& range, bool distinguishBlank) {
  return readRange(range, true, distinguishBlank);
}

// Whole columns or rows are read only as far as the sheet holds cells or placed arrays; the
// formula still depends on the whole range, so that a cell stored later below reaches it.
RangeRef CellContext::usedPart(const RangeRef& whole) {
  std::vector<std::uint32_t> sheets;
  if (whole.sheetName().empty()) {
    if (e_.sheetOf(sid_)) sheets.push_back(sid_);
  } else {
    sheets = e_.sheetSpan(sid_, whole.sheetName());
  }
  // Nothing to trim against: the range goes back unchanged, and a readRange of it finds no sheet
  // either and answers with a Ref error.
  if (sheets.empty()) return whole;
  // Arrays placed on the sheet reach beyond its stored cells: place them first.
  for (std::uint32_t sid : sheets) {
    if (e_.scannedSheets.count(sid) || e_.buildingSpills) continue;
    // While cells are being evaluated the sheet is not scanned here. The scan is requested through
    // the abort state instead, and the range returned is only a placeholder, so the caller must
    // check the abort flag before using it.
    if (!e_.path.empty()) {
      e_.abort.active = true;
      e_.abort.scanSheet = sid;
      return whole;
    }
    e_.scanSheet(sid);
  }
  const model::Range full{whole.minRow(), whole.maxRow(), whole.minCol(), whole.maxCol()};
  // The extent is the largest over all sheets of the span, so that one rectangle fits each of
  // them. An array anchored at row 5 with 3 rows reaches row 7.
  int lastRow = -1, lastCol = -1;
  for (std::uint32_t sid : sheets) {
    if (recordReads_) e_.graph.registerRange(formula_, sid, full);
    const auto [row, col] = e_.sheetOf(sid)->cells.blockExtent();
    lastRow = std::max(lastRow, row);
    lastCol = std::max(lastCol, col);
    for (const auto& [anchor, s] : e_.spills)
      if (s.sid == sid) {
        lastRow = std::max(lastRow, s.row + s.rows - 1);
        lastCol = std::max(lastCol, s.col + s.cols - 1);
      }
  }
  RangeRef out = whole;
  out.start = {full.minRow, full.minCol};
  out.end = {full.maxRow, full.maxCol};
  // Only the open direction is cut. Columns 0 to 2 with a last used row of 41 become rows 0 to 41.
  // With nothing found, lastRow is -1 and the clamp gives the first row, so the result never
  // becomes an empty or reversed range.
  if (whole.whole & kWholeColumns) out.end.row = std::clamp(lastRow, full.minRow, full.maxRow);
  if (whole.whole & kWholeRows) out.end.col = std::clamp(lastCol, full.minCol, full.maxCol);
  return out;
}

// Gives the rectangle filled by the array anchored at the cell, or nullopt for a span of sheets,
// an unknown sheet or a cell that anchors no array. A 3 by 2 array at row 2, column 1 gives rows 2
// to 4 and columns 1 to 2.
std::optional<RangeRef> CellContext::spillArea(const RangeRef& anchor) {
  auto sid = targetSheet(anchor.sheetName());
  if (!sid || anchor.isSpan()) return std::nullopt;
  const int row = anchor.minRow(), col = anchor.minCol();
  // Reading the anchor places its array and makes this formula follow it.
  readCell(*sid, row, col);
  // After an abort the array may not be placed yet, so its absence from spills would mean nothing.
  if (e_.abort.active) return std::nullopt;
  auto it = e_.spills.find(makeKey(*sid, row, col));
  if (it == e_.spills.end()) return std::nullopt;
  RangeRef out = anchor;
  // The result has exact corners, so it must no longer count as whole columns or rows, which
  // readRange exempts from its size limit when sparse.
  out.whole = 0;
  out.start = {row, col};
  out.end = {row + it->second.rows - 1, col + it->second.cols - 1};
  return out;
}

// The option has a different meaning in each mode: dense readings keep blanks as blanks, sparse
// readings keep empty texts made by formulas. Failures are reported in out.error with no values.
RangeRead CellContext::readRange(const RangeRef& range, bool dense, bool option) {
  RangeRead out;
  // Most ranges are on the formula's own sheet: no list to build.
  std::uint32_t own = sid_;
  // Both own and span are declared outside the branches because sheets only views one of them and
  // is used to the end of the method.
  std::vector<std::uint32_t> span;
  std::span<const std::uint32_t> sheets;
  if (range.sheetName().empty()) {
    if (e_.sheetOf(sid_)) sheets = std::span<const std::uint32_t>(&own, 1);
  } else {
    span = e_.sheetSpan(sid_, range.sheetName());
    sheets = span;
  }
  if (sheets.empty()) {
    out.error = makeError(ErrorCode::Ref);
    return out;
  }
  // Checked before any key is made from these corners, since makeKey does not check them itself.
  if (range.minRow() < 0 || range.minCol() < 0 || range.maxRow() >= model::MAX_ROWS ||
      range.maxCol() >= model::MAX_COLS) {
    out.error = makeError(ErrorCode::Ref);
    return out;
  }
  // A sparse reading of whole columns or rows visits only stored cells, however far apart.
  if (range.cellCount() * std::int64_t(sheets.size()) > kMaxRangeCells && (dense || !range.whole)) {
    out.error = makeError(ErrorCode::Value);
    return out;
  }
  const model::Range rect{range.minRow(), range.maxRow(), range.minCol(), range.maxCol()};
  const bool oneCell = rect.minRow == rect.maxRow && rect.minCol == rect.maxCol;
  // A one-cell range (lookups read their answer so) is recorded as that cell, unless a range
  // the formula read holds it: rectangles are searched band by band, and thousands of single
  // cells there would slow every change.
  if (recordReads_)
    for (std::uint32_t sid : sheets) {
      // Every sheet is registered before the first one is read, so an abort halfway through the
      // reading leaves the formula's dependencies complete.
      if (oneCell) {
        if (!e_.graph.rangeCovers(formula_, sid, rect.minRow, rect.minCol))
          e_.graph.registerDirect(formula_, makeKey(sid, rect.minRow, rect.minCol));
      } else {
        e_.graph.registerRange(formula_, sid, rect);
      }
    }
  if (dense) out.values.reserve(std::size_t(range.cellCount()) * sheets.size());

  // Values are appended sheet by sheet. A dense 2 by 2 range over two sheets puts the first sheet
  // at 0 to 3 and the second at 4 to 7.
  for (std::uint32_t sid : sheets) {
    if (oneCell) {
      readOne(sid, rect.minRow, rect.minCol, dense, option, out.values);
      // On an abort the values are partial and out.error stays unset; the abort flag is the only
      // sign of it.
      if (e_.abort.active) return out;
      continue;
    }
    if (dense)
      readDense(sid, rect, option, out.values);
    else
      readSparse(sid, rect, option, out.values);
    if (e_.abort.active) return out;
  }
  return out;
}

// How a value of the range is shown: dense readings show blanks as empty texts unless asked
// to keep them; sparse readings leave out blanks and empty texts (those of formulas are kept
// when asked).
namespace {

void placeDense(Value& slot, Value v, bool keepBlank) {
  if (!keepBlank && isBlank(v)) v = std::string();
  slot = std::move(v);
}

bool keptSparse(const Value& v, bool fromFormula, bool keepFormulaEmpty) {
  if (isBlank(v)) return false;
  if (auto* t = std::get_if<std::string>(&v); t && t->empty() && !(keepFormulaEmpty && fromFormula))
    return false;
  return true;
}

// f(row, col, value) for the cells of placed arrays inside the rectangle that have no record.
template <class F>
void forEachSpillCell(const CalculationEngine::Impl& e, std::uint32_t sid,
                      const model::Sheet& sheet, const model::Range& rect, F&& f) {
  for (const auto& [anchor, s] : e.spills) {
    if (s.sid != sid) continue;
    const model::Range area{s.row, s.row + s.rows - 1, s.col, s.col + s.cols - 1};
    // Only the overlap is walked. Values lie row by row from the anchor: in an array 3 columns
    // wide at row 4, column 2, the cell at row 5, column 3 is value 1 * 3 + 1 = 4. Cells with a
    // record are left out because the caller has already read those from the sheet.
    if (!model::rangesOverlap(area, rect)) continue;
    for (int r = std::max(area.minRow, rect.minRow); r <= std::min(area.maxRow, rect.maxRow); ++r)
      for (int c = std::max(area.minCol, rect.minCol); c <= std::min(area.maxCol, rect.maxCol); ++c)
        if (!sheet.cells.find(r, c))
          f(r, c, s.values[std::size_t(r - s.row) * std::size_t(s.cols) + std::size_t(c - s.col)]);
  }
}

}  // namespace

// Formula cells are evaluated and the others read straight from storage. No dependency is
// registered here, as readRange has already done that for the rectangle. fromFormula is set on
// both paths, so callers can tell a formula's empty text from a typed one.
Value CellContext::rangeCell(std::uint32_t sid, int row, int col, const model::Cell& cell,
                             bool& fromFormula) {
  if (e_.isFormula(cell)) {
    fromFormula = true;
    const Key k = makeKey(sid, row, col);
    Value v = evaluateKey(k);
    if (e_.isVolatileKey(k)) markVolatile();
    return v;
  }
  fromFormula = false;
  if (e_.storedBlank(cell)) return Blank{};
  return e_.storedValue(cell);
}

void CellContext::readOne(std::uint32_t sid, int row, int col, bool dense, bool option,
                          std::vector<Value>& out) {
  bool fromFormula = false;
  Value v = Blank{};
  // A stored record wins over a placed array, as it does in forEachSpillCell.
  if (const model::Cell* cell = e_.cellAt(sid, row, col)) {
    v = rangeCell(sid, row, col, *cell, fromFormula);
    if (e_.abort.active) return;
  } else if (const SpillCell* sc = e_.spillAt(makeKey(sid, row, col))) {
    // Cells of placed arrays have no records of their own.
    v = e_.spillValue(*sc);
    // Array values count as formula results, so a sparse reading can keep their empty texts when
    // asked.
    fromFormula = true;
  }
  if (dense) {
    out.emplace_back();
    placeDense(out.back(), std::move(v), option);
  } else if (keptSparse(v, fromFormula, option)) {
    out.push_back(std::move(v));
  }
}

void CellContext::readDense(std::uint32_t sid, const model::Range& rect, bool option,
                            std::vector<Value>& out) {
  const model::Sheet* sheet = e_.sheetOf(sid);
  const std::size_t width = std::size_t(rect.maxCol - rect.minCol + 1);
  // Earlier sheets may have filled out already, so positions in this rectangle are counted from
  // here.
  const std::size_t base = out.size();
  const std::size_t end = base + std::size_t(rect.cellCount());
  const Value blank = option ? Value(Blank{}) : Value(std::string());
  // Cells come in reading order: each value is made once in its place, gaps as blanks.
  out.reserve(end);
  sheet->cells.forEachRowMajorInRange(rect, [&](int r, int c, const model::Cell& cell) {
    // The walk itself is not stopped by an abort; the remaining cells just return at once.
    if (e_.abort.active) return;
    const std::size_t pos =
        base + std::size_t(r - rect.minRow) * width + std::size_t(c - rect.minCol);
    if (cell.kind == model::ValueKind::Number && !cell.formula) {
      // Fills the gap since the last stored cell. With base 0 and width 3, the cell in the second
      // row and column has position 4; if out holds 2 values, two blanks are added first. This
      // relies on ascending positions, as a lower one would cut off values already written.
      out.resize(pos, blank);
      out.emplace_back(cell.number());
      return;
    }
    bool fromFormula = false;
    Value v = rangeCell(sid, r, c, cell, fromFormula);
    if (e_.abort.active) return;
    out.resize(pos, blank);
    if (!fromFormula && isBlank(v))
      out.push_back(blank);
    else
      placeDense(out.emplace_back(), std::move(v), option);
  });
  if (e_.abort.active) return;
  // Pads the cells after the last stored one. It must come before the array values are written,
  // because those are placed by index into slots that have to exist.
  out.resize(end, blank);
  forEachSpillCell(e_, sid, *sheet, rect, [&](int r, int c, const Value& v) {
    placeDense(out[base + std::size_t(r - rect.minRow) * width + std::size_t(c - rect.minCol)], v,
               option);
  });
}

void CellContext::readSparse(std::uint32_t sid, const model::Range& rect, bool option,
                             std::vector<Value>& out) {
  const model::Sheet* sheet = e_.sheetOf(sid);
  const std::size_t width = std::size_t(rect.maxCol - rect.minCol + 1);
  // Values with their positions, so that array cells merge in reading order.
  std::vector<std::pair<std::size_t, Value>> found;
  sheet->cells.forEachRowMajorInRange(rect, [&](int r, int c, const model::Cell& cell) {
    if (e_.abort.active) return;
    bool fromFormula = false;
    Value v = rangeCell(sid, r, c, cell, fromFormula);
    if (keptSparse(v, fromFormula, option))
      found.emplace_back(std::size_t(r - rect.minRow) * width + std::size_t(c - rect.minCol),
                         std::move(v));
  });
  // Values gathered during an abort are dropped with the local list, which is why the walk adds
  // them without checking.
  if (e_.abort.active) return;
  bool merged = false;
  forEachSpillCell(e_, sid, *sheet, rect, [&](int r, int c, const Value& v) {
    if (!keptSparse(v, true, option)) return;
    found.emplace_back(std::size_t(r - rect.minRow) * width + std::size_t(c - rect.minCol), v);
    merged = true;
  });
  // The walk alone already yields reading order, so sorting is needed only when array cells were
  // added at the end.
  if (merged)
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [pos, v] : found) out.push_back(std::move(v));
}

RowVisibility CellContext::getRowVisibility(int32_t row, std::string_view sheet) {
  RowVisibility out;
  auto sid = targetSheet(sheet);
  if (!sid) return out;
  const model::Sheet* s = e_.sheetOf(*sid);
  out.hidden = s->features->hiddenRows.contains(row);
  out.filtered = s->features->filteredRows.contains(row);
  return out;
}

// Without record_ the formula's node is left alone, so such a context reads volatile cells without
// changing the formula's own state.
void CellContext::markVolatile() {
  if (record_) e_.setVolatile(e_.node(formula_), true);
}

// Tells whether a lookup index over the range can still be used. A caller that reuses one need not
// read the range, so the dependency is registered here, whatever the answer. A name that does not
// give exactly one sheet is refused.
bool CellContext::reuseLookupIndex(const RangeRef& range) {
  const std::vector<std::uint32_t> sheets = e_.sheetSpan(sid_, range.sheetName());
  if (sheets.size() != 1) return false;
  const model::Range rect{range.minRow(), range.maxRow(), range.minCol(), range.maxCol()};
  if (recordReads_) e_.graph.registerRange(formula_, sheets[0], rect);
  // A volatile cell changes at every read, so an index over it is never current.
  bool current = true;
  // The count spares the walk over all nodes when nothing is volatile.
  if (e_.volatileCount > 0)
    e_.nodes.forEach([&](Key k, const CellNode& n) {
      if (n.isVolatile && keySheet(k) == sheets[0] && rect.contains(keyRow(k), keyCol(k)))
        current = false;
    });
  return current;
}

std::optional<Value> CellContext::resolveName(std::string_view upperName) {
  return e_.resolveName(*this, upperName);
}

Value CellContext::resolveStructuredReference(std::string_view tableName, std::string_view spec) {
  return e_.resolveStructured(*this, tableName, spec);
}

// ---- defined names ----

namespace {

std::string textOf(const model::JsonValue* v) {
  return v && v->isString() ? v->asString() : std::string();
}

}  // namespace

// A name scoped to the current sheet wins over a workbook one, and within a scope the first match
// wins. upperName must already be in upper case. Nullopt means that no usable definition exists,
// while a definition whose sheet cannot be found gives a Ref error.
std::optional<Value> CalculationEngine::Impl::resolveName(CellContext& ctx,
                                                          std::string_view upperName) {
  if (!wb) return std::nullopt;
  const std::string& currentId = slots[ctx.sid()].id;
  const model::JsonValue* sheetScoped = nullptr;
  const model::JsonValue* bookScoped = nullptr;
  for (const model::JsonValue& n : wb->namedRanges()) {
    if (toUpperText(textOf(n.get("name"))) != upperName) continue;
    if (textOf(n.get("scope")) == "worksheet") {
      std::string scopeSheet = textOf(n.get("scopeSheetId"));
      // Entries without a scopeSheetId are scoped by their sheetId.
      if (scopeSheet.empty()) scopeSheet = textOf(n.get("sheetId"));
      if (scopeSheet == currentId && !sheetScoped) sheetScoped = &n;
    } else if (!bookScoped) {
      bookScoped = &n;
    }
  }
  const model::JsonValue* chosen = sheetScoped ? sheetScoped : bookScoped;
  if (!chosen) return std::nullopt;

  std::uint32_t target = ctx.sid();
  if (std::string id = textOf(chosen->get("sheetId")); !id.empty()) {
    auto sid = sidOf(id);
    if (!sid) return makeError(ErrorCode::Ref);
    target = *sid;
  }
  if (const model::JsonValue* f = chosen->get("formula"); f && f->isString()) {
    // The guard names a definition, not just a name: "*!RATE" for the workbook's and the sheet id
    // with "!RATE" for a sheet's. Meeting one that is still being evaluated is a cycle.
    std::string guard = chosen == sheetScoped ? slots[ctx.sid()].id : std::string("*");
    guard += '!';
    guard += upperName;
    if (std::find(nameGuard.begin(), nameGuard.end(), guard) != nameGuard.end())
      return makeError(ErrorCode::Cycle);
    ++namesResolved;
    // Only the sheet may differ from the caller's context. The formula key and recording flags are
    // passed on, so reads made inside the name count as reads of the calling cell.
    CellContext inner(*this, target, ctx.row(), ctx.col(), ctx.formula(), ctx.records(),
                      ctx.depsKnown());
    nameGuard.push_back(guard);
    Value v = evaluateFormulaValue(f->asString(), inner);
    // Removed as soon as the evaluation ends, so using the same name twice side by side is no
    // cycle.
    nameGuard.pop_back();
    // A LAMBDA keeps a context of its own so that it can call itself through its name.
    if (isLambda(v)) return bindLambdaContext(v, std::make_shared<CellContext>(inner));
    return v;
  }
  if (const model::JsonValue* r = chosen->get("range")) {
    const model::Range rg = model::normalizeRange(*r);
    RangeRef ref;
    ref.start = CellPoint{rg.minRow, rg.minCol};
    ref.end = CellPoint{rg.maxRow, rg.maxCol};
    // The name yields a reference, not values: nothing is read or registered until the reference
    // is used.
    ref.sheet = slots[target].name;
    return Value(ref);
  }
  return std::nullopt;
}

}  // namespace tavro::calc
