// MMULT, MINVERSE, MDETERM and MUNIT.
#include <gtest/gtest.h>

#include "function_table.hpp"

using namespace tavro;
using namespace tavro::testing;

namespace {

constexpr double kTol = 1e-12;
const Value kValue = makeError(ErrorCode::Value);
const Value kNum = makeError(ErrorCode::Num);

TEST(Matrices, Functions) {
  MapContext ctx;
  ctx.set("A1", 1.0);
  ctx.set("B1", 2.0);
  ctx.set("A2", 3.0);  // B2 blank
  ctx.set("C1", txt("4"));
  runCases(ctx, {
      {"=MMULT({1,2;3,4},{5;6})", arr(2, 1, {17.0, 39.0})},
      {"=MMULT({1,2},{3;4})", 11.0},
      {"=MMULT({1,2},{3,4})", kValue},
      {"=MMULT(A1:B2,{1;1})", kValue},  // a blank element
      {"=MMULT(C1,1)", kValue},         // a text element
      {"=MMULT({1,2},{1;1/0})", err(ErrorCode::Div0)},
      {"=MMULT({1E308,1E308},{10;1})", kNum},
      {"=MMULT({1E16,1,-1E16},{1;1;1})", 1.0},  // compensated sum
      {"=MMULT({1})", kValue},
      {"=MDETERM({1,2;3,4})", -2.0, kTol},
      {"=MDETERM({2,0,0;0,3,0;0,0,4})", 24.0, kTol},
      {"=MDETERM({1,2;2,4})", 0.0},
      {"=MDETERM({0,0;1,2})", 0.0},
      {"=MDETERM({7})", 7.0},
      {"=MDETERM({1,2})", kValue},
      {"=MDETERM({0,1;1,0})", -1.0, kTol},
      {"=MINVERSE({4,7;2,6})", arr(2, 2, {0.6, -0.7, -0.2, 0.4}), kTol},
      {"=MINVERSE({0,1;1,0})", arr(2, 2, {0.0, 1.0, 1.0, 0.0})},
      {"=MINVERSE({1,2;2,4})", kNum},
      {"=MINVERSE({2})", 0.5},
      {"=MINVERSE({1,2,3})", kValue},
      {"=MMULT(MINVERSE({2,1,1;1,3,2;1,0,0}),{2,1,1;1,3,2;1,0,0})",
       arr(3, 3, {1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0}), 1e-12},
      {"=MUNIT(2)", arr(2, 2, {1.0, 0.0, 0.0, 1.0})},
      {"=MUNIT(1)", 1.0},
      {"=MUNIT(0)", kValue},
      {"=MUNIT(1.5)", kValue},
      {"=MUNIT(201)", kNum},
      {"=MUNIT()", kValue},
  });
}

TEST(Matrices, SizeLimits) {
  MapContext ctx;
  // A column of 201 ones in A1:A201 and a row of 201 ones in row 300.
  for (int i = 0; i < 201; ++i) {
    ctx.cells[{"sheet1", i, 0}] = MapContext::Cell{1.0, {}};
    ctx.cells[{"sheet1", 299, i}] = MapContext::Cell{1.0, {}};
  }
  runCases(ctx, {
      {"=MDETERM(MUNIT(200))", 1.0},
      {"=MMULT(A300:GS300,A1:A201)", 201.0},
      {"=MMULT(A1:A201,A300:GS300)", kValue},  // 40401 results
  });
  Value big = ctx.eval("=MMULT(A1:A200,A300:GR300)");  // exactly 40000 results is allowed
  ASSERT_TRUE(isArray(big));
  EXPECT_EQ(std::get<ArrayPtr>(big)->values.size(), 40000u);
}

}  // namespace
