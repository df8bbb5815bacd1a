// Slicers and timelines: the values a control lists, and the filters it puts on its pivots.
#include <algorithm>
#include <unordered_set>

#include "pivot/pivot_rollback.hpp"
#include "pivot/pivot_source.hpp"
#include "ranges/range_support.hpp"
#include "tavro/pivot/pivot_table.hpp"
#include "tavro/ranges/display_text.hpp"
#include "tavro/text_case.hpp"

namespace tavro::pivot {

namespace {

using model::JsonValue;

// distinct, keys and dates run in parallel: index i means the same value in all three, so a value
// without a date still needs an entry in dates.
struct FieldValues {
  std::vector<Value> distinct;
  std::string numFormat;
  std::vector<std::string> keys;
  std::vector<std::string> dates;  // ISO per distinct value, empty when it is not a date
  std::string first, last;         // span of the dates
  bool allDates = false;
};

// Lists the distinct values of one field over the whole source, with no row limit. An empty
// pivotId together with a source range builds a temporary definition, so values can be listed with
// no pivot record to look up. An unusable range, a missing record, a field out of range or a
// missing source sheet gives nullopt.
std::optional<FieldValues> valuesOf(const model::WorkbookModel& model,
                                    calc::CalculationEngine& engine, std::string_view sheetId,
                                    std::string_view pivotId, int field,
                                    const std::optional<model::Range>& source = std::nullopt) {
  std::optional<PivotDefinition> def;
  if (pivotId.empty() && source) {
    if (!ranges::rangeInsideSheet(*source) || source->maxRow <= source->minRow) return std::nullopt;
    def = PivotDefinition{std::string(sheetId), *source, {}};
  } else {
    const JsonValue record = model.pivotById(sheetId, pivotId);
    if (record.isNull()) return std::nullopt;
    def = definitionOf(record);
  }
  // A field is an offset from the source's first column, not a sheet column: a source over columns
  // 2 to 5 accepts fields 0 to 3.
  if (!def || field < 0 || field > def->sourceRange.maxCol - def->sourceRange.minCol ||
      !model.sheetById(def->sourceSheetId))
    return std::nullopt;
  FieldColumn column =
      readFieldColumn(model, engine, def->sourceSheetId, dataRows(def->sourceRange, field));
  FieldValues out;
  out.distinct = std::move(column.distinct);
  out.numFormat = column.numFormat;
  const bool dateFormat = isDateFormat(column.numFormat);
  bool any = false;
  out.allDates = true;
  for (const Value& v : out.distinct) {
    out.keys.push_back(valueKey(v));
    auto iso = isoDateOf(v, dateFormat);
    // A blank gets an empty date to keep the lists aligned, and it does not clear allDates, so a
    // date column with gaps can still drive a timeline.
    if (!iso && labelText(v).empty()) {
      out.dates.emplace_back();
      continue;
    }
    if (!iso) out.allDates = false;
    out.dates.push_back(iso.value_or(""));
    if (!iso) continue;
    // Comparing the strings compares the dates, since ISO text sorts by year, then month, then
    // day. any marks whether first and last hold a date yet.
    if (!any || *iso < out.first) out.first = *iso;
    if (!any || *iso > out.last) out.last = *iso;
    any = true;
  }
  // A column of blanks alone never clears allDates in the loop, so it takes one real date for the
  // field to count as dates.
  out.allDates = out.allDates && any;
  return out;
}

// A missing or non-array list gives no ids, and entries that are not strings are skipped.
std::vector<std::string> idsOf(const JsonValue& control) {
  std::vector<std::string> ids;
  if (const JsonValue* list = control.get("pivotIds"); list && list->isArray())
    for (const auto& id : list->asArray())
      if (id.isString()) ids.push_back(id.asString());
  return ids;
}

// Replaces the pivot's filter on the field (none when everything is allowed) and rewrites it.
Outcome<bool> setFieldFilter(model::WorkbookModel& model, calc::CalculationEngine& engine,
                             std::string_view sheetId, const std::string& pivotId,
                             const FieldFilter& next) {
  const int field = next.field;
  const std::vector<std::string>& allowed = next.allowed;
  const JsonValue record = model.pivotById(sheetId, pivotId);
  if (record.isNull()) return Outcome<bool>::refused(std::string(kPivotMissing));
  model::JsonArray filters;
  // Filters on other fields are carried over unchanged, as are entries without a numeric field.
  // Only entries for this field are left out, so the new one replaces them instead of joining
  // them.
  if (const JsonValue* list = record.get("filters"); list && list->isArray())
    for (const auto& f : list->asArray())
      if (const JsonValue* n = f.get("field"); !(n && n->isNumber() && n->asNumber() == field))
        filters.push_back(f);
  // With no allowed keys and no dates, nothing is added for the field, which is how a filter is
  // cleared.
  if (!allowed.empty() || next.dated()) {
    model::JsonArray keys;
    for (const std::string& k : allowed) keys.emplace_back(k);
    // The allowed list is written even when it is empty, as it is for a timeline. groupRows takes
    // an empty list as no restriction by key and then applies the dates alone.
    model::JsonObject filter = model::makeObject(
        {{"field", static_cast<double>(field)}, {"allowed", JsonValue(std::move(keys))}});
    if (!next.from.empty()) filter.set("from", JsonValue(next.from));
    if (!next.to.empty()) filter.set("to", JsonValue(next.to));
    filters.emplace_back(std::move(filter));
  }
  // The filters must be stored before the pivot is written out, because materializePivot is given
  // only the pivot's id and not the new filter.
  model.updatePivot(sheetId, pivotId,
                    model::makeObject({{"filters", JsonValue(std::move(filters))}}));
  auto written = materializePivot(model, engine, sheetId, pivotId);
  // A blocked pivot is reported in the slicer's own words, since here it was a control that caused
  // the rewrite. Other refusals pass through as they are.
  if (!written.ok())
    return Outcome<bool>::refused(written.refusal == kPivotBlocked ? std::string(kSlicerBlocked)
                                                                   : written.refusal);
  return Outcome<bool>::done(true);
}

}  // namespace

// Returns one page of a field's values. total counts the distinct values before the search and
// matched counts those that pass it, so a caller can page through the results without having them
// all sent.
Outcome<PivotItemsResult> pivotItems(const model::WorkbookModel& model,
                                     calc::CalculationEngine& engine,
                                     const PivotItemsRequest& request) {
  using R = Outcome<PivotItemsResult>;
  auto values =
      valuesOf(model, engine, request.sheet, request.pivot, request.field, request.sourceRange);
  if (!values) return R::refused(std::string(kPivotMissing));
  PivotItemsResult out;
  out.total = static_cast<int>(values->distinct.size());
  if (values->allDates) {
    out.firstDate = values->first;
    out.lastDate = values->last;
  }
  const std::string needle = toLowerText(request.search);
  // Labels show as the field's cells do: dates as dates, not serial numbers.
  model::JsonObject style;
  if (!values->numFormat.empty()) style.set("numFormat", JsonValue(values->numFormat));
  ranges::DisplayText display;
  // A limit of 5000 becomes 1000. A negative one becomes 0, which returns no items but still
  // counts the matches.
  const int limit = std::clamp(request.limit, 0, 1000);
  const int offset = std::max(0, request.offset);
  for (std::size_t i = 0; i < values->distinct.size(); ++i) {
    const Value& v = values->distinct[i];
    std::string label = std::holds_alternative<double>(v) ? display(v, &style) : labelText(v);
    // Blanks are named before the search is applied, so typing "blank" finds them.
    if (label.empty()) label = "(blank)";
    if (!needle.empty() && toLowerText(label).find(needle) == std::string::npos) continue;
    // With offset 20 and limit 10, the matches numbered 20 to 29 are kept. The loop runs on after
    // the page is full because matched has to count the rest.
    if (out.matched >= offset && out.matched < offset + limit)
      out.items.push_back(PivotItem{values->keys[i], std::move(label)});
    ++out.matched;
  }
  return R::done(std::move(out));
}

namespace {

// Checks the request, stores the new choice on the control, then filters and rewrites its pivots
// one by one. The first pivot that refuses ends the work with the control and earlier pivots
// already changed, so this must run under the Rollback in filterPivotControl.
Outcome<PivotRefreshResult> filterOnce(model::WorkbookModel& model, calc::CalculationEngine& engine,
                                       const PivotControlFilterRequest& request) {
  using R = Outcome<PivotRefreshResult>;
  const JsonValue control = model.pivotControlById(request.sheet, request.control);
  if (control.isNull()) return R::refused(std::string(kNoControl));
  // Filtering through a control is filtering: a protected sheet that allows it allows this.
  if (auto refusal = ranges::protectionRefusal(*model.sheetById(request.sheet), "filter"))
    return R::refused(*refusal);
  const std::vector<std::string> ids = idsOf(control);
  const int field = static_cast<int>(control.get("field")->asNumber());
  if (ids.empty()) return R::refused(std::string(kNoControl));
  // The first pivot's field supplies the values and the date span that the request is checked
  // against. The resulting filter then goes to every pivot of the control.
  auto values = valuesOf(model, engine, request.sheet, ids.front(), field);
  if (!values) return R::refused(std::string(kPivotMissing));

  std::vector<std::string> allowed;
  model::JsonObject patch;
  if (control.get("type")->asString() == "timeline") {
    const std::string& start = request.start;
    const std::string& end = request.end;
    // Equal dates pass, which selects a single day, and an empty start or end leaves that side
    // open.
    if (!start.empty() && !end.empty() && start > end)
      return R::refused(std::string(kStartAfterEnd));
    // An open side passes. A given date must lie within the field's first and last dates, so a
    // field without any date accepts none.
    const auto inside = [&](const std::string& d) {
      return d.empty() || (!values->first.empty() && d >= values->first && d <= values->last);
    };
    if (!inside(start) || !inside(end)) return R::refused(std::string(kOutsideSpan));
    // The filter keeps the span itself, not every value in it: a field of a million
    // timestamps would otherwise store a million keys.
    if (!start.empty() || !end.empty()) {
      // A span can lie within the field's dates and still hold no value: with only 2024-01-05 and
      // 2024-03-10 in the field, 2024-02-01 to 2024-02-28 is refused here.
      const bool any =
          std::any_of(values->dates.begin(), values->dates.end(), [&](const std::string& d) {
            return !d.empty() && (start.empty() || d >= start) && (end.empty() || d <= end);
          });
      if (!any) return R::refused(std::string(kNoTimelineItems));
    }
    patch.set("start", JsonValue(start));
    patch.set("end", JsonValue(end));
  } else {
    // Going through the field's own keys puts the selection in the field's order, and drops
    // repeated keys and keys the field does not have.
    const std::unordered_set<std::string> wanted(request.selected.begin(), request.selected.end());
    for (const std::string& key : values->keys)
      if (wanted.count(key)) allowed.push_back(key);
    // Every value selected is the same as none: all.
    if (allowed.size() == values->keys.size()) allowed.clear();
    model::JsonArray selected;
    for (const std::string& k : allowed) selected.emplace_back(k);
    patch.set("selected", JsonValue(std::move(selected)));
  }
  if (!model.updatePivotControl(request.sheet, request.control, JsonValue(std::move(patch))))
    return R::refused(std::string(kNoControl));
  const bool timeline = control.get("type")->asString() == "timeline";
  // A timeline passes its dates with an empty key list, and a slicer passes its keys with empty
  // dates, so one call serves both kinds.
  const FieldFilter next{field, allowed, timeline ? request.start : "",
                         timeline ? request.end : ""};
  PivotRefreshResult result;
  for (const std::string& id : ids) {
    auto done = setFieldFilter(model, engine, request.sheet, id, next);
    if (!done.ok()) return R::refused(done.refusal);
    ++result.refreshed;
  }
  return R::done(result);
}

// Clears the control's field filter on its pivots, then removes the control. Unlike filterOnce, it
// accepts a control with no pivots left, which is simply removed.
Outcome<PivotRefreshResult> removeOnce(model::WorkbookModel& model, calc::CalculationEngine& engine,
                                       const PivotControlRemoveRequest& request) {
  using R = Outcome<PivotRefreshResult>;
  const JsonValue control = model.pivotControlById(request.sheet, request.control);
  if (control.isNull()) return R::refused(std::string(kNoControl));
  if (auto refusal = ranges::protectionRefusal(*model.sheetById(request.sheet), "editObjects"))
    return R::refused(*refusal);
  const int field = static_cast<int>(control.get("field")->asNumber());
  PivotRefreshResult result;
  for (const std::string& id : idsOf(control)) {
    // An empty filter makes setFieldFilter drop the field's entry, so the pivot shows all values
    // of that field again.
    auto done = setFieldFilter(model, engine, request.sheet, id, FieldFilter{field, {}, "", ""});
    if (!done.ok()) return R::refused(done.refusal);
    ++result.refreshed;
  }
  model.removePivotControl(request.sheet, request.control);
  return R::done(result);
}

}  // namespace

Outcome<PivotRefreshResult> filterPivotControl(model::WorkbookModel& model,
                                               calc::CalculationEngine& engine,
                                               const PivotControlFilterRequest& request) {
  // The Rollback has to exist before filterOnce makes its first change, because a refusal can come
  // after the control and some of its pivots were written. keep is then handed the outcome.
  Rollback rollback(model);
  return rollback.keep(filterOnce(model, engine, request));
}

Outcome<PivotRefreshResult> removePivotControl(model::WorkbookModel& model,
                                               calc::CalculationEngine& engine,
                                               const PivotControlRemoveRequest& request) {
  // As in filterPivotControl, this must come first: removeOnce can refuse at a later pivot after
  // clearing the filter on earlier ones.
  Rollback rollback(model);
  return rollback.keep(removeOnce(model, engine, request));
}

}  // namespace tavro::pivot
