// FORECAST.ETS and its companions: series preparation, season detection and the forecasts.
#include <gtest/gtest.h>

#include <cmath>

#include "function_table.hpp"

using namespace tavro;
using namespace tavro::testing;

namespace {

// Dates 1..n in column A, values in column B.
void series(MapContext& ctx, int n, double (*f)(int)) {
  // Row number and date coincide, so tests can name the range B1:Bn directly. The values come
  // through a plain function pointer, which only a lambda without captures converts to.
  for (int t = 1; t <= n; ++t) {
    ctx.set("A" + std::to_string(t), double(t));
    ctx.set("B" + std::to_string(t), f(t));
  }
}

}  // namespace

TEST(SmoothingForecast, StraightLineContinues) {
  MapContext ctx;
  // At 15 the line gives 3 * 15 + 5 = 50, and at 13.5 it gives 45.5, so a target between two steps
  // must be handled as well.
  series(ctx, 12, [](int t) { return 3.0 * t + 5; });
  // An exact line leaves no residuals: the root mean squared error (statistic 7) and the
  // confidence interval are both 0. Statistic 8 is the step of the timeline, and a season length
  // of 1 means that no season was found.
  runCases(ctx,
           {
               {"=FORECAST.ETS(15,B1:B12,A1:A12)", 50.0},
               {"=FORECAST.ETS(13.5,B1:B12,A1:A12)", 45.5},
               {"=FORECAST.ETS.SEASONALITY(B1:B12,A1:A12)", 1.0},
               {"=FORECAST.ETS.STAT(B1:B12,A1:A12,7)", 0.0},
               {"=FORECAST.ETS.STAT(B1:B12,A1:A12,8)", 1.0},
               {"=FORECAST.ETS.CONFINT(15,B1:B12,A1:A12)", 0.0},
           },
           1e-6);
}

TEST(SmoothingForecast, SeasonIsDetectedAndRepeated) {
  MapContext ctx;
  // A rising series with a pattern of four.
  series(ctx, 24, [](int t) {
    // The four offsets sum to 0, so they don't shift the trend.
    static const double pattern[] = {10, -4, 6, -12};
    // Dates start at 1, hence t - 1. Date 25 falls on the first offset, 100 + 50 + 10 = 160, and
    // date 28 on the last, 100 + 56 - 12 = 144.
    return 100 + 2.0 * t + pattern[(t - 1) % 4];
  });
  runCases(ctx,
           {
               {"=FORECAST.ETS.SEASONALITY(B1:B24,A1:A24)", 4.0},
               {"=FORECAST.ETS(25,B1:B24,A1:A24)", 160.0},
               {"=FORECAST.ETS(28,B1:B24,A1:A24)", 144.0},
               {"=FORECAST.ETS(28,B1:B24,A1:A24,4)", 144.0},
           },
           1e-6);
  // The smoothing weight comes out of a fit, so only its valid range from 0 to 1 is checked, not a
  // value.
  Value alpha = ctx.eval("=FORECAST.ETS.STAT(B1:B24,A1:A24,1)");
  ASSERT_TRUE(isNumber(alpha));
  EXPECT_GE(std::get<double>(alpha), 0.0);
  EXPECT_LE(std::get<double>(alpha), 1.0);
  // A wider confidence level gives a wider interval.
  Value narrow = ctx.eval("=FORECAST.ETS.CONFINT(30,B1:B24,A1:A24,0.5)");
  Value wide = ctx.eval("=FORECAST.ETS.CONFINT(30,B1:B24,A1:A24,0.99)");
  ASSERT_TRUE(isNumber(narrow) && isNumber(wide));
  // Equality is allowed because the series follows its pattern exactly, and both intervals may
  // shrink to almost nothing.
  EXPECT_LE(std::get<double>(narrow), std::get<double>(wide));
}

