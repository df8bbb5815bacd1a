// Series detection for fills: arithmetic numbers, serial and written dates, list entries and
// numbered labels.
#include <algorithm>
#include <cmath>

#include "tavro/coerce.hpp"
#include "tavro/dates.hpp"
#include "tavro/ranges/fill_series.hpp"
#include "tavro/text_case.hpp"

namespace tavro::ranges {

namespace {

using model::JsonValue;

// 2^53 - 1: up to here a double holds each whole number exactly.
constexpr double kMaxSafe = 9007199254740991.0;
constexpr long long kMinSerial = 1, kMaxSerial = 2958465;
// Serial of 1899-12-30, the day before serial 1.
const long long kEpoch = serialFromCivil(1899, 12, 30);

class NumberSeries final : public Series {
 public:
  NumberSeries(double first, double step) : first_(first), step_(step) {}
  // Multiplies from the first value instead of adding step by step, so rounding errors do not
  // build up. Negative offsets run backwards: 2, 4 gives 0 at offset -1.
  std::optional<JsonValue> at(long long offset) const override {
    const double v = first_ + static_cast<double>(offset) * step_;
    if (!std::isfinite(v)) return std::nullopt;
    return JsonValue(v);
  }

 private:
  double first_, step_;
};

struct Ymd {
  long long y = 0;
  int m = 0, d = 0;
};

// Moves by whole months and clamps the day to the month's length. Callers pass the first date each
// time, so 31 January gives 29 February 2024 and then 31 March again; stepping from the clamped
// date would lose the 31.
Ymd addMonths(const Ymd& seed, long long months) {
  const long long total = seed.y * 12 + (seed.m - 1) + months;
  Ymd out;
  // Rounds towards minus infinity, where plain division would round towards zero. A total of -1
  // gives year -1 and month 12, so the month stays in 1..12.
  out.y = total >= 0 ? total / 12 : -((-total + 11) / 12);
  out.m = static_cast<int>(total - out.y * 12) + 1;
  out.d = std::min(seed.d, static_cast<int>(daysInMonth(out.y, out.m)));
  return out;
}

// Counts days on the scale of serialFromCivil. Subtract kEpoch to get a sheet serial.
long long daysOf(const Ymd& d) {
  return serialFromCivil(d.y, d.m, d.d);
}

Ymd ymdOf(long long days) {
  const CivilDate c = civilFromSerial(days);
  return Ymd{c.year, static_cast<int>(c.month), static_cast<int>(c.day)};
}

// Dates stepping by whole months (day clamped) or by a constant number of days.
struct DateStep {
  Ymd first;
  long long months = 0;
  long long days = 0;
  [[nodiscard]] Ymd at(long long offset) const {
    // detectDates sets at most one of the two steps to a nonzero value, and months is the one
    // tested.
    if (months) return addMonths(first, offset * months);
    return ymdOf(daysOf(first) + offset * days);
  }
};

// Finds the step that explains the whole list of dates, or nothing if there is none.
std::optional<DateStep> detectDates(const std::vector<Ymd>& dates) {
  if (dates.empty()) return std::nullopt;
  DateStep s;
  s.first = dates[0];
  // A single date continues day by day.
  if (dates.size() == 1) {
    s.days = 1;
    return s;
  }
  const long long monthDiff = (dates[1].y * 12 + dates[1].m) - (dates[0].y * 12 + dates[0].m);
  // Months are tried first because their length in days varies: 31 January, 29 February and 31
  // March 2024 are 29 and 31 days apart, yet one month each. 30 January and 6 February fail this
  // test and fall through to a step of 7 days.
  if (monthDiff != 0) {
    bool all = true;
    for (std::size_t i = 0; i < dates.size() && all; ++i) {
      const Ymd e = addMonths(dates[0], static_cast<long long>(i) * monthDiff);
      all = e.y == dates[i].y && e.m == dates[i].m && e.d == dates[i].d;
    }
    if (all) {
      s.months = monthDiff;
      return s;
    }
  }
  const long long step = daysOf(dates[1]) - daysOf(dates[0]);
  // A repeated date is no date series. For serials, planFill then tries detectNumberSeries, which
  // accepts a step of 0 and so repeats the date.
  if (step == 0) return std::nullopt;
  for (std::size_t i = 1; i < dates.size(); ++i)
    if (daysOf(dates[i]) - daysOf(dates[i - 1]) != step) return std::nullopt;
  s.days = step;
  return s;
}

class SerialDateSeries final : public Series {
 public:
  explicit SerialDateSeries(DateStep step) : step_(step) {}
  std::optional<JsonValue> at(long long offset) const override {
    // Converts back to a sheet serial. Leaving the serial range gives no value, which makes
    // planFill refuse the fill.
    const long long serial = daysOf(step_.at(offset)) - kEpoch;
    if (serial < kMinSerial || serial > kMaxSerial) return std::nullopt;
    return JsonValue(static_cast<double>(serial));
  }

