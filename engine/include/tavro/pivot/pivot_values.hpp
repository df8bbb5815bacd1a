// How a Pivot Table reads its source values: value keys, aggregates and calendar dates.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavro/value.hpp"

namespace tavro::pivot {

enum class Aggregate : std::uint8_t { Sum, Count, Average, Min, Max };

std::optional<Aggregate> aggregateFromName(std::string_view name);
std::string_view aggregateName(Aggregate kind);
// "SUM of Sales": the label of a value field.
std::string valueLabel(Aggregate kind, std::string_view fieldName);

// A source value as a field value: blanks and texts of white space only are the empty text.
Value fieldValue(const Value& raw);
// "n:" and the number, "b:1" / "b:0", or "s:" and the text (errors by their text).
std::string valueKey(const Value& raw);
// The text a field value shows as a label.
std::string labelText(const Value& value);

// The number a non-blank value counts as: a finite number or a numeric text.
std::optional<double> measureNumber(const Value& raw);
bool isNonBlank(const Value& raw);

// Running totals of one group. An average over no numbers is "#DIV/0!"; a minimum or maximum
// over none is blank, never an invented 0; a group no source row falls in is blank throughout.
struct Bucket {
  std::int64_t rows = 0;     // source rows, blank or not
  std::int64_t count = 0;    // non-blank values
  std::int64_t numbers = 0;  // of which numbers
  double sum = 0;
  double min = std::numeric_limits<double>::infinity();
  double max = -std::numeric_limits<double>::infinity();

  void add(const Value& raw);
  // A value already read: `number` is NaN when it is not a number.
  void add(double number, bool nonBlank) {
    ++rows;
    if (!nonBlank) return;
    ++count;
    if (number != number) return;
    ++numbers;
    sum += number;
    if (number < min) min = number;
    if (number > max) max = number;
  }
  void merge(const Bucket& other);
  [[nodiscard]] Value result(Aggregate kind) const;
};

Value aggregatePivot(const std::vector<Value>& values, Aggregate kind);

// The calendar date (ISO "yyyy-mm-dd") of a value: a date serial when `dateFormatted`, or a
// text year-month-day or day-month-year with "-", "/" or "." between the parts.
std::optional<std::string> isoDateOf(const Value& value, bool dateFormatted);
// Whether the value's calendar date lies in the span (ISO bounds; empty: open); never for a
// value that is not a date.
bool dateWithin(const Value& value, bool dateFormatted, std::string_view from, std::string_view to);
// Whether a number format names a date ("date", "shortDate", "longDate", "dateTime").
bool isDateFormat(std::string_view numFormat);

}  // namespace tavro::pivot