TEST(SmoothingForecast, TimelinePreparation) {
  MapContext ctx;
  // Dates out of order with a gap at 4 and two points on date 6.
  const double dates[] = {3, 1, 2, 5, 6, 6, 7, 8};
  // Date 6 averages 50 and 70 to 60, and the gap at 4 lies midway between 30 and 50, so it becomes
  // 40. Every date then has ten times its number as value.
  const double values[] = {30, 10, 20, 50, 50, 70, 70, 80};
  for (int i = 0; i < 8; ++i) {
    ctx.set("A" + std::to_string(i + 1), dates[i]);
    ctx.set("B" + std::to_string(i + 1), values[i]);
  }
  // The argument after the statistic number is the season, where 0 asks for none, and the next
  // chooses how gaps are filled: 1 interpolates, 0 inserts zeros.
  runCases(ctx,
           {
               // Averaged on date 6 and interpolated at 4: a straight line of slope 10.
               {"=FORECAST.ETS(10,B1:B8,A1:A8,0)", 100.0},
               {"=FORECAST.ETS.STAT(B1:B8,A1:A8,8,0)", 1.0},
               // The same series with the gap read as zero no longer lies on a line.
               {"=FORECAST.ETS.STAT(B1:B8,A1:A8,7,0,1)", 0.0},
           },
           1e-6);
  // Filling with zero puts a 0 between 30 and 50, which no straight line fits, so the error must
  // be well above the rounding level. The bound of 1 is loose because the exact figure depends on
  // the fitted weights.
  Value zeroFilled = ctx.eval("=FORECAST.ETS.STAT(B1:B8,A1:A8,7,0,0)");
  ASSERT_TRUE(isNumber(zeroFilled));
  EXPECT_GT(std::get<double>(zeroFilled), 1.0);
}

TEST(SmoothingForecast, DomainErrors) {
  MapContext ctx;
  series(ctx, 10, [](int t) { return double(t * t); });
  ctx.set("C1", 1.0);
  ctx.set("C2", 2.0);
  // The steps are 1 and then 1.5, so the timeline has no constant step.
  ctx.set("C3", 3.5);
  ctx.set("D1", std::string("text"));
  // The rest of column E is blank, yet the result must be this error and not a complaint about
  // missing values.
  ctx.set("E4", makeError(ErrorCode::NA));
  // Each row breaks one rule: target 5 lies inside the history, a season of 6 lacks two full
  // cycles in ten points, and 8761 is one past the longest season. Gap filling takes 0 or 1 and
  // averaging modes end at 7. In the last row, dates 3 to 8 are absent, 6 of 10 points.
  runCases(ctx, {
                    {"=FORECAST.ETS(12,B1:B10,A1:A9)", err(ErrorCode::NA)},
                    {"=FORECAST.ETS(12,B1:B3,C1:C3)", err(ErrorCode::Num)},
                    {"=FORECAST.ETS(5,B1:B10,A1:A10)", err(ErrorCode::Num)},
                    {"=FORECAST.ETS(12,B1:B10,A1:A10,-1)", err(ErrorCode::Num)},
                    {"=FORECAST.ETS(12,B1:B10,A1:A10,8761)", err(ErrorCode::Num)},
                    {"=FORECAST.ETS(12,B1:B10,A1:A10,6)", err(ErrorCode::Num)},
                    {"=FORECAST.ETS(12,B1:B10,A1:A10,1,2)", err(ErrorCode::Num)},
                    {"=FORECAST.ETS(12,B1:B10,A1:A10,1,1,8)", err(ErrorCode::Num)},
                    {"=FORECAST.ETS(\"x\",B1:B10,A1:A10)", err(ErrorCode::Value)},
                    {"=FORECAST.ETS(12,B1:B10,D1:D10)", err(ErrorCode::Value)},
                    {"=FORECAST.ETS(12,B1:B10,A1:A10,1/0)", err(ErrorCode::Div0)},
                    {"=FORECAST.ETS(12,E1:E10,A1:A10)", err(ErrorCode::NA)},
                    {"=FORECAST.ETS.CONFINT(12,B1:B10,A1:A10,1)", err(ErrorCode::Num)},
                    {"=FORECAST.ETS.CONFINT(12,B1:B10,A1:A10,0)", err(ErrorCode::Num)},
                    {"=FORECAST.ETS.STAT(B1:B10,A1:A10,9)", err(ErrorCode::Num)},
                    {"=FORECAST.ETS.STAT(B1:B10,A1:A10,0)", err(ErrorCode::Num)},
                    {"=FORECAST.ETS.SEASONALITY(B1:B10)", err(ErrorCode::Value)},
                    // More than 30% of the points missing.
                    {"=FORECAST.ETS(30,{1,2,3,4},{1,2,9,10})", err(ErrorCode::Num)},
                });
}
