// Dates and times read from texts: DATEVALUE and TIMEVALUE. A text may hold a date, a time or
// both; each function takes its own part. Numeric dates follow the order cell input uses
// (year first, or day first); dates with English month names may come in any of the usual
// orders, and a two-digit year means 1930-2029.
#include <cctype>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "functions/families.hpp"
#include "tavro/dates.hpp"
#include "tavro/raw_input.hpp"

namespace tavro {

namespace {

Value valueError() {
  return makeError(ErrorCode::Value);
}

constexpr std::string_view kMonths[12] = {"january",   "february", "march",    "april",
                                          "may",       "june",     "july",     "august",
                                          "september", "october",  "november", "december"};

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// 1-12 for a month name or its first three letters (or "sept").
int monthOf(std::string_view word) {
  std::string w = lower(word);
  if (w == "sept") return 9;
  for (int i = 0; i < 12; ++i)
    if (w == kMonths[i] || (w.size() == 3 && kMonths[i].substr(0, 3) == w)) return i + 1;
  return 0;
}

bool allDigits(std::string_view s) {
  if (s.empty() || s.size() > 9) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

double digitsValue(std::string_view s) {
  double v = 0;
  for (char c : s) v = v * 10 + (c - '0');
  return v;
}

// The parts of a text: the time (with its AM/PM) and everything else (the date).
struct Parts {
  std::string date;
  std::string time;
  std::string meridiem;
};

Parts split(std::string_view text) {
  Parts p;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    size_t start = i;
    while (i < text.size() && text[i] != ' ') ++i;
    std::string_view word = text.substr(start, i - start);
    if (word.empty()) continue;
    std::string w = lower(word);
    if (word.find(':') != std::string_view::npos) {
      // "6:00PM" carries its meridiem.
      if (w.size() > 2 && (w.substr(w.size() - 2) == "am" || w.substr(w.size() - 2) == "pm")) {
        p.meridiem = w.substr(w.size() - 2);
        w.resize(w.size() - 2);
      }
      p.time = w;
    } else if (w == "am" || w == "pm" || w == "a" || w == "p") {
      p.meridiem = w.substr(0, 1) + "m";
    } else {
      if (!p.date.empty()) p.date += ' ';
      p.date += word;
    }
  }
  return p;
}

// Seconds of the day written as h:mm, h:mm:ss or h:mm:ss.fff, with an optional AM/PM; the
// hours wrap past a day (24:00 is 0).
std::optional<double> readTime(const Parts& p) {
  std::vector<std::string_view> fields;
  std::string_view t = p.time;
  size_t start = 0;
  for (size_t i = 0; i <= t.size(); ++i) {
    if (i == t.size() || t[i] == ':') {
      fields.push_back(t.substr(start, i - start));
      start = i + 1;
    }
  }
  if (fields.size() < 2 || fields.size() > 3) return std::nullopt;
  double fraction = 0;
  if (fields.size() == 3) {
    size_t point = fields[2].find('.');
    if (point != std::string_view::npos) {
      std::string_view decimals = fields[2].substr(point + 1);
      if (!decimals.empty() && !allDigits(decimals)) return std::nullopt;
      fraction =
          decimals.empty() ? 0 : digitsValue(decimals) / std::pow(10.0, double(decimals.size()));
      fields[2] = fields[2].substr(0, point);
    }
  }
  for (auto f : fields)
    if (!allDigits(f)) return std::nullopt;
  double h = digitsValue(fields[0]), m = digitsValue(fields[1]);
  double s = fields.size() == 3 ? digitsValue(fields[2]) + fraction : 0;
  if (m >= 60 || s >= 60) return std::nullopt;
  if (!p.meridiem.empty()) {
    if (h < 1 || h > 12) return std::nullopt;
    if (h == 12) h = 0;
    if (p.meridiem == "pm") h += 12;
  }
  return std::fmod(h * 3600 + m * 60 + s, 86400);
}

int64_t windowYear(std::string_view digits) {
  double y = digitsValue(digits);
  if (digits.size() <= 2) return int64_t(y < 30 ? 2000 + y : 1900 + y);
  return int64_t(y);
}

// Serial of a civil date of 1900-9999; 29 February 1900 is serial 60, as dates are shown.
std::optional<double> serialOf(int64_t year, int month, int64_t day) {
  if (year == 1900 && month == 2 && day == 29) return 60.0;
  return excelDateSerial(double(year), double(month), double(day));
}

// A date with a month name: day month year, month day year, day month, month year.
std::optional<double> readNamedDate(const std::string& text, int64_t currentYear) {
  std::vector<std::string_view> words;
  std::string_view t = text;
  size_t start = 0;
  auto isSep = [](char c) { return c == ' ' || c == '-' || c == '/' || c == ',' || c == '.'; };
  for (size_t i = 0; i <= t.size(); ++i) {
    if (i == t.size() || isSep(t[i])) {
      if (i > start) words.push_back(t.substr(start, i - start));
      start = i + 1;
    }
  }
  if (words.size() < 2 || words.size() > 3) return std::nullopt;
  int monthAt = -1;
  for (size_t i = 0; i < words.size(); ++i)
    if (!allDigits(words[i])) {
      if (monthAt >= 0 || !monthOf(words[i])) return std::nullopt;
      monthAt = int(i);
    }
  if (monthAt < 0 || monthAt > 1) return std::nullopt;
  int month = monthOf(words[size_t(monthAt)]);
  if (words.size() == 3) {
    std::string_view day = monthAt == 0 ? words[1] : words[0];
    if (day.size() > 2 || words[2].size() == 3 || words[2].size() > 4) return std::nullopt;
    return serialOf(windowYear(words[2]), month, int64_t(digitsValue(day)));
  }
  std::string_view other = monthAt == 0 ? words[1] : words[0];
  // "Mar-2024" names a month of a year; "15-Mar" and "Mar 15" a day of the current year.
  if (monthAt == 0 && other.size() == 4) return serialOf(int64_t(digitsValue(other)), month, 1);
  if (other.size() > 2) return std::nullopt;
  return serialOf(currentYear, month, int64_t(digitsValue(other)));
}

int64_t currentYear(CallContext& call) {
  ClockReading clock = call.context().now();
  double local = clock.epochMillis + clock.utcOffsetMinutes * 60000;
  return civilFromSerial(int64_t(std::floor(local / 86400000 + 25569))).year;
}

std::optional<std::string> textArg(CallContext& call, Value& error) {
  Value v = call.scalar(0);
  if (isError(v)) {
    error = v;
    return std::nullopt;
  }
  if (!isText(v)) {
    error = valueError();
    return std::nullopt;
  }
  return std::get<std::string>(v);
}

std::optional<double> readDate(CallContext& call, const std::string& date) {
  if (auto serial = parseDateInput(date)) return serial;
  return readNamedDate(date, currentYear(call));
}

// DATEVALUE (text): the day serial of the date in the text; a time alone gives 0.
Value datevalueFn(CallContext& call) {
  Value error;
  auto text = textArg(call, error);
  if (!text) return error;
  Parts p = split(trimText(*text));
  if (p.date.empty()) return valueError();
  if (!p.time.empty() && !readTime(p)) return valueError();
  auto serial = readDate(call, p.date);
  if (!serial) return valueError();
  return *serial;
}

// TIMEVALUE (text): the fraction of the day of the time in the text; a date alone gives 0.
Value timevalueFn(CallContext& call) {
  Value error;
  auto text = textArg(call, error);
  if (!text) return error;
  Parts p = split(trimText(*text));
  if (!p.date.empty() && !readDate(call, p.date)) return valueError();
  if (p.time.empty()) return p.date.empty() || !p.meridiem.empty() ? valueError() : Value(0.0);
  auto seconds = readTime(p);
  if (!seconds) return valueError();
  return *seconds / 86400;
}

}  // namespace

void registerDateTextFunctions(FunctionRegistry& r) {
  r.add("DATEVALUE", datevalueFn);
  r.add("TIMEVALUE", timevalueFn);
}

}  // namespace tavro