 private:
  DateStep step_;
};

// A date written as text: ISO (yyyy-mm-dd) or dotted (d.m.yyyy with an optional final dot).
struct TextDate {
  Ymd date;
  bool iso = false;
  // The fewest digits to write. For dotted dates they come from the seed, so "1.2.2024" continues
  // as "2.2.2024" and "01.02.2024" as "02.02.2024".
  int dayWidth = 2, monthWidth = 2;
  bool trailingDot = false;
};

// Reads up to maxW digits and advances i past them, even when there are too few and it returns
// nothing. The callers ask for four digits at most, so the int cannot overflow.
std::optional<int> digitsAt(std::string_view s, std::size_t& i, std::size_t minW, std::size_t maxW,
                            std::size_t& width) {
  const std::size_t start = i;
  int v = 0;
  while (i < s.size() && i - start < maxW && s[i] >= '0' && s[i] <= '9')
    v = v * 10 + (s[i++] - '0');
  width = i - start;
  if (width < minW) return std::nullopt;
  return v;
}

std::optional<TextDate> parseTextDate(std::string_view s) {
  TextDate t;
  std::size_t i = 0, w = 0;
  // The shape selects the format: ten characters with dashes at indexes 4 and 7 must parse as ISO,
  // and there is no second try as dotted.
  if (s.size() == 10 && s[4] == '-' && s[7] == '-') {
    auto y = digitsAt(s, i, 4, 4, w);
    if (!y || s[i++] != '-') return std::nullopt;
    auto m = digitsAt(s, i, 2, 2, w);
    if (!m || s[i++] != '-') return std::nullopt;
    auto d = digitsAt(s, i, 2, 2, w);
    if (!d || i != s.size()) return std::nullopt;
    t.iso = true;
    t.date = Ymd{*y, *m, *d};
  } else {
    auto d = digitsAt(s, i, 1, 2, w);
    // The bound is tested before the read, because a dotted text can end after any digit.
    if (!d || i >= s.size() || s[i++] != '.') return std::nullopt;
    t.dayWidth = static_cast<int>(w);
    auto m = digitsAt(s, i, 1, 2, w);
    if (!m || i >= s.size() || s[i++] != '.') return std::nullopt;
    t.monthWidth = static_cast<int>(w);
    auto y = digitsAt(s, i, 4, 4, w);
    if (!y) return std::nullopt;
    if (i < s.size() && s[i] == '.') {
      t.trailingDot = true;
      ++i;
    }
    if (i != s.size()) return std::nullopt;
    t.date = Ymd{*y, *m, *d};
  }
  // The month is checked before daysInMonth uses it. A date such as 31.4.2024 is rejected here and
  // is then treated as ordinary text.
  if (t.date.y < 100 || t.date.y > 9998 || t.date.m < 1 || t.date.m > 12 || t.date.d < 1 ||
      t.date.d > daysInMonth(t.date.y, t.date.m))
    return std::nullopt;
  return t;
}

// Pads with zeros on the left and never cuts: 7 at width 3 gives "007", and 1000 stays "1000".
std::string padded(long long v, int width) {
  std::string s = std::to_string(v);
  if (static_cast<int>(s.size()) < width)
    s.insert(0, static_cast<std::size_t>(width) - s.size(), '0');
  return s;
}

class TextDateSeries final : public Series {
 public:
  TextDateSeries(TextDate seed, DateStep step) : seed_(seed), step_(step) {}
  std::optional<JsonValue> at(long long offset) const override {
    const Ymd d = step_.at(offset);
    // Keeps the year within 100..9999, so it fits the four digits written below.
    if (d.y < 100 || d.y > 9999) return std::nullopt;
    if (seed_.iso) return JsonValue(padded(d.y, 4) + "-" + padded(d.m, 2) + "-" + padded(d.d, 2));
    return JsonValue(padded(d.d, seed_.dayWidth) + "." + padded(d.m, seed_.monthWidth) + "." +
                     padded(d.y, 4) + (seed_.trailingDot ? "." : ""));
  }

