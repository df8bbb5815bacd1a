// Range statistics and the visuals drawn from them: rank thresholds, icon bands, colour-scale
// blends and data-bar extents.
#include <algorithm>
#include <cmath>

#include "tavro/view/conditional_format.hpp"

namespace tavro::view {

// Collects the figures that the threshold, icon, colour and bar functions below read. Only values
// for which ruleNumber yields a number enter the sorted list, so text cannot shift the average or
// the ranks. With no numbers at all, min, max, average and median keep their initial values.
RangeStats statsOf(const std::vector<Value>& values, bool withFrequency) {
  RangeStats s;
  s.sorted.reserve(values.size());
  double sum = 0;
  for (const Value& v : values) {
    if (auto x = ruleNumber(v)) {
      s.sorted.push_back(*x);
      sum += *x;
    }
  }
  std::sort(s.sorted.begin(), s.sorted.end());
  if (!s.sorted.empty()) {
    s.min = s.sorted.front();
    s.max = s.sorted.back();
    s.average = sum / double(s.sorted.size());
    // The lower middle element for an even count.
    s.median = s.sorted[(s.sorted.size() - 1) / 2];
  }
  if (withFrequency) {
    s.frequency.reserve(values.size());
    for (const Value& v : values) {
      std::string key = frequencyKey(v);
      // Values with an empty key are left out of the counts; equal keys share one entry, so a
      // count above 1 means a duplicate.
      if (!key.empty()) ++s.frequency[std::move(key)];
    }
    // Set even when no key was counted, so an empty table can be told from one that was not built.
    s.counted = true;
  }
  return s;
}

std::optional<double> rankThreshold(const RangeStats& stats, double count, bool top) {
  if (stats.sorted.empty()) return std::nullopt;
  // A fraction is cut off and a non-finite count becomes 10. The clamp then keeps k within the
  // list: with 5 numbers and count 2, top reads index 3 (second largest) and bottom reads index 1
  // (second smallest).
  const double n = std::isfinite(count) ? std::trunc(count) : 10;
  const auto k = static_cast<std::size_t>(std::clamp(n, 1.0, double(stats.sorted.size())));
  return top ? stats.sorted[stats.sorted.size() - k] : stats.sorted[k - 1];
}

namespace {

double percentile(const std::vector<double>& sorted, double p) {
  if (sorted.empty()) return 0;
  // Interpolates between neighbouring ranks. For 10, 20, 40 and p = 75, pos is 1.5, so the result
  // is halfway from 20 to 40, which is 30. At p = 100, hi is capped at the last element.
  const double pos = std::clamp(p, 0.0, 100.0) / 100.0 * double(sorted.size() - 1);
  const auto lo = static_cast<std::size_t>(std::floor(pos));
  const std::size_t hi = std::min(lo + 1, sorted.size() - 1);
  return sorted[lo] + (sorted[hi] - sorted[lo]) * (pos - double(lo));
}

// The lowest value of band i, for i from 1 to bands - 1. Band 0 has no threshold, and i = 0 would
// index before a list of bands - 1 entries.
double thresholdAt(const CfRule& rule, const RangeStats& stats, int i, int bands) {
  const double span = stats.max - stats.min;
  const IconThreshold* t = nullptr;
  // A list with one entry per band starts with the lowest band's (unused) entry.
  const std::size_t n = rule.thresholds.size();
  if (n >= std::size_t(bands))
    t = &rule.thresholds[std::size_t(i)];
  else if (n == std::size_t(bands - 1))
    t = &rule.thresholds[std::size_t(i - 1)];
  // Without a usable list the span is cut evenly: 0 to 90 in three bands gives 30 and 60.
  if (!t) return stats.min + span * i / bands;
  if (t->type == "num") return t->value;
  if (t->type == "percentile") return percentile(stats.sorted, t->value);
  if (t->type == "min" || t->type == "autoMin") return stats.min;
  if (t->type == "max" || t->type == "autoMax") return stats.max;
  // A share of the span, not a rank: 50 over 20 to 120 gives 70, however the numbers are spread.
  if (t->type == "percent") return stats.min + span * t->value / 100;
  return stats.min + span * i / bands;
}

double ratioOf(const RangeStats& stats, double value) {
  const double span = stats.max - stats.min;
  // Written as a negation so that a NaN span is caught along with a zero one, before the division.
  if (!(span > 0)) return 1;
  return std::clamp((value - stats.min) / span, 0.0, 1.0);
}

}  // namespace

int iconBand(const CfRule& rule, const RangeStats& stats, double value) {
  const int bands = kIconPresets[std::size_t(rule.iconSet)].bands;
  int band = 0;
  // Tries the highest band first, so the first threshold reached decides. A value below them all
  // stays in band 0.
  for (int i = bands - 1; i >= 1; --i) {
    if (value >= thresholdAt(rule, stats, i, bands)) {
      band = i;
      break;
    }
  }
  return rule.reverse ? bands - 1 - band : band;
}

Rgb blend(Rgb a, Rgb b, double t) {
  t = std::isfinite(t) ? std::clamp(t, 0.0, 1.0) : 0;
  Rgb out = kRgbSet;
  for (int shift = 0; shift <= 16; shift += 8) {
    // Each 8-bit channel is mixed on its own and rounded, so nothing carries into its neighbour: 0
    // to 255 at t = 0.5 gives 128.
    const double x = double((a >> shift) & 0xff), y = double((b >> shift) & 0xff);
    out |= Rgb(std::lround(x + (y - x) * t)) << shift;
  }
  return out;
}

Rgb scaleColor(const CfRule& rule, const RangeStats& stats, double value) {
  const bool equal = !(stats.max > stats.min);
  // A zero midColor selects the two-colour scale. Equal numbers take the halfway blend, because
  // ratioOf would return 1 for them.
  if (!rule.midColor)
    return blend(rule.minColor, rule.maxColor, equal ? 0.5 : ratioOf(stats, value));
  // The median sets where midColor falls. Keeping it within 0.05 to 0.95 keeps both divisors below
  // above zero; with equal numbers r equals mid, which gives midColor itself.
  const double mid = equal ? 0.5 : std::clamp(ratioOf(stats, stats.median), 0.05, 0.95);
  const double r = equal ? mid : ratioOf(stats, value);
  if (r <= mid) return blend(rule.minColor, rule.midColor, r / mid);
  return blend(rule.midColor, rule.maxColor, (r - mid) / (1 - mid));
}

BarExtent barExtent(const CfRule& rule, const RangeStats& stats, double value) {
  BarExtent e;
  // Positions are fractions of the cell's width. For -50 to 150 zero lies at 0.25; the value 75
  // has ratio 0.625 and so fills half of the positive side.
  const double ratio = ratioOf(stats, value);
  const double span = stats.max - stats.min;
  double zero;
  if (span > 0)
    zero = std::clamp((0 - stats.min) / span, 0.0, 1.0);
  else
    zero = stats.max < 0 ? 1 : 0;
  if (stats.min < 0 && stats.max > 0) e.axis = zero;
  e.negative = value < 0;
  const double lo = rule.minLength / 100, hi = rule.maxLength / 100;
  if (!e.negative) {
    const double side = 1 - zero;
    const double frac = side > 0 ? (ratio - zero) / side : 1;
    e.from = zero;
    e.to = zero + side * (lo + (hi - lo) * std::clamp(frac, 0.0, 1.0));
  } else {
    const double side = zero;
    const double frac = side > 0 ? (zero - ratio) / side : 1;
    e.to = zero;
    e.from = zero - side * (lo + (hi - lo) * std::clamp(frac, 0.0, 1.0));
  }
  if (rule.direction == BarDirection::RightToLeft) {
    // Mirrors the bar: 0.25 to 0.625 becomes 0.375 to 0.75. Both ends are worked out before either
    // is stored, since each needs the other's old value.
    const double from = 1 - e.to, to = 1 - e.from;
    e.from = from;
    e.to = to;
    if (e.axis >= 0) e.axis = 1 - e.axis;
  }
  return e;
}

}  // namespace tavro::view
