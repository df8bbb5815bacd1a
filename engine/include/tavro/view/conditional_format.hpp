// Conditional formats evaluated for the grid: rules read once from the sheet's records, the
// statistics a range needs (ranks, average, extremes, frequencies) kept per range until a change
// can alter them, and the effect of the matching rules on each cell of a read rectangle.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tavro/model/json_value.hpp"
#include "tavro/model/range.hpp"
#include "tavro/value.hpp"

namespace tavro {
struct CompiledFormula;
}
namespace tavro::model {
class WorkbookModel;
}
namespace tavro::calc {
class CalculationEngine;
}

namespace tavro::view {

inline constexpr long long kMaxConditionalCells = 100000;

enum class CfType : std::uint8_t {
  Greater,
  GreaterOrEqual,
  Less,
  LessOrEqual,
  Equal,
  NotEqual,
  Between,
  NotBetween,
  Contains,
  NotContains,
  BeginsWith,
  EndsWith,
  Blank,
  Nonblank,
  Top,
  Bottom,
  AboveAverage,
  BelowAverage,
  Duplicate,
  Unique,
  Formula,
  DataBar,
  ColorScale,
  IconSet,
};

// A colour as 0xRRGGBB with bit 24 set; 0 = none.
using Rgb = std::uint32_t;
inline constexpr Rgb kRgbSet = 1u << 24;
// "#rgb" or "#rrggbb" (case ignored); 0 for anything else.
Rgb parseColor(std::string_view text);

struct IconThreshold {
  std::string type;  // "num", "percent", "percentile", "min", "max" ("autoMin"/"autoMax")
  double value = 0;
};

enum class BarDirection : std::uint8_t { Context, LeftToRight, RightToLeft };

struct CfRule {
  std::string id;
  model::Range range;
  CfType type = CfType::Greater;
  std::string value, value2;
  std::optional<double> number, number2;  // the values read as numbers
  std::string folded;                     // the value lower-cased, for text rules
  bool stopIfTrue = false;
  // Style rules.
  Rgb textColor = 0, fillColor = 0;
  bool bold = false, italic = false;
  // Data bar.
  Rgb barColor = 0, negativeColor = 0, borderColor = 0, axisColor = 0;
  BarDirection direction = BarDirection::Context;
  double minLength = 10, maxLength = 90;
  bool showValue = true, gradient = true, border = false;
  // Colour scale (no mid colour: two colours).
  Rgb minColor = 0, midColor = 0, maxColor = 0;
  // Icon set.
  int iconSet = 0;  // index into kIconPresets
  bool showIconOnly = false, reverse = false;
  std::vector<IconThreshold> thresholds;
  // Formula rules: the text (with "=") written for the range's top-left cell.
  std::string formula;

  [[nodiscard]] bool isVisual() const {
    return type == CfType::DataBar || type == CfType::ColorScale || type == CfType::IconSet;
  }
};

struct IconPreset {
  std::string_view key;
  std::string_view exchangeName;
  int bands;
};
inline constexpr IconPreset kIconPresets[] = {
    {"arrows", "3Arrows", 3},  {"circles", "3TrafficLights1", 3},
    {"flags", "3Flags", 3},    {"symbols", "3Symbols", 3},
    {"arrows4", "4Arrows", 4}, {"circles4", "4TrafficLights", 4},
    {"arrows5", "5Arrows", 5}, {"ratings5", "5Rating", 5},
};
// The preset of a key or exchange name; "arrows" for an unknown one.
int iconPresetOf(std::string_view key);

// A rule record read; nothing when it has no usable range or an unknown type.
std::optional<CfRule> readConditionalRule(const model::JsonValue& record);

// A value's text as rules read it ("" for a blank, TRUE/FALSE for logicals).
std::string valueTextOf(const Value& v);
// A value as rules read it: a number when its text converts to a finite one.
std::optional<double> ruleNumber(const Value& v);
// The frequency key of a value ("n:", "b:", "t:" + lower-cased text); empty for a blank.
std::string frequencyKey(const Value& v);

struct RangeStats {
  std::vector<double> sorted;  // the numeric values, ascending
  double min = 0, max = 0, average = 0, median = 0;
  std::unordered_map<std::string, int> frequency;  // filled only when a rule asks for it
  bool counted = false;                            // frequency filled
  bool hasFormula = false;  // the range holds formulas (values may follow others)
};

// Statistics of a range's values (row-major, blanks included).
RangeStats statsOf(const std::vector<Value>& values, bool withFrequency);

// The n-th largest (top) or smallest (bottom) value; n clipped to 1..count.
std::optional<double> rankThreshold(const RangeStats& stats, double count, bool top);
// The band of an icon-set value: 0..bands-1 (mirrored when the rule says `reverse`).
int iconBand(const CfRule& rule, const RangeStats& stats, double value);
// The colour-scale colour of a value.
Rgb scaleColor(const CfRule& rule, const RangeStats& stats, double value);
// Linear blend per channel; t clamped to 0..1.
Rgb blend(Rgb a, Rgb b, double t);

// What a data bar covers, as fractions of the cell's inner box from its left edge.
struct BarExtent {
  double from = 0, to = 0;
  double axis = -1;  // the zero line, when zero lies strictly inside the range
  bool negative = false;
};
BarExtent barExtent(const CfRule& rule, const RangeStats& stats, double value);

// Whether a non-visual, non-formula rule matches a value.
bool valueMatches(const CfRule& rule, const RangeStats* stats, const Value& v);

// Bits of ConditionalEffect::font and ::bar.
namespace cf {
inline constexpr std::uint8_t kBold = 1, kItalic = 2;
inline constexpr std::uint8_t kBar = 1, kBarGradient = 2, kBarBorder = 4, kBarNegative = 8,
                              kHideText = 16;
}  // namespace cf

// The look conditional formats give one cell.
struct ConditionalEffect {
  Rgb fill = 0, text = 0;
  std::uint8_t font = 0;
  std::uint8_t iconSet = 0;  // preset index + 1; 0 = no icon
  std::uint8_t icon = 0;     // band, 0 = lowest
  std::uint8_t bar = 0;
  float barFrom = 0, barTo = 0, barAxis = -1;
  Rgb barColor = 0, barBorder = 0, axisColor = 0;
  [[nodiscard]] bool any() const { return fill || text || font || iconSet || bar; }
};

// Evaluates a sheet's rules for read rectangles and keeps what it can between reads: parsed
// rules (until the sheet's rule list changes), compiled formula rules, and statistics per range
// (until a change reaches the range, or any value changes while the range holds formulas).
class ConditionalEvaluator {
 public:
  ConditionalEvaluator();
  ~ConditionalEvaluator();
  ConditionalEvaluator(const ConditionalEvaluator&) = delete;
  ConditionalEvaluator& operator=(const ConditionalEvaluator&) = delete;

  // Effects of the cells of `area`, row-major; `values` are the area's values. An empty result
  // when no rule meets the area.
  std::vector<ConditionalEffect> evaluate(calc::CalculationEngine& engine, std::string_view sheetId,
                                          const model::Range& area,
                                          const std::vector<Value>& values);
  // Statistics computed since construction (for tests and the benchmark).
  [[nodiscard]] long long statsBuilt() const { return statsBuilt_; }

  struct State;

 private:
  void follow(const model::WorkbookModel& model);
  std::unique_ptr<State> state_;
  long long statsBuilt_ = 0;
};

}  // namespace tavro::view
