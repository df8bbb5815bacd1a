// Family: dates and times on serial numbers. Working-day functions count whole weeks at once
// and find holidays by binary search, so far-apart dates cost no more than near ones.
#include <algorithm>
#include <cmath>
#include <vector>

#include "functions/families.hpp"
#include "tavro/dates.hpp"

namespace tavro {

namespace {

// The error for an unusable serial depends on the function: the date and time parts (YEAR to
// SECOND) give "#VALUE!", while the other functions that take a serial give "#NUM!".
Value valueError() { return makeError(ErrorCode::Value); }
Value numError() { return makeError(ErrorCode::Num); }

constexpr double kSerialOfUnixEpoch = 25569;  // 1 January 1970
constexpr double kMsPerDay = 86400000;
// Serials beyond this many days are outside any calendar the functions can name.
constexpr double kMaxDays = 1e9;

// Holds either a number or an error. The number means something only while error is empty, so
// callers test error first.
struct Num {
  double v = 0;
  std::optional<Value> error;
};

Num numArg(CallContext& call, size_t i, double dflt = 0) {
  NumberOrError n = call.number(i, dflt);
  if (!n.ok()) return {0, *n.error};
  return {n.number, std::nullopt};
}

// Declares the variable in the caller's scope and returns from the caller on an error, so it only
// fits functions returning Value and must stand as a full statement. Arguments are read in the
// order of the lines, which makes the first bad one decide the error shown.
#define TRY_NUM(var, i, dflt)           \
  Num var = numArg(call, i, dflt);      \
  if (var.error) return *var.error;

// A day number from a serial, or nothing when it is unusable.
std::optional<int64_t> dayOf(double serial) {
  // The range test comes before the cast because converting NaN, an infinity or a huge double to
  // int64_t is undefined.
  if (!std::isfinite(serial) || std::fabs(serial) > kMaxDays) return std::nullopt;
  // Floor, not truncation, keeps times before serial 0 on their own day: 45000.75 is day 45000 and
  // -0.5 is day -1.
  return int64_t(std::floor(serial));
}

// 0 = Sunday ... 6 = Saturday (serial 1, 31 December 1899, was a Sunday).
int weekdaySun0(int64_t day) { return int(((day + 6) % 7 + 7) % 7); }
// 0 = Monday ... 6 = Sunday.
int weekdayMon0(int64_t day) { return int(((day + 5) % 7 + 7) % 7); }

Value dateFn(CallContext& call) {
  TRY_NUM(y, 0, 0);
  TRY_NUM(m, 1, 0);
  TRY_NUM(d, 2, 0);
  double year = std::trunc(y.v), month = std::trunc(m.v), day = std::trunc(d.v);
  // Years 0 to 1899 count from 1900, so 24 means 1924 and 1899 means 3799. This must run before
  // the range test on the next line.
  if (year >= 0 && year <= 1899) year += 1900;
  if (year < 0 || year > 9999) return numError();
  if (std::fabs(month) > 1e6 || std::fabs(day) > kMaxDays) return numError();
  return double(serialFromCivil(int64_t(year), int64_t(month), int64_t(day)));
}

Value timeFn(CallContext& call) {
  TRY_NUM(h, 0, 0);
  TRY_NUM(m, 1, 0);
  TRY_NUM(s, 2, 0);
  if (h.v < 0 || m.v < 0 || s.v < 0) return numError();
  // Hours, minutes and seconds may each exceed their usual range; only the total wraps at a day.
  // 25 hours is 90000 seconds, which leaves 3600, or 1/24 of a day. An infinite total turns into
  // NaN here and is caught below.
  double secs = std::fmod(h.v * 3600 + m.v * 60 + s.v, 86400);
  if (!std::isfinite(secs)) return numError();
  return secs / 86400;
}

// The shared clock for TODAY and NOW: UTC milliseconds are moved by the local offset, then turned
// into days since serial 0. Noon UTC on 1 January 1970 is 43200000 ms, so with no offset it gives
// 25569.5. Marking the call volatile here covers both functions.
double localSerial(CallContext& call) {
  call.markVolatile();
  ClockReading clock = call.context().now();
  double local = clock.epochMillis + clock.utcOffsetMinutes * 60000;
  return local / kMsPerDay + kSerialOfUnixEpoch;
}

Value todayFn(CallContext& call) { return std::floor(localSerial(call)); }

Value nowFn(CallContext& call) {
  double serial = localSerial(call);
  double day = std::floor(serial);
  // Whole milliseconds of the day, so that the time part is exact to the clock's resolution.
  double ms = std::round((serial - day) * kMsPerDay);
  return day + ms / kMsPerDay;
}

Value datePart(CallContext& call, int part) {
  TRY_NUM(s, 0, 0);
  auto day = dayOf(s.v);
  if (!day) return valueError();
  CivilDate c = civilFromSerial(*day);
  return part == 0 ? double(c.year) : part == 1 ? double(c.month) : double(c.day);
}
Value yearFn(CallContext& call) { return datePart(call, 0); }
Value monthFn(CallContext& call) { return datePart(call, 1); }
Value dayFn(CallContext& call) { return datePart(call, 2); }

Value timePart(CallContext& call, int part) {
  TRY_NUM(s, 0, 0);
  if (!std::isfinite(s.v)) return valueError();
  // Subtracting the floor keeps the fraction at or above zero for negative serials too: -0.25
  // gives 0.75, which is 18:00.
  double frac = s.v - std::floor(s.v);
  // Rounding to whole seconds first stops a time stored slightly low from showing one second less.
  // Rounding can reach 86400, and fmod turns that into 0: 0.999999 of a day reads as 0:00:00, not
  // as hour 24.
  double secs = std::fmod(std::round(frac * 86400), 86400);
  double h = std::floor(secs / 3600), m = std::floor(std::fmod(secs, 3600) / 60), sec = std::fmod(secs, 60);
  return part == 0 ? h : part == 1 ? m : sec;
}
Value hourFn(CallContext& call) { return timePart(call, 0); }
Value minuteFn(CallContext& call) { return timePart(call, 1); }
Value secondFn(CallContext& call) { return timePart(call, 2); }

Value daysFn(CallContext& call) {
  TRY_NUM(end, 0, 0);
  TRY_NUM(start, 1, 0);
  // Days between the two dates: the times of day do not count (13 Jan 00:00 is 3 days after
  // 10 Jan 16:30).
  auto a = dayOf(end.v), b = dayOf(start.v);
  if (!a || !b) return numError();
  return double(*a - *b);
}

// Shared by EDATE and EOMONTH. The month is moved first and the day is chosen afterwards, because
// the target month's length limits it.
Value monthShift(CallContext& call, bool endOfMonth) {
  TRY_NUM(s, 0, 0);
  TRY_NUM(m, 1, 0);
  auto day = dayOf(s.v);
  if (!day || std::fabs(m.v) > 1e6) return numError();
  CivilDate c = civilFromSerial(*day);
  // Months are counted from zero here, so that January is 0 and the year carry is a plain division
  // by 12.
  int64_t months = c.month - 1 + int64_t(std::trunc(m.v));
  // Integer division truncates toward zero, so negative totals need their own form to round down.
  // January less one month gives -1, then -((11 + 1) / 12) = -1 year, and the next line yields -1
  // + 12 + 1 = 12, December.
  int64_t year = c.year + (months >= 0 ? months / 12 : -((11 - months) / 12));
  int32_t month = int32_t(months - (year - c.year) * 12) + 1;
  int32_t last = daysInMonth(year, month);
  // EDATE keeps the day of the month unless the target month is shorter: 31 January plus one month
  // is 28 or 29 February.
  int32_t d = endOfMonth ? last : std::min(c.day, last);
  return double(serialFromCivil(year, month, d));
}
Value edateFn(CallContext& call) { return monthShift(call, false); }
Value eomonthFn(CallContext& call) { return monthShift(call, true); }

Value weekdayFn(CallContext& call) {
  TRY_NUM(s, 0, 0);
  TRY_NUM(t, 1, 1);
  auto day = dayOf(s.v);
  if (!day) return numError();
  // A type that is not finite becomes -1, which no case accepts, so it ends in "#NUM!".
  int type = std::isfinite(t.v) ? int(std::trunc(t.v)) : -1;
  int sun0 = weekdaySun0(*day), mon0 = weekdayMon0(*day);
  switch (type) {
    case 1: return double(sun0 + 1);
    case 2: case 11: return double(mon0 + 1);
    case 3: return double(mon0);
    case 12: case 13: case 14: case 15: case 16: case 17: {
      int startMon0 = type - 11;  // 12 Tuesday (1) ... 17 Sunday (6)
      // Adding 7 before the remainder keeps it from going negative. With type 12 a Tuesday gives
      // (1 - 1 + 7) % 7 + 1 = 1 and a Monday gives (0 - 1 + 7) % 7 + 1 = 7.
      return double((mon0 - startMon0 + 7) % 7 + 1);
    }
    default: return numError();
  }
}

// An ISO week belongs to the year that holds its Thursday, so days near New Year may count in the
// neighbouring year. The formula gives a provisional week from 0 to 53, and both ends are then
// corrected.
int isoWeek(int64_t day) {
  CivilDate c = civilFromSerial(day);
  int64_t doy = day - serialFromCivil(c.year, 1, 1) + 1;
  int wd = weekdayMon0(day) + 1;
  int64_t week = (doy - wd + 10) / 7;
  if (week < 1) {
    // Week 0 means the day belongs to the last week of the year before, so 31 December is asked
    // instead. Friday 1 January 2021 gives (1 - 5 + 10) / 7 = 0, and 31 December 2020 then gives
    // 53. The recursion goes one level deep, since a 31 December never yields week 0.
    return isoWeek(serialFromCivil(c.year, 1, 1) - 1);
  }
  if (week == 53) {
    // Week 53 exists only when 31 December falls on a Thursday or later in the week.
    int decWd = weekdayMon0(serialFromCivil(c.year, 12, 31)) + 1;
    // The last days of the year then belong to week 1 of the next: Tuesday 31 December 2024 gives
    // (366 - 2 + 10) / 7 = 53 and is returned as 1.
    if (decWd < 4) return 1;
  }
  return int(week);
}

Value weeknumFn(CallContext& call) {
  TRY_NUM(s, 0, 0);
  TRY_NUM(t, 1, 1);
  auto day = dayOf(s.v);
  if (!day) return numError();
  int type = std::isfinite(t.v) ? int(std::trunc(t.v)) : -1;
  if (type == 21) return double(isoWeek(*day));
  int startSun0;
  switch (type) {
    case 1: case 17: startSun0 = 0; break;
    case 2: case 11: startSun0 = 1; break;
    case 12: case 13: case 14: case 15: case 16: startSun0 = type - 10; break;
    default: return numError();
  }
  CivilDate c = civilFromSerial(*day);
  int64_t jan1 = serialFromCivil(c.year, 1, 1);
  int64_t doy0 = *day - jan1;
  // Days from the start of the week holding 1 January to 1 January itself. For 2024, which began
  // on a Monday, weeks starting on Sunday give 1: Saturday 6 January is (5 + 1) / 7 + 1 = week 1
  // and Sunday 7 January is week 2.
  int offset = (weekdaySun0(jan1) - startSun0 + 7) % 7;
  return double((doy0 + offset) / 7 + 1);
}

Value isoweeknumFn(CallContext& call) {
  TRY_NUM(s, 0, 0);
  auto day = dayOf(s.v);
  if (!day) return numError();
  return double(isoWeek(*day));
}

// The date a serial shows as: serial 0 is 0 January 1900, serials 1 to 59 are one day later
// than the calendar and 60 is 29 February 1900, as workbooks count them.
CivilDate shownDate(int64_t serial) {
  if (serial == 0) return CivilDate{1900, 1, 0};
  if (serial == 60) return CivilDate{1900, 2, 29};
  // Serials 1 to 59 are moved one day on to make room for the extra 29 February: serial 1 shows as
  // 1 January 1900 and 59 as 28 February. From 61 on, both counts agree.
  return civilFromSerial(serial >= 1 && serial < 60 ? serial + 1 : serial);
}
int shownMonthLength(const CivilDate& d) {
  // February 1900 has 29 days here to match shownDate; with 28, the 28th would be taken for the
  // month's end.
  return d.year == 1900 && d.month == 2 ? 29 : daysInMonth(d.year, d.month);
}

// Counts every month as 30 days and every year as 360. From 28 February to 31 March 2023 the US
// rule moves both days to 30 and gives 30, while the European rule only caps days at 30 and gives
// 30 + (30 - 28) = 32. The sign is negative when start is later than end.
double days360(int64_t start, int64_t end, bool european) {
  CivilDate a = shownDate(start), b = shownDate(end);
  int sd = a.day, ed = b.day;
  if (european) {
    sd = std::min(sd, 30);
    ed = std::min(ed, 30);
  } else {
    if (a.day == shownMonthLength(a)) sd = 30;
    if (b.day == shownMonthLength(b) && sd >= 30) ed = 30;
    if (ed == 31 && sd >= 30) ed = 30;
  }
  return double(b.year - a.year) * 360 + double(b.month - a.month) * 30 + double(ed - sd);
}

Value days360Fn(CallContext& call) {
  TRY_NUM(s, 0, 0);
  TRY_NUM(e, 1, 0);
  Value eu = call.present(2) ? truthy(call.scalar(2)) : Value(false);
  if (isError(eu)) return eu;
  auto a = dayOf(s.v), b = dayOf(e.v);
  if (!a || !b) return numError();
  return days360(*a, *b, std::get<bool>(eu));
}

Value yearfracFn(CallContext& call) {
  TRY_NUM(s, 0, 0);
  TRY_NUM(e, 1, 0);
  TRY_NUM(b, 2, 0);
  double basis = std::trunc(b.v);
  // Written as a negated range so that NaN, which fails every comparison, is refused as well.
  if (!(basis >= 0 && basis <= 4)) return numError();
  auto x = dayOf(s.v), y = dayOf(e.v);
  if (!x || !y) return numError();
  if (*x == *y) return 0.0;
  double sign = *x < *y ? 1 : -1;
  // The formulas below need start before end; the original order comes back through the sign at
  // the end.
  int64_t start = std::min(*x, *y), end = std::max(*x, *y);
  double days = double(end - start);
  double result = 0;
  switch (int(basis)) {
    case 0: result = days360(start, end, false) / 360; break;
    case 2: result = days / 360; break;
    case 3: result = days / 365; break;
    case 4: result = days360(start, end, true) / 360; break;
    default: {
      int64_t y1 = civilFromSerial(start).year, y2 = civilFromSerial(end).year;
      auto yearLength = [](int64_t yr) { return isLeapYear(yr) ? 366.0 : 365.0; };
      if (y1 == y2) {
        result = days / yearLength(y1);
      } else {
        // Across years, the part in the first year, the whole years between and the part in the
        // last year are added, each part over its own year's length. From 1 July 2023 to 1 July
        // 2025 that is 184/365 + 1 + 181/365 = 2.
        result = double(serialFromCivil(y1 + 1, 1, 1) - start) / yearLength(y1);
        result += double(y2 - y1 - 1);
        result += double(end - serialFromCivil(y2, 1, 1)) / yearLength(y2);
      }
    }
  }
  return sign * result;
}

// ---- Working days ----

struct WorkWeek {
  bool weekend[7] = {false, false, false, false, false, true, true};  // Monday first
  int workdays() const {
    int n = 0;
    for (bool w : weekend) n += !w;
    return n;
  }
  bool isWorkday(int64_t day) const { return !weekend[weekdayMon0(day)]; }
};

// Has three outcomes: a week, nothing with error set (an error to pass on), or nothing with error
// empty (a bad weekend code). Callers must therefore test error before the result.
std::optional<WorkWeek> parseWeekend(CallContext& call, size_t i, std::optional<Value>& error) {
  WorkWeek week;
  if (!call.present(i)) return week;
  Value v = call.scalar(i);
  if (isError(v)) {
    error = v;
    return std::nullopt;
  }
  if (auto* s = std::get_if<std::string>(&v)) {
    // A week without any working day is refused, because the search in workday relies on every
    // week holding at least one.
    if (s->size() != 7 || *s == "1111111") return std::nullopt;
    for (int k = 0; k < 7; ++k) {
      if ((*s)[size_t(k)] != '0' && (*s)[size_t(k)] != '1') return std::nullopt;
      week.weekend[k] = (*s)[size_t(k)] == '1';
    }
    return week;
  }
  NumberOrError n = toNumberOrError(v);
  if (!n.ok()) {
    error = *n.error;
    return std::nullopt;
  }
  double code = n.number;
  // The default Saturday and Sunday must be cleared first, or they would stay marked beside the
  // coded days.
  std::fill(std::begin(week.weekend), std::end(week.weekend), false);
  if (code >= 1 && code <= 7 && code == std::trunc(code)) {
    // 1 Saturday+Sunday, 2 Sunday+Monday, ... 7 Friday+Saturday.
    int first = (int(code) + 4) % 7;  // Monday-first index of the first weekend day
    week.weekend[first] = true;
    // The remainder wraps the pair past the end of the week: code 2 marks index 6, Sunday, and
    // then index 0, Monday.
    week.weekend[(first + 1) % 7] = true;
    return week;
  }
  if (code >= 11 && code <= 17 && code == std::trunc(code)) {
    week.weekend[(int(code) - 11 + 6) % 7] = true;  // 11 Sunday, 12 Monday, ... 17 Saturday
    return week;
  }
  return std::nullopt;
}

// Holidays that fall on working days, sorted and without repeats.
bool readHolidays(CallContext& call, size_t i, const WorkWeek& week, std::vector<int64_t>& out, Value& error) {
  if (!call.present(i)) return true;
  RangeRead read = call.dense(i);
  if (!read.ok()) {
    error = *read.error;
    return false;
  }
  for (const Value& v : read.values) {
    auto* d = std::get_if<double>(&v);
    if (!d) continue;
    auto day = dayOf(*d);
    // A holiday on a weekend is dropped, since workdaysBetween takes every listed holiday off a
    // count that never included weekends.
    if (day && week.isWorkday(*day)) out.push_back(*day);
  }
  std::sort(out.begin(), out.end());
  // Removing repeats needs the sorted order, and a holiday listed twice would otherwise be
  // subtracted twice.
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return true;
}

// Working days from a to b inclusive (a <= b), holidays excluded.
int64_t workdaysBetween(int64_t a, int64_t b, const WorkWeek& week, const std::vector<int64_t>& holidays) {
  int64_t span = b - a + 1;
  // Any seven days in a row hold each weekday once, so whole weeks need no walk; the loop below
  // visits at most six leftover days. Monday to Wednesday of the next week is 10 days: 5 for the
  // whole week plus 3 left over.
  int64_t count = (span / 7) * week.workdays();
  for (int64_t d = a + (span / 7) * 7; d <= b; ++d) count += week.isWorkday(d);
  auto lo = std::lower_bound(holidays.begin(), holidays.end(), a);
  auto hi = std::upper_bound(holidays.begin(), holidays.end(), b);
  return count - int64_t(hi - lo);
}

Value networkdays(CallContext& call, bool intl) {
  TRY_NUM(s, 0, 0);
  TRY_NUM(e, 1, 0);
  std::optional<Value> error;
  std::optional<WorkWeek> week = intl ? parseWeekend(call, 2, error) : WorkWeek{};
  if (error) return *error;
  if (!week) return valueError();
  auto a = dayOf(s.v), b = dayOf(e.v);
  if (!a || !b) return numError();
  std::vector<int64_t> holidays;
  Value herr;
  // The .INTL form has its weekend argument at index 2, which moves the holidays to index 3.
  if (!readHolidays(call, intl ? 3 : 2, *week, holidays, herr)) return herr;
  if (*a <= *b) return double(workdaysBetween(*a, *b, *week, holidays));
  return -double(workdaysBetween(*b, *a, *week, holidays));
}
Value networkdaysFn(CallContext& call) { return networkdays(call, false); }
Value networkdaysIntlFn(CallContext& call) { return networkdays(call, true); }

Value workday(CallContext& call, bool intl) {
  TRY_NUM(s, 0, 0);
  TRY_NUM(d, 1, 0);
  std::optional<Value> error;
  std::optional<WorkWeek> week = intl ? parseWeekend(call, 2, error) : WorkWeek{};
  if (error) return *error;
  if (!week) return valueError();
  auto start = dayOf(s.v);
  // Limiting the count also keeps the search bound and the day numbers below far inside int64_t.
  if (!start || !std::isfinite(d.v) || std::fabs(d.v) > kMaxDays / 7) return numError();
  int64_t days = int64_t(std::trunc(d.v));
  std::vector<int64_t> holidays;
  Value herr;
  if (!readHolidays(call, intl ? 3 : 2, *week, holidays, herr)) return herr;
  // Zero days gives back the start day even when it is a weekend or holiday. The test follows the
  // holiday reading, so an unreadable holiday argument still gives its error.
  if (days == 0) return double(*start);
  // The first day whose count of working days since start reaches |days|: every week holds
  // at least one working day and each holiday costs at most one week more.
  int64_t n = days > 0 ? days : -days;
  int64_t reach = (n + int64_t(holidays.size()) + 1) * 7;
  int64_t lo = 1, hi = reach;
  // Finds the smallest offset whose count reaches n, which works because the count never falls as
  // the offset grows. The start day itself is not counted in either direction. From a Friday with
  // one day to go, offsets 1, 2 and 3 count 0, 0 and 1, so the answer is Monday.
  while (lo < hi) {
    int64_t mid = lo + (hi - lo) / 2;
    int64_t count = days > 0 ? workdaysBetween(*start + 1, *start + mid, *week, holidays)
                             : workdaysBetween(*start - mid, *start - 1, *week, holidays);
    if (count >= n) hi = mid;
    else lo = mid + 1;
  }
  return double(days > 0 ? *start + lo : *start - lo);
}
Value workdayFn(CallContext& call) { return workday(call, false); }
Value workdayIntlFn(CallContext& call) { return workday(call, true); }

#undef TRY_NUM

}  // namespace

// The small wrappers above fix a part number or flag, so that every entry here has the same form,
// taking just the call.
void registerDateTimeFunctions(FunctionRegistry& r) {
  r.add("DATE", dateFn);
  r.add("TIME", timeFn);
  r.add("TODAY", todayFn);
  r.add("NOW", nowFn);
  r.add("YEAR", yearFn);
  r.add("MONTH", monthFn);
  r.add("DAY", dayFn);
  r.add("HOUR", hourFn);
  r.add("MINUTE", minuteFn);
  r.add("SECOND", secondFn);
  r.add("DAYS", daysFn);
  r.add("DAYS360", days360Fn);
  r.add("EDATE", edateFn);
  r.add("EOMONTH", eomonthFn);
  r.add("WEEKDAY", weekdayFn);
  r.add("WEEKNUM", weeknumFn);
  r.add("ISOWEEKNUM", isoweeknumFn);
  r.add("YEARFRAC", yearfracFn);
  r.add("NETWORKDAYS", networkdaysFn);
  r.add("NETWORKDAYS.INTL", networkdaysIntlFn);
  r.add("WORKDAY", workdayFn);
  r.add("WORKDAY.INTL", workdayIntlFn);
}

}  // namespace tavro
