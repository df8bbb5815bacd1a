// The filter sources of a sheet, the rows their criteria hide, and a column's value list.
#include "tavro/ranges/filter_rows.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "filter_icons.hpp"
#include "range_support.hpp"
#include "tavro/coerce.hpp"
#include "tavro/ranges/collation.hpp"

namespace tavro::ranges {

namespace {

using model::JsonValue;

bool shown(const JsonValue& table, std::string_view key) {
  const JsonValue* v = table.get(key);
  return !(v && v->isFalse());
}

// Criteria are keyed by column index written in decimal. The six-digit limit keeps stoi from
// overflowing, and callers skip a key that yields nothing.
std::optional<int> columnOf(const std::string& key) {
  if (key.empty() || key.size() > 6 || !std::all_of(key.begin(), key.end(), ::isdigit))
    return std::nullopt;
  return std::stoi(key);
}

// With no style or format the result is empty, and dateOf then takes no number for a date.
std::string styleFormat(const model::JsonObject* style) {
  if (!style) return {};
  const JsonValue* f = style->find("numFormat");
  return f && f->isString() ? f->asString() : std::string();
}

// Numbers in the list: up to ten decimals, thousands grouped.
std::string numberLabel(double x) {
  // Below 1e21 the fixed form has at most 21 digits before the point, so it fits the buffer.
  if (!std::isfinite(x) || std::fabs(x) >= 1e21) return numberToText(x);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.10f", x);
  std::string s = buf;
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  // Tiny negatives such as -0.00000000001 print as -0.0000000000 and are trimmed to -0 above.
  if (s == "-0") s = "0";
  const bool negative = !s.empty() && s[0] == '-';
  const std::size_t intStart = negative ? 1 : 0;
  const std::size_t intEnd = std::min(s.find('.'), s.size());
  // Works from the right, so an inserted comma does not shift the places still to come: 1234567.5
  // becomes 1234,567.5, then 1,234,567.5. Starting after the sign keeps -123 from turning into
  // -,123.
  for (std::size_t i = intEnd; i > intStart + 3;) {
    i -= 3;
    s.insert(i, ",");
  }
  return s;
}

// Whether a criterion judges a row by its own value alone (no column average or threshold).
bool judgesRowAlone(const JsonValue& criterion) {
  const JsonValue* type = criterion.get("type");
  if (!type || !type->isString()) return true;
  // Top/bottom thresholds and icon bands come from the whole column.
  if (type->asString() == "top10" || type->asString() == "icon") return false;
  if (type->asString() != "dynamic") return true;
  const JsonValue* d = criterion.get("dynamicType");
  // The date kinds compare with today and need no other row, so they count as judging alone.
  return !(d && d->isString() &&
           (d->asString() == "aboveAverage" || d->asString() == "belowAverage"));
}

// True when every criterion judges a row alone and no filtered column holds a formula (whose
// value an edit elsewhere in the column could change).
bool everyCriterionAlone(const model::Sheet& sheet, const std::vector<FilterSource>& sources) {
  // evaluateFilters relies on this answer to limit its work to the changed rows; a wrong true
  // would leave stale rows hidden or shown.
  for (const FilterSource& s : sources) {
    if (!s.criteria.isObject() || !s.dataRows) continue;
    for (const auto& m : s.criteria.asObject().members()) {
      if (!judgesRowAlone(m.value)) return false;
      const std::optional<int> col = columnOf(m.key);
      if (!col) continue;
      bool formula = false;
      sheet.cells.forEachInRange({s.dataRows->minRow, s.dataRows->maxRow, *col, *col},
                                 [&](int, int, const model::Cell& cell) {
                                   // Rich cells rule out the shortcut just as formulas do.
                                   formula = formula || cell.formula != 0 ||
                                             cell.kind == model::ValueKind::Rich;
                                 });
      if (formula) return false;
    }
  }
  return true;
}

}  // namespace

// The prefix keeps the number 1 apart from the text "1". Criteria hold these keys in their allowed
// lists, so a change of format would stop existing ones from matching. Empty text shares the key
// of a blank cell.
std::string filterValueKey(const Value& v) {
  if (isBlank(v)) return "blank:";
  if (const double* d = std::get_if<double>(&v)) return "number:" + numberToText(*d);
  if (const bool* b = std::get_if<bool>(&v)) return *b ? "boolean:1" : "boolean:0";
  if (const std::string* s = std::get_if<std::string>(&v); s && s->empty()) return "blank:";
  return "string:" + valueText(v);
}

std::string filterValueLabel(const Value& v) {
  if (isBlank(v)) return "(Blanks)";
  if (const std::string* s = std::get_if<std::string>(&v); s && s->empty()) return "(Blanks)";
  if (const double* d = std::get_if<double>(&v)) return numberLabel(*d);
  return valueText(v);
}

// The auto filter comes first when present, then the tables in stored order. A table whose header
// or filter is hidden is no source, so its criteria hide nothing and its cells are open to the
// auto filter.
std::vector<FilterSource> filterSources(const model::WorkbookModel& model,
                                        std::string_view sheetId) {
  std::vector<FilterSource> out;
  const model::Sheet* sheet = model.sheetById(sheetId);
  if (!sheet) return out;
  const model::SheetFeatures& f = *sheet->features;
  if (const JsonValue* range = f.autoFilter.get("range"); range && range->isObject()) {
    FilterSource s;
    s.kind = "autoFilter";
    s.range = model::normalizeRange(*range);
    // The first row is the header, so a one-row range has no data rows but still counts as a
    // source.
    if (s.range.maxRow > s.range.minRow)
      s.dataRows = model::Range{s.range.minRow + 1, s.range.maxRow, s.range.minCol, s.range.maxCol};
    if (const JsonValue* c = f.autoFilter.get("criteria")) s.criteria = *c;
    out.push_back(std::move(s));
  }
  for (const JsonValue& t : f.tables) {
    if (!shown(t, "showHeader") || !shown(t, "showFilter")) continue;
    const JsonValue* range = t.get("range");
    if (!range) continue;
    FilterSource s;
    s.kind = "table";
    if (const JsonValue* id = t.get("id"); id && id->isString()) s.tableId = id->asString();
    s.range = model::normalizeRange(*range);
    s.dataRows = model::WorkbookModel::tableDataRange(t);
    if (const JsonValue* c = t.get("criteria")) s.criteria = *c;
    out.push_back(std::move(s));
  }
  return out;
}

// Hides a row as soon as one criterion rejects it, so criteria combine with and across columns and
// sources. The model is read and not changed; applyFilters stores the result.
Outcome<FilterEvaluation> evaluateFilters(const model::WorkbookModel& model,
                                          calc::CalculationEngine& engine,
                                          const FilterQuery& query) {
  using R = Outcome<FilterEvaluation>;
  if (!model.sheetById(query.sheet)) return R::refused(std::string(kNoSheet));
  const double today = query.today.value_or(todaySerial());
  const Collation collation = collationFor(query.locale.value_or(std::string()));
  const std::vector<FilterSource> sources = filterSources(model, query.sheet);
  std::vector<model::Range> tableRanges;
  for (const FilterSource& s : sources)
    if (s.kind == "table") tableRanges.push_back(s.range);

  FilterEvaluation out;
  std::vector<char> hidden;
  // Starts as an empty span, which stays empty when no source has data rows.
  int firstRow = model::MAX_ROWS, lastRow = -1;
  for (const FilterSource& s : sources) {
    if (s.dataRows) {
      firstRow = std::min(firstRow, s.dataRows->minRow);
      lastRow = std::max(lastRow, s.dataRows->maxRow);
    }
  }
  // After an edit, only the changed rows can change their state when no criterion looks at the
  // whole column.
  if (query.changedRows && everyCriterionAlone(*model.sheetById(query.sheet), sources)) {
    firstRow = std::max(firstRow, query.changedRows->minRow);
    lastRow = std::min(lastRow, query.changedRows->maxRow);
    // The window spans the changed rows, not just those inside a source, so applyFilters also
    // drops old flags from changed rows that no filter covers now.
    out.window = model::Range{std::max(0, query.changedRows->minRow),
                              std::min(model::MAX_ROWS - 1, query.changedRows->maxRow), 0,
                              model::MAX_COLS - 1};
    // The window is returned even with nothing to judge, which tells applyFilters to clear these
    // rows and keep the rest.
    if (lastRow < firstRow) return R::done(std::move(out));
  }
  if (lastRow >= firstRow) hidden.assign(static_cast<std::size_t>(lastRow - firstRow + 1), 0);

  for (const FilterSource& s : sources) {
    if (!s.dataRows || !s.criteria.isObject()) continue;
    model::Range rows = *s.dataRows;
    // Clipping to the evaluated span keeps row - firstRow inside hidden.
    rows.minRow = std::max(rows.minRow, firstRow);
    rows.maxRow = std::min(rows.maxRow, lastRow);
    if (rows.minRow > rows.maxRow) continue;
    for (const auto& member : s.criteria.asObject().members()) {
      const std::optional<int> col = columnOf(member.key);
      if (!col || *col < s.range.minCol || *col > s.range.maxCol) continue;
      const JsonValue& criterion = member.value;
      const JsonValue* typeField = criterion.get("type");
      const std::string type = typeField && typeField->isString() ? typeField->asString() : "";
      const std::vector<Value> values = calculatedValues(
          model, engine, query.sheet, model::Range{rows.minRow, rows.maxRow, *col, *col});
      // Icons are the conditional formats' own, evaluated as the grid shows them.
      const std::vector<char> icons =
          type == "icon"
              ? iconsPass(engine, query.sheet, model::Range{rows.minRow, rows.maxRow, *col, *col},
                          values, criterion)
              : std::vector<char>();
      // The values cover just the clipped rows. That suffices because a criterion needing the
      // whole column rules out the narrowed span, so averages and thresholds still see all data
      // rows.
      const ColumnContext context = columnContext(criterion, values);
      // Colour tests read the style's colours and date tests its number format; for other types
      // the style lookup is skipped and null is passed.
      const bool needsStyle = type == "color" || type == "dynamic";
      for (int row = rows.minRow; row <= rows.maxRow; ++row) {
        char& h = hidden[static_cast<std::size_t>(row - firstRow)];
        // An earlier criterion already hid this row, and nothing below can show it again.
        if (h) continue;
        // A table's own filter decides for its cells.
        if (s.kind == "autoFilter" &&
            std::any_of(tableRanges.begin(), tableRanges.end(),
                        [&](const model::Range& t) { return t.contains(row, *col); }))
          continue;
        const Value& v = values[static_cast<std::size_t>(row - rows.minRow)];
        const model::JsonObject* style = nullptr;
        if (needsStyle) style = model.cellView(query.sheet, row, *col).style;
        if (type == "icon") {
          if (!icons[static_cast<std::size_t>(row - rows.minRow)]) h = 1;
          continue;
        }
        if (!criterionPasses(criterion, v, context, today, styleFormat(style), style, collation))
          h = 1;
      }
    }
  }
  for (std::size_t i = 0; i < hidden.size(); ++i)
    if (hidden[i]) out.hiddenRows.push_back(firstRow + static_cast<int>(i));
  return R::done(std::move(out));
}

// Evaluates first and replaces the sheet's list of filtered rows afterwards, so a refusal leaves
// the old list in place.
Outcome<FilterApplied> applyFilters(model::WorkbookModel& model, calc::CalculationEngine& engine,
                                    const FilterQuery& query) {
  using R = Outcome<FilterApplied>;
  const model::Sheet* sheet = model.sheetById(query.sheet);
  if (!sheet) return R::refused(std::string(kNoSheet));
  if (auto refusal = protectionRefusal(*sheet, "filter")) return R::refused(*refusal);
  Outcome<FilterEvaluation> evaluated = evaluateFilters(model, engine, query);
  if (!evaluated.ok()) return R::refused(evaluated.refusal);
  std::vector<int> rows = std::move(evaluated.value->hiddenRows);
  if (const auto& window = evaluated.value->window) {
    // Rows outside the evaluated window keep their state.
    sheet->features->filteredRows.forEach([&](int row) {
      // Kept rows lie outside the window and new ones inside, so the two sets share no row.
      if (row < window->minRow || row > window->maxRow) rows.push_back(row);
    });
    // Kept rows were appended after the new ones, so the list is sorted again; a full evaluation
    // is already ascending.
    std::sort(rows.begin(), rows.end());
  }
  // Counts every filtered row of the sheet, kept ones included.
  const int count = static_cast<int>(rows.size());
  model.setFilteredRowList(query.sheet, rows);
  return R::done(FilterApplied{count, std::move(evaluated.value->unknown)});
}

Outcome<FilterValueList> filterValues(const model::WorkbookModel& model,
                                      calc::CalculationEngine& engine,
                                      const FilterValuesQuery& query) {
  using R = Outcome<FilterValueList>;
  if (!model.sheetById(query.sheet)) return R::refused(std::string(kNoSheet));
  const Collation collation = collationFor(query.locale.value_or(std::string()));
  const std::vector<FilterSource> sources = filterSources(model, query.sheet);
  const auto source = std::find_if(sources.begin(), sources.end(), [&](const FilterSource& s) {
    return query.tableId.empty() ? s.kind == "autoFilter" : s.tableId == query.tableId;
  });
  if (source == sources.end() || query.column < source->range.minCol ||
      query.column > source->range.maxCol)
    return R::refused(std::string(kNoFilterSource));
  FilterValueList out;
  // A source with a header alone gives an empty list, not a refusal.
  if (!source->dataRows) return R::done(std::move(out));
  const model::Range& rows = *source->dataRows;
  const std::vector<Value> values =
      calculatedValues(model, engine, query.sheet,
                       model::Range{rows.minRow, rows.maxRow, query.column, query.column});
  out.rows = static_cast<int>(values.size());

  struct Entry {
    FilterValueItem item;
    CollationKey order;
    bool blank = false;
  };
  std::vector<Entry> entries;
  // Maps a key to its index in entries; an index stays valid while the vector grows, unlike a
  // pointer.
  std::unordered_map<std::string, std::size_t> at;
  for (const Value& v : values) {
    std::string key = filterValueKey(v);
    // key is passed as an lvalue, so the map takes a copy and key can still be moved into the
    // entry below.
    auto [it, fresh] = at.try_emplace(key, entries.size());
    if (fresh) {
      // The limit is on distinct values, not rows.
      if (entries.size() == kMaxFilterValues) return R::refused(std::string(kTooManyFilterValues));
      const bool blank = key == "blank:";
      // The count starts at 0 because the line after the block adds this first row too. Label and
      // sort key come from the first cell with the key.
      entries.push_back(Entry{FilterValueItem{std::move(key), filterValueLabel(v), 0, true},
                              collationKey(v, true, collation), blank});
    }
    ++entries[it->second].item.count;
  }
  // Checked means allowed by the column's value criterion; other criteria check everything.
  const JsonValue* criterion =
      source->criteria.isObject() ? source->criteria.get(std::to_string(query.column)) : nullptr;
  const JsonValue* allowed = criterion && criterion->get("type") &&
                                     criterion->get("type")->isString() &&
                                     criterion->get("type")->asString() == "values"
                                 ? criterion->get("allowed")
                                 : nullptr;
  // Uses the same exact key match as criterionPasses, so the ticks agree with the rows that
  // criterion keeps.
  if (allowed && allowed->isArray())
    for (Entry& e : entries)
      e.item.checked = std::any_of(
          allowed->asArray().begin(), allowed->asArray().end(),
          [&](const JsonValue& k) { return k.isString() && k.asString() == e.item.key; });
  // Blanks go last whatever the collation; values that compare equal keep the order in which the
  // column first shows them.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.blank != b.blank) return b.blank;
    return compareKeys(a.order, b.order) < 0;
  });
  for (Entry& e : entries) out.items.push_back(std::move(e.item));
  return R::done(std::move(out));
}

}  // namespace tavro::ranges
