// CONVERT: unit groups, prefixes, temperatures and the failures.
#include <gtest/gtest.h>

#include <cmath>

#include "../formula/map_context.hpp"
#include "tavro/coerce.hpp"

using namespace tavro;
using tavro::testing::MapContext;

namespace {

// Evaluates CONVERT formulas and compares the results with expected values. The tables pass rows
// to runTable, which evaluates them in one context and picks the comparison by the type each row
// expects. Numbers are compared within a tolerance, other values through sameValue. The three
// tests cover plain and prefixed units, temperatures, and the error each kind of bad call gives.
struct Case {
  const char* formula;
  // The type held here selects the check, so a numeric expectation must be written as a double,
  // such as 12.0.
  Value expected;
};

void runTable(std::initializer_list<Case> cases) {
  // No cells are set, so the formulas must supply their inputs as literals.
  MapContext ctx;
  for (const auto& c : cases) {
    Value got = ctx.eval(c.formula);
    if (auto* want = std::get_if<double>(&c.expected)) {
      auto* d = std::get_if<double>(&got);
      // Stops this table at the first result that isn't a number, because the next line
      // dereferences d. A wrong number only records a failure and the loop goes on.
      ASSERT_TRUE(d) << c.formula << " gave " << toText(got);
      // The tolerance scales with the expected value but has a floor: 101325 allows about 1e-7,
      // while anything up to 1 allows 1e-12.
      EXPECT_NEAR(*d, *want, std::fmax(std::fabs(*want), 1.0) * 1e-12) << c.formula;
    } else {
      EXPECT_TRUE(sameValue(got, c.expected)) << c.formula << " gave " << toText(got);
    }
  }
}

Value err(ErrorCode c) { return makeError(c); }

}  // namespace

TEST(Convert, UnitsAndPrefixes) {
  // A prefix on a squared or cubed length is raised with the unit: one Mang is 1e6 * 1e-10 = 1e-4
  // m, so 0.05 Mang2 is 0.05 * 1e-8 = 5e-10 m2. An area unit of its own takes the prefix once:
  // 0.05 Mar is 0.05 * 1e6 * 100 = 5e6 m2.
  runTable({
      {"=CONVERT(1,\"mi\",\"km\")", 1.609344},
      {"=CONVERT(1,\"ft\",\"in\")", 12.0},
      {"=CONVERT(1,\"lbm\",\"kg\")", 0.45359237},
      {"=CONVERT(2,\"kg\",\"g\")", 2000.0},
      {"=CONVERT(1,\"mg\",\"g\")", 0.001},
      {"=CONVERT(1,\"dam\",\"m\")", 10.0},
      {"=CONVERT(1,\"hr\",\"mn\")", 60.0},
      {"=CONVERT(1,\"day\",\"sec\")", 86400.0},
      {"=CONVERT(1,\"atm\",\"Pa\")", 101325.0},
      {"=CONVERT(1,\"atm\",\"kPa\")", 101.325},
      {"=CONVERT(1,\"cal\",\"J\")", 4.1868},
      {"=CONVERT(1,\"kW\",\"W\")", 1000.0},
      {"=CONVERT(1,\"HP\",\"W\")", 745.6998715823},
      {"=CONVERT(1,\"T\",\"ga\")", 10000.0},
      {"=CONVERT(1,\"gal\",\"l\")", 3.785411784},
      {"=CONVERT(1,\"m3\",\"L\")", 1000.0},
      {"=CONVERT(1,\"km2\",\"m2\")", 1e6},
      {"=CONVERT(1,\"cm^3\",\"m^3\")", 1e-6},
      {"=CONVERT(1,\"ha\",\"m^2\")", 10000.0},
      {"=CONVERT(1,\"ar\",\"m2\")", 100.0},
      {"=CONVERT(36,\"km/h\",\"m/s\")", 10.0},
      {"=CONVERT(3600,\"m/h\",\"m/s\")", 1.0},
      {"=CONVERT(1,\"mph\",\"m/s\")", 0.44704},
      {"=CONVERT(1,\"byte\",\"bit\")", 8.0},
      {"=CONVERT(1,\"Kibyte\",\"bit\")", 8192.0},
      {"=CONVERT(1,\"kbyte\",\"byte\")", 1000.0},
      {"=CONVERT(1,\"Mibit\",\"Kibit\")", 1024.0},
      {"=CONVERT(1,\"pm\",\"m\")", 1e-12},
      {"=CONVERT(1,\"ang\",\"nm\")", 0.1},
      {"=CONVERT(\"2\",\"m\",\"cm\")", 200.0},
      // Excel's values: the short ton, mmHg as 133.322 Pa and Torr as 1/760 atm; prefixes on
      // every metric unit; squared and cubed units of length.
      {"=CONVERT(1,\"ton\",\"lbm\")", 2000.0},
      {"=CONVERT(760,\"Torr\",\"atm\")", 1.0},
      {"=CONVERT(1,\"mmHg\",\"Pa\")", 133.322},
      {"=CONVERT(1,\"kcal\",\"J\")", 4186.8},
      {"=CONVERT(0.05,\"Mu\",\"g\")", 8.3026953330e-20},
      {"=CONVERT(1,\"Mly\",\"m\")", 9.4607304725808e21},
      {"=CONVERT(0.05,\"Mang2\",\"m2\")", 5e-10},
      {"=CONVERT(0.05,\"Mar\",\"m2\")", 5e6},
      {"=CONVERT(0.0002,\"Mang3\",\"m3\")", 2e-16},
      {"=CONVERT(1,\"Nmi2\",\"m2\")", 3429904.0},
      {"=CONVERT(1,\"mi^3\",\"m3\")", 4168181825.440579584},
      {"=CONVERT(1,\"Morgen\",\"m2\")", 2500.0},
      {"=CONVERT(1,\"GRT\",\"ft3\")", 100.0},
      {"=CONVERT(1,\"admkn\",\"m/s\")", 0.514773333333333},
      {"=CONVERT(1,\"kpond\",\"N\")", 9.80665},
      {"=CONVERT(0.004,\"Mmph\",\"m/s\")", 1788.16},
  });
}

