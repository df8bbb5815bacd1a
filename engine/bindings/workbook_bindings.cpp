// The workbook model for the editor. Records cross as JSON text (one parse per call on each
// side is far cheaper than building embind values field by field); sheets are named by id.
// Nothing here throws: a refusal is "null", false or an empty text, and JavaScript decides
// which refusals become errors.
#include <emscripten/bind.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "model_access.hpp"
#include "tavro/model/json_text.hpp"
#include "tavro/model/range.hpp"
#include "tavro/model/workbook_model.hpp"
#include "tavro/reference_rewrite.hpp"

namespace {

using tavro::model::JsonArray;
using tavro::model::JsonObject;
using tavro::model::JsonValue;
using tavro::model::Range;
using tavro::model::WorkbookModel;
using tavro::model::WorkbookSnapshot;

// A null JsonValue is written as "null", so model lookups that answer with a null record become
// refusals without a test of their own.
std::string toText(const JsonValue& v) {
  return tavro::model::writeJson(v, false);
}

// Text that does not parse becomes JSON null, so callers cannot tell it from a literal "null".
// Methods that need an object test isObject() themselves; the others leave the decision to the
// model.
JsonValue fromText(const std::string& text) {
  std::optional<JsonValue> v = tavro::model::parseJson(text);
  return v ? std::move(*v) : JsonValue(nullptr);
}

// JavaScript numbers become line indices: fractions and anything outside int are refused by
// becoming -1, which no sheet holds.
int cellIndex(double d) {
  // The range is tested on the double, before the cast, because casting NaN or a value too large
  // for int is undefined. For example 3 stays 3, while 2.5, -4 and 3e9 all become -1.
  if (!std::isfinite(d) || d != std::trunc(d) || d < 0 || d > std::numeric_limits<int>::max())
    return -1;
  return static_cast<int>(d);
}

// Bounds of line spans are clipped by the model; only keep them inside int.
int spanIndex(double d) {
  // NaN must be caught first: std::clamp would let it through to the cast.
  if (std::isnan(d)) return 0;
  // Fractions are cut and both ends are held: 7.9 gives 7, -5 gives -1 and Infinity gives the
  // largest int. Unlike cellIndex, an end far past the sheet is therefore still a usable bound.
  return static_cast<int>(
      std::clamp(std::trunc(d), -1.0, static_cast<double>(std::numeric_limits<int>::max())));
}

// Only a JSON object is read as a range. Malformed text, "null", numbers and arrays all give
// nullopt, which most callers turn into a refusal before the model is called.
std::optional<Range> rangeFrom(const std::string& text) {
  const JsonValue v = fromText(text);
  if (!v.isObject()) return std::nullopt;
  return tavro::model::normalizeRange(v);
}

// Gives the same text for an absent value as for a stored JSON null.
std::string optionalText(const std::optional<JsonValue>& v) {
  return v ? toText(*v) : "null";
}

// Whole-number arguments such as deltas and counts: NaN is 0, the rest is cut into int range.
double wholeNumber(double d) {
  // The result stays a double, but one that can be cast to an integer without overflow. For
  // example -1.9 gives -1 and 1e12 gives 2147483647.
  if (std::isnan(d)) return 0;
  return std::clamp(std::trunc(d), -2147483648.0, 2147483647.0);
}

// Anything other than "col" means rows, so callers have to refuse unknown axis names before they
// get here. shiftCells and adjustFormulaForStructureText both do.
tavro::LineAxis axisFrom(const std::string& axis) {
  return axis == "col" ? tavro::LineAxis::Col : tavro::LineAxis::Row;
}

// A missing key and a value that is not text look the same to the caller. Empty text is kept as a
// value.
std::optional<std::string> textOption(const JsonValue& options, std::string_view key) {
  const JsonValue* v = options.get(key);
  if (!v || !v->isString()) return std::nullopt;
  return v->asString();
}

JsonValue stringsToJson(const std::vector<std::string>& list) {
  JsonArray out;
  for (const auto& s : list) out.emplace_back(s);
  return out;
}

// Holds a snapshot on behalf of JavaScript, which can only compare it or hand it back to restore.
// The contents are not changed after construction, and the reference from get() is valid only
// while the handle lives.
class SnapshotHandle {
 public:
  explicit SnapshotHandle(WorkbookSnapshot s) : snapshot_(std::move(s)) {}
  const WorkbookSnapshot& get() const { return snapshot_; }
  bool sameContent(const SnapshotHandle& other) const {
    return WorkbookModel::sameContent(snapshot_, other.snapshot_);
  }

 private:
  WorkbookSnapshot snapshot_;
};

// Owns one workbook model and translates between JavaScript's arguments and the model's types. The
// methods hold no state of their own. Cell positions go through cellIndex, line spans through
// spanIndex and range texts through rangeFrom, so most bad input is turned into -1 or a refusal
// before the model acts on it.
class ModelHandle {
 public:
  // --- document ---
  std::string load(const std::string& text) {
    const tavro::model::LoadResult r = model_.load(std::string_view(text));
    // Empty text means success, so a failure that brings no text of its own must be given the
    // general message. Otherwise it would be read as a successful load.
    return r.ok ? std::string()
                : (r.failure.empty() ? std::string(tavro::model::kInvalidWorkbookData) : r.failure);
  }
  std::string serialize(bool pretty) const { return model_.serialize(pretty); }
  // Returned by value, so JavaScript owns the new handle and has to call delete() on it to free
  // the memory.
  SnapshotHandle snapshot() const { return SnapshotHandle(model_.snapshot()); }
  bool restore(const SnapshotHandle& s) { return model_.restore(s.get()); }

