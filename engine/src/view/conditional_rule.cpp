// Conditional rules read from their records, and how one value meets a rule.
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "tavro/coerce.hpp"
#include "tavro/ranges/collation.hpp"
#include "tavro/text_case.hpp"
#include "tavro/view/conditional_format.hpp"

namespace tavro::view {

// Declared ahead of the unnamed namespace because folded calls it before its definition below.
std::string valueTextOf(const Value& v);

namespace {

// Names are matched exactly, including case. The count must equal the number of entries: a larger
// one would add entries with an empty name, which an empty type text would match.
constexpr std::array<std::pair<std::string_view, CfType>, 24> kTypes{{
    {"greater", CfType::Greater},
    {"greaterOrEqual", CfType::GreaterOrEqual},
    {"less", CfType::Less},
    {"lessOrEqual", CfType::LessOrEqual},
    {"equal", CfType::Equal},
    {"notEqual", CfType::NotEqual},
    {"between", CfType::Between},
    {"notBetween", CfType::NotBetween},
    {"contains", CfType::Contains},
    {"notContains", CfType::NotContains},
    {"beginsWith", CfType::BeginsWith},
    {"endsWith", CfType::EndsWith},
    {"blank", CfType::Blank},
    {"nonblank", CfType::Nonblank},
    {"top", CfType::Top},
    {"bottom", CfType::Bottom},
    {"aboveAverage", CfType::AboveAverage},
    {"belowAverage", CfType::BelowAverage},
    {"duplicate", CfType::Duplicate},
    {"unique", CfType::Unique},
    {"formula", CfType::Formula},
    {"dataBar", CfType::DataBar},
    {"colorScale", CfType::ColorScale},
    {"iconSet", CfType::IconSet},
}};

// Numbers are accepted as text, so a record value of 10 and one of "10" read the same.
std::string textOf(const model::JsonValue* v) {
  if (!v) return {};
  if (v->isString()) return v->asString();
  if (v->isNumber()) return numberToText(v->asNumber());
  return {};
}

// A null record gives the fallback, which lets readConditionalRule pass an absent style or visual
// without testing it. numberOf and colorOf work the same way.
bool flagOf(const model::JsonValue* record, std::string_view key, bool fallback) {
  const model::JsonValue* v = record ? record->get(key) : nullptr;
  return v && v->isBool() ? v->asBool() : fallback;
}

double numberOf(const model::JsonValue* record, std::string_view key, double fallback) {
  const model::JsonValue* v = record ? record->get(key) : nullptr;
  // Numeric text is not converted here; it gives the fallback.
  return v && v->isNumber() && std::isfinite(v->asNumber()) ? v->asNumber() : fallback;
}

Rgb colorOf(const model::JsonValue* record, std::string_view key, Rgb fallback) {
  const model::JsonValue* v = record ? record->get(key) : nullptr;
  if (!v || !v->isString()) return fallback;
  const Rgb c = parseColor(v->asString());
  // parseColor returns 0 for unreadable text. Real colours carry kRgbSet, so black is not mistaken
  // for a missing colour.
  return c ? c : fallback;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string folded(const Value& v) {
  return toLowerText(valueTextOf(v));
}

}  // namespace

// Reads #rgb or #rrggbb and returns 0 for anything else. The kRgbSet bit marks a colour as
// present, which keeps "#000000" apart from 0.
Rgb parseColor(std::string_view text) {
  text = trimText(text);
  if (text.empty() || text.front() != '#') return 0;
  text.remove_prefix(1);
  if (text.size() != 3 && text.size() != 6) return 0;
  Rgb rgb = 0;
  for (char c : text) {
    const int d = hexDigit(c);
    if (d < 0) return 0;
    // A short digit is doubled by multiplying by 17: "#f80" gives 255, 136 and 0, the same as
    // "#ff8800". Long forms shift in four bits per digit.
    rgb = text.size() == 3 ? (rgb << 8) | Rgb(d * 17) : (rgb << 4) | Rgb(d);
  }
  return rgb | kRgbSet;
}

// Either name of a preset is accepted; an unknown or empty key selects preset 0.
int iconPresetOf(std::string_view key) {
  for (std::size_t i = 0; i < std::size(kIconPresets); ++i)
    if (kIconPresets[i].key == key || kIconPresets[i].exchangeName == key) return int(i);
  return 0;
}

// Turns a record into a rule ready for matching, with numbers and lowercase text prepared once
// instead of per cell. Nothing is returned for a missing range, an unknown type or a range above
// kMaxConditionalCells. Other bad fields fall back to defaults, so one damaged setting does not
// lose the rule.
std::optional<CfRule> readConditionalRule(const model::JsonValue& record) {
  if (!record.isObject()) return std::nullopt;
  const model::JsonValue* range = record.get("range");
  const model::JsonValue* type = record.get("type");
  if (!range || !range->isObject() || !type || !type->isString()) return std::nullopt;
  CfRule rule;
  const auto found = std::find_if(kTypes.begin(), kTypes.end(),
                                  [&](const auto& t) { return t.first == type->asString(); });
  if (found == kTypes.end()) return std::nullopt;
  rule.type = found->second;
  rule.range = model::normalizeRange(*range);
  if (rule.range.cellCount() > kMaxConditionalCells) return std::nullopt;
  rule.id = textOf(record.get("id"));
  rule.value = textOf(record.get("value"));
  rule.value2 = textOf(record.get("value2"));
  // Left unset when the value is no numeral; numeric comparisons then do not match, and equality
  // falls back to text.
  rule.number = readNumeral(trimText(rule.value));
  rule.number2 = readNumeral(trimText(rule.value2));
  rule.folded = toLowerText(rule.value);
  rule.stopIfTrue = flagOf(&record, "stopIfTrue", false);
  if (rule.type == CfType::Formula) {
    rule.formula = std::string(trimText(rule.value));
    // The evaluator strips the first character before compiling, so the '=' must be there even
    // when the record leaves it out.
    if (rule.formula.empty() || rule.formula.front() != '=') rule.formula.insert(0, "=");
  }
  const model::JsonValue* style = record.get("style");
  // A style that is no object counts as absent, and the defaults below apply.
  if (style && !style->isObject()) style = nullptr;
  rule.textColor = colorOf(style, "textColor", parseColor("#9c0006"));
  rule.fillColor = colorOf(style, "fillColor", 0);
  rule.bold = flagOf(style, "bold", false);
  rule.italic = flagOf(style, "italic", false);

  const model::JsonValue* visual = record.get("visual");
  if (visual && !visual->isObject()) visual = nullptr;
  rule.barColor = colorOf(visual, "barColor", parseColor("#63c796"));
  rule.negativeColor = colorOf(visual, "negativeColor", parseColor("#f8696b"));
  // The border falls back to the bar's own colour, so barColor has to be read first.
  rule.borderColor = colorOf(visual, "borderColor", rule.barColor);
  rule.axisColor = colorOf(visual, "axisColor", parseColor("#000000"));
  const std::string direction = textOf(visual ? visual->get("direction") : nullptr);
  rule.direction = direction == "rightToLeft"   ? BarDirection::RightToLeft
                   : direction == "leftToRight" ? BarDirection::LeftToRight
                                                : BarDirection::Context;
  rule.minLength = std::clamp(numberOf(visual, "minLength", 10), 0.0, 100.0);
  rule.maxLength = std::clamp(numberOf(visual, "maxLength", 90), 0.0, 100.0);
  // Clamping comes before the swap. A minLength of 95 with no maxLength meets the default 90 and
  // ends as 90 to 95.
  if (rule.minLength > rule.maxLength) std::swap(rule.minLength, rule.maxLength);
  rule.showValue = flagOf(visual, "showValue", true);
  rule.gradient = flagOf(visual, "gradient", true);
  rule.border = flagOf(visual, "border", false);
  rule.minColor = colorOf(visual, "minColor", parseColor("#f8696b"));
  rule.maxColor = colorOf(visual, "maxColor", parseColor("#63be7b"));
  // A scale given without a mid colour blends its two ends.
  const bool twoColour = visual && visual->get("minColor") && !visual->get("midColor");
  // 0 means no middle colour. A record that gives neither end nor middle keeps the default middle
  // colour, and so does one whose midColor cannot be read.
  rule.midColor = twoColour ? 0 : colorOf(visual, "midColor", parseColor("#ffeb84"));
  rule.iconSet = iconPresetOf(textOf(visual ? visual->get("iconSet") : nullptr));
  // The second key is consulted just when iconSet is absent; an unknown iconSet stays at preset 0.
  if (visual && !visual->get("iconSet") && visual->get("excelIconSet"))
    rule.iconSet = iconPresetOf(textOf(visual->get("excelIconSet")));
  rule.showIconOnly = flagOf(visual, "showIconOnly", false);
  rule.reverse = flagOf(visual, "reverse", false);
  if (const model::JsonValue* th = visual ? visual->get("thresholds") : nullptr;
      th && th->isArray()) {
    // Each entry yields exactly one threshold, so positions are kept. A bare number is a percent,
    // and an entry that is neither an object nor a number becomes 0 percent.
    for (const model::JsonValue& t : th->asArray()) {
      if (!t.isObject()) {
        rule.thresholds.push_back({"percent", t.isNumber() ? t.asNumber() : 0});
        continue;
      }
      // An empty type means percent. The value may be a number or numeric text, so "33" is read as
      // 33, and unreadable text becomes 0.
      rule.thresholds.push_back(
          {textOf(t.get("type")).empty() ? "percent" : textOf(t.get("type")),
           numberOf(&t, "value", readNumeral(trimText(textOf(t.get("value")))).value_or(0))});
    }
  }
  return rule;
}

std::string valueTextOf(const Value& v) {
  if (isBlank(v)) return {};
  if (const bool* b = std::get_if<bool>(&v)) return *b ? "TRUE" : "FALSE";
  return toText(v);
}

// Numeric text counts as a number, so a cell holding the text " 5 " can meet a numeric rule.
// Blanks, logicals and non-finite numbers give none.
std::optional<double> ruleNumber(const Value& v) {
  if (const double* d = std::get_if<double>(&v))
    return std::isfinite(*d) ? std::optional<double>(*d) : std::nullopt;
  if (const std::string* s = std::get_if<std::string>(&v)) {
    const std::string_view t = trimText(*s);
    if (t.empty()) return std::nullopt;
    if (auto n = readNumeral(t); n && std::isfinite(*n)) return n;
  }
  return std::nullopt;
}

// The prefix keeps kinds apart: the number 1, the text "1" and TRUE give "n:1", "t:1" and "b:1".
// Text is lowercased, so "Ab" and "AB" count as the same. An empty key marks a value that takes no
// part in counting.
std::string frequencyKey(const Value& v) {
  if (isBlank(v)) return {};
  if (const double* d = std::get_if<double>(&v)) return "n:" + numberToText(*d);
  if (const bool* b = std::get_if<bool>(&v)) return *b ? "b:1" : "b:0";
  std::string text = valueTextOf(v);
  if (text.empty()) return {};
  return "t:" + toLowerText(text);
}

// Matches in two stages. The first switch handles types that accept any kind of value; the rest
// need a number, so a cell without one fails before the second switch. Formula rules are decided
// by the evaluator and give false here.
bool valueMatches(const CfRule& rule, const RangeStats* stats, const Value& v) {
  switch (rule.type) {
    case CfType::Blank:
    case CfType::Nonblank: {
      // Text made of nothing but spaces counts as blank.
      const bool empty = trimText(valueTextOf(v)).empty();
      return rule.type == CfType::Blank ? empty : !empty;
    }
    case CfType::Contains:
    case CfType::NotContains:
    case CfType::BeginsWith:
    case CfType::EndsWith: {
      const std::string text = folded(v);
      const std::string& want = rule.folded;
      // Empty wanted text is found in any value, so Contains, BeginsWith and EndsWith then match
      // everything and NotContains nothing.
      if (rule.type == CfType::Contains) return text.find(want) != std::string::npos;
      if (rule.type == CfType::NotContains) return text.find(want) == std::string::npos;
      if (rule.type == CfType::BeginsWith) return text.starts_with(want);
      return text.ends_with(want);
    }
    case CfType::Equal:
    case CfType::NotEqual: {
      const auto x = ruleNumber(v);
      bool same;
      // Compared as numbers when both sides are numeric, so the text "1.0" equals 1; otherwise
      // their folded texts are compared. A blank cell is therefore NotEqual to 5.
      if (x && rule.number)
        same = *x == *rule.number;
      else
        same = ranges::foldText(valueTextOf(v)) == ranges::foldText(rule.value);
      return rule.type == CfType::Equal ? same : !same;
    }
    case CfType::Duplicate:
    case CfType::Unique: {
      if (!stats) return false;
      const std::string key = frequencyKey(v);
      // Blank cells and empty text are neither duplicate nor unique.
      if (key.empty()) return false;
      const auto it = stats->frequency.find(key);
      const int n = it == stats->frequency.end() ? 0 : it->second;
      return rule.type == CfType::Duplicate ? n > 1 : n == 1;
    }
    default:
      break;
  }
  const auto x = ruleNumber(v);
  // This applies to NotBetween as well: text is not treated as lying outside the bounds.
  if (!x) return false;
  switch (rule.type) {
    case CfType::Greater:
      return rule.number && *x > *rule.number;
    case CfType::GreaterOrEqual:
      return rule.number && *x >= *rule.number;
    case CfType::Less:
      return rule.number && *x < *rule.number;
    case CfType::LessOrEqual:
      return rule.number && *x <= *rule.number;
    case CfType::Between:
    case CfType::NotBetween: {
      if (!rule.number || !rule.number2) return false;
      // The limits may be given in either order, and both ends count as inside.
      const double lo = std::min(*rule.number, *rule.number2);
      const double hi = std::max(*rule.number, *rule.number2);
      const bool inside = *x >= lo && *x <= hi;
      return rule.type == CfType::Between ? inside : !inside;
    }
    case CfType::Top:
    case CfType::Bottom: {
      if (!stats) return false;
      // A value that is no numeral ranks by 10. The comparison includes the threshold itself, so
      // cells tied at it match together.
      const auto t = rankThreshold(*stats, rule.number.value_or(10), rule.type == CfType::Top);
      return t && (rule.type == CfType::Top ? *x >= *t : *x <= *t);
    }
    case CfType::AboveAverage:
      // The comparison is strict here and below, so a value equal to the average meets neither
      // rule. Without any ranked numbers there is no average to compare with.
      return stats && !stats->sorted.empty() && *x > stats->average;
    case CfType::BelowAverage:
      return stats && !stats->sorted.empty() && *x < stats->average;
    case CfType::DataBar:
    case CfType::ColorScale:
    case CfType::IconSet:
      // Visual rules match any numeric value; the evaluator then works out the bar, colour or
      // icon.
      return true;
    default:
      return false;
  }
}

}  // namespace tavro::view
