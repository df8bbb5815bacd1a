// What the builder panel reads: the source's fields and a live preview over its first rows.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "pivot/pivot_grouping.hpp"
#include "pivot/pivot_source.hpp"
#include "ranges/range_support.hpp"
#include "tavro/pivot/pivot_table.hpp"
#include "tavro/ranges/display_text.hpp"

namespace tavro::pivot {

namespace {

// These two caps count different things: kNumericRows limits the rows read for the number test,
// blanks included, while kDateValues limits the non-blank values tested as dates, however many
// rows that takes.
constexpr int kNumericRows = 50;
constexpr int kDateValues = 80;

// A column passes when its first non-blank values, up to kDateValues of them, all convert to a
// date. One value that does not convert ends the scan with false, and a column with no non-blank
// value is not a date field either.
bool dateField(const model::WorkbookModel& model, calc::CalculationEngine& engine,
               const std::string& sheetId, const model::Range& column) {
  int seen = 0;
  // Reading 256 rows at a time means a column that fails early, or fills the quota early, is not
  // calculated to its end. A long run of blanks still moves the scan on to the next slice.
  for (int from = column.minRow; from <= column.maxRow && seen < kDateValues; from += 256) {
    const model::Range slice{from, std::min(column.maxRow, from + 255), column.minCol,
                             column.minCol};
    const std::vector<Value> values = ranges::calculatedValues(model, engine, sheetId, slice);
    for (std::size_t i = 0; i < values.size() && seen < kDateValues; ++i) {
      if (!isNonBlank(values[i])) continue;
      ++seen;
      const int row = slice.minRow + static_cast<int>(i);
      // A number is a date only through the format of its own cell, so the format is looked up row
      // by row. Text is passed on with the flag false and has to read as a date by itself.
      const bool formatted = std::holds_alternative<double>(values[i]) &&
                             isDateFormat(numFormatAt(model, sheetId, row, column.minCol));
      if (!isoDateOf(values[i], formatted)) return false;
    }
  }
  return seen > 0;
}

}  // namespace

Outcome<PivotFieldsResult> pivotFields(const model::WorkbookModel& model,
                                       calc::CalculationEngine& engine,
                                       const PivotFieldsRequest& request) {
  using R = Outcome<PivotFieldsResult>;
  if (!model.sheetById(request.sheet)) return R::refused(std::string(ranges::kNoSheet));
  const model::Range& src = request.range;
  // The first row holds the field names, so a source needs at least one more row below it.
  if (!ranges::rangeInsideSheet(src) || src.maxRow <= src.minRow)
    return R::refused(std::string(kPivotNeedsData));
  PivotFieldsResult out;
  out.dataRows = src.maxRow - src.minRow;
  // Reads stop at the sheet's last used row: a source of whole columns costs what its data does.
  model::Range scanned = src;
  // The max keeps one data row in the range even when the sheet's used rows end at the header or
  // above it. For a source of rows 0 to 9999 on a sheet last used at row 40, the scan covers rows
  // 0 to 40, while dataRows above still reports 9999.
  scanned.maxRow =
      std::max(src.minRow + 1, std::min(src.maxRow, model.usedRange(request.sheet).maxRow));
  const std::vector<std::string> names = fieldNames(model, engine, request.sheet, src);
  for (int f = 0; f <= src.maxCol - src.minCol; ++f) {
    PivotFieldInfo info;
    info.name = names[static_cast<std::size_t>(f)];
    const model::Range head = dataRows(scanned, f, kNumericRows);
    bool any = false, allNumbers = true;
    // Blanks are skipped and decide nothing. Text, a boolean, an error or a non-finite number
    // clears allNumbers, and a column with nothing but blanks in the sample is not numeric because
    // any stays false.
    for (const Value& v : ranges::calculatedValues(model, engine, request.sheet, head)) {
      if (!isNonBlank(v)) continue;
      any = true;
      const double* d = std::get_if<double>(&v);
      if (!d || !std::isfinite(*d)) allNumbers = false;
    }
    info.numeric = any && allNumbers;
    info.date = dateField(model, engine, request.sheet, dataRows(scanned, f));
    out.fields.push_back(std::move(info));
  }
  return R::done(std::move(out));
}

Outcome<PivotPreviewResult> previewPivot(const model::WorkbookModel& model,
                                         calc::CalculationEngine& engine,
                                         const PivotPreviewRequest& request) {
  using R = Outcome<PivotPreviewResult>;
  if (!model.sheetById(request.sheet)) return R::refused(std::string(ranges::kNoSheet));
  const model::Range& src = request.range;
  if (!ranges::rangeInsideSheet(src) || src.maxRow <= src.minRow)
    return R::refused(std::string(kPivotNeedsData));
  if (request.layout.values.empty()) return R::refused(std::string(kPivotNeedsValue));
  const int fields = src.maxCol - src.minCol + 1;
  const auto valid = [&](int f) { return f >= 0 && f < fields; };
  PivotDefinition pivot{request.sheet, src, request.layout};
  // The refusal of an empty list above means this can only shrink the list, so values[0] is
  // present from here on.
  pivot.layout.values.resize(1);  // the first measure only
  for (int f : pivot.layout.rows)
    if (!valid(f)) return R::refused(std::string(kPivotMissing));
  for (int f : pivot.layout.columns)
    if (!valid(f)) return R::refused(std::string(kPivotMissing));
  if (!valid(pivot.layout.values[0].field)) return R::refused(std::string(kPivotMissing));
  // A filter on a field outside the source is dropped, whereas a row, column or value field
  // outside it refuses the preview. This has to come before groupRows, which reads the column of
  // each filter that restricts something.
  std::erase_if(pivot.layout.filters, [&](const FieldFilter& f) { return !valid(f.field); });
  const Aggregate kind =
      aggregateFromName(pivot.layout.values[0].aggregate).value_or(Aggregate::Sum);

  // Only the first kPreviewRows data rows are grouped, so the results are those of a sample.
  // rowsRead and dataRows are both returned so that the two can be compared.
  const Grouping g = groupRows(model, engine, pivot, kPreviewRows);
  PivotPreviewResult out;
  out.aggregate = std::string(aggregateName(kind));
  out.field = fieldNames(model, engine, request.sheet,
                         src)[static_cast<std::size_t>(pivot.layout.values[0].field)];
  out.rowsRead = g.rowsRead;
  out.dataRows = src.maxRow - src.minRow;
  // Groups of row and column tuples together, in order of first appearance.
  std::unordered_map<std::uint64_t, std::size_t> index;
  std::vector<std::pair<std::uint64_t, Bucket>> groups;
  const MeasureColumn& m = g.measures[0];
  for (std::size_t i = 0; i < g.rowOf.size(); ++i) {
    if (g.rowOf[i] == kRejected) continue;
    // The row tuple takes the high 32 bits and the column tuple the low 32, so each pair has its
    // own key: row tuple 2 with column tuple 3 gives 8589934595. The label loop below splits it
    // again.
    const std::uint64_t key = (static_cast<std::uint64_t>(g.rowOf[i]) << 32) | g.colOf[i];
    // The map stores a position in groups, and groups.size() is the position a new entry is about
    // to take. The vector keeps the order of first appearance, which the map alone would lose.
    auto [it, added] = index.try_emplace(key, groups.size());
    if (added) groups.emplace_back(key, Bucket{});
    groups[it->second].second.add(m.numbers[i], m.nonBlank[i] != 0);
  }
  ranges::DisplayText display;
  for (std::size_t k = 0; k < groups.size() && k < 5; ++k) {
    const auto r = static_cast<std::uint32_t>(groups[k].first >> 32);
    const auto c = static_cast<std::uint32_t>(groups[k].first & 0xffffffffu);
    std::string label;
    // Adds one part per field of the axis to the shared label. Called for the rows and then for
    // the columns, it gives labels such as "East / 2024", with blank values spelled out so that no
    // part vanishes.
    const auto append = [&](const TupleSet& set, std::uint32_t tuple) {
      for (std::size_t f = 0; f < set.fields.size(); ++f) {
        if (!label.empty()) label += " / ";
        const Value& v = set.value(tuple, f);
        model::JsonObject style;
        if (!set.fields[f].numFormat.empty())
          style.set("numFormat", model::JsonValue(set.fields[f].numFormat));
        const std::string text =
            std::holds_alternative<double>(v) ? display(v, &style) : labelText(v);
        label += text.empty() ? "(blank)" : text;
      }
    };
    append(g.rows, r);
    append(g.cols, c);
    // With no row and no column fields, both append calls add nothing and the accepted rows all
    // share key 0, so the single group is the total.
    if (label.empty()) label = "Total";
    const Value v = groups[k].second.result(kind);
    // The value stays null when the result is neither a number nor an error.
    model::JsonValue shown(nullptr);
    if (const double* d = std::get_if<double>(&v))
      shown = model::JsonValue(*d);
    else if (std::holds_alternative<Error>(v))
      shown = model::JsonValue(std::string(errorCodeText(std::get<Error>(v).code)));
    out.groups.push_back(PivotPreviewGroup{std::move(label), std::move(shown)});
  }
  return R::done(std::move(out));
}

}  // namespace tavro::pivot