  // --- workbook and sheets ---
  void reset(const std::string& title) { model_.reset(title); }
  void touch() { model_.touch(); }
  std::string title() const { return model_.title(); }
  bool setTitle(const std::string& title) { return model_.setTitle(title); }
  // Lists the fields one by one, so a property added to the model's struct is not seen by
  // JavaScript until it is added here too.
  std::string properties() const {
    const tavro::model::WorkbookProperties& p = model_.properties();
    return toText(tavro::model::makeObject({{"author", p.author},
                                            {"subject", p.subject},
                                            {"description", p.description},
                                            {"keywords", p.keywords},
                                            {"category", p.category},
                                            {"protectStructure", p.protectStructure}}));
  }
  bool setProperties(const std::string& patch) { return model_.setProperties(fromText(patch)); }
  std::string createdAt() const { return model_.createdAt(); }
  std::string modifiedAt() const { return model_.modifiedAt(); }
  // Empty text means there is no active sheet.
  std::string activeSheetId() const {
    const tavro::model::Sheet* s = model_.activeSheet();
    return s ? s->id : std::string();
  }
  std::string sheetIds() const {
    JsonArray ids;
    for (const std::string& id : model_.sheetIds()) ids.emplace_back(id);
    return toText(ids);
  }
  std::string sheetSummary(const std::string& id) const { return toText(model_.sheetSummary(id)); }
  std::string sheetRecord(const std::string& id) const { return toText(model_.sheetRecord(id)); }
  // Copies the list into a JSON array for writing; the model's own list is left as it is.
  std::string namedRanges() const {
    const auto& names = model_.namedRanges();
    return toText(JsonArray(names.begin(), names.end()));
  }
  std::string uniqueSheetName(const std::string& base) const {
    return model_.uniqueSheetName(base);
  }
  // Each option that is absent leaves the default of AddSheetOptions in place. The returned text
  // comes straight from the model.
  std::string addSheet(const std::string& name, const std::string& optionsText) {
    const JsonValue options = fromText(optionsText);
    tavro::model::AddSheetOptions o;
    // A null index counts as no index, so JavaScript can pass the field without a value.
    if (const JsonValue* index = options.get("index"); index && !index->isNull())
      o.index = tavro::model::jsNumber(*index);
    // Only a literal false switches this off. Null, 0 or a missing field keep the default, and the
    // same goes for touch below.
    if (const JsonValue* a = options.get("activate"); a && a->isFalse()) o.activate = false;
    if (const JsonValue* t = options.get("touch"); t && t->isFalse()) o.touch = false;
    return model_.addSheet(name, o);
  }
  bool activateSheet(const std::string& id) { return model_.activateSheet(id); }
  bool setSheetHidden(const std::string& id, bool hidden) {
    return model_.setSheetHidden(id, hidden);
  }
  // The index goes to the model as the double it came in, without cellIndex or spanIndex, so
  // fractions and out-of-range values are left to the model.
  bool moveSheet(const std::string& id, double index) { return model_.moveSheet(id, index); }
  bool renameSheet(const std::string& id, const std::string& name) {
    return model_.renameSheet(id, name);
  }
  bool deleteSheet(const std::string& id) { return model_.deleteSheet(id); }
  std::string duplicateSheet(const std::string& id) { return model_.duplicateSheet(id); }

  // --- cells ---
  std::string getCell(const std::string& id, double row, double col) const {
    // A position that is no valid index is looked up as -1 and ends in the same way as a cell that
    // does not exist.
    return optionalText(model_.getCell(id, cellIndex(row), cellIndex(col)));
  }
  bool setCellObject(const std::string& id, double row, double col, const std::string& cell) {
    const JsonValue v = fromText(cell);
    // The object test comes first, so text that does not parse cannot reach the model as a null
    // cell.
    return v.isObject() && model_.setCellObject(id, cellIndex(row), cellIndex(col), v);
  }
  bool setRaw(const std::string& id, double row, double col, const std::string& raw) {
    // The raw input is JSON, so its type survives the trip: 12 is a number and "12" in quotes is
    // text. Text sent without quotes does not parse and arrives as null.
    return model_.setRaw(id, cellIndex(row), cellIndex(col), fromText(raw));
  }
  // Answers with one {row, col, cell} entry for each item the model returns. A malformed range
  // gives "[]", the same answer as when the model returns no items.
  std::string clearRange(const std::string& id, const std::string& range, bool all) {
    const std::optional<Range> r = rangeFrom(range);
    JsonArray out;
    if (!r) return toText(out);
    // The loop variable is a non-const reference so that each cell record can be moved into the
    // output instead of copied.
    for (auto& c : model_.clearRange(id, *r, all))
      out.emplace_back(
          tavro::model::makeObject({{"row", c.row}, {"col", c.col}, {"cell", std::move(c.cell)}}));
    return toText(out);
  }
  // {"written":n} or {"failure":text}; an unknown sheet or range writes nothing.
  std::string applyStyle(const std::string& id, const std::string& range,
                         const std::string& patch) {
    const std::optional<Range> r = rangeFrom(range);
    const JsonValue p = fromText(patch);
    // A patch that is not an object is also answered with zero written. The test has to stand
    // before asObject() below, which needs an object.
    if (!r || !p.isObject() || !model_.sheetById(id))
      return toText(tavro::model::makeObject({{"written", 0}}));
    const tavro::model::StyleResult res = model_.applyStyle(id, *r, p.asObject());
    // The failure text decides which of the two answers is given. The count is not reported when
    // there is a failure.
    if (!res.failure.empty()) return toText(tavro::model::makeObject({{"failure", res.failure}}));
    return toText(tavro::model::makeObject({{"written", static_cast<double>(res.written)}}));
  }
  std::string usedRange(const std::string& id) const {
    // The sheet is checked first because usedRange gives a plain range, with no way to say that
    // the sheet is unknown.
    if (!model_.sheetById(id)) return "null";
    return toText(tavro::model::rangeToJson(model_.usedRange(id)));
  }

