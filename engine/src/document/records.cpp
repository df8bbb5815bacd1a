/*
 * Rebuilds loosely typed JSON records of a workbook (drawn objects, comments, charts, tables,
 * sparklines, pivots, outlines, solver models, scenarios) into a fixed shape. Each normalizer
 * reads the raw value, gives up if a part it cannot do without is missing, and otherwise fills
 * defaults, clamps numbers and leaves out unusable list entries. Objects, comments and range rules
 * start from a copy, so fields not handled here survive; most others are built afresh, and
 * unlisted fields are lost. The functions share no state. Where a source sheet is not named, the
 * id of the sheet holding the record is passed in to stand for it.
 */
#include "tavro/document/records.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include "tavro/charts/chart_model.hpp"
#include "tavro/model/ids.hpp"
#include "tavro/model/normalize.hpp"
#include "tavro/model/range.hpp"
#include "tavro/text_case.hpp"

namespace tavro::document {

using namespace tavro::model;

namespace {

// An existing text id is kept as it is, so that references to the record still match. Uniqueness
// is not checked here.
std::string idField(const JsonValue& raw, std::string_view prefix) {
  const JsonValue* id = raw.get("id");
  if (id && id->isString() && !id->asString().empty()) return id->asString();
  return uid(prefix);
}

// Forces a value onto a row or column index: 7.9 gives 7, -3 gives 0, the limit itself gives limit
// - 1, and a missing or non-finite value gives 0. The result stays a double because it goes
// straight into JSON.
double clampedIndex(const JsonValue* v, int limit) {
  const double n = v ? jsNumber(*v) : 0;
  if (!std::isfinite(n)) return 0;
  return std::clamp(std::trunc(n), 0.0, limit - 1.0);
}

// The lenient way to read a cell position: it cannot fail, and missing parts become row 0 or
// column 0. Compare cellRef, which rejects what this one repairs.
JsonValue point(const JsonValue* v) {
  return makeObject({{"row", clampedIndex(v ? v->get("row") : nullptr, MAX_ROWS)},
                     {"col", clampedIndex(v ? v->get("col") : nullptr, MAX_COLS)}});
}

// A range of one row or one column; a single cell passes as both.
bool isLine(const Range& r) { return r.minRow == r.maxRow || r.minCol == r.maxCol; }

// The integer tests stand first, so the dereferences after them are reached only with values they
// accepted.
bool integerInSheet(const JsonValue* row, const JsonValue* col) {
  return isInteger(row) && isInteger(col) && row->asNumber() >= 0 && row->asNumber() < MAX_ROWS &&
         col->asNumber() >= 0 && col->asNumber() < MAX_COLS;
}

// The strict way to read a cell position. It gives JSON null instead of clamping, since a moved
// solver or scenario reference would silently mean another cell. The result holds row and col
// alone.
JsonValue cellRef(const JsonValue* v) {
  if (!v || !v->isObject() || !integerInSheet(v->get("row"), v->get("col"))) return nullptr;
  return makeObject({{"row", v->get("row")->asNumber()}, {"col", v->get("col")->asNumber()}});
}

}  // namespace

// Position goes through point, so it lands inside the sheet. Offsets are kept as given, negative
// ones included, and become 0 when missing or not finite. Other fields of the anchor are dropped.
JsonValue normalizeAnchor(const JsonValue* anchor) {
  JsonObject a = point(anchor).asObject();
  const JsonValue* x = anchor ? anchor->get("offsetX") : nullptr;
  const JsonValue* y = anchor ? anchor->get("offsetY") : nullptr;
  a.set("offsetX", x && x->isFiniteNumber() ? x->asNumber() : 0.0);
  a.set("offsetY", y && y->isFiniteNumber() ? y->asNumber() : 0.0);
  return a;
}

// This one cannot reject: a raw value that is not an object starts from an empty record and ends
// as a text object of 180 by 100 in the first cell.
JsonValue normalizeObjectRecord(const JsonValue& raw) {
  JsonObject o = raw.isObject() ? raw.asObject() : JsonObject{};
  o.set("id", idField(raw, "object"));
  o.set("type", oneOf(raw.get("type"), {"image", "shape", "text", "line", "qr", "barcode"}, "text"));
  o.set("anchor", normalizeAnchor(raw.get("anchor")));
  // Zero counts as missing and gets the default, while other numbers are clamped: a width of 0
  // gives 180, but 5 gives 20.
  const auto size = [&](const char* k, double lo, double hi, double def) {
    const JsonValue* v = raw.get(k);
    if (!v || !v->isFiniteNumber() || v->asNumber() == 0) return def;
    return std::clamp(v->asNumber(), lo, hi);
  };
  o.set("width", size("width", 20, 1600, 180));
  o.set("height", size("height", 20, 1200, 100));
  return o;
}

// Without whole-number coordinates the comment has no cell and is dropped. Whole numbers outside
// the sheet are clamped to its edge instead.
std::optional<JsonValue> normalizeCommentRecord(const JsonValue& raw) {
  if (!raw.isObject() || !isInteger(raw.get("row")) || !isInteger(raw.get("col"))) return std::nullopt;
  JsonObject c = raw.asObject();
  c.set("id", idField(raw, "comment"));
  c.set("row", clampedIndex(raw.get("row"), MAX_ROWS));
  c.set("col", clampedIndex(raw.get("col"), MAX_COLS));
  c.set("text", textField(raw.get("text"), "", 10000));
  return JsonValue(std::move(c));
}

// A chart needs a source range object; everything else has a fallback. The chart module normalizes
// the record first, and the fields set after that call replace whatever it put there, so the order
// matters.
std::optional<JsonValue> normalizeChartPlacement(const JsonValue& raw, std::string_view holdingSheetId) {
  const JsonValue* source = raw.get("sourceRange");
  if (!raw.isObject() || !source || !source->isObject()) return std::nullopt;
  // zIndex always given, so that it sits where the chart record puts it on every load.
  JsonValue withZ = raw;
  const JsonValue* z = raw.get("zIndex");
  // A stacking position of 3.7 becomes 3, and -2 or a missing one becomes 0.
  withZ.asObject().set("zIndex", z && z->isFiniteNumber() ? std::max(0.0, std::floor(z->asNumber())) : 0.0);
  JsonObject c = charts::normalizeWorksheetChart(withZ);
  c.set("id", idField(raw, "chart"));
  const JsonValue* sheet = raw.get("sourceSheetId");
  // An empty id is treated like a missing one: the data is taken to lie on the sheet that holds
  // the chart.
  const std::string sourceSheet = sheet && sheet->isString() && !sheet->asString().empty()
                                      ? sheet->asString()
                                      : std::string(holdingSheetId);
  c.set("sourceSheetId", sourceSheet);
  c.set("sourceRange", rangeToJson(normalizeRange(*source)));
  JsonArray refs;
  if (const JsonValue* list = raw.get("seriesSourceRefs"); list && list->isArray()) {
    for (const auto& entry : list->asArray()) {
      // The limit counts kept entries, so unusable ones do not use up places.
      if (refs.size() >= 32) break;
      JsonObject e;
      for (auto k : {"tx", "cat", "xVal", "val"}) {
        const JsonValue* ref = entry.get(k);
        const JsonValue* range = ref ? ref->get("range") : nullptr;
        // Each part of a series reference is optional, and one without a range object is left out
        // on its own.
        if (!range || !range->isObject()) continue;
        const JsonValue* sid = ref->get("sheetId");
        e.set(k, makeObject({{"sheetId", sid && sid->isString() ? sid->asString() : sourceSheet},
                             {"range", rangeToJson(normalizeRange(*range))}}));
      }
      // An entry with none of the four parts usable says nothing about the series and is dropped.
      if (!e.empty()) refs.emplace_back(std::move(e));
    }
  }
  if (!refs.empty()) c.set("seriesSourceRefs", std::move(refs));
  c.set("anchor", normalizeAnchor(raw.get("anchor")));
  // A locked chart stays locked across saves (the editor refuses to move or change it).
  if (trueOnlyIfTrue(raw.get("locked"))) c.set("locked", true);
  return JsonValue(std::move(c));
}

// Builds the table from scratch, so fields not named below are lost.
std::optional<JsonValue> normalizeTableRecord(const JsonValue& raw) {
  const JsonValue* rangeField = raw.get("range");
  if (!rangeField || !rangeField->isObject()) return std::nullopt;
  const Range r = normalizeRange(*rangeField);
  // A table needs at least two rows, its header and one below it: rows 4 to 4 are rejected, 4 to 5
  // are kept.
  if (r.maxRow - r.minRow < 1) return std::nullopt;
  JsonObject t;
  t.set("id", idField(raw, "table"));
  t.set("name", textField(raw.get("name"), "Table", 80));
  t.set("range", rangeToJson(r));
  t.set("style", oneOf(raw.get("style"), {"green", "blue", "orange", "gray"}, "green"));
  t.set("showHeader", true);
  t.set("bandedRows", falseOnlyIfFalse(raw.get("bandedRows")));
  t.set("showFilter", falseOnlyIfFalse(raw.get("showFilter")));
  const JsonValue* criteria = raw.get("criteria");
  // The content of criteria, as of totals below, is copied unchecked; the rule kept is that both
  // are objects, empty ones if need be.
  t.set("criteria", criteria && criteria->isObject() ? *criteria : JsonValue(JsonObject{}));
  t.set("showTotals", trueOnlyIfTrue(raw.get("showTotals")));
  const JsonValue* totals = raw.get("totals");
  t.set("totals", totals && totals->isObject() ? *totals : JsonValue(JsonObject{}));
  JsonObject calculated;
  if (const JsonValue* cc = raw.get("calculatedColumns"); cc && cc->isObject()) {
    for (const auto& m : cc->asObject().members()) {
      JsonValue entry = m.value;
      if (entry.isObject()) {
        // An object entry leaves with an exceptions array holding only the integers of the raw
        // one, empty if there was none. The rest of the entry, and entries that are not objects,
        // pass through unchanged.
        JsonArray exceptions;
        if (const JsonValue* ex = entry.get("exceptions"); ex && ex->isArray())
          for (const auto& x : ex->asArray())
            if (isInteger(&x)) exceptions.push_back(x);
        entry.asObject().set("exceptions", std::move(exceptions));
      }
      calculated.set(m.key, std::move(entry));
    }
  }
  t.set("calculatedColumns", std::move(calculated));
  return JsonValue(std::move(t));
}

// Items are filtered first, because a group without a single usable one is dropped whole.
std::optional<JsonValue> normalizeSparklineGroup(const JsonValue& raw, std::string_view holdingSheetId) {
  if (!raw.isObject()) return std::nullopt;
  JsonArray items;
  if (const JsonValue* list = raw.get("items"); list && list->isArray()) {
    for (const auto& item : list->asArray()) {
      if (items.size() >= 10000) break;
      const JsonValue* loc = item.get("location");
      const JsonValue* src = item.get("sourceRange");
      // The location must be whole numbers to be accepted; point then clamps it into the sheet.
      if (!loc || !isInteger(loc->get("row")) || !isInteger(loc->get("col")) || !src || !src->isObject())
        continue;
      const Range r = normalizeRange(*src);
      // A sparkline draws one series, so its data must lie in one row or column: B2:F2 passes,
      // B2:F3 is skipped.
      if (!isLine(r)) continue;
      const JsonValue* sid = item.get("sourceSheetId");
      items.emplace_back(makeObject(
          {{"location", point(loc)},
           {"sourceSheetId", sid && sid->isString() && !sid->asString().empty() ? sid->asString()
                                                                               : std::string(holdingSheetId)},
           {"sourceRange", rangeToJson(r)}}));
    }
  }
  if (items.empty()) return std::nullopt;
  JsonObject g;
  g.set("id", idField(raw, "sparkline"));
  g.set("type", oneOf(raw.get("type"), {"line", "column", "winLoss"}, "line"));
  // Read before the next statement moves items away; it is needed further down as a fallback for
  // the date sheet.
  JsonValue firstSource = items.front().get("sourceSheetId") ? *items.front().get("sourceSheetId") : JsonValue("");
  g.set("items", std::move(items));
  for (auto k : {"showMarkers", "showHigh", "showLow", "showFirst", "showLast"})
    g.set(k, trueOnlyIfTrue(raw.get(k)));
  g.set("showNegative", falseOnlyIfFalse(raw.get("showNegative")));
  for (auto k : {"showAxis", "displayHidden", "rightToLeft"}) g.set(k, trueOnlyIfTrue(raw.get(k)));
  g.set("emptyCells", oneOf(raw.get("emptyCells"), {"zero", "gap", "connect"}, "zero"));
  const bool sameScale = trueOnlyIfTrue(raw.get("sameScale"));
  // An explicit axis type wins; sameScale counts only where the type is absent. With sameScale
  // true, no minAxisType, and maxAxisType "custom" with manualMax 10, the minimum is "group" and
  // the maximum "custom".
  const auto axisType = [&](const char* typeKey, const char* manualKey) {
    std::string t = oneOf(raw.get(typeKey), {"individual", "group", "custom"},
                          sameScale && !raw.get(typeKey) ? "group" : "individual");
    const JsonValue* manual = raw.get(manualKey);
    // Custom needs a finite limit to go with it. This also guarantees that the manual value
    // dereferenced below exists whenever the type is still "custom".
    if (t == "custom" && !(manual && manual->isFiniteNumber())) t = "individual";
    return t;
  };
  const std::string minType = axisType("minAxisType", "manualMin");
  const std::string maxType = axisType("maxAxisType", "manualMax");
  g.set("minAxisType", minType);
  g.set("maxAxisType", maxType);
  g.set("manualMin", minType == "custom" ? *raw.get("manualMin") : JsonValue(nullptr));
  g.set("manualMax", maxType == "custom" ? *raw.get("manualMax") : JsonValue(nullptr));
  // Derived again from the two results, so that the flag cannot contradict the axis types. In the
  // example above it turns false.
  g.set("sameScale", minType == "group" && maxType == "group");
  JsonValue dateRange = nullptr;
  if (const JsonValue* dr = raw.get("dateRange"); dr && dr->isObject()) {
    const Range r = normalizeRange(*dr);
    // A block of several rows and columns cannot serve as a date axis; the range stays null, which
    // also switches dateAxis off below.
    if (isLine(r)) dateRange = rangeToJson(r);
  }
  g.set("dateAxis", !dateRange.isNull() && trueOnlyIfTrue(raw.get("dateAxis")));
  std::string dateSheet;
  if (!dateRange.isNull()) {
    const JsonValue* ds = raw.get("dateSheetId");
    // The sheet of the dates is the one named, else that of the first item, else the holding
    // sheet. Without a date range it stays empty.
    dateSheet = ds && ds->isString() && !ds->asString().empty()
                    ? ds->asString()
                    : (firstSource.isString() && !firstSource.asString().empty() ? firstSource.asString()
                                                                                  : std::string(holdingSheetId));
  }
  g.set("dateSheetId", dateSheet);
  g.set("dateRange", std::move(dateRange));
  g.set("lineWeight", clampedNumber(raw.get("lineWeight"), 0.5, 6, 1.5));
  const std::pair<const char*, const char*> colors[] = {
      {"seriesColor", "#13875a"}, {"negativeColor", "#d64b45"}, {"markerColor", "#33413b"},
      {"highColor", "#2d7d46"},   {"lowColor", "#c56a18"},      {"firstColor", "#33413b"},
      {"lastColor", "#33413b"}};
  for (const auto& [k, d] : colors) g.set(k, colorField(raw.get(k), d));
  return JsonValue(std::move(g));
}

// Rejects a pivot without source, destination, at least two source rows or at least one usable
// value field. Row, column and filter fields are optional.
std::optional<JsonValue> normalizePivotRecord(const JsonValue& raw, std::string_view holdingSheetId) {
  const JsonValue* src = raw.get("sourceRange");
  const JsonValue* dest = raw.get("destination");
  if (!raw.isObject() || !src || !src->isObject() || !dest || !dest->isObject()) return std::nullopt;
  const Range r = normalizeRange(*src);
  if (r.maxRow - r.minRow < 1) return std::nullopt;
  // Fields are numbered from 0 within the source range, not by sheet column: a source over columns
  // 2 to 5 has 4 fields, so 0 to 3 are valid.
  const int fields = r.maxCol - r.minCol + 1;
  const auto validField = [&](const JsonValue* f) {
    return isInteger(f) && f->asNumber() >= 0 && f->asNumber() < fields;
  };
  JsonArray values;
  // Repeats are allowed here, unlike in fieldList, so one field can be both summed and averaged.
  if (const JsonValue* list = raw.get("values"); list && list->isArray())
    for (const auto& v : list->asArray())
      if (validField(v.get("field")))
        values.emplace_back(makeObject(
            {{"field", v.get("field")->asNumber()},
             {"aggregate", oneOf(v.get("aggregate"), {"sum", "count", "average", "min", "max"}, "sum")}}));
  if (values.empty()) return std::nullopt;
  // Keeps the first mention of each valid field in its given order: with 4 fields, [2, 0, 2, 9]
  // becomes [2, 0]. Rows and columns are checked separately, so a field may stand in both.
  const auto fieldList = [&](const char* k) {
    JsonArray out;
    std::set<double> seen;
    if (const JsonValue* list = raw.get(k); list && list->isArray())
      for (const auto& f : list->asArray())
        if (validField(&f) && seen.insert(f.asNumber()).second) out.push_back(f);
    return out;
  };
  JsonObject p;
  p.set("id", idField(raw, "pivot"));
  p.set("name", textField(raw.get("name"), "Pivot", 80));
  const JsonValue* sid = raw.get("sourceSheetId");
  p.set("sourceSheetId", sid && sid->isString() && !sid->asString().empty() ? sid->asString()
                                                                           : std::string(holdingSheetId));
  p.set("sourceRange", rangeToJson(r));
  p.set("destination", point(dest));
  p.set("rows", fieldList("rows"));
  p.set("columns", fieldList("columns"));
  p.set("values", std::move(values));
  JsonArray filters;
  if (const JsonValue* list = raw.get("filters"); list && list->isArray())
    for (const auto& f : list->asArray())
      if (validField(f.get("field"))) {
        // The allowed values are copied unchecked; a filter without a list gets an empty array and
        // is still kept.
        const JsonValue* allowed = f.get("allowed");
        filters.emplace_back(makeObject(
            {{"field", f.get("field")->asNumber()},
             {"allowed", allowed && allowed->isArray() ? *allowed : JsonValue(JsonArray{})}}));
      }
  p.set("filters", std::move(filters));
  p.set("showGrandTotals", falseOnlyIfFalse(raw.get("showGrandTotals")));
  const JsonValue* out = raw.get("outputRange");
  p.set("outputRange", out && out->isObject() ? rangeToJson(normalizeRange(*out)) : JsonValue(nullptr));
  return JsonValue(std::move(p));
}

// The field has no upper bound here, because that depends on the source ranges of the pivots,
// which are not passed in.
std::optional<JsonValue> normalizePivotControl(const JsonValue& raw) {
  const JsonValue* field = raw.get("field");
  if (!raw.isObject() || !isInteger(field) || field->asNumber() < 0) return std::nullopt;
  // Everything but the exact text "timeline" becomes a slicer; the choice also sets the id prefix
  // and the default size.
  const bool timeline = raw.get("type") && raw.get("type")->isString() && raw.get("type")->asString() == "timeline";
  JsonObject c;
  c.set("id", idField(raw, timeline ? "timeline" : "slicer"));
  c.set("type", timeline ? "timeline" : "slicer");
  c.set("caption", textField(raw.get("caption"), "", 120));
  JsonArray ids;
  std::set<std::string> seen;
  // Duplicate pivot ids are dropped and the first order is kept. Whether such a pivot exists is
  // not checked, and the list may end up empty.
  if (const JsonValue* list = raw.get("pivotIds"); list && list->isArray())
    for (const auto& id : list->asArray())
      if (id.isString() && seen.insert(id.asString()).second) ids.push_back(id);
  c.set("pivotIds", std::move(ids));
  c.set("field", field->asNumber());
  c.set("anchor", normalizeAnchor(raw.get("anchor")));
  c.set("width", clampedNumber(raw.get("width"), 160, 800, timeline ? 320 : 190));
  c.set("height", clampedNumber(raw.get("height"), 90, 700, timeline ? 128 : 240));
  JsonArray selected;
  // Takes the first 10000 entries by position, of whatever type.
  if (const JsonValue* list = raw.get("selected"); list && list->isArray())
    for (std::size_t i = 0; i < list->asArray().size() && i < 10000; ++i) selected.push_back(list->asArray()[i]);
  c.set("selected", std::move(selected));
  c.set("start", textField(raw.get("start"), "", 1u << 20));
  c.set("end", textField(raw.get("end"), "", 1u << 20));
  c.set("level", oneOf(raw.get("level"), {"days", "months", "quarters", "years"}, "months"));
  return JsonValue(std::move(c));
}

// Both ends are clamped before they are compared, so a group reaching past the sheet is shortened
// rather than lost. A reversed pair is rejected; equal ends make a group of one line.
std::optional<JsonValue> normalizeOutlineGroup(const JsonValue& raw, bool rows) {
  if (!raw.isObject()) return std::nullopt;
  const int limit = rows ? MAX_ROWS : MAX_COLS;
  const double start = clampedIndex(raw.get("start"), limit);
  const double end = clampedIndex(raw.get("end"), limit);
  if (end < start) return std::nullopt;
  return JsonValue(makeObject({{"id", idField(raw, rows ? "rowgroup" : "colgroup")},
                               {"start", start},
                               {"end", end},
                               {"collapsed", trueOnlyIfTrue(raw.get("collapsed"))}}));
}

// Rewrites the range alone; the remaining fields of the rule pass through as they came.
std::optional<JsonValue> normalizeRangeRule(const JsonValue& raw) {
  const JsonValue* range = raw.get("range");
  if (!range || !range->isObject()) return std::nullopt;
  JsonObject r = raw.asObject();
  r.set("range", rangeToJson(normalizeRange(*range)));
  return JsonValue(std::move(r));
}

// Gives JSON null when there is no usable objective cell or variable range, since the model means
// nothing without both. Other settings fall back to defaults.
JsonValue normalizeSolverModel(const JsonValue* raw) {
  if (!raw || !raw->isObject()) return nullptr;
  JsonValue objective = cellRef(raw->get("objective"));
  const JsonValue* vars = raw->get("variables");
  if (objective.isNull() || !vars || !vars->isObject()) return nullptr;
  JsonObject m;
  m.set("objective", std::move(objective));
  m.set("variables", rangeToJson(normalizeRange(*vars)));
  m.set("mode", oneOf(raw->get("mode"), {"max", "min", "value"}, "max"));
  const JsonValue* target = raw->get("target");
  // The target is stored for every mode, as 0 when none is given, so its presence does not mean
  // that the mode is "value".
  m.set("target", target && target->isFiniteNumber() ? target->asNumber() : 0.0);
  m.set("method", oneOf(raw->get("method"), {"simplex", "nonlinear"}, "nonlinear"));
  m.set("nonNegative", falseOnlyIfFalse(raw->get("nonNegative")));
  const JsonValue* reports = raw->get("reports");
  m.set("reports", makeObject({{"answer", trueOnlyIfTrue(reports ? reports->get("answer") : nullptr)},
                               {"sensitivity", trueOnlyIfTrue(reports ? reports->get("sensitivity") : nullptr)}}));
  JsonArray constraints;
  if (const JsonValue* list = raw->get("constraints"); list && list->isArray()) {
    for (const auto& c : list->asArray()) {
      // As with the other limits on lists here, only kept constraints count towards the 100.
      if (constraints.size() >= 100) break;
      const JsonValue* rel = c.get("relation");
      if (isOneOf(rel, {"<=", "=", ">="})) {
        JsonValue lhs = cellRef(c.get("lhs"));
        const JsonValue* rhs = c.get("rhs");
        if (lhs.isNull() || !rhs) continue;
        // Stays null unless the right side proves to be a usable cell or a finite number; a null
        // drops the constraint below.
        JsonValue right = nullptr;
        if (isOneOf(rhs->get("kind"), {"cell"})) {
          JsonValue ref = cellRef(rhs->get("ref"));
          if (!ref.isNull()) right = makeObject({{"kind", "cell"}, {"ref", std::move(ref)}});
        } else if (isOneOf(rhs->get("kind"), {"number"}) && rhs->get("value") && rhs->get("value")->isFiniteNumber()) {
          right = makeObject({{"kind", "number"}, {"value", rhs->get("value")->asNumber()}});
        }
        if (right.isNull()) continue;
        constraints.emplace_back(makeObject({{"relation", *rel}, {"lhs", std::move(lhs)}, {"rhs", std::move(right)}}));
      } else if (isOneOf(rel, {"int", "bin"})) {
        const JsonValue* range = c.get("range");
        if (!range || !range->isObject()) continue;
        constraints.emplace_back(makeObject({{"relation", *rel}, {"range", rangeToJson(normalizeRange(*range))}}));
      }
    }
  }
  m.set("constraints", std::move(constraints));
  return m;
}

// A scenario is kept whole or not at all: one bad input rejects it. The caller learns through
// dropped that something was left out; a missing or non-array list gives an empty result with the
// flag false.
std::vector<JsonValue> normalizeScenarios(const JsonValue* raw, bool* dropped) {
  std::vector<JsonValue> out;
  bool anyDropped = false;
  std::set<std::string> names, ids;
  if (raw && raw->isArray()) {
    for (const auto& s : raw->asArray()) {
      if (out.size() >= 32) {
        anyDropped = true;
        break;
      }
      bool ok = s.isObject();
      std::string name, id;
      JsonArray inputs;
      if (ok) {
        const JsonValue* n = s.get("name");
        // Trims blanks and control characters at both ends. The unsigned comparison matters: bytes
        // of UTF-8 letters could be negative as plain char and would be trimmed as well.
        std::string_view nv = n && n->isString() ? std::string_view(n->asString()) : std::string_view();
        while (!nv.empty() && static_cast<unsigned char>(nv.front()) <= ' ') nv.remove_prefix(1);
        while (!nv.empty() && static_cast<unsigned char>(nv.back()) <= ' ') nv.remove_suffix(1);
        name = cutText(nv, 80);
        const JsonValue* i = s.get("id");
        id = i && i->isString() && !i->asString().empty() ? i->asString() : uid("scenario");
        // Names must differ even without regard to case, so "Best" and "best" clash and the
        // earlier one stays. Ids are compared exactly.
        ok = !name.empty() && id.size() <= 100 && !names.count(toLowerText(name)) && !ids.count(id);
      }
      const JsonValue* list = ok ? s.get("inputs") : nullptr;
      // The list is fetched only for a scenario still acceptable; it must hold 1 to 32 inputs.
      ok = ok && list && list->isArray() && !list->asArray().empty() && list->asArray().size() <= 32;
      std::set<std::pair<double, double>> cells;
      if (ok) {
        for (const auto& in : list->asArray()) {
          const JsonValue* ref = in.get("ref");
          JsonValue refOut = nullptr;
          // An input may have no cell: a missing or null ref is stored as null and is exempt from
          // the duplicate check. A ref that is given must lie in the sheet and occur once per
          // scenario.
          if (ref && !ref->isNull()) {
            refOut = cellRef(ref);
            if (refOut.isNull() || !cells.insert({ref->get("row")->asNumber(), ref->get("col")->asNumber()}).second) {
              ok = false;
              break;
            }
          }
          // Text is cut to 32767, other plain values are kept and a missing value becomes null;
          // arrays and objects reject the scenario.
          const JsonValue* v = in.get("value");
          JsonValue value = nullptr;
          if (v && v->isString()) value = cutText(v->asString(), 32767);
          else if (v && (v->isFiniteNumber() || v->isBool() || v->isNull())) value = *v;
          else if (v) {
            ok = false;
            break;
          }
          inputs.emplace_back(makeObject({{"ref", std::move(refOut)}, {"value", std::move(value)}}));
        }
      }
      if (!ok) {
        anyDropped = true;
        continue;
      }
      // Registered only once accepted, so a rejected scenario does not block a later one with the
      // same name or id.
      names.insert(toLowerText(name));
      ids.insert(id);
      out.emplace_back(makeObject({{"id", id}, {"name", name}, {"inputs", std::move(inputs)}}));
    }
  }
  if (dropped) *dropped = anyDropped;
  return out;
}

}  // namespace tavro::document