TEST(Convert, Temperatures) {
  // Temperatures need an offset as well as a factor: 100 C is 100 * 9/5 + 32 = 212 F. Kelvin
  // accepts prefixes, Celsius doesn't.
  runTable({
      {"=CONVERT(100,\"C\",\"F\")", 212.0},
      {"=CONVERT(32,\"fah\",\"cel\")", 0.0},
      {"=CONVERT(0,\"C\",\"K\")", 273.15},
      {"=CONVERT(0,\"kel\",\"Rank\")", 0.0},
      {"=CONVERT(491.67,\"Rank\",\"F\")", 32.0},
      {"=CONVERT(80,\"Reau\",\"C\")", 100.0},
      {"=CONVERT(1,\"C\",\"m\")", err(ErrorCode::NA)},
      {"=CONVERT(1,\"m\",\"K\")", err(ErrorCode::NA)},
      {"=CONVERT(12,\"MK\",\"K\")", 12e6}, {"=CONVERT(1,\"mkel\",\"K\")", 0.001}, {"=CONVERT(1,\"kC\",\"K\")", err(ErrorCode::NA)},
  });
}

TEST(Convert, Failures) {
  // Unknown units, refused prefixes and units of different groups give NA; a missing or wrongly
  // typed argument gives Value, and an error argument passes through. The last row overflows: a
  // light year is about 9.46e25 ang, so the result would exceed the largest double.
  runTable({
      {"=CONVERT(1,\"m\",\"kg\")", err(ErrorCode::NA)},
      {"=CONVERT(1,\"M\",\"km\")", err(ErrorCode::NA)},
      {"=CONVERT(1,\"MI\",\"km\")", err(ErrorCode::NA)},
      {"=CONVERT(1,\"Msec\",\"s\")", err(ErrorCode::NA)},
      {"=CONVERT(1,\"kpsi\",\"Pa\")", err(ErrorCode::NA)},
      {"=CONVERT(1,\"km\")", err(ErrorCode::Value)},
      {"=CONVERT(1,2,\"km\")", err(ErrorCode::Value)},
      {"=CONVERT(\"x\",\"m\",\"km\")", err(ErrorCode::Value)},
      {"=CONVERT(1/0,\"m\",\"km\")", err(ErrorCode::Div0)},
      {"=CONVERT(1,\"m\",NA())", err(ErrorCode::NA)},
      {"=CONVERT(1E+300,\"ly\",\"ang\")", err(ErrorCode::Num)},
  });
}