  // --- dimensions and lines ---
  bool setColumnWidth(const std::string& id, double col, const std::string& width) {
    // The width is JSON and not a double, so null can be sent as well as a number. Text that does
    // not parse also arrives as null. Row heights work the same way.
    return model_.setColumnWidth(id, cellIndex(col), fromText(width));
  }
  bool setRowHeight(const std::string& id, double row, const std::string& height) {
    return model_.setRowHeight(id, cellIndex(row), fromText(height));
  }
  // A bad column is asked for as -1, and the answer is whatever width the model gives for a column
  // that no sheet holds.
  double columnWidth(const std::string& id, double col) const {
    return model_.columnWidth(id, cellIndex(col));
  }
  double rowHeight(const std::string& id, double row) const {
    return model_.rowHeight(id, cellIndex(row));
  }
  // Uses spanIndex rather than cellIndex so that an oversized end still covers the rest of the
  // sheet. With cellIndex, an end of Infinity would become -1.
  bool setRowsHidden(const std::string& id, double start, double end, bool hidden) {
    return model_.setRowsHidden(id, spanIndex(start), spanIndex(end), hidden);
  }
  bool setColsHidden(const std::string& id, double start, double end, bool hidden) {
    return model_.setColsHidden(id, spanIndex(start), spanIndex(end), hidden);
  }
  bool unhideAllRows(const std::string& id) { return model_.unhideAllRows(id); }
  bool unhideAllCols(const std::string& id) { return model_.unhideAllCols(id); }
  // Both counts reach the model as doubles, so rounding and limits are its concern.
  bool setFreeze(const std::string& id, double rows, double cols) {
    return model_.setFreeze(id, rows, cols);
  }
  // The colour is JSON text, so a colour has to arrive in quotes, and null can be sent in its
  // place.
  bool setSheetTabColor(const std::string& id, const std::string& color) {
    return model_.setSheetTabColor(id, fromText(color));
  }
  bool setShowGridlines(const std::string& id, bool show) {
    return model_.setShowGridlines(id, show);
  }
  bool setSheetProtection(const std::string& id, bool isProtected, const std::string& options) {
    return model_.setSheetProtection(id, isProtected, fromText(options));
  }
  bool setPageLayout(const std::string& id, const std::string& patch) {
    return model_.setPageLayout(id, fromText(patch));
  }
  // The axis name is handed on as text and not through axisFrom, so an unknown name is seen by the
  // model instead of being taken as rows.
  std::string groupRange(const std::string& id, const std::string& axis, double start, double end) {
    return toText(model_.groupRange(id, axis, spanIndex(start), spanIndex(end)));
  }
  bool ungroupRange(const std::string& id, const std::string& axis, double start, double end) {
    return model_.ungroupRange(id, axis, spanIndex(start), spanIndex(end));
  }
  bool setGroupCollapsed(const std::string& id, const std::string& axis, const std::string& groupId,
                         bool collapsed) {
    return model_.setGroupCollapsed(id, axis, groupId, collapsed);
  }

  // --- merges ---
  std::string mergedRangeAt(const std::string& id, double row, double col) const {
    // "null" stands for a cell outside any merge and also for a bad position, which is looked up
    // as -1.
    const std::optional<Range> r = model_.mergedRangeAt(id, cellIndex(row), cellIndex(col));
    return r ? toText(tavro::model::rangeToJson(*r)) : "null";
  }
  bool mergeRange(const std::string& id, const std::string& range) {
    const std::optional<Range> r = rangeFrom(range);
    // A malformed range gives false without a call to the model. The other methods of the form "r
    // && ..." keep to the same order, which also protects the dereference of r.
    return r && model_.mergeRange(id, *r);
  }
  bool unmergeRange(const std::string& id, const std::string& range) {
    const std::optional<Range> r = rangeFrom(range);
    return r && model_.unmergeRange(id, *r);
  }

  // --- comments, objects, charts ---
  std::string addComment(const std::string& id, const std::string& row, const std::string& col,
                         const std::string& text, const std::string& author) {
    // Row and column arrive here as JSON text and skip cellIndex. The model therefore receives the
    // values as sent, including null or a fraction.
    return toText(model_.addComment(id, fromText(row), fromText(col), text, author));
  }
  bool updateComment(const std::string& id, const std::string& commentId,
                     const std::string& patch) {
    return model_.updateComment(id, commentId, fromText(patch));
  }
  bool removeComment(const std::string& id, const std::string& commentId) {
    return model_.removeComment(id, commentId);
  }
  std::string addObject(const std::string& id, const std::string& object) {
    return toText(model_.addObject(id, fromText(object)));
  }
  bool removeObject(const std::string& id, const std::string& objectId) {
    return model_.removeObject(id, objectId);
  }
  // sourceRange "null" lets the options name a table or pivot as the source.
  std::string addChart(const std::string& id, const std::string& sourceRange,
                       const std::string& options) {
    // The optional range is passed on without a test, unlike in addPivot. Malformed text therefore
    // has the same effect as "null".
    return toText(model_.addChart(id, rangeFrom(sourceRange), fromText(options)));
  }
  std::string chartById(const std::string& id, const std::string& chartId) const {
    return toText(model_.chartById(id, chartId));
  }
  bool removeChart(const std::string& id, const std::string& chartId) {
    return model_.removeChart(id, chartId);
  }
  bool moveChartBetweenSheets(const std::string& from, const std::string& to,
                              const std::string& chartId, const std::string& range) {
    // The range is tested before either sheet is looked at, so a malformed one leaves both sheets
    // as they were.
    const std::optional<Range> r = rangeFrom(range);
    return r && model_.moveChartBetweenSheets(from, to, chartId, *r);
  }

  // --- scenarios ---
  std::string saveScenario(const std::string& id, const std::string& scenario) {
    return toText(model_.saveScenario(id, fromText(scenario)));
  }
  bool deleteScenario(const std::string& id, const std::string& scenarioId) {
    return model_.deleteScenario(id, scenarioId);
  }
  // The source range must be readable, or nothing is moved. The start cell is a single position in
  // the target, so a fraction or negative number becomes -1 and is not rounded.
  bool moveScenarioInputs(const std::string& source, const std::string& range,
                          const std::string& target, double startRow, double startCol,
                          bool transpose) {
    const std::optional<Range> r = rangeFrom(range);
    return r && model_.moveScenarioInputs(source, *r, target, cellIndex(startRow),
                                          cellIndex(startCol), transpose);
  }

