// Modified internal rate of return, compounding schedules, even-principal interest, growth
// periods and fractional price quotes.
#include <gtest/gtest.h>

#include "function_table.hpp"

using namespace tavro;
using namespace tavro::testing;

namespace {
Value num() {
  return err(ErrorCode::Num);
}
}  // namespace

TEST(InvestmentReturnFunctions, ModifiedReturnAndSchedules) {
  MapContext ctx;
  fillColumn(ctx, "A", 1, {-120000.0, 39000.0, 30000.0, 21000.0, 37000.0, 46000.0});
  fillColumn(ctx, "B", 1, {0.09, 0.11, 0.1});
  fillColumn(ctx, "C", 1, {-5.0, 4.0});
  fillColumn(ctx, "D", 1, {0.09, txt("x")});
  fillColumn(ctx, "E", 1, {10.0, 20.0});
  runCases(ctx, {
                    {"=MIRR(A1:A6,0.1,0.12)", 0.126094130365299, 1e-9},
                    {"=MIRR(A1:A4,0.1,0.12)", -0.0480446552, 1e-9},
                    // A finance rate of -100% still discounts the first outflow by nothing.
                    {"=MIRR(C1:C2,-1,0.2)", -0.2, 1e-9},
                    {"=MIRR(E1:E2,0.1,0.1)", err(ErrorCode::Div0), 1e-9},
                    {"=MIRR(A1,0.1,0.1)", err(ErrorCode::Div0), 1e-9},
                    {"=FVSCHEDULE(1,B1:B3)", 1.33089, 1e-9},
                    // Blank cells count as no growth; texts are refused.
                    {"=FVSCHEDULE(1,B1:B4)", 1.33089, 1e-9},
                    {"=FVSCHEDULE(1,D1:D2)", err(ErrorCode::Value), 1e-9},
                    {"=ISPMT(0.1/12,1,36,8000000)", -64814.8148148148, 1e-9},
                    {"=ISPMT(0.1,1,0,100)", err(ErrorCode::Div0), 1e-9},
                    {"=PDURATION(0.025,2000,2200)", 3.85986616262266, 1e-9},
                    {"=PDURATION(0,2000,2200)", num(), 1e-9},
                    {"=PDURATION(0.025,-2000,2200)", num(), 1e-9},
                });
}

TEST(InvestmentReturnFunctions, FractionalQuotes) {
  MapContext ctx;
  runCases(ctx, {
                    {"=DOLLARDE(1.02,16)", 1.125, 1e-12},
                    {"=DOLLARDE(1.1,32)", 1.3125, 1e-12},
                    {"=DOLLARFR(1.125,16)", 1.02, 1e-12},
                    {"=DOLLARFR(1.125,32)", 1.04, 1e-12},
                    {"=DOLLARFR(-1.125,16)", -1.02, 1e-12},
                    // The fraction is truncated; below 1 it divides by zero, negative is refused.
                    {"=DOLLARDE(1.02,16.9)", 1.125, 1e-12},
                    {"=DOLLARDE(1.02,0.5)", err(ErrorCode::Div0), 1e-12},
                    {"=DOLLARFR(1.02,-1)", num(), 1e-12},
                    {"=DOLLARFR(\"a\",16)", err(ErrorCode::Value), 1e-12},
                });
}
