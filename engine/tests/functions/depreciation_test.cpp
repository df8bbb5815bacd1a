// Fixed and variable declining balance, and the French accounting schedules.
#include <gtest/gtest.h>

#include "function_table.hpp"

using namespace tavro;
using namespace tavro::testing;

namespace {
// Evaluates depreciation formulas with literal arguments and compares the amounts with fixed
// values, using a tolerance of 1e-9. One test covers DB and VDB, the other AMORDEGRC and AMORLINC.
// num() is the error expected for periods, dates or rates that the schedules do not accept.
Value num() {
  return err(ErrorCode::Num);
}
}  // namespace

// DB rounds its rate to three decimals, here 0.319, so the first 7 months take 1000000 * 0.319 * 7
// / 12 = 186083.33. Period 7 exists only because the first year is partial; with a full first year
// it fails.
TEST(DepreciationFunctions, DecliningBalance) {
  MapContext ctx;
  // VDB takes a part of a period in proportion: 2400 * 1.5 / 10 * 0.875 = 315. Without the switch,
  // ten periods leave 2400 * 0.8^10 = 257.70, so 2142.30 is written off instead of the full 2400.
  runCases(ctx, {
                    // The first year has 7 months; the seventh period takes the last 5.
                    {"=DB(1000000,100000,6,1,7)", 186083.333333333, 1e-9},
                    {"=DB(1000000,100000,6,2,7)", 259639.416666667, 1e-9},
                    {"=DB(1000000,100000,6,7,7)", 15845.0984738481, 1e-9},
                    {"=DB(1000000,100000,6,7)", num(), 1e-9},
                    {"=DB(1000000,100000,6,1,13)", num(), 1e-9},
                    {"=DB(-1,100000,6,1)", num(), 1e-9},
                    {"=VDB(2400,300,3650,0,1)", 1.31506849315068, 1e-9},
                    {"=VDB(2400,300,120,0,1)", 40.0, 1e-9},
                    {"=VDB(2400,300,10,0,1)", 480.0, 1e-9},
                    {"=VDB(2400,300,120,6,18)", 396.306053264751, 1e-9},
                    {"=VDB(2400,300,120,6,18,1.5)", 311.808936658364, 1e-9},
                    {"=VDB(2400,300,10,0,0.875,1.5)", 315.0, 1e-9},
                    // Without the switch to straight line the last years keep declining.
                    {"=VDB(2400,0,10,0,10)", 2400.0, 1e-9},
                    {"=VDB(2400,0,10,0,10,2,TRUE)", 2142.30196224, 1e-9},
                    {"=VDB(2400,300,10,5,4)", num(), 1e-9},
                    {"=VDB(2400,300,10,0,11)", num(), 1e-9},
                });
}

// Period 0 is the partial first year: 134 of 366 days of the yearly 360 give 131.80 for AMORLINC.
// AMORDEGRC raises the rate to 0.15 * 2.5 = 0.375 and rounds each amount, so period 0 takes 330
// and period 1 takes (2400 - 330) * 0.375, rounded to 776.
TEST(DepreciationFunctions, FrenchSchedules) {
  MapContext ctx;
  runCases(
      ctx,
      {
          {"=AMORDEGRC(2400,DATE(2008,8,19),DATE(2008,12,31),300,1,0.15,1)", 776.0, 1e-9},
          {"=AMORLINC(2400,DATE(2008,8,19),DATE(2008,12,31),300,1,0.15,1)", 360.0, 1e-9},
          {"=AMORLINC(2400,DATE(2008,8,19),DATE(2008,12,31),300,0,0.15,1)", 131.803278688525, 1e-9},
          {"=AMORLINC(2400,DATE(2008,8,19),DATE(2008,12,31),300,1,0.15,2)", num(), 1e-9},
          {"=AMORDEGRC(2400,DATE(2008,12,31),DATE(2008,8,19),300,1,0.15,1)", num(), 1e-9},
          // A life (1 / rate) of 4.5 years has no coefficient.
          {"=AMORDEGRC(2400,DATE(2008,8,19),DATE(2008,12,31),300,1,1/4.5,1)", num(), 1e-9},
      });
}