 private:
  TextDate seed_;
  DateStep step_;
};

class LabelSeries final : public Series {
 public:
  LabelSeries(std::string prefix, double first, double step, int width)
      : prefix_(std::move(prefix)), first_(first), step_(step), width_(width) {}
  std::optional<JsonValue> at(long long offset) const override {
    const double n = first_ + static_cast<double>(offset) * step_;
    // Labels do not go below zero: filling upwards from "Item 2" reaches "Item 0", and one cell
    // further the fill is refused.
    if (n < 0 || n > kMaxSafe) return std::nullopt;
    return JsonValue(prefix_ + padded(static_cast<long long>(n), width_));
  }

 private:
  std::string prefix_;
  double first_, step_;
  int width_;
};

enum class Casing { AsListed, Upper, Capitalised };

class ListSeries final : public Series {
 public:
  // Copies the entries, so the series does not depend on the caller's list staying alive.
  ListSeries(const std::vector<std::string>& entries, long long first, long long step,
             Casing casing)
      : entries_(entries), first_(first), step_(step), casing_(casing) {}
  std::optional<JsonValue> at(long long offset) const override {
    const long long n = static_cast<long long>(entries_.size());
    // Wraps in both directions. With 7 entries, first 0 and step 1, offset -1 gives index 6 and
    // offset 7 gives index 0.
    const long long i = (((first_ + offset * step_) % n) + n) % n;
    const std::string& e = entries_[static_cast<std::size_t>(i)];
    if (casing_ == Casing::Upper) return JsonValue(toUpperText(e));
    if (casing_ == Casing::Capitalised) {
      // Extends over the UTF-8 continuation bytes so that the whole first letter is raised:
      // "četvrtak" becomes "Četvrtak", though its first letter takes two bytes.
      std::size_t len = 1;
      while (len < e.size() && (static_cast<unsigned char>(e[len]) & 0xC0) == 0x80) ++len;
      return JsonValue(toUpperText(e.substr(0, len)) + toLowerText(e.substr(len)));
    }
    return JsonValue(e);
  }

