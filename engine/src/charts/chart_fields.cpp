/*
 * Turns loosely typed JSON fields into values of a known form for the chart records. The scalar
 * readers accept the null pointer of a missing key and answer with a fallback or JSON null, so
 * callers can pass a lookup result directly. The list readers bound their output and yield an
 * empty array when the key is missing, and the two setters write groups of styling keys into a
 * record owned by the caller. No state is kept between calls.
 */
#include "chart_fields.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include "tavro/model/json_text.hpp"
#include "tavro/model/normalize.hpp"
#include "tavro/model/range.hpp"

namespace tavro::charts::detail {

using model::clampedNumber;
using model::colorField;
using model::cutText;
using model::jsRound;
using model::trueOnlyIfTrue;

// The match is exact and case-sensitive, so "Column" is not found in a list holding "column".
bool inList(const JsonValue* v, const std::vector<std::string_view>& list) {
  return v && v->isString() && std::find(list.begin(), list.end(), v->asString()) != list.end();
}

// A true result from inList proves that v is a non-null string, which is why it can be
// dereferenced unchecked.
std::string pick(const JsonValue* v, const std::vector<std::string_view>& list,
                 std::string_view fallback) {
  return inList(v, list) ? v->asString() : std::string(fallback);
}

// The limit counts bytes. A name of 121 bytes is replaced by the fallback, not cut, since a
// shortened font name would not match a font.
std::string fontFamily(const JsonValue* v, std::string_view fallback) {
  if (v && v->isString() && !v->asString().empty() && v->asString().size() <= 120)
    return v->asString();
  return std::string(fallback);
}

// Zero and negative numbers pass; JSON null marks a value that is not set.
JsonValue finiteOrNull(const JsonValue* v) {
  if (v && v->isFiniteNumber()) return v->asNumber();
  return nullptr;
}

// Used for steps along an axis, where zero or a negative number makes no sense and becomes null.
JsonValue positiveOrNull(const JsonValue* v) {
  if (v && v->isFiniteNumber() && v->asNumber() > 0) return v->asNumber();
  return nullptr;
}

// The returned pointer looks into raw, so it must not outlive it.
const JsonArray* arrayField(const JsonValue& raw, std::string_view key) {
  const JsonValue* v = raw.get(key);
  return v && v->isArray() ? &v->asArray() : nullptr;
}

namespace {

// Accepts one spelling per number: "0" and "31" pass, "07" and "+7" do not, so two keys cannot
// name the same index. The five-digit limit keeps n at 99999 or below, which rules out overflow.
bool isCanonicalIndex(std::string_view s, long maxValue) {
  if (s.empty() || s.size() > 5) return false;
  if (s.size() > 1 && s[0] == '0') return false;
  long n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  return n <= maxValue;
}

}  // namespace

// Keeps members whose key is two indexes joined by a colon, the first up to 31 and the second up
// to 9999. "3:12" is kept; "03:12" and "32:0" are skipped.
JsonObject pointLabelOverrides(const JsonValue* v) {
  JsonObject out;
  if (!v || !v->isObject()) return out;
  std::size_t examined = 0;
  for (const auto& m : v->asObject().members()) {
    // Rejected members count as well, so the limit bounds the work done and not just the size of
    // the result.
    if (examined++ >= 1000) break;
    // Splitting at the first colon is enough: "1:2:3" leaves "2:3" as the second part, which fails
    // the digit test.
    const auto colon = m.key.find(':');
    if (colon == std::string::npos) continue;
    if (!isCanonicalIndex(std::string_view(m.key).substr(0, colon), 31) ||
        !isCanonicalIndex(std::string_view(m.key).substr(colon + 1), 9999))
      continue;
    if (!m.value.isString()) continue;
    out.set(m.key, cutText(m.value.asString(), 100));
  }
  return out;
}

// Rounds before clamping: 2.6 gives 3, 0 gives 1, 99 gives 48. A missing or non-finite value gives
// 10.
double styleIdOf(const JsonValue* v) {
  return v && v->isFiniteNumber() ? std::clamp(jsRound(v->asNumber()), 1.0, 48.0) : 10.0;
}

// The fallback is returned as it is, without being clamped to lo and hi.
double roundedClamp(const JsonValue* v, double lo, double hi, double fallback) {
  return v && v->isFiniteNumber() ? std::clamp(jsRound(v->asNumber()), lo, hi) : fallback;
}

// An unknown entry becomes "column" in place. Dropping it would shift the types of the series
// after it.
JsonArray seriesTypesOf(const JsonValue& raw) {
  static const std::vector<std::string_view> kTypes = {"column", "line"};
  JsonArray out;
  if (const JsonArray* a = arrayField(raw, "seriesTypes"))
    for (std::size_t i = 0; i < a->size() && i < kMaxSeriesEntries; ++i)
      out.emplace_back(pick(&(*a)[i], kTypes, "column"));
  return out;
}

JsonArray secondaryAxisSeriesOf(const JsonValue& raw) {
  // The set sorts and removes duplicates, so [3, 1, 3, 40] comes out as [1, 3].
  std::set<int> secondary;
  if (const JsonArray* a = arrayField(raw, "secondaryAxisSeries"))
    for (const auto& v : *a)
      if (model::isInteger(&v) && v.asNumber() >= 0 && v.asNumber() <= 31)
        secondary.insert(static_cast<int>(v.asNumber()));
  JsonArray out;
  for (int s : secondary) out.emplace_back(s);
  return out;
}

JsonArray trendlineTypesOf(const JsonValue& raw) {
  static const std::vector<std::string_view> kTypes = {
      "none", "linear", "exponential", "logarithmic", "polynomial", "movingAverage"};
  JsonArray out;
  if (const JsonArray* a = arrayField(raw, "trendlineTypes"))
    for (std::size_t i = 0; i < a->size() && i < kMaxSeriesEntries; ++i)
      out.emplace_back(pick(&(*a)[i], kTypes, "none"));
  return out;
}

void setAxisFontKeys(JsonObject& c, const JsonValue& raw) {
  // The label font is checked first, so an axis font that falls back to it gets a usable name, and
  // "Inter" if that one is unusable too.
  const std::string labelFont = fontFamily(raw.get("labelFontFamily"), "Inter");
  c.set("axisLabelFontFamily", fontFamily(raw.get("axisLabelFontFamily"), labelFont));
  c.set("axisTitleFontFamily", fontFamily(raw.get("axisTitleFontFamily"), labelFont));
  c.set("axisTitleFontSize", clampedNumber(raw.get("axisTitleFontSize"), 6, 32, 11));
  c.set("axisTitleColor", colorField(raw.get("axisTitleColor"), "#334155"));
  c.set("axisLabelFontSize", clampedNumber(raw.get("axisLabelFontSize"), 6, 32, 9));
  c.set("axisLabelColor", colorField(raw.get("axisLabelColor"), "#64748b"));
}

void setDesignKeys(JsonObject& c, const JsonValue& raw) {
  c.set("titleFontFamily", fontFamily(raw.get("titleFontFamily"), "Inter"));
  c.set("titleFontSize", clampedNumber(raw.get("titleFontSize"), 8, 72, 18));
  std::string titleStyle = "bold";
  if (const JsonValue* ts = raw.get("titleFontStyle"); ts && ts->isString()) {
    // The hyphenated spelling is folded into "boldItalic", so readers of the record meet one form.
    // Unrecognised styles stay "bold".
    if (ts->asString() == "bold-italic") {
      titleStyle = "boldItalic";
    } else if (model::isOneOf(ts, {"regular", "bold", "italic", "boldItalic"})) {
      titleStyle = ts->asString();
    }
  }
  c.set("titleFontStyle", titleStyle);
  c.set("titleUnderline", trueOnlyIfTrue(raw.get("titleUnderline")));
  c.set("titleColor", colorField(raw.get("titleColor"), "#17202a"));
  c.set("titleAlign", model::oneOf(raw.get("titleAlign"), {"left", "center", "right"}, "center"));
  // Both record builders have already made this call with the same raw value, and as the result
  // depends on raw alone, the repeat writes equal values.
  setAxisFontKeys(c, raw);
  c.set("labelFontFamily", fontFamily(raw.get("labelFontFamily"), "Inter"));
  c.set("labelFontSize", clampedNumber(raw.get("labelFontSize"), 6, 48, 9));
  c.set("labelColor", colorField(raw.get("labelColor"), "#17202a"));
  c.set("legendFontFamily", fontFamily(raw.get("legendFontFamily"), "Inter"));
  c.set("legendFontSize", clampedNumber(raw.get("legendFontSize"), 6, 48, 9));
  c.set("legendColor", colorField(raw.get("legendColor"), "#17202a"));
  const JsonValue* bg = model::firstOf(raw, {"chartBackground", "background"});
  // "transparent" is matched before the colour reader runs, so that it is kept as a word and not
  // treated as a colour.
  c.set("chartBackground", bg && bg->isString() && bg->asString() == "transparent"
                               ? std::string("transparent")
                               : colorField(bg, "#ffffff"));
  c.set("chartBorderColor",
        colorField(model::firstOf(raw, {"chartBorderColor", "borderColor"}), "#cfd8d3"));
  c.set("chartBorderWidth",
        clampedNumber(model::firstOf(raw, {"chartBorderWidth", "borderWidth"}), 0, 12, 1));
  c.set("chartBorderRadius",
        clampedNumber(model::firstOf(raw, {"chartBorderRadius", "radius"}), 0, 64, 8));
  c.set("chartPadding", clampedNumber(raw.get("chartPadding"), 0, 64, 20));
}

// JSON has no notation for NaN or the infinities, so they are spelled out before the JSON number
// writer is used.
std::string numberText(double n) {
  if (std::isnan(n)) return "NaN";
  if (std::isinf(n)) return n > 0 ? "Infinity" : "-Infinity";
  std::string out;
  model::appendJsonNumber(out, n);
  return out;
}

// Null, arrays and objects have no cell text and give an empty string.
std::string valueText(const JsonValue& v) {
  if (v.isString()) return v.asString();
  if (v.isNumber()) return numberText(v.asNumber());
  if (v.isBool()) return v.asBool() ? "true" : "false";
  return "";
}

}  // namespace tavro::charts::detail