  // --- sparklines ---
  std::string addSparklineGroup(const std::string& id, const std::string& options) {
    // The options are parsed but not tested for being an object. The answer is the model's,
    // written as JSON.
    return toText(model_.addSparklineGroup(id, fromText(options)));
  }
  bool updateSparklineGroup(const std::string& id, const std::string& groupId,
                            const std::string& patch) {
    return model_.updateSparklineGroup(id, groupId, fromText(patch));
  }
  std::string sparklineGroupById(const std::string& id, const std::string& groupId) const {
    return toText(model_.sparklineGroupById(id, groupId));
  }
  std::string sparklineAt(const std::string& id, double row, double col) const {
    // Both coordinates are cut to valid indices separately, so one bad coordinate is enough to
    // look outside the sheet.
    return toText(model_.sparklineAt(id, cellIndex(row), cellIndex(col)));
  }
  bool removeSparklineGroup(const std::string& id, const std::string& groupId) {
    return model_.removeSparklineGroup(id, groupId);
  }
  int removeSparklinesInRange(const std::string& id, const std::string& range) {
    const std::optional<Range> r = rangeFrom(range);
    // A malformed range gives 0, the same as a range in which the model removes nothing.
    return r ? model_.removeSparklinesInRange(id, *r) : 0;
  }

  // --- pivot tables and controls ---
  std::string addPivot(const std::string& id, const std::string& sourceRange,
                       const std::string& options) {
    const std::optional<Range> r = rangeFrom(sourceRange);
    // A pivot needs a readable source range here. Without one the options are not even parsed and
    // the answer is "null".
    return r ? toText(model_.addPivot(id, *r, fromText(options))) : "null";
  }
  std::string pivotById(const std::string& id, const std::string& pivotId) const {
    return toText(model_.pivotById(id, pivotId));
  }
  bool updatePivot(const std::string& id, const std::string& pivotId, const std::string& patch) {
    return model_.updatePivot(id, pivotId, fromText(patch));
  }
  // "null" clears the output range.
  bool setPivotOutputRange(const std::string& id, const std::string& pivotId,
                           const std::string& range) {
    // The optional goes straight to the model, so text that rangeFrom cannot read has the same
    // effect as "null".
    return model_.setPivotOutputRange(id, pivotId, rangeFrom(range));
  }
  bool removePivot(const std::string& id, const std::string& pivotId) {
    return model_.removePivot(id, pivotId);
  }
  std::string addPivotControl(const std::string& id, const std::string& options) {
    return toText(model_.addPivotControl(id, fromText(options)));
  }
  std::string pivotControlById(const std::string& id, const std::string& controlId) const {
    return toText(model_.pivotControlById(id, controlId));
  }
  bool updatePivotControl(const std::string& id, const std::string& controlId,
                          const std::string& patch) {
    return model_.updatePivotControl(id, controlId, fromText(patch));
  }
  bool removePivotControl(const std::string& id, const std::string& controlId) {
    return model_.removePivotControl(id, controlId);
  }

  // --- rule lists, filter, object and chart fields ---
  bool setConditionalFormats(const std::string& id, const std::string& rules) {
    // The text is parsed but not tested for being an array, so the model also has to deal with
    // null, which is what malformed text becomes. The validation rules below are passed in the
    // same way.
    return model_.setConditionalFormats(id, fromText(rules));
  }
  std::string addConditionalFormat(const std::string& id, const std::string& rule) {
    return toText(model_.addConditionalFormat(id, fromText(rule)));
  }
  bool removeConditionalFormat(const std::string& id, const std::string& ruleId) {
    return model_.removeConditionalFormat(id, ruleId);
  }
  bool setDataValidations(const std::string& id, const std::string& rules) {
    return model_.setDataValidations(id, fromText(rules));
  }
  std::string addDataValidation(const std::string& id, const std::string& rule) {
    return toText(model_.addDataValidation(id, fromText(rule)));
  }
  bool removeDataValidation(const std::string& id, const std::string& ruleId) {
    return model_.removeDataValidation(id, ruleId);
  }
  bool setAutoFilter(const std::string& id, const std::string& range, const std::string& criteria) {
    const std::optional<Range> r = rangeFrom(range);
    // The range must be readable, while the criteria may be null and are judged by the model.
    return r && model_.setAutoFilter(id, *r, fromText(criteria));
  }
  bool setFilterCriteria(const std::string& id, double col, const std::string& criteria) {
    // The column goes through cellIndex, so 1.5 is sent as -1 and cannot hit column 1 by rounding.
    return model_.setFilterCriteria(id, cellIndex(col), fromText(criteria));
  }
  bool clearAutoFilter(const std::string& id) { return model_.clearAutoFilter(id); }
  bool setFilteredRows(const std::string& id, const std::string& rows) {
    // The rows travel as one JSON value, so a long list costs a single call.
    return model_.setFilteredRows(id, fromText(rows));
  }
  bool updateObject(const std::string& id, const std::string& objectId, const std::string& patch) {
    return model_.updateObject(id, objectId, fromText(patch));
  }
  bool updateChart(const std::string& id, const std::string& chartId, const std::string& patch) {
    return model_.updateChart(id, chartId, fromText(patch));
  }

  // --- defined names: {"name":record} or {"failure":text} ---
  std::string addDefinedName(const std::string& entry) {
    // Adding and updating share nameResult, so JavaScript can read both answers in the same way.
    return nameResult(model_.addDefinedName(fromText(entry)));
  }
  std::string updateDefinedName(const std::string& nameId, const std::string& patch) {
    return nameResult(model_.updateDefinedName(nameId, fromText(patch)));
  }
  bool removeDefinedName(const std::string& nameId) { return model_.removeDefinedName(nameId); }
  std::string definedNameById(const std::string& nameId) const {
    return toText(model_.definedNameById(nameId));
  }

  // These two give the other bindings access to the model inside the handle, by way of
  // workbookModelOf and mutableWorkbookModelOf. The reference is valid only as long as this handle
  // exists.
  const WorkbookModel& model() const { return model_; }
  WorkbookModel& model() { return model_; }
  // --- rows and columns ---
  bool shiftCells(const std::string& id, const std::string& axis, double index, double count,
                  bool deleting) {
    // This test is needed because axisFrom takes any unknown name as rows; without it a misspelt
    // axis would shift rows.
    if (axis != "row" && axis != "col") return false;
    // Index and count are passed as doubles, without wholeNumber or cellIndex, so the model sees
    // fractions and NaN as they were sent.
    return model_.shiftCells(id, axisFrom(axis), index, count, deleting);
  }

