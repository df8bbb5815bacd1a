/*
 * Makes prefixed random ids in UUID version 4 form and gives the current UTC time as ISO text with
 * milliseconds.
 */
#include "tavro/model/ids.hpp"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>

namespace tavro::model {

namespace {

// Seeded once, on the first call; later calls go on from the same state, so ids in one run come
// from a single sequence.
std::mt19937_64& generator() {
  static std::mt19937_64 gen = [] {
    std::random_device rd;
    std::seed_seq seq{rd(), rd(), rd(), rd()};
    return std::mt19937_64(seq);
  }();
  return gen;
}

}  // namespace

std::string uid(std::string_view prefix) {
  std::uint64_t hi = generator()();
  std::uint64_t lo = generator()();
  // These two masks fix the bits that the UUID format reserves: the third group starts with 4 and
  // the fourth with 8, 9, a or b. The other 122 bits stay random.
  hi = (hi & 0xffffffffffff0fffULL) | 0x0000000000004000ULL;  // version 4
  lo = (lo & 0x3fffffffffffffffULL) | 0x8000000000000000ULL;  // variant 10
  char buf[40];
  std::snprintf(buf, sizeof buf, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(hi >> 32),
                static_cast<unsigned>((hi >> 16) & 0xffff), static_cast<unsigned>(hi & 0xffff),
                static_cast<unsigned>(lo >> 48),
                static_cast<unsigned long long>(lo & 0xffffffffffffULL));
  std::string out(prefix);
  out += '-';
  out += buf;
  return out;
}

std::string nowIso() {
  using namespace std::chrono;
  const auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  // Rounds down for times before 1970 as well: -1 ms gives day -1, which leaves 86399999 ms of
  // that day instead of a negative remainder.
  const auto days = static_cast<std::int64_t>(ms >= 0 ? ms / 86400000 : (ms - 86399999) / 86400000);
  const std::int64_t msOfDay = ms - days * 86400000;
  // Civil date from days since 1970-01-01 (Howard Hinnant's algorithm).
  const std::int64_t z = days + 719468;
  // Years are counted from March, so the leap day falls at the end. For day 0, z is 719468, era 4,
  // doe 135080, yoe 369, doy 306 and mp 10, which gives day 1, month 1, year 1970.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  char buf[96];
  std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lld.%03lldZ",
                static_cast<long long>(y), static_cast<long long>(m), static_cast<long long>(d),
                static_cast<long long>(msOfDay / 3600000),
                static_cast<long long>(msOfDay / 60000 % 60),
                static_cast<long long>(msOfDay / 1000 % 60), static_cast<long long>(msOfDay % 1000));
  return buf;
}

}  // namespace tavro::model