 private:
  std::vector<std::string> entries_;
  long long first_, step_;
  Casing casing_;
};

Casing casingOf(const std::string& v) {
  const std::string upper = toUpperText(v), lower = toLowerText(v);
  // The second test excludes text without letters, which equals both its upper and lower form.
  if (v == upper && v != lower) return Casing::Upper;
  std::size_t len = 1;
  while (len < v.size() && (static_cast<unsigned char>(v[len]) & 0xC0) == 0x80) ++len;
  const std::string head = v.substr(0, len);
  // Needs a first letter that has case and a lower-case rest: "Monday" is Capitalised, while
  // "mOnday" counts as AsListed.
  if (head == toUpperText(head) && head != toLowerText(head) &&
      v.substr(len) == toLowerText(v.substr(len)))
    return Casing::Capitalised;
  return Casing::AsListed;
}

CustomList builtIn(std::string name, std::vector<std::string> entries) {
  return CustomList{std::move(name), std::move(entries)};
}

}  // namespace

// The order is significant, as detectListSeries takes the first list that fits. "May" alone
// matches the full month names and continues with "June", and "pon" alone continues with "uto".
const std::vector<CustomList>& builtInLists() {
  static const std::vector<CustomList> lists = {
      builtIn("EN · Days",
              {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"}),
      builtIn("EN · Short days", {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}),
      builtIn("HR · Days",
              {"ponedjeljak", "utorak", "srijeda", "četvrtak", "petak", "subota", "nedjelja"}),
      builtIn("HR · Short days", {"pon", "uto", "sri", "čet", "pet", "sub", "ned"}),
      builtIn("SL · Days",
              {"ponedeljek", "torek", "sreda", "četrtek", "petek", "sobota", "nedelja"}),
      builtIn("SL · Short days", {"pon", "tor", "sre", "čet", "pet", "sob", "ned"}),
      builtIn("EN · Months", {"January", "February", "March", "April", "May", "June", "July",
                              "August", "September", "October", "November", "December"}),
      builtIn("EN · Short months",
              {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"}),
      builtIn("HR · Months", {"siječanj", "veljača", "ožujak", "travanj", "svibanj", "lipanj",
                              "srpanj", "kolovoz", "rujan", "listopad", "studeni", "prosinac"}),
      builtIn("HR · Short months", {"sij", "velj", "ožu", "tra", "svi", "lip", "srp", "kol", "ruj",
                                    "lis", "stu", "pro"}),
      builtIn("SL · Months", {"januar", "februar", "marec", "april", "maj", "junij", "julij",
                              "avgust", "september", "oktober", "november", "december"}),
      builtIn("SL · Short months",
              {"jan", "feb", "mar", "apr", "maj", "jun", "jul", "avg", "sep", "okt", "nov", "dec"}),
  };
  return lists;
}

std::unique_ptr<Series> detectNumberSeries(const std::vector<JsonValue>& values) {
  // One number shows no step, so planFill repeats it.
  if (values.size() < 2) return nullptr;
  for (const JsonValue& v : values)
    if (!v.isNumber() || !std::isfinite(v.asNumber())) return nullptr;
  const double first = values[0].asNumber();
  const double step = values[1].asNumber() - first;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const double a = values[i].asNumber();
    const double b = first + static_cast<double>(i) * step;
    // The tolerance scales with the values but is at least 1e-10, because decimal steps are
    // inexact in binary: for 0.1, 0.2, 0.3 the computed third value is 0.30000000000000004.
    if (std::fabs(a - b) > std::max({1.0, std::fabs(a), std::fabs(b)}) * 1e-10) return nullptr;
  }
  return std::make_unique<NumberSeries>(first, step);
}

std::unique_ptr<Series> detectSerialDates(const std::vector<JsonValue>& values) {
  std::vector<Ymd> dates;
  for (const JsonValue& v : values) {
    if (!v.isNumber()) return nullptr;
    const double d = v.asNumber();
    // NaN fails the first test and infinity the range test, so the cast below gets only whole
    // numbers within range.
    if (d != std::trunc(d) || d < kMinSerial || d > kMaxSerial) return nullptr;
    dates.push_back(ymdOf(kEpoch + static_cast<long long>(d)));
  }
  auto step = detectDates(dates);
  if (!step) return nullptr;
  return std::make_unique<SerialDateSeries>(*step);
}

std::unique_ptr<Series> detectListSeries(const std::vector<JsonValue>& values,
                                         const std::vector<CustomList>& userLists) {
  if (values.empty()) return nullptr;
  std::vector<std::string> lowered;
  for (const JsonValue& v : values) {
    if (!v.isString() || v.asString().empty()) return nullptr;
    lowered.push_back(toLowerText(v.asString()));
  }
  // Returns a series only if this one list holds all the values as neighbours, running forwards or
  // backwards.
  const auto tryList = [&](const CustomList& list, bool builtin) -> std::unique_ptr<Series> {
    const long long n = static_cast<long long>(list.entries.size());
    if (n == 0) return nullptr;
    std::vector<long long> pos;
    for (const std::string& v : lowered) {
      long long found = -1;
      // Ignores case and takes the first match, so a duplicate entry further down the list is not
      // found.
      for (long long i = 0; i < n && found < 0; ++i)
        if (toLowerText(list.entries[static_cast<std::size_t>(i)]) == v) found = i;
      if (found < 0) return nullptr;
      pos.push_back(found);
    }
    long long step = 1;
    if (pos.size() > 1) {
      // Measures the gap around the end of the list: Sunday to Monday is (0 - 6) mod 7 = 1, a step
      // forward, and Tuesday to Monday is 6 = n - 1, a step back.
      const long long d = ((pos[1] - pos[0]) % n + n) % n;
      if (d == 1)
        step = 1;
      else if (d == n - 1)
        step = -1;
      else
        return nullptr;
      for (std::size_t i = 1; i < pos.size(); ++i)
        if ((((pos[i] - pos[i - 1]) % n + n) % n) != ((step % n) + n) % n) return nullptr;
    }
    // Built-in entries follow the casing of the first source cell, so "MONDAY" continues as
    // "TUESDAY". Custom lists keep their own spelling.
    const Casing casing = builtin ? casingOf(values[0].asString()) : Casing::AsListed;
    return std::make_unique<ListSeries>(list.entries, pos[0], step, casing);
  };
  // Custom lists come first and so override a built-in list with the same entries.
  for (const CustomList& list : userLists)
    if (auto s = tryList(list, false)) return s;
  for (const CustomList& list : builtInLists())
    if (auto s = tryList(list, true)) return s;
  return nullptr;
}

std::unique_ptr<Series> detectTextSeries(const std::vector<JsonValue>& values) {
  if (values.empty() || values.size() > 100) return nullptr;
  for (const JsonValue& v : values)
    if (!v.isString()) return nullptr;
  // Dates written as text, all in the seed's style.
  std::vector<TextDate> dates;
  for (const JsonValue& v : values) {
    auto d = parseTextDate(v.asString());
    if (!d) break;
    dates.push_back(*d);
  }
  // The loop above stops at the first text that is not a date, so equal sizes mean that all of
  // them parsed.
  if (dates.size() == values.size()) {
    bool sameStyle = true;
    // Only ISO against dotted has to agree. Digit widths and the final dot are taken from the
    // first date.
    for (const TextDate& d : dates) sameStyle = sameStyle && d.iso == dates[0].iso;
    if (!sameStyle) return nullptr;
    std::vector<Ymd> ymd;
    for (const TextDate& d : dates) ymd.push_back(d.date);
    auto step = detectDates(ymd);
    if (!step) return nullptr;
    return std::make_unique<TextDateSeries>(dates[0], *step);
  }
  // Dates followed by other text are not read as labels, otherwise the year could be counted up as
  // a label number.
  if (!dates.empty()) return nullptr;
  // Numbered labels: one prefix, then digits.
  std::string prefix;
  std::vector<double> numbers;
  int width = 1;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::string& s = values[i].asString();
    std::size_t cut = s.size();
    while (cut > 0 && s[cut - 1] >= '0' && s[cut - 1] <= '9') --cut;
    // Needs at least one digit, and at most 15 so that the number is exact as a double.
    if (cut == s.size() || s.size() - cut > 15) return nullptr;
    if (parseTextDate(s)) return nullptr;
    const std::string p = s.substr(0, cut);
    if (i == 0) {
      prefix = p;
      const std::string digits = s.substr(cut);
      // Only a leading zero fixes the width: "Item 009" continues as "Item 010", and "Item 9" as
      // "Item 10".
      if (digits.size() > 1 && digits[0] == '0') width = static_cast<int>(digits.size());
    } else if (p != prefix) {
      return nullptr;
    }
    numbers.push_back(std::stod(s.substr(cut)));
  }
  // A single label counts up by one.
  double step = 1;
  if (numbers.size() > 1) {
    step = numbers[1] - numbers[0];
    if (step == 0) return nullptr;
    // Exact comparison works here because the numbers are whole and exactly represented.
    for (std::size_t i = 1; i < numbers.size(); ++i)
      if (numbers[i] - numbers[i - 1] != step) return nullptr;
  }
  return std::make_unique<LabelSeries>(prefix, numbers[0], step, width);
}

}  // namespace tavro::ranges
