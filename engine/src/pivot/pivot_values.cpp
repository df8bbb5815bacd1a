/*
 * Decides how one cell value is read in a pivot and how many are combined. A value can be read as
 * a grouping value, from which keys and labels are built, as a number to aggregate, or as a date
 * to filter by. Bucket gathers running figures that can be merged and picks the requested
 * aggregate only at the end. Dates are compared as ISO text.
 */
#include "tavro/pivot/pivot_values.hpp"

#include <array>
#include <cmath>
#include <cstdio>

#include "tavro/coerce.hpp"
#include "tavro/dates.hpp"

namespace tavro::pivot {

namespace {

// Read in both directions, by name and by kind. valueLabel upper-cases by arithmetic, so names
// must consist of the letters a to z.
constexpr std::array<std::pair<Aggregate, std::string_view>, 5> kNames{{
    {Aggregate::Sum, "sum"},
    {Aggregate::Count, "count"},
    {Aggregate::Average, "average"},
    {Aggregate::Min, "min"},
    {Aggregate::Max, "max"},
}};

// Empty text fails, which refuses "2024--05", and so do signs, which std::stoi would accept.
bool allDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Zero padding makes text order match calendar order for four-digit years: "2024-03-09" sorts
// before "2024-10-01".
std::string isoOf(std::int64_t y, int m, int d) {
  char out[16];
  std::snprintf(out, sizeof out, "%04d-%02d-%02d", static_cast<int>(y), m, d);
  return out;
}

// Three digit groups split by one separator kind.
std::optional<std::string> isoOfText(std::string_view text) {
  const std::string_view t = trimText(text);
  char sep = 0;
  for (char c : t)
    if (c == '-' || c == '/' || c == '.') {
      sep = c;
      break;
    }
  if (sep == 0) return std::nullopt;
  const std::size_t a = t.find(sep);
  const std::size_t b = t.find(sep, a + 1);
  // Exactly two separators of the first kind found are needed; "2024-05/06" has one '-' and is
  // refused.
  if (b == std::string_view::npos || t.find(sep, b + 1) != std::string_view::npos)
    return std::nullopt;
  const std::string_view p1 = t.substr(0, a), p2 = t.substr(a + 1, b - a - 1), p3 = t.substr(b + 1);
  if (!allDigits(p1) || !allDigits(p2) || !allDigits(p3) || p2.size() > 2) return std::nullopt;
  int y = 0, m = 0, d = 0;
  // The four-digit group marks the year, and the other order is day first: "9/3/2024" becomes
  // 2024-03-09. Two-digit years are refused. The length limits also keep std::stoi from
  // overflowing.
  if (p1.size() == 4 && p3.size() <= 2) {
    y = std::stoi(std::string(p1));
    m = std::stoi(std::string(p2));
    d = std::stoi(std::string(p3));
  } else if (p3.size() == 4 && p1.size() <= 2) {
    d = std::stoi(std::string(p1));
    m = std::stoi(std::string(p2));
    y = std::stoi(std::string(p3));
  } else {
    return std::nullopt;
  }
  if (!excelDateSerial(y, m, d)) return std::nullopt;
  return isoOf(y, m, d);
}

}  // namespace

// The match is case-sensitive, and validLayout uses it to refuse unknown aggregates.
std::optional<Aggregate> aggregateFromName(std::string_view name) {
  for (const auto& [kind, text] : kNames)
    if (text == name) return kind;
  return std::nullopt;
}

std::string_view aggregateName(Aggregate kind) {
  for (const auto& [k, text] : kNames)
    if (k == kind) return text;
  return "sum";
}

std::string valueLabel(Aggregate kind, std::string_view fieldName) {
  std::string out(aggregateName(kind));
  for (char& c : out) c = static_cast<char>(c - 'a' + 'A');
  out += " of ";
  out += fieldName;
  return out;
}

// The result is a number, a boolean or a string, which valueKey and ValueInterner rely on. Other
// text keeps its surrounding spaces, so " a" and "a" are different values.
Value fieldValue(const Value& raw) {
  if (std::holds_alternative<Blank>(raw)) return std::string();
  if (const auto* s = std::get_if<std::string>(&raw); s && trimText(*s).empty())
    return std::string();
  if (std::holds_alternative<double>(raw) || std::holds_alternative<bool>(raw) ||
      std::holds_alternative<std::string>(raw))
    return raw;
  return toText(raw);
}

// The prefix keeps types apart: number 1 and text "1" get different keys, and a blank becomes
// "s:".
std::string valueKey(const Value& raw) {
  const Value v = fieldValue(raw);
  if (const double* d = std::get_if<double>(&v)) return "n:" + numberToText(*d == 0 ? 0.0 : *d);
  if (const bool* b = std::get_if<bool>(&v)) return *b ? "b:1" : "b:0";
  return "s:" + std::get<std::string>(v);
}

std::string labelText(const Value& value) {
  return toText(fieldValue(value));
}

bool isNonBlank(const Value& raw) {
  if (std::holds_alternative<Blank>(raw)) return false;
  if (const auto* s = std::get_if<std::string>(&raw)) return !trimText(*s).empty();
  return true;
}

// Numeric text counts as a number, while booleans, errors and non-finite values give none, though
// isNonBlank still reports them as filled.
std::optional<double> measureNumber(const Value& raw) {
  if (const double* d = std::get_if<double>(&raw))
    return std::isfinite(*d) ? std::optional<double>(*d) : std::nullopt;
  if (const auto* s = std::get_if<std::string>(&raw)) {
    const std::string_view t = trimText(*s);
    if (t.empty()) return std::nullopt;
    return readNumeral(t);
  }
  return std::nullopt;
}

void Bucket::add(const Value& raw) {
  const bool filled = isNonBlank(raw);
  const auto n = filled ? measureNumber(raw) : std::nullopt;
  // NaN stands for "no number", as in MeasureColumn.
  add(n ? *n : std::nan(""), filled);
}

// Averages are derived in result because they cannot be merged: sums 10 over 2 numbers and 20 over
// 3 give 30 / 5 = 6.
void Bucket::merge(const Bucket& o) {
  rows += o.rows;
  count += o.count;
  numbers += o.numbers;
  sum += o.sum;
  if (o.min < min) min = o.min;
  if (o.max > max) max = o.max;
}

// No rows at all gives Blank even for Count. Rows without numbers give Div0 for Average and Blank
// for Min and Max.
Value Bucket::result(Aggregate kind) const {
  if (rows == 0) return Blank{};
  switch (kind) {
    case Aggregate::Count:
      return static_cast<double>(count);
    case Aggregate::Sum:
      return sum;
    case Aggregate::Average:
      if (numbers == 0) return Error{ErrorCode::Div0};
      return sum / static_cast<double>(numbers);
    case Aggregate::Min:
      if (numbers == 0) return Blank{};
      return min;
    case Aggregate::Max:
      if (numbers == 0) return Blank{};
      return max;
  }
  return Blank{};
}

Value aggregatePivot(const std::vector<Value>& values, Aggregate kind) {
  Bucket b;
  for (const Value& v : values) b.add(v);
  return b.result(kind);
}

bool isDateFormat(std::string_view f) {
  return f == "date" || f == "shortDate" || f == "longDate" || f == "dateTime";
}

std::optional<std::string> isoDateOf(const Value& value, bool dateFormatted) {
  if (const double* d = std::get_if<double>(&value)) {
    if (!dateFormatted || !std::isfinite(*d) || *d < 0 || *d > 2958465) return std::nullopt;
    const CivilDate c = civilFromSerial(static_cast<std::int64_t>(std::floor(*d)));
    return isoOf(c.year, c.month, c.day);
  }
  if (const auto* s = std::get_if<std::string>(&value)) return isoOfText(*s);
  return std::nullopt;
}

// Both bounds are inclusive and an empty one is open, but a value without a date fails even when
// both are open. Bounds must be ISO text for the comparison to follow the calendar.
bool dateWithin(const Value& value, bool dateFormatted, std::string_view from,
                std::string_view to) {
  const auto iso = isoDateOf(value, dateFormatted);
  return iso && (from.empty() || *iso >= from) && (to.empty() || *iso <= to);
}

}  // namespace tavro::pivot
