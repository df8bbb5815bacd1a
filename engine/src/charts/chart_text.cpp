/*
 * Produces the texts that accompany a chart: the label of a single data point, and the title,
 * counts and description that assistive technology can read out. Label text depends on the chart's
 * label mode and on a context object holding the point's value and its category or totals. The
 * descriptive part combines the chart, its data and optional wording, and prefers the lists in the
 * data over those in the chart. Missing or unusable input leads to empty text or default wording.
 */
#include "tavro/charts/chart_text.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <utility>

#include "chart_fields.hpp"
#include "tavro/charts/chart_model.hpp"
#include "tavro/model/normalize.hpp"

namespace tavro::charts {

using model::JsonArray;
using model::JsonObject;
using model::JsonValue;
using namespace detail;

namespace {

// Narrows the view from both ends and copies once at the end. A string of nothing but whitespace
// becomes empty.
std::string trimmed(std::string_view s) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return std::string(s);
}

// Missing, non-string and blank fields come back alike as empty text, which callers test for to
// choose their default.
std::string textOf(const JsonValue* v) {
  return v && v->isString() ? trimmed(v->asString()) : "";
}

// Negative and non-finite entries are skipped, so [5, -2, null, 3] totals 8.
double positiveTotal(const JsonArray& values) {
  double total = 0;
  for (const auto& v : values)
    if (v.isFiniteNumber() && v.asNumber() > 0) total += v.asNumber();
  return total;
}

// An unknown type reads "Column", which matches the type that chartTypeOf falls back to.
std::string typeLabel(std::string_view type) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 9> kLabels = {{
      {"column", "Column"},
      {"bar", "Bar"},
      {"line", "Line"},
      {"pie", "Pie"},
      {"area", "Area"},
      {"doughnut", "Doughnut"},
      {"scatter", "Scatter"},
      {"combo", "Combo"},
      {"radar", "Radar"},
  }};
  for (const auto& [key, label] : kLabels)
    if (key == type) return std::string(label);
  return "Column";
}

// Changes just the letters A to Z. The bytes of multi-byte UTF-8 characters are left alone, so
// translated words stay intact and the locale plays no part.
std::string lowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// An array in data decides even when it is empty: the count is then 0 and the chart's own list is
// not consulted.
std::size_t listSize(const JsonValue& data, const JsonValue& chart, std::string_view key) {
  if (const JsonArray* a = arrayField(data, key)) return a->size();
  if (const JsonArray* a = arrayField(chart, key)) return a->size();
  return 0;
}

}  // namespace

// An empty result means there is no label to draw, either because labels are off or because the
// context lacks what the mode needs.
std::string worksheetDataLabelText(const JsonValue& chart, const JsonValue& context) {
  const std::string mode = worksheetDataLabelMode(chart);
  if (mode == "none") return "";
  if (mode == "category") {
    const JsonValue* category = context.get("category");
    // A null category is treated like a missing one, and the point's x value takes its place.
    if (!category || category->isNull()) category = context.get("x");
    return category ? valueText(*category) : "";
  }
  const JsonValue* value = context.get("value");
  if (!value || !value->isFiniteNumber()) return "";
  if (mode == "percentage") {
    double total = 0;
    // A finite total from the context takes precedence even if it is zero or negative; the lists
    // are summed just when no such total is given, seriesValues before values.
    if (const JsonValue* given = context.get("total"); given && given->isFiniteNumber()) {
      total = given->asNumber();
    } else if (const JsonArray* series = arrayField(context, "seriesValues")) {
      total = positiveTotal(*series);
    } else if (const JsonArray* all = arrayField(context, "values")) {
      total = positiveTotal(*all);
    }
    // Avoids dividing by zero when there is nothing positive to take a share of.
    if (!(total > 0)) return "0%";
    // Each share is rounded by itself, so labels need not add up to 100: three equal values read
    // 33% each.
    return numberText(model::jsRound(value->asNumber() / total * 100)) + "%";
  }
  return numberText(value->asNumber());
}

// For a pie chart titled "Sales" with default wording, ariaLabel joins the title and "Pie chart"
// with a dash; without a title it is "Pie chart" alone.
JsonObject chartAccessibilityMetadata(const JsonValue& chart, const JsonValue& data,
                                      const JsonValue& options) {
  const std::string type = chartTypeOf(chart);
  const std::string title = textOf(chart.get("title"));
  std::string label = textOf(options.get("typeLabel"));
  if (label.empty()) label = typeLabel(type);
  std::string word = textOf(options.get("chartWord"));
  if (word.empty()) word = "Chart";
  // Just the second word is lowered, so "Pie" and "Chart" read as "Pie chart" while a supplied
  // type label keeps its capitals.
  const std::string typeText = label + " " + lowerAscii(word);

  const std::size_t seriesCount = listSize(data, chart, "series");
  const std::size_t categoryCount = listSize(data, chart, "categories");
  // "series" is the same in singular and plural, so only the category word needs a choice; zero
  // takes the plural.
  std::string description = std::to_string(seriesCount) + " series; " +
                            std::to_string(categoryCount) +
                            (categoryCount == 1 ? " category" : " categories");
  // Blank axis titles leave no trace in the text. Two series, four categories and an x title of
  // "Month" give "2 series; 4 categories; X: Month".
  for (const auto& [key, prefix] : {std::pair{"xAxisTitle", "X: "}, std::pair{"yAxisTitle", "Y: "},
                                    std::pair{"secondaryYAxisTitle", "Secondary Y: "}}) {
    const std::string axisTitle = textOf(chart.get(key));
    if (!axisTitle.empty()) description += "; " + std::string(prefix) + axisTitle;
  }

  JsonObject out;
  out.set("role", "img");
  out.set("type", type);
  out.set("title", title);
  out.set("seriesCount", seriesCount);
  out.set("categoryCount", categoryCount);
  out.set("ariaLabel", title.empty() ? typeText : title + " \u2014 " + typeText);
  out.set("description", description);
  return out;
}

}  // namespace tavro::charts