  // --- tables (named by id) ---
  std::string uniqueTableName(const std::string& base) const {
    return model_.uniqueTableName(base);
  }
  std::string tableByName(const std::string& name) const {
    // The sheet id is returned with the table because the other table methods need both the sheet
    // id and the table id.
    const auto found = model_.tableByName(name);
    if (!found) return "null";
    return toText(tavro::model::makeObject({{"sheetId", found->sheetId}, {"table", found->table}}));
  }
  std::string tableById(const std::string& id, const std::string& tableId) const {
    return toText(model_.tableById(id, tableId));
  }
  std::string tableAt(const std::string& id, double row, double col) const {
    return toText(model_.tableAt(id, cellIndex(row), cellIndex(col)));
  }
  int tableColumnOffset(const std::string& id, const std::string& tableId,
                        const std::string& name) const {
    // The model's method takes the table record and not its id, so the record is looked up first.
    // An unknown table gives -1.
    const JsonValue t = model_.tableById(id, tableId);
    return t.isNull() ? -1 : model_.tableColumnOffset(id, t, name);
  }
  std::string tableHeaderNames(const std::string& id, const std::string& tableId) const {
    const JsonValue t = model_.tableById(id, tableId);
    // An unknown table gives an empty list, so JavaScript can loop over the answer without a null
    // test.
    return t.isNull() ? "[]" : toText(stringsToJson(model_.tableHeaderNames(id, t)));
  }
  std::string addTable(const std::string& id, const std::string& range,
                       const std::string& options) {
    const std::optional<Range> r = rangeFrom(range);
    const JsonValue o = fromText(options);
    // Options that are missing, malformed or not an object become an empty object, so the model
    // receives an object in each case. Only an unreadable range is refused.
    return r ? toText(model_.addTable(id, *r, o.isObject() ? o : JsonValue(JsonObject{}))) : "null";
  }
  // Unlike tableHeaderNames this is not const: the model may change the sheet before it returns
  // the names.
  std::string ensureTableHeaders(const std::string& id, const std::string& tableId) {
    return toText(stringsToJson(model_.ensureTableHeaders(id, tableId)));
  }
  bool renameTable(const std::string& id, const std::string& tableId, const std::string& name) {
    return model_.renameTable(id, tableId, name);
  }
  std::string renameTableColumn(const std::string& id, const std::string& tableId, double col,
                                const std::string& name) {
    // The header comes back as quoted JSON text, which keeps it apart from a refusal. A column
    // actually named null is returned with quotes, while a refusal is the bare word.
    const auto header = model_.renameTableColumn(id, tableId, cellIndex(col), name);
    return header ? toText(JsonValue(*header)) : "null";
  }
  bool removeTable(const std::string& id, const std::string& tableId) {
    return model_.removeTable(id, tableId);
  }
  // Only reads from the model, whereas applyTableTotals and setTableTotals below may change it.
  std::string defaultTableTotals(const std::string& id, const std::string& tableId) const {
    return toText(model_.defaultTableTotals(id, tableId));
  }
  bool applyTableTotals(const std::string& id, const std::string& tableId) {
    return model_.applyTableTotals(id, tableId);
  }
  bool setTableTotals(const std::string& id, const std::string& tableId, bool show,
                      const std::string& totals) {
    // The totals are JSON, so null can go along with the show flag when there are none to send.
    return model_.setTableTotals(id, tableId, show, fromText(totals));
  }
  bool setCalculatedColumnFormula(const std::string& id, const std::string& tableId, double col,
                                  const std::string& formula, double sourceRow) {
    // Column and source row are both single positions, so a fraction or negative number in either
    // is sent as -1.
    return model_.setCalculatedColumnFormula(id, tableId, cellIndex(col), formula,
                                             cellIndex(sourceRow));
  }
  bool setCalculatedColumnException(const std::string& id, const std::string& tableId, double col,
                                    double row, const std::string& raw) {
    // The raw value is JSON, as in setRaw: text needs its quotes, and malformed text becomes null.
    return model_.setCalculatedColumnException(id, tableId, cellIndex(col), cellIndex(row),
                                               fromText(raw));
  }
  int resetCalculatedColumnExceptions(const std::string& id, const std::string& tableId,
                                      const std::string& col) {
    const JsonValue c = fromText(col);
    std::optional<int> column;
    // Only a JSON number selects a column; "null" or other values leave the optional empty. A bad
    // number such as 1.5 still sets it, to -1, so it is not mistaken for a call without a column.
    if (c.isNumber()) column = cellIndex(c.asNumber());
    return model_.resetCalculatedColumnExceptions(id, tableId, column);
  }
  std::string calculatedColumnExceptionCells(const std::string& id,
                                             const std::string& tableId) const {
    return toText(model_.calculatedColumnExceptionCells(id, tableId));
  }
  bool refillCalculatedColumns(const std::string& id, const std::string& tableId) {
    return model_.refillCalculatedColumns(id, tableId);
  }
  std::string expandTableForNewRow(const std::string& id, double row, double col) {
    // The cell position decides which table is meant, so no table id is passed. The answer is the
    // model's result as JSON.
    return toText(model_.expandTableForNewRow(id, cellIndex(row), cellIndex(col)));
  }
  std::string expandTableForNewColumn(const std::string& id, double row, double col) {
    return toText(model_.expandTableForNewColumn(id, cellIndex(row), cellIndex(col)));
  }
  int insertTableDataRowBeforeTotals(const std::string& id, const std::string& tableId) {
    return model_.insertTableDataRowBeforeTotals(id, tableId);
  }
  bool syncTableCharts(const std::string& id, const std::string& tableId, bool detach) {
    return model_.syncTableCharts(id, tableId, detach);
  }
  bool moveTableBetweenSheets(const std::string& from, const std::string& to,
                              const std::string& tableId, const std::string& range) {
    // One readable range is enough for this layer; whether the sheets and the table exist is left
    // to the model.
    const std::optional<Range> r = rangeFrom(range);
    return r && model_.moveTableBetweenSheets(from, to, tableId, *r);
  }
  bool tableReferencedByFormula(const std::string& id, const std::string& tableId) const {
    // Looks up the record first, because the model's test takes the table itself. An unknown table
    // counts as not referenced.
    const JsonValue t = model_.tableById(id, tableId);
    return !t.isNull() && model_.tableReferencedByFormula(t);
  }
  bool canTransposeTable(const std::string& id, const std::string& tableId) const {
    return model_.canTransposeTable(id, tableId);
  }
  bool transposeTableBetweenSheets(const std::string& from, const std::string& to,
                                   const std::string& tableId, const std::string& range) {
    // Follows the same steps as moveTableBetweenSheets. Callers can ask canTransposeTable
    // beforehand, but this method does not call it.
    const std::optional<Range> r = rangeFrom(range);
    return r && model_.transposeTableBetweenSheets(from, to, tableId, *r);
  }

