// One criterion of a filter judged against a calculated value.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>

#include "tavro/coerce.hpp"
#include "tavro/dates.hpp"
#include "tavro/ranges/collation.hpp"
#include "tavro/ranges/filter_rows.hpp"
#include "tavro/raw_input.hpp"
#include "tavro/text_case.hpp"

namespace tavro::ranges {

namespace {

using model::JsonValue;

// Missing fields, nulls, arrays and objects all read as empty text, so the comparisons on a type
// or operator simply match no known name.
std::string textField(const JsonValue& record, std::string_view key) {
  const JsonValue* v = record.get(key);
  if (!v) return {};
  if (v->isString()) return v->asString();
  if (v->isNumber()) return numberToText(v->asNumber());
  if (v->isBool()) return v->asBool() ? "TRUE" : "FALSE";
  return {};
}

// A number from a value that is a number or a text reading as one.
std::optional<double> numericOf(const Value& v) {
  if (const double* d = std::get_if<double>(&v)) return *d;
  if (const std::string* s = std::get_if<std::string>(&v)) {
    if (trimText(*s).empty()) return std::nullopt;
    return readNumeral(trimText(*s));
  }
  // Booleans land here too, so TRUE never compares as 1.
  return std::nullopt;
}

std::optional<double> numericOf(const JsonValue* v) {
  if (!v) return std::nullopt;
  if (v->isFiniteNumber()) return v->asNumber();
  if (v->isString() && !trimText(v->asString()).empty())
    return readNumeral(trimText(v->asString()));
  return std::nullopt;
}

// Compares as numbers when both sides read as numbers, so the text "10" equals 10; otherwise as
// text. The operators contains, begins and ends work on text even for two numbers.
bool conditionPasses(const JsonValue& condition, const Value& value, Collation collation) {
  const std::string op = textField(condition, "operator");
  const JsonValue* expected = condition.get("value");
  // A blank has no numeric value here, so it does not pass as 0 under less than 5.
  const std::optional<double> left = isBlank(value) ? std::nullopt : numericOf(value);
  const std::optional<double> right = numericOf(expected);
  if (left.has_value() && right.has_value()) {
    const double a = left.value_or(0);
    const double b = right.value_or(0);
    if (op == "greater") return a > b;
    if (op == "greaterEqual") return a >= b;
    if (op == "less") return a < b;
    if (op == "lessEqual") return a <= b;
    if (op == "equal") return a == b;
    if (op == "notEqual") return a != b;
  }
  // Ordering needs two numbers. This has to come before the final return, which would let the row
  // pass.
  if (op == "greater" || op == "greaterEqual" || op == "less" || op == "lessEqual") return false;
  const std::string text = valueText(value);
  const std::string wanted = textField(condition, "value");
  // Equality follows the collation's folding, while the searches below just lower-case both sides.
  if (op == "equal") return foldText(text, collation) == foldText(wanted, collation);
  if (op == "notEqual") return foldText(text, collation) != foldText(wanted, collation);
  const std::string hay = toLowerText(text);
  const std::string needle = toLowerText(wanted);
  if (op == "contains") return hay.find(needle) != std::string::npos;
  // compare clips the length to the text, so a short text simply differs; the ends test subtracts
  // sizes and needs its own length check.
  if (op == "begins") return hay.compare(0, needle.size(), needle) == 0;
  if (op == "ends")
    return hay.size() >= needle.size() &&
           hay.compare(hay.size() - needle.size(), needle.size(), needle) == 0;
  return true;  // an unknown operator filters nothing
}

struct DayRange {
  long long from = 0;
  long long to = 0;
};

std::optional<DayRange> dateRange(const std::string& type, long long t) {
  const CivilDate c = civilFromSerial(t);
  const auto month = [&](long long y, long long m) {
    // December asks for month 13 and lastMonth in January asks for month 0, so this counts on
    // serialFromCivil carrying into the next or previous year.
    return DayRange{serialFromCivil(y, m, 1), serialFromCivil(y, m + 1, 1) - 1};
  };
  const auto year = [&](long long y) {
    return DayRange{serialFromCivil(y, 1, 1), serialFromCivil(y + 1, 1, 1) - 1};
  };
  // Steps back to Monday: serial 0, a Saturday, gives a remainder of 5 and a week start of -5.
  const long long weekStart = t - (((t + 5) % 7) + 7) % 7;  // 1899-12-30 was a Saturday
  if (type == "today") return DayRange{t, t};
  if (type == "yesterday") return DayRange{t - 1, t - 1};
  if (type == "tomorrow") return DayRange{t + 1, t + 1};
  if (type == "thisWeek") return DayRange{weekStart, weekStart + 6};
  if (type == "lastWeek") return DayRange{weekStart - 7, weekStart - 1};
  if (type == "nextWeek") return DayRange{weekStart + 7, weekStart + 13};
  if (type == "thisMonth") return month(c.year, c.month);
  if (type == "lastMonth") return month(c.year, c.month - 1);
  if (type == "nextMonth") return month(c.year, c.month + 1);
  if (type == "thisYear") return year(c.year);
  if (type == "lastYear") return year(c.year - 1);
  if (type == "nextYear") return year(c.year + 1);
  if (type == "yearToDate") return DayRange{year(c.year).from, t};
  if (type.size() == 2 && type[0] == 'Q' && type[1] >= '1' && type[1] <= '4') {
    const int q = type[1] - '0';
    // Q2 runs from month 4 to the day before month 7, so 1 April to 30 June of the current year.
    return DayRange{serialFromCivil(c.year, 3 * q - 2, 1),
                    serialFromCivil(c.year, 3 * q + 1, 1) - 1};
  }
  if (type.size() >= 2 && type[0] == 'M') {
    const std::string digits = type.substr(1);
    // The two-digit limit and the digit test keep stoi from throwing; M0 or M13 falls through to
    // no range.
    if (digits.size() <= 2 && std::all_of(digits.begin(), digits.end(), ::isdigit)) {
      const int m = std::stoi(digits);
      if (m >= 1 && m <= 12) return month(c.year, m);
    }
  }
  return std::nullopt;
}

// A cell's date: a number under a date format, or a text that reads as a date.
std::optional<long long> dateOf(const Value& v, std::string_view numFormat) {
  if (const double* d = std::get_if<double>(&v)) {
    // A number counts as a date through its format alone, so a plain 45000 is not one. The time of
    // day is floored away so that a value late on the last day still falls in the range.
    const std::string f = toLowerText(numFormat);
    const bool dated = f == "date" || f == "datetime" || f.find("date") != std::string::npos ||
                       f.find("yy") != std::string::npos || f.find("dd") != std::string::npos ||
                       f.find("mm") != std::string::npos;
    if (!dated || !std::isfinite(*d)) return std::nullopt;
    return static_cast<long long>(std::floor(*d));
  }
  if (const std::string* s = std::get_if<std::string>(&v))
    if (auto serial = parseDateInput(*s)) return static_cast<long long>(std::floor(*serial));
  return std::nullopt;
}

// Numbers held as text are left out, in line with criterionPasses, which tests top10 and average
// against real numbers.
std::vector<double> numbersOf(const std::vector<Value>& column) {
  std::vector<double> out;
  for (const Value& v : column)
    if (const double* d = std::get_if<double>(&v); d && std::isfinite(*d)) out.push_back(*d);
  return out;
}

}  // namespace

// Gathers what a top10 or average test needs from the whole column before rows are judged. Without
// numbers both fields stay empty, and criterionPasses then rejects every row for those tests.
ColumnContext columnContext(const JsonValue& criterion, const std::vector<Value>& column) {
  ColumnContext out;
  const std::string type = textField(criterion, "type");
  if (type != "top10" && type != "dynamic") return out;
  std::vector<double> numbers = numbersOf(column);
  if (numbers.empty()) return out;
  double sum = 0;
  for (double x : numbers) sum += x;
  out.average = sum / static_cast<double>(numbers.size());
  if (type != "top10") return out;
  const bool top = !(criterion.get("top") && criterion.get("top")->isFalse());
  const bool percent = criterion.get("percent") && criterion.get("percent")->isTrue();
  double wanted = 10;
  if (const JsonValue* v = criterion.get("value"); v && v->isFiniteNumber()) wanted = v->asNumber();
  // At least 1, so that k below cannot be negative.
  wanted = std::max(1.0, wanted);
  const double n = static_cast<double>(numbers.size());
  // 25 numbers at 10 percent give ceil(2.5) = 3, so k is 2 and the threshold is the third largest
  // or smallest.
  const double count = percent ? std::max(1.0, std::ceil(n * std::min(100.0, wanted) / 100))
                               : std::min(n, std::floor(wanted));
  const auto k = static_cast<std::ptrdiff_t>(count) - 1;
  // nth_element puts just position k in its sorted place, which is enough here and cheaper than a
  // full sort.
  if (top)
    std::nth_element(numbers.begin(), numbers.begin() + k, numbers.end(), std::greater<>());
  else
    std::nth_element(numbers.begin(), numbers.begin() + k, numbers.end());
  out.threshold = numbers[static_cast<std::size_t>(k)];
  return out;
}

// context must come from columnContext for the same criterion and column. A criterion that is no
// object or has an unknown type passes the row rather than hiding it.
bool criterionPasses(const JsonValue& criterion, const Value& value, const ColumnContext& context,
                     double today, std::string_view numFormat, const model::JsonObject* style,
                     Collation collation) {
  if (!criterion.isObject()) return true;
  const std::string type = textField(criterion, "type");
  if (type == "values") {
    const JsonValue* allowed = criterion.get("allowed");
    if (!allowed || !allowed->isArray()) return true;
    const std::string key = filterValueKey(value);
    // Keys must match exactly, including letter case; an empty allowed list hides every row.
    for (const JsonValue& k : allowed->asArray())
      if (k.isString() && k.asString() == key) return true;
    return false;
  }
  if (type == "condition") return conditionPasses(criterion, value, collation);
  if (type == "compound") {
    const JsonValue* first = criterion.get("first");
    const JsonValue* second = criterion.get("second");
    const bool a = first ? conditionPasses(*first, value, collation) : true;
    const bool b = second ? conditionPasses(*second, value, collation) : true;
    return textField(criterion, "logic") == "or" ? (a || b) : (a && b);
  }
  if (type == "top10") {
    const double* d = std::get_if<double>(&value);
    if (!d || !context.threshold) return false;
    const bool top = !(criterion.get("top") && criterion.get("top")->isFalse());
    // Ties with the threshold pass: the top 2 of 9, 7, 7, 5 has threshold 7 and keeps three rows.
    return top ? *d >= *context.threshold : *d <= *context.threshold;
  }
  if (type == "dynamic") {
    const std::string dynamic = textField(criterion, "dynamicType");
    if (dynamic == "aboveAverage" || dynamic == "belowAverage") {
      const double* d = std::get_if<double>(&value);
      if (!d || !context.average) return false;
      const double average = *context.average;
      return dynamic == "aboveAverage" ? *d > average : *d < average;
    }
    const auto range = dateRange(dynamic, static_cast<long long>(std::floor(today)));
    if (!range) return true;
    const auto day = dateOf(value, numFormat);
    return day && *day >= range->from && *day <= range->to;
  }
  if (type == "color") {
    const bool font = textField(criterion, "colorType") == "font";
    // A cell without its own text colour is taken to have this default, so it can match a
    // criterion for that colour.
    std::string shown = font ? "#17202a" : "";
    if (style)
      if (const JsonValue* c = style->find(font ? "textColor" : "fillColor"); c && c->isString())
        shown = c->asString();
    return toLowerText(shown) == toLowerText(textField(criterion, "color"));
  }
  return true;  // icons and unknown kinds are judged elsewhere or filter nothing
}

double todaySerial() {
  // Whole days since 1970 in UTC, so the date changes at midnight UTC. evaluateFilters uses this
  // value when the query brings no today of its own.
  const auto days = std::chrono::duration_cast<std::chrono::hours>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count() /
                    24;
  return static_cast<double>(days + 25569);  // 1970-01-01 is day 25569
}

}  // namespace tavro::ranges
