// Date and time sections of format codes.
#include <cmath>
#include <cstdint>

#include "format/format_sections.hpp"
#include "tavro/dates.hpp"

namespace tavro::numfmt {

namespace {

constexpr double kMaxDateSerial = 2958465.999999;  // 31 December 9999, last second

constexpr const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
constexpr const char* kWeekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                     "Thursday", "Friday", "Saturday"};

// Counts letters in either case. The item test fails past the end of the list, which stops the
// loop there.
size_t runLength(const std::vector<Item>& items, size_t i, char lower) {
  size_t n = 0;
  while (isPlainLower(items, i + n, lower)) ++n;
  return n;
}

bool isAmPm(const std::vector<Item>& items, size_t i) {
  return isPlainLower(items, i, 'a') && isPlainLower(items, i + 1, 'm') && isPlain(items, i + 2, '/') &&
         isPlainLower(items, i + 3, 'p') && isPlainLower(items, i + 4, 'm');
}

// The width is a minimum and digits are never cut: 7 at width 2 gives "07", 125 gives "125".
void appendPadded(std::string& out, int64_t n, int32_t width) {
  std::string digits = std::to_string(n);
  if (int32_t(digits.size()) < width) out.append(size_t(width) - digits.size(), '0');
  out += digits;
}

bool isHourItem(const Item& it) {
  return (it.kind == Item::Kind::Plain && lowerAscii(it.ch) == 'h') ||
         (it.kind == Item::Kind::Elapsed && it.ch == 'h');
}
bool isSecondItem(const Item& it) {
  return (it.kind == Item::Kind::Plain && lowerAscii(it.ch) == 's') ||
         (it.kind == Item::Kind::Elapsed && it.ch == 's');
}

// "m" and "mm" mean minutes after an hour and a colon, or before a colon and seconds.
bool minutesAt(const std::vector<Item>& items, size_t begin, size_t end) {
  size_t i = begin;
  while (i > 0 && isPlain(items, i - 1, ' ')) --i;
  if (i > 0 && isPlain(items, i - 1, ':')) {
    --i;
    while (i > 0 && isPlain(items, i - 1, ' ')) --i;
    if (i > 0 && isHourItem(items[i - 1])) return true;
  }
  size_t j = end;
  while (isPlain(items, j, ' ')) ++j;
  if (!isPlain(items, j, ':')) return false;
  ++j;
  while (isPlain(items, j, ' ')) ++j;
  return j < items.size() && isSecondItem(items[j]);
}

}  // namespace

// Literal items are passed over, so quoted words do not turn a number pattern into a date. A
// section whose only date letters are "m" or a single "y" is not taken for a date.
bool looksLikeDate(const std::vector<Item>& items) {
  for (size_t i = 0; i < items.size(); ++i) {
    const Item& it = items[i];
    if (it.kind == Item::Kind::Elapsed) return true;
    if (it.kind != Item::Kind::Plain) continue;
    char c = lowerAscii(it.ch);
    if (c == 'd' || c == 'h' || c == 's') return true;
    if (c == 'y' && isPlainLower(items, i + 1, 'y')) return true;
    if (isAmPm(items, i)) return true;
  }
  return false;
}