 private:
  // A null record marks a refusal, so an answer has exactly one of the two keys. JavaScript can
  // test for "failure" without looking at the record.
  static std::string nameResult(const WorkbookModel::DefinedNameResult& r) {
    if (r.name.isNull()) return toText(tavro::model::makeObject({{"failure", r.failure}}));
    return toText(tavro::model::makeObject({{"name", r.name}}));
  }

  // Held by value, so the model is destroyed together with the handle, and pointers given out by
  // workbookModelOf end with it.
  WorkbookModel model_;
};

// --- formula rewriting ---
std::string shiftFormulaForCopyText(const std::string& formula, double deltaRow, double deltaCol) {
  // wholeNumber has to come before the cast, because casting NaN or a huge double to an integer is
  // undefined. A delta of 1.9 shifts by 1, and NaN shifts by 0.
  return tavro::shiftFormulaForCopy(formula, static_cast<std::int64_t>(wholeNumber(deltaRow)),
                                    static_cast<std::int64_t>(wholeNumber(deltaCol)));
}
std::string adjustFormulaForMoveText(const std::string& formula, const std::string& source,
                                     double deltaRow, double deltaCol,
                                     const std::string& optionsText) {
  const std::optional<Range> r = rangeFrom(source);
  // A rewrite that cannot be done gives back the formula as it was, so the caller can store the
  // result without a test.
  if (!r) return formula;
  const JsonValue options = fromText(optionsText);
  tavro::MoveRewriteOptions o;
  o.sourceSheetName = textOption(options, "sourceSheetName");
  // Callers may name the sheet under either key. sourceSheetName wins when both are given.
  if (!o.sourceSheetName) o.sourceSheetName = textOption(options, "targetSheetName");
  o.destinationSheetName = textOption(options, "destinationSheetName");
  o.formulaSheetName = textOption(options, "formulaSheetName");
  return tavro::adjustFormulaForMove(formula, *r, static_cast<std::int64_t>(wholeNumber(deltaRow)),
                                     static_cast<std::int64_t>(wholeNumber(deltaCol)), o);
}
std::string adjustMovedFormulaAcrossSheetsText(const std::string& formula,
                                               const std::string& source, double deltaRow,
                                               double deltaCol, const std::string& from,
                                               const std::string& to) {
  const std::optional<Range> r = rangeFrom(source);
  // Returns the formula unchanged for a malformed source, as adjustFormulaForMoveText does. The
  // two sheet names are required arguments here and not options.
  if (!r) return formula;
  return tavro::adjustMovedFormulaAcrossSheets(
      formula, *r, static_cast<std::int64_t>(wholeNumber(deltaRow)),
      static_cast<std::int64_t>(wholeNumber(deltaCol)), from, to);
}
std::string transposeRangeForMoveText(const std::string& range, const std::string& source,
                                      double row, double col) {
  const std::optional<Range> r = rangeFrom(range);
  const std::optional<Range> s = rangeFrom(source);
  // Both ranges must be readable. The target row and column are passed as doubles, and the rewrite
  // can still refuse them by returning nothing.
  if (!r || !s) return "null";
  const auto out = tavro::transposeRangeForMove(*r, *s, row, col);
  return out ? toText(tavro::model::rangeToJson(*out)) : "null";
}
std::string adjustFormulaForStructureText(const std::string& formula, const std::string& axis,
                                          double index, double count, bool deleting,
                                          const std::string& optionsText) {
  // NaN is refused here because wholeNumber would turn it into 0, and the formula would then be
  // rewritten as if index 0 had been meant. Infinity is let through and cut to the int range.
  if ((axis != "row" && axis != "col") || std::isnan(index) || std::isnan(count)) return formula;
  const JsonValue options = fromText(optionsText);
  tavro::StructureRewriteOptions o;
  // Sheet names that are absent stay nullopt, so the rewrite can tell a missing name from an empty
  // one.
  o.targetSheetName = textOption(options, "targetSheetName");
  o.formulaSheetName = textOption(options, "formulaSheetName");
  return tavro::adjustFormulaForStructure(
      formula, axisFrom(axis), static_cast<std::int64_t>(wholeNumber(index)),
      static_cast<std::int64_t>(wholeNumber(count)), deleting, o);
}
std::string renameSheetReferencesText(const std::string& formula, const std::string& oldName,
                                      const std::string& newNameJson) {
  const JsonValue n = fromText(newNameJson);
  // The new name is JSON so that "no name" can be expressed. "null", empty text and text that does
  // not parse all lead to the nullopt call below, so a name sent without its quotes does so too.
  if (n.isString() && !n.asString().empty())
    return tavro::renameSheetReferences(formula, oldName, n.asString());
  return tavro::renameSheetReferences(formula, oldName, std::nullopt);
}
std::string renameTableReferencesText(const std::string& formula, const std::string& oldName,
                                      const std::string& newName) {
  return tavro::renameTableReferences(formula, oldName, newName);
}
std::string renameStructuredColumnReferencesText(const std::string& formula,
                                                 const std::string& table,
                                                 const std::string& oldName,
                                                 const std::string& newName, bool localAllowed) {
  // Both column names are plain text here and not JSON, so they are passed without quotes.
  return tavro::renameStructuredColumnReferences(formula, table, oldName, newName, localAllowed);
}
std::string tableDataRangeText(const std::string& table) {
  // Works on the table record in the argument and needs no model handle. "null" means the record
  // yields no data range.
  const auto r = WorkbookModel::tableDataRange(fromText(table));
  return r ? toText(tavro::model::rangeToJson(*r)) : "null";
}
std::string tableChartRangeText(const std::string& table) {
  // Unlike the data range this is not optional, so the answer is a range and not "null".
  return toText(tavro::model::rangeToJson(WorkbookModel::tableChartRange(fromText(table))));
}

// A free function because the snapshot class is registered without methods. JavaScript compares
// two handles through this call.
bool sameContent(const SnapshotHandle& a, const SnapshotHandle& b) {
  return a.sameContent(b);
}

std::string normalizeRangeText(const std::string& value) {
  const JsonValue v = fromText(value);
  // Skips rangeFrom and its object test on purpose of the result type: normalizeRange returns a
  // range for any JSON value, so this answers with a range even where rangeFrom would give
  // nothing.
  return toText(tavro::model::rangeToJson(tavro::model::normalizeRange(v)));
}
std::string parseRawInputText(const std::string& raw) {
  // Takes the same JSON form as setRaw, so input can be examined without writing it to a cell.
  return toText(tavro::model::rawInputRecord(fromText(raw)));
}
std::string defaultPageLayoutText() {
  return toText(tavro::model::defaultPageLayout());
}
std::string normalizePageLayoutText(const std::string& value) {
  // Malformed text is normalized as null, so the caller still gets the layout that
  // normalizePageLayout makes of it.
  return toText(tavro::model::normalizePageLayout(fromText(value)));
}

bool isValidDefinedNameText(const std::string& name) {
  return tavro::model::isValidDefinedName(name);
}

}  // namespace

