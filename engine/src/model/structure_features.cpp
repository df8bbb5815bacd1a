/*
 * Adjusts the coordinates held in one sheet's features after rows or columns of a target sheet
 * were inserted or deleted. FeatureShift::apply drives the passes: those that follow the sheet's
 * own lines run only when the holding sheet is the target, while rule formulas, charts, sparklines
 * and pivots run for other sheets too, since they can refer across sheets. The LineEdit does the
 * arithmetic; an empty result means the line or range is gone, and each pass decides whether its
 * record is then dropped, emptied or kept. Series reference editing is shared with
 * dropSeriesReferencesTo, which serves sheet deletion.
 */
#include "model/structure_features.hpp"

#include <algorithm>
#include <set>
#include <string>

namespace tavro::model {

namespace {

// A missing or non-string value counts as no match, so callers can pass the result of get()
// directly.
bool stringIs(const JsonValue* v, std::string_view text) {
  return v && v->isString() && v->asString() == text;
}

// Builds a new map instead of moving keys in place, where a moved key could overwrite one not yet
// moved: with one row inserted at 2, keys 4 and 5 become 5 and 6. Entries of deleted lines are
// left out.
template <class V>
OrderedIndexMap<V> shiftedMap(const OrderedIndexMap<V>& map, const LineEdit& edit) {
  OrderedIndexMap<V> out;
  for (const auto& [k, v] : map.entries())
    if (const auto moved = edit.line(k)) out.set(*moved, v);
  return out;
}

OrderedIndexSet shiftedSet(const OrderedIndexSet& set, const LineEdit& edit) {
  OrderedIndexSet out;
  set.forEach([&](int k) {
    if (const auto moved = edit.line(k)) out.insert(*moved);
  });
  return out;
}

constexpr std::string_view kSeriesReferenceKeys[] = {"tx", "cat", "xVal", "val"};

// Keeps the records for which keep(record) is true, letting it edit them.
template <class F>
void filterRecords(std::vector<JsonValue>& list, F&& keep) {
  std::vector<JsonValue> out;
  out.reserve(list.size());
  // Kept records stay in their order. They are moved out as the loop runs, so keep may look only
  // at the record it is given, not at others in the list.
  for (JsonValue& r : list)
    if (keep(r)) out.push_back(std::move(r));
  list = std::move(out);
}

// Lets edit(reference) change each series reference of a chart or return false to remove it;
// a series left without references is removed, and so is a list left empty. True when
// something changed.
template <class F>
bool editSeriesReferences(JsonValue& chart, F&& edit) {
  JsonValue* refs = chart.isObject() ? chart.asObject().find("seriesSourceRefs") : nullptr;
  if (!refs || !refs->isArray()) return false;
  // Copied before the edits so that the end can tell whether anything changed, as references are
  // edited in place.
  const JsonValue before = *refs;
  filterRecords(refs->asArray(), [&](JsonValue& entry) {
    if (!entry.isObject()) return false;
    bool any = false;
    for (std::string_view key : kSeriesReferenceKeys) {
      JsonValue* ref = entry.asObject().find(key);
      if (!ref) continue;
      // A reference that is not an object is erased like one that edit refuses, so neither keeps
      // the series alive.
      if (ref->isObject() && edit(*ref)) {
        any = true;
      } else {
        entry.asObject().erase(key);
      }
    }
    return any;
  });
  if (refs->asArray().empty()) {
    chart.asObject().erase("seriesSourceRefs");
    return true;
  }
  return !(*refs == before);
}

}  // namespace

// Rule formulas go first, while the rule ranges still have their old positions. charts, sparklines
// and pivots test own() or the source sheet id themselves, so they run for a sheet that merely
// reads the target.
void FeatureShift::apply(SheetFeatures& f) const {
  ruleFormulas(f);
  if (own()) {
    lines(f);
    filter(f);
    filterRecords(f.conditionalFormats,
                  [&](JsonValue& r) { return shiftRangeField(r, "range", edit); });
    filterRecords(f.dataValidations,
                  [&](JsonValue& r) { return shiftRangeField(r, "range", edit); });
    tables(f);
  }
  charts(f);
  sparklines(f);
  pivots(f);
  if (own()) {
    anchored(f);
    solverAndScenarios(f);
    pageLayout(f);
  }
}

// Only the features of the edited axis move, except merges, which have both axes and go through
// area(). A group is dropped when its whole span is gone and shrinks or grows otherwise.
void FeatureShift::lines(SheetFeatures& f) const {
  if (edit.rows()) {
    f.rowHeights = shiftedMap(f.rowHeights, edit);
    f.rowStyles = shiftedMap(f.rowStyles, edit);
    f.hiddenRows = shiftedSet(f.hiddenRows, edit);
  } else {
    f.colWidths = shiftedMap(f.colWidths, edit);
    f.colStyles = shiftedMap(f.colStyles, edit);
    f.hiddenCols = shiftedSet(f.hiddenCols, edit);
  }
  std::vector<Range> merges;
  for (const Range& m : f.merges)
    if (const auto next = edit.area(m)) merges.push_back(*next);
  f.merges = std::move(merges);
  auto& groups = edit.rows() ? f.rowGroups : f.colGroups;
  filterRecords(groups, [&](JsonValue& g) {
    const auto s = edit.span(intField(g.get("start")), intField(g.get("end")));
    if (!s) return false;
    g.asObject().set("start", s->first);
    g.asObject().set("end", s->second);
    return true;
  });
}

// Keys are column numbers, so a row edit returns the criteria as they are. Missing or malformed
// criteria become an empty object.
JsonValue FeatureShift::shiftedCriteria(const JsonValue* criteria) const {
  if (!criteria || !criteria->isObject()) return JsonObject{};
  if (edit.rows()) return *criteria;
  JsonObject out;
  for (const auto& m : criteria->asObject().members()) {
    char* end = nullptr;
    const long col = std::strtol(m.key.c_str(), &end, 10);
    // strtol stops at the terminator for an empty key too and would read it as column 0, hence the
    // separate test. Keys that are not whole numbers are dropped.
    if (m.key.empty() || *end != '\0') continue;
    if (const auto moved = edit.line(col)) out.set(std::to_string(*moved), m.value);
  }
  return out;
}

void FeatureShift::filter(SheetFeatures& f) const {
  // The old row numbers are discarded, not shifted, whether or not a filter survives the edit.
  f.filteredRows.clear();
  if (!f.autoFilter.isObject()) return;
  // A filter whose range is gone is removed as a whole, criteria included.
  if (!shiftRangeField(f.autoFilter, "range", edit)) {
    f.autoFilter = nullptr;
    return;
  }
  f.autoFilter.asObject().set("criteria", shiftedCriteria(f.autoFilter.get("criteria")));
}

void FeatureShift::tables(SheetFeatures& f) const {
  filterRecords(f.tables, [&](JsonValue& t) {
    // The old range is kept beside the new one because the column offsets below are relative to
    // the old first column.
    const auto old = rangeField(t, "range");
    if (!old) return false;
    const auto next = edit.area(*old);
    if (!next) return false;
    JsonObject& o = t.asObject();
    o.set("range", rangeToJson(*next));
    o.set("criteria", shiftedCriteria(t.get("criteria")));
    const bool totalsShown = t.get("showTotals") && t.get("showTotals")->isTrue();
    // The first row is the header and a shown totals row is the last, so a range over rows 2 to 10
    // with totals has its data in rows 3 to 9.
    const int firstData = next->minRow + 1;
    const int lastData = next->maxRow - (totalsShown ? 1 : 0);
    if (!edit.rows()) {
      // Offsets from the first column follow their absolute column.
      const auto rekey = [&](const char* field) {
        const JsonValue* rec = t.get(field);
        if (!rec || !rec->isObject()) return;
        JsonObject out;
        for (const auto& m : rec->asObject().members()) {
          char* end = nullptr;
          const long offset = std::strtol(m.key.c_str(), &end, 10);
          if (m.key.empty() || *end != '\0') continue;
          // The offset becomes an absolute column, moves, and becomes an offset again. In a table
          // over columns 1 to 4, offset 2 is column 3; one column inserted at 2 makes it column 4,
          // so the offset is now 3.
          const auto col = edit.line(old->minCol + offset);
          if (!col || *col < next->minCol || *col > next->maxCol) continue;
          out.set(std::to_string(*col - next->minCol), m.value);
        }
        o.set(field, std::move(out));
      };
      rekey("totals");
      rekey("calculatedColumns");
      return true;
    }
    JsonValue* calculated = o.find("calculatedColumns");
    if (!calculated || !calculated->isObject()) return true;
    JsonObject columns;
    for (const auto& m : calculated->asObject().members()) {
      JsonValue entry = m.value;
      if (entry.isObject()) {
        if (const JsonValue* src = entry.get("sourceRow"); src && src->isFiniteNumber()) {
          const auto row = edit.line(intField(src));
          // When the source row itself was deleted, the edit's index takes its place, but no row
          // above the first data row.
          entry.asObject().set("sourceRow", row ? *row : std::max(firstData, edit.index));
        }
        // The set sorts the exception rows and removes duplicates; deleted rows and rows now
        // outside the data area are left out.
        std::set<int> rows;
        if (const JsonValue* ex = entry.get("exceptions"); ex && ex->isArray())
          for (const auto& x : ex->asArray())
            if (const auto row = edit.line(intField(&x, -1));
                row && *row >= firstData && *row <= lastData)
              rows.insert(*row);
        JsonArray exceptions;
        for (int r : rows) exceptions.emplace_back(r);
        entry.asObject().set("exceptions", std::move(exceptions));
      }
      columns.set(m.key, std::move(entry));
    }
    *calculated = std::move(columns);
    return true;
  });
}

// Unlike line(), anchorLine() gives a position for a deleted line as well, so an anchored record
// moves but is not removed here.
void FeatureShift::shiftAnchor(JsonValue& record, std::string_view key) const {
  JsonValue* anchor = record.isObject() ? record.asObject().find(key) : nullptr;
  if (!anchor || !anchor->isObject()) return;
  const char* field = edit.rows() ? "row" : "col";
  anchor->asObject().set(field, edit.anchorLine(intField(anchor->get(field))));
}

void FeatureShift::charts(SheetFeatures& f) const {
  filterRecords(f.charts, [&](JsonValue& c) {
    if (own()) shiftAnchor(c, "anchor");
    const JsonValue* src = c.get("sourceSheetId");
    // A chart without a source sheet id reads the sheet it stands on. The chart is removed when
    // the edit leaves it no source range.
    const std::string sourceSheet = src && src->isString() ? src->asString() : holdingSheetId;
    if (sourceSheet == targetSheetId && !shiftRangeField(c, "sourceRange", edit)) return false;
    editSeriesReferences(c, [&](JsonValue& ref) {
      // References into other sheets are kept untouched; returning false would erase them.
      if (!stringIs(ref.get("sheetId"), targetSheetId)) return true;
      return shiftRangeField(ref, "range", edit);
    });
    return true;
  });
}

void FeatureShift::sparklines(SheetFeatures& f) const {
  filterRecords(f.sparklines, [&](JsonValue& g) {
    JsonValue* items = g.asObject().find("items");
    if (items && items->isArray()) {
      filterRecords(items->asArray(), [&](JsonValue& item) {
        if (own()) {
          JsonValue* loc = item.asObject().find("location");
          if (loc && loc->isObject()) {
            const char* field = edit.rows() ? "row" : "col";
            const int at = intField(loc->get(field));
            // A sparkline goes when the cell it is drawn in was deleted, so this is tested before
            // the position is written.
            if (!transformLine(at, edit.index, edit.count, edit.deleting)) return false;
            loc->asObject().set(field, edit.anchorLine(at));
          }
        }
        if (stringIs(item.get("sourceSheetId"), targetSheetId) &&
            !shiftRangeField(item, "sourceRange", edit))
          return false;
        return true;
      });
      // Only a group that has an items array can be removed for being empty.
      if (items->asArray().empty()) return false;
    }
    if (stringIs(g.get("dateSheetId"), targetSheetId) && g.get("dateRange") &&
        g.get("dateRange")->isObject() && !shiftRangeField(g, "dateRange", edit)) {
      // Losing the date range does not cost the group: the three date fields are reset together,
      // so the axis is not left on without its dates.
      g.asObject().set("dateRange", nullptr);
      g.asObject().set("dateSheetId", "");
      g.asObject().set("dateAxis", false);
    }
    return true;
  });
}

void FeatureShift::pivots(SheetFeatures& f) const {
  for (JsonValue& p : f.pivots) {
    if (own()) {
      shiftAnchor(p, "destination");
      // The range is tested first so that a pivot without an output range is not given a null one.
      if (rangeField(p, "outputRange") && !shiftRangeField(p, "outputRange", edit))
        p.asObject().set("outputRange", nullptr);
    }
    if (stringIs(p.get("sourceSheetId"), targetSheetId)) {
      // Shifting a copy leaves the pivot as it was when its source range is gone, so the pivot
      // itself stays.
      JsonValue copy = p;
      if (shiftRangeField(copy, "sourceRange", edit)) p = std::move(copy);
    }
  }
}

void FeatureShift::anchored(SheetFeatures& f) const {
  const char* field = edit.rows() ? "row" : "col";
  filterRecords(f.comments, [&](JsonValue& c) {
    // A comment belongs to its cell and is deleted with the line, whereas the objects and pivot
    // controls below are kept and moved.
    const auto line = edit.line(intField(c.get(field)));
    if (!line) return false;
    c.asObject().set(field, *line);
    return true;
  });
  for (JsonValue& o : f.objects) shiftAnchor(o, "anchor");
  for (JsonValue& c : f.pivotControls) shiftAnchor(c, "anchor");
}

void FeatureShift::solverAndScenarios(SheetFeatures& f) const {
  // A cell record {row, col}: false when its line was deleted.
  const auto shiftCell = [&](JsonValue* cell) {
    // An absent cell counts as kept, so records without that optional field are not dropped for
    // it.
    if (!cell || !cell->isObject()) return true;
    const auto moved = edit.cell(intField(cell->get("row")), intField(cell->get("col")));
    if (!moved) return false;
    cell->asObject().set("row", moved->first);
    cell->asObject().set("col", moved->second);
    return true;
  };
  if (f.solverModel.isObject()) {
    JsonObject& m = f.solverModel.asObject();
    // A model without its objective or its variable cells is cleared entirely; constraints are
    // filtered only when both survive.
    if (!shiftCell(m.find("objective")) || !shiftRangeField(f.solverModel, "variables", edit)) {
      f.solverModel = nullptr;
    } else if (JsonValue* list = m.find("constraints"); list && list->isArray()) {
      filterRecords(list->asArray(), [&](JsonValue& c) {
        // A constraint has either a range or a left-hand cell. With the cell form, a right-hand
        // side that refers to a deleted cell also removes it, while a plain value there does not.
        if (c.get("range")) return shiftRangeField(c, "range", edit);
        if (!shiftCell(c.asObject().find("lhs"))) return false;
        JsonValue* rhs = c.asObject().find("rhs");
        return !rhs || !rhs->isObject() || shiftCell(rhs->asObject().find("ref"));
      });
    }
  }
  for (JsonValue& s : f.scenarios) {
    JsonValue* inputs = s.isObject() ? s.asObject().find("inputs") : nullptr;
    if (!inputs || !inputs->isArray()) continue;
    for (JsonValue& in : inputs->asArray()) {
      JsonValue* ref = in.isObject() ? in.asObject().find("ref") : nullptr;
      // The input keeps its place in the scenario with a null reference, so the list keeps its
      // length.
      if (ref && ref->isObject() && !shiftCell(ref)) in.asObject().set("ref", nullptr);
    }
  }
}

void FeatureShift::pageLayout(SheetFeatures& f) const {
  if (!f.pageLayout.isObject()) return;
  JsonObject& p = f.pageLayout.asObject();
  if (JsonValue* areas = p.find("printAreas"); areas && areas->isArray()) {
    filterRecords(areas->asArray(), [&](JsonValue& a) {
      if (!a.isObject()) return false;
      const auto next = edit.area(normalizeRange(a));
      if (!next) return false;
      a = rangeToJson(*next);
      return true;
    });
    // printArea repeats the first entry of printAreas, so it is set only after the list was
    // filtered; null when none is left.
    p.set("printArea", areas->asArray().empty() ? JsonValue(nullptr) : areas->asArray().front());
  }
  const char* repeatKey = edit.rows() ? "repeatRows" : "repeatCols";
  if (JsonValue* repeat = p.find(repeatKey); repeat && repeat->isObject()) {
    const auto s = edit.span(intField(repeat->get("start")), intField(repeat->get("end")));
    *repeat =
        s ? JsonValue(makeObject({{"start", s->first}, {"end", s->second}})) : JsonValue(nullptr);
  }
  const char* breaksKey = edit.rows() ? "rowBreaks" : "colBreaks";
  if (JsonValue* breaks = p.find(breaksKey); breaks && breaks->isArray()) {
    JsonArray out;
    for (const auto& b : breaks->asArray())
      if (const auto line = edit.line(intField(&b, -1)); line && *line > 0) out.emplace_back(*line);
    *breaks = std::move(out);
  }
}

// The edit call stands left of the ||, so it runs for each chart even after changed is already
// true; swapped, the first change would stop the cleaning.
bool dropSeriesReferencesTo(std::vector<JsonValue>& charts, std::string_view sheetId) {
  bool changed = false;
  for (JsonValue& chart : charts)
    changed =
        editSeriesReferences(
            chart, [&](const JsonValue& ref) { return !stringIs(ref.get("sheetId"), sheetId); }) ||
        changed;
  return changed;
}

}  // namespace tavro::model
