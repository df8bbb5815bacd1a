/*
 * Turns a chart record into the JSON data it is drawn from, reading cells through the calculation
 * engine. A record with a non-empty list of series references has each part read on its own;
 * otherwise one source rectangle goes through the dataset reader. Both paths check the cell count
 * against the same limit before they read a rectangle, and both report how many cells were counted
 * and whether a formula supplied any of them. Failures come back as refusals with a reason.
 */
#include "tavro/charts/chart_source.hpp"

#include <optional>
#include <string>
#include <vector>

#include "tavro/calc/calculation_engine.hpp"
#include "tavro/charts/chart_dataset.hpp"
#include "tavro/model/normalize.hpp"
#include "tavro/model/range.hpp"
#include "tavro/view/viewport.hpp"

namespace tavro::charts {

using model::JsonArray;
using model::JsonObject;
using model::JsonValue;
using model::Range;

namespace {

long long cellCount(const Range& r) {
  // Both ends of a range are inclusive, hence the + 1. The cast comes before the product, so a
  // huge rectangle is counted in 64 bits and can't overflow int ahead of the limit check.
  return static_cast<long long>(r.maxRow - r.minRow + 1) * (r.maxCol - r.minCol + 1);
}

std::string utf8Of(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // Joins a surrogate pair into one code point: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
      // 0x1F600, written below as four bytes. The extra ++i skips the second half.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// One read rectangle answering the dataset reader: numbers stay numbers; texts, logicals and
// errors are passed as their texts, which the dataset reads as gaps unless they spell a number.
class ReadCells {
 public:
  explicit ReadCells(view::ViewportRead read) : read_(std::move(read)) {}

  // Whether any value comes from a formula (the chart then follows edits anywhere).
  [[nodiscard]] bool formulas() const {
    // A spill member holds no formula of its own, but its value comes from its anchor's, so it
    // counts too.
    for (auto f : read_.flags)
      if (f & (view::flag::kFormula | view::flag::kSpillMember)) return true;
    return false;
  }

  [[nodiscard]] JsonValue value(int row, int col) const {
    const auto i = index(row, col);
    if (!i) return nullptr;
    switch (static_cast<view::CellKind>(read_.kinds[*i])) {
      case view::CellKind::Number:
        return JsonValue(read_.numbers[*i]);
      case view::CellKind::Blank:
        return nullptr;
      default:
        return JsonValue(text(*i));
    }
  }
  [[nodiscard]] std::optional<std::string> label(int row, int col) const {
    const auto i = index(row, col);
    if (!i) return std::nullopt;
    return text(*i);
  }

 private:
  [[nodiscard]] std::optional<std::size_t> index(int row, int col) const {
    const Range& r = read_.range;
    if (row < r.minRow || row > r.maxRow || col < r.minCol || col > r.maxCol) return std::nullopt;
    // Cells lie row by row. With minRow 2, minCol 1 and 3 columns, cell (3, 2) is at 1 * 3 + 1 =
    // 4.
    return static_cast<std::size_t>(row - r.minRow) * read_.cols + (col - r.minCol);
  }
  [[nodiscard]] std::string text(std::size_t i) const {
    // Cell i's text runs from its own offset to the next one, so equal offsets mean an empty text.
    const auto from = read_.textOffsets[i];
    const auto to = read_.textOffsets[i + 1];
    return utf8Of(std::u16string_view(read_.text).substr(from, to - from));
  }
  view::ViewportRead read_;
};

// The reader's callbacks hold `cells` by reference, so it must outlive every use of them.
CellReader readerOf(const ReadCells& cells) {
  return CellReader{[&cells](int r, int c) { return cells.value(r, c); },
                    [&cells](int r, int c) { return cells.label(r, c); }};
}

std::optional<Range> rangeOf(const JsonValue* v) {
  if (!v || !v->isObject()) return std::nullopt;
  return model::normalizeRange(*v);
}

// An absent, non-string or empty id falls back. Used for the chart and then for each reference,
// this gives the order reference, chart, holding sheet.
std::string sheetOf(const JsonValue* ref, std::string_view fallback) {
  const JsonValue* id = ref ? ref->get("sheetId") : nullptr;
  return id && id->isString() && !id->asString().empty() ? id->asString() : std::string(fallback);
}

// Charts imported from files name a reference per series part.
std::optional<JsonValue> readSeriesRefs(calc::CalculationEngine& engine, std::string_view sheet,
                                        const JsonArray& refs, bool scatter) {
  // Shared by all references of the chart: many small ranges count together, and a range named
  // twice counts twice.
  long long total = 0;
  bool formulas = false;
  struct Part {
    std::optional<ReadCells> cells;
    Range range;
  };
  // An empty result means no usable range, a failed read or a passed limit. Only the last refuses
  // the chart, through the check on `total` at the end of each entry; the others leave the part
  // empty.
  const auto read = [&](const JsonValue* ref) -> std::optional<Part> {
    const std::optional<Range> r = rangeOf(ref ? ref->get("range") : nullptr);
    if (!r) return std::nullopt;
    total += cellCount(*r);
    if (total > kMaxChartSourceCells) return std::nullopt;
    auto got = view::readViewport(engine, sheetOf(ref, sheet), *r);
    if (!got) return std::nullopt;
    Part part{ReadCells(std::move(*got)), *r};
    formulas = formulas || part.cells->formulas();
    return part;
  };
  const auto each = [](const Part& p, auto&& f) {
    for (int row = p.range.minRow; row <= p.range.maxRow; ++row)
      for (int col = p.range.minCol; col <= p.range.maxCol; ++col) f(row, col);
  };
  JsonArray series;
  std::vector<std::string> categories;
  std::size_t longest = 0;
  for (const JsonValue& entry : refs) {
    JsonObject s;
    // Numbered by position: the third entry is "Series 3" unless the top left cell of its `tx`
    // range has a text.
    std::string name = "Series " + std::to_string(series.size() + 1);
    if (auto tx = read(entry.get("tx"))) {
      const auto text = tx->cells->label(tx->range.minRow, tx->range.minCol);
      if (text && !text->empty()) name = *text;
    }
    s.set("name", name);
    const auto numbers = [&](const JsonValue* ref) {
      JsonArray list;
      if (auto part = read(ref)) {
        each(*part, [&](int row, int col) {
          const auto n = chartNumber(part->cells->value(row, col));
          if (n) {
            list.emplace_back(*n);
          } else {
            // A cell without a number still takes its place as null, so later values stay lined up
            // with their categories.
            list.emplace_back(nullptr);
          }
        });
      }
      return list;
    };
    JsonArray values = numbers(entry.get("val"));
    longest = std::max(longest, values.size());
    s.set("values", std::move(values));
    if (scatter) s.set("xValues", numbers(entry.get("xVal")));
    // The first entry that yields categories supplies them for the whole chart; later `cat`
    // references are neither read nor counted.
    if (categories.empty()) {
      if (auto cat = read(entry.get("cat")))
        each(*cat, [&](int row, int col) { categories.push_back(cat->cells->label(row, col).value_or("")); });
    }
    // `total` never shrinks, so a limit passed by any part of this entry is still seen here, and
    // no partly read series gets out.
    if (total > kMaxChartSourceCells) return std::nullopt;
    series.emplace_back(std::move(s));
  }
  // Missing labels become positions: 3 labels for 5 values gain "4" and "5".
  for (std::size_t i = categories.size(); i < longest; ++i) categories.push_back(std::to_string(i + 1));
  JsonArray cats;
  for (auto& c : categories) cats.emplace_back(std::move(c));
  JsonObject out;
  out.set("categories", std::move(cats));
  out.set("series", std::move(series));
  out.set("sourceCells", static_cast<double>(total));
  out.set("formulas", formulas);
  return JsonValue(std::move(out));
}

}  // namespace

Outcome<JsonValue> readChartData(calc::CalculationEngine& engine, std::string_view holdingSheetId,
                                 const JsonValue& chart) {
  using Result = Outcome<JsonValue>;
  if (!chart.isObject()) return Result::refused(std::string(kNoSource));
  const std::string sheet = sheetOf(&chart, holdingSheetId);
  const JsonValue* type = chart.get("type");
  const bool scatter = type && type->isString() && type->asString() == "scatter";
  // A non-empty list wins over `sourceRange`, which is then not looked at.
  if (const JsonValue* refs = chart.get("seriesSourceRefs"); refs && refs->isArray() && !refs->asArray().empty()) {
    if (auto data = readSeriesRefs(engine, sheet, refs->asArray(), scatter)) return Result::done(std::move(*data));
    return Result::refused(std::string(kSourceTooLarge));
  }
  const std::optional<Range> range = rangeOf(chart.get("sourceRange"));
  if (!range) return Result::refused(std::string(kNoSource));
  if (cellCount(*range) > kMaxChartSourceCells) return Result::refused(std::string(kSourceTooLarge));
  auto read = view::readViewport(engine, sheet, *range);
  if (!read) return Result::refused(std::string(kNoSource));
  const ReadCells cells(std::move(*read));
  JsonObject out = datasetToJson(chartDataset(chart, *range, readerOf(cells)));
  out.set("sourceCells", static_cast<double>(cellCount(*range)));
  out.set("formulas", cells.formulas());
  return Result::done(JsonValue(std::move(out)));
}

}  // namespace tavro::charts