// Defined outside the unnamed namespace, because other binding files link to it through
// model_access.hpp. The pointer leads into an object that JavaScript owns, so it must not be kept
// after the call: delete() on the handle ends it.
const WorkbookModel* workbookModelOf(const emscripten::val& handle) {
  if (handle.isNull() || handle.isUndefined()) return nullptr;
  // allow_raw_pointers is needed because embind does not convert to raw pointers by default. The
  // handle must wrap a ModelHandle, as only null and undefined are tested above.
  return &handle.as<ModelHandle*>(emscripten::allow_raw_pointers())->model();
}

// Gives the same model as workbookModelOf, without const. Changes made through it are seen at once
// by the methods of the JavaScript handle.
WorkbookModel* mutableWorkbookModelOf(const emscripten::val& handle) {
  if (handle.isNull() || handle.isUndefined()) return nullptr;
  return &handle.as<ModelHandle*>(emscripten::allow_raw_pointers())->model();
}

// Runs when the module starts and registers the names JavaScript uses. A method added to
// ModelHandle cannot be called from JavaScript until it has a line here.
EMSCRIPTEN_BINDINGS(tavro_workbook_model) {
  using emscripten::class_;
  using emscripten::function;

  // Registered without constructor or methods, so JavaScript can get one only from snapshot(). The
  // type must still be known to embind for snapshot, restore and the comparison to pass it.
  class_<SnapshotHandle>("WorkbookSnapshotHandle");
  function("workbookSnapshotsEqual", &sameContent);

  // JavaScript creates the model with new and owns it. The memory is freed by delete() on the
  // handle.
  class_<ModelHandle>("WorkbookModelHandle")
      .constructor<>()
      .function("load", &ModelHandle::load)
      .function("serialize", &ModelHandle::serialize)
      .function("snapshot", &ModelHandle::snapshot)
      .function("restore", &ModelHandle::restore)
      .function("reset", &ModelHandle::reset)
      .function("touch", &ModelHandle::touch)
      .function("title", &ModelHandle::title)
      .function("setTitle", &ModelHandle::setTitle)
      .function("properties", &ModelHandle::properties)
      .function("setProperties", &ModelHandle::setProperties)
      .function("createdAt", &ModelHandle::createdAt)
      .function("modifiedAt", &ModelHandle::modifiedAt)
      .function("activeSheetId", &ModelHandle::activeSheetId)
      .function("sheetIds", &ModelHandle::sheetIds)
      .function("sheetSummary", &ModelHandle::sheetSummary)
      .function("sheetRecord", &ModelHandle::sheetRecord)
      .function("namedRanges", &ModelHandle::namedRanges)
      .function("uniqueSheetName", &ModelHandle::uniqueSheetName)
      .function("addSheet", &ModelHandle::addSheet)
      .function("activateSheet", &ModelHandle::activateSheet)
      .function("setSheetHidden", &ModelHandle::setSheetHidden)
      .function("moveSheet", &ModelHandle::moveSheet)
      .function("renameSheet", &ModelHandle::renameSheet)
      .function("deleteSheet", &ModelHandle::deleteSheet)
      .function("duplicateSheet", &ModelHandle::duplicateSheet)
      .function("getCell", &ModelHandle::getCell)
      .function("setCellObject", &ModelHandle::setCellObject)
      .function("setRaw", &ModelHandle::setRaw)
      .function("clearRange", &ModelHandle::clearRange)
      .function("applyStyle", &ModelHandle::applyStyle)
      .function("usedRange", &ModelHandle::usedRange)
      .function("setColumnWidth", &ModelHandle::setColumnWidth)
      .function("setRowHeight", &ModelHandle::setRowHeight)
      .function("columnWidth", &ModelHandle::columnWidth)
      .function("rowHeight", &ModelHandle::rowHeight)
      .function("setRowsHidden", &ModelHandle::setRowsHidden)
      .function("setColsHidden", &ModelHandle::setColsHidden)
      .function("unhideAllRows", &ModelHandle::unhideAllRows)
      .function("unhideAllCols", &ModelHandle::unhideAllCols)
      .function("setFreeze", &ModelHandle::setFreeze)
      .function("setSheetTabColor", &ModelHandle::setSheetTabColor)
      .function("setShowGridlines", &ModelHandle::setShowGridlines)
      .function("setSheetProtection", &ModelHandle::setSheetProtection)
      .function("setPageLayout", &ModelHandle::setPageLayout)
      .function("groupRange", &ModelHandle::groupRange)
      .function("ungroupRange", &ModelHandle::ungroupRange)
      .function("setGroupCollapsed", &ModelHandle::setGroupCollapsed)
      .function("mergedRangeAt", &ModelHandle::mergedRangeAt)
      .function("mergeRange", &ModelHandle::mergeRange)
      .function("unmergeRange", &ModelHandle::unmergeRange)
      .function("addComment", &ModelHandle::addComment)
      .function("updateComment", &ModelHandle::updateComment)
      .function("removeComment", &ModelHandle::removeComment)
      .function("addObject", &ModelHandle::addObject)
      .function("removeObject", &ModelHandle::removeObject)
      .function("addChart", &ModelHandle::addChart)
      .function("chartById", &ModelHandle::chartById)
      .function("removeChart", &ModelHandle::removeChart)
      .function("moveChartBetweenSheets", &ModelHandle::moveChartBetweenSheets)
      .function("saveScenario", &ModelHandle::saveScenario)
      .function("deleteScenario", &ModelHandle::deleteScenario)
      .function("moveScenarioInputs", &ModelHandle::moveScenarioInputs)
      .function("addSparklineGroup", &ModelHandle::addSparklineGroup)
      .function("updateSparklineGroup", &ModelHandle::updateSparklineGroup)
      .function("sparklineGroupById", &ModelHandle::sparklineGroupById)
      .function("sparklineAt", &ModelHandle::sparklineAt)
      .function("removeSparklineGroup", &ModelHandle::removeSparklineGroup)
      .function("removeSparklinesInRange", &ModelHandle::removeSparklinesInRange)
      .function("addPivot", &ModelHandle::addPivot)
      .function("pivotById", &ModelHandle::pivotById)
      .function("updatePivot", &ModelHandle::updatePivot)
      .function("setPivotOutputRange", &ModelHandle::setPivotOutputRange)
      .function("removePivot", &ModelHandle::removePivot)
      .function("addPivotControl", &ModelHandle::addPivotControl)
      .function("pivotControlById", &ModelHandle::pivotControlById)
      .function("updatePivotControl", &ModelHandle::updatePivotControl)
      .function("removePivotControl", &ModelHandle::removePivotControl)
      .function("setConditionalFormats", &ModelHandle::setConditionalFormats)
      .function("addConditionalFormat", &ModelHandle::addConditionalFormat)
      .function("removeConditionalFormat", &ModelHandle::removeConditionalFormat)
      .function("setDataValidations", &ModelHandle::setDataValidations)
      .function("addDataValidation", &ModelHandle::addDataValidation)
      .function("removeDataValidation", &ModelHandle::removeDataValidation)
      .function("setAutoFilter", &ModelHandle::setAutoFilter)
      .function("setFilterCriteria", &ModelHandle::setFilterCriteria)
      .function("clearAutoFilter", &ModelHandle::clearAutoFilter)
      .function("setFilteredRows", &ModelHandle::setFilteredRows)
      .function("updateObject", &ModelHandle::updateObject)
      .function("updateChart", &ModelHandle::updateChart)
      .function("addDefinedName", &ModelHandle::addDefinedName)
      .function("updateDefinedName", &ModelHandle::updateDefinedName)
      .function("removeDefinedName", &ModelHandle::removeDefinedName)
      .function("definedNameById", &ModelHandle::definedNameById)
      .function("shiftCells", &ModelHandle::shiftCells)
      .function("uniqueTableName", &ModelHandle::uniqueTableName)
      .function("tableByName", &ModelHandle::tableByName)
      .function("tableById", &ModelHandle::tableById)
      .function("tableAt", &ModelHandle::tableAt)
      .function("tableColumnOffset", &ModelHandle::tableColumnOffset)
      .function("tableHeaderNames", &ModelHandle::tableHeaderNames)
      .function("addTable", &ModelHandle::addTable)
      .function("ensureTableHeaders", &ModelHandle::ensureTableHeaders)
      .function("renameTable", &ModelHandle::renameTable)
      .function("renameTableColumn", &ModelHandle::renameTableColumn)
      .function("removeTable", &ModelHandle::removeTable)
      .function("defaultTableTotals", &ModelHandle::defaultTableTotals)
      .function("applyTableTotals", &ModelHandle::applyTableTotals)
      .function("setTableTotals", &ModelHandle::setTableTotals)
      .function("setCalculatedColumnFormula", &ModelHandle::setCalculatedColumnFormula)
      .function("setCalculatedColumnException", &ModelHandle::setCalculatedColumnException)
      .function("resetCalculatedColumnExceptions", &ModelHandle::resetCalculatedColumnExceptions)
      .function("calculatedColumnExceptionCells", &ModelHandle::calculatedColumnExceptionCells)
      .function("refillCalculatedColumns", &ModelHandle::refillCalculatedColumns)
      .function("expandTableForNewRow", &ModelHandle::expandTableForNewRow)
      .function("expandTableForNewColumn", &ModelHandle::expandTableForNewColumn)
      .function("insertTableDataRowBeforeTotals", &ModelHandle::insertTableDataRowBeforeTotals)
      .function("syncTableCharts", &ModelHandle::syncTableCharts)
      .function("moveTableBetweenSheets", &ModelHandle::moveTableBetweenSheets)
      .function("tableReferencedByFormula", &ModelHandle::tableReferencedByFormula)
      .function("canTransposeTable", &ModelHandle::canTransposeTable)
      .function("transposeTableBetweenSheets", &ModelHandle::transposeTableBetweenSheets);

  // These functions work on formula text or on records in their arguments and touch no
  // ModelHandle, so they can be called without a workbook.
  function("workbookShiftFormulaForCopy", &shiftFormulaForCopyText);
  function("workbookAdjustFormulaForMove", &adjustFormulaForMoveText);
  function("workbookAdjustMovedFormulaAcrossSheets", &adjustMovedFormulaAcrossSheetsText);
  function("workbookTransposeRangeForMove", &transposeRangeForMoveText);
  function("workbookAdjustFormulaForStructure", &adjustFormulaForStructureText);
  function("workbookRenameSheetReferences", &renameSheetReferencesText);
  function("workbookRenameTableReferences", &renameTableReferencesText);
  function("workbookRenameStructuredColumnReferences", &renameStructuredColumnReferencesText);
  function("workbookTableDataRange", &tableDataRangeText);
  function("workbookTableChartRange", &tableChartRangeText);

  // Helpers without a model too: they apply the core's own rules for ranges, raw input, page
  // layouts and names, so JavaScript need not repeat them.
  function("workbookNormalizeRange", &normalizeRangeText);
  function("workbookParseRawInput", &parseRawInputText);
  function("workbookDefaultPageLayout", &defaultPageLayoutText);
  function("workbookNormalizePageLayout", &normalizePageLayoutText);
  function("workbookIsValidDefinedName", &isValidDefinedNameText);
}