FormattedText formatDate(const Section& s, double value) {
  // Written as a negated comparison so that NaN is refused along with negative values.
  if (!(value >= 0) || value > kMaxDateSerial) return {{}, ErrorCode::Value};
  // Rounding to whole seconds comes before the split into day and time, so a carry reaches every
  // part. 1.999999 is 172799.91 seconds, which rounds to 172800 and shows as serial 2 at 00:00:00.
  int64_t totalSeconds = std::llround(value * 86400.0);
  int64_t serial = totalSeconds / 86400;
  int64_t secondOfDay = totalSeconds % 86400;
  // Serials 1 to 59 are shown one day later and 60 as 29 February 1900; weekdays follow the serial.
  CivilDate date;
  if (serial == 60) date = CivilDate{1900, 2, 29};
  else date = civilFromSerial(serial >= 1 && serial < 60 ? serial + 1 : serial);
  // The second modulo keeps the index in range for serial 0: -1 becomes 6, a Saturday.
  int weekday = int(((serial - 1) % 7 + 7) % 7);  // serial 1 is a Sunday
  int64_t hour = secondOfDay / 3600;
  int64_t minute = secondOfDay / 60 % 60;
  int64_t second = secondOfDay % 60;
  // Found in advance because the marker usually follows the hour it affects.
  bool twelveHour = false;
  for (size_t i = 0; i < s.items.size() && !twelveHour; ++i) twelveHour = isAmPm(s.items, i);

  const std::vector<Item>& items = s.items;
  std::string out;
  for (size_t i = 0; i < items.size();) {
    const Item& it = items[i];
    if (it.kind == Item::Kind::Literal) {
      out += it.ch;
      ++i;
      continue;
    }
    if (it.kind == Item::Kind::Elapsed) {
      // Elapsed tags count from zero and not within the day: 1.5 is 36 under "[h]" and 2160 under
      // "[m]".
      int64_t n = it.ch == 'h' ? totalSeconds / 3600 : it.ch == 'm' ? totalSeconds / 60 : totalSeconds;
      appendPadded(out, n, it.count);
      ++i;
      continue;
    }
    // Must come before the letter cases, or the "m" of the marker would be read as a month or
    // minute.
    if (isAmPm(items, i)) {
      out += hour < 12 ? "AM" : "PM";
      i += 5;
      continue;
    }
    char c = lowerAscii(it.ch);
    size_t run = (c == 'y' || c == 'm' || c == 'd' || c == 'h' || c == 's') ? runLength(items, i, c) : 0;
    // Anything that is not a date letter, such as a slash or colon, is copied as it stands.
    if (run == 0) {
      out += it.ch;
      ++i;
      continue;
    }
    // The number of items this step uses up. A case that treats a longer run as one field raises
    // it to the full run, otherwise the rest would be read again as a new field.
    size_t take = run >= 4 ? 4 : run;
    switch (c) {
      case 'y':
        // A lone "y" is the short year and "yyy" the long one; longer runs are one long year.
        take = run;
        // 1905 is "05" in the short form.
        if (run <= 2) appendPadded(out, date.year % 100, 2);
        else appendPadded(out, date.year, 4);
        break;
      // The test for five letters has to come first, since take is 4 for that run as well. Only
      // one or two letters can mean minutes.
      case 'm':
        // "mmmmm" is the month's initial; longer runs read as the whole name.
        if (run == 5) {
          out += kMonths[date.month - 1][0];
          take = run;
        } else if (take == 4) {
          out += kMonths[date.month - 1];
          take = run;
        } else if (take == 3) {
          out.append(kMonths[date.month - 1], 3);
        } else if (minutesAt(items, i, i + take)) {
          appendPadded(out, minute, int32_t(take));
        } else {
          appendPadded(out, date.month, int32_t(take));
        }
        break;
      case 'd':
        if (take == 4) {
          out += kWeekdays[weekday];
          take = run;  // "ddddd" and longer are the weekday's name too
        } else if (take == 3) {
          out.append(kWeekdays[weekday], 3);
        } else {
          appendPadded(out, date.day, int32_t(take));
        }
        break;
      case 'h': {
        take = run >= 2 ? 2 : 1;
        int64_t h = hour;
        // Hours 0 and 12 both show as 12, and 13 as 1.
        if (twelveHour) h = hour % 12 == 0 ? 12 : hour % 12;
        appendPadded(out, h, int32_t(take));
        break;
      }
      default:  // 's'
        take = run >= 2 ? 2 : 1;
        appendPadded(out, second, int32_t(take));
        break;
    }
    i += take;
  }
  return {std::move(out), std::nullopt};
}

}  // namespace tavro::numfmt
