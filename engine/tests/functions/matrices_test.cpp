// MMULT, MINVERSE, MDETERM and MUNIT.
#include <gtest/gtest.h>

#include "function_table.hpp"
#include "tavro/address.hpp"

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
  // Matrices as blocks of cells, given row by row from their top-left corner.
  auto block = [&](const char* topLeft, int32_t cols, std::vector<Value> values) {
    CellPoint p = *parseCellRef(topLeft);
    for (size_t i = 0; i < values.size(); ++i)
      ctx.cells[{"sheet1", p.row + int32_t(i) / cols, p.col + int32_t(i) % cols}] = MapContext::Cell{values[i], {}};
  };
  block("E10", 2, {1.0, 2.0, 3.0, 4.0});         // E10:F11
  block("G10", 1, {5.0, 6.0});                   // G10:G11
  block("H10", 1, {1.0, 1.0});                   // H10:H11
  block("E13", 2, {1.0, 2.0});                   // E13:F13
  block("G13", 1, {3.0, 4.0});                   // G13:G14
  block("H13", 1, {1.0, err(ErrorCode::Div0)});  // H13:H14
  block("E15", 2, {3.0, 4.0});                   // E15:F15
  block("E17", 2, {1e308, 1e308});               // E17:F17
  block("G17", 1, {10.0, 1.0});                  // G17:G18
  block("E20", 3, {1e16, 1.0, -1e16});           // E20:G20
  block("H20", 1, {1.0, 1.0, 1.0});              // H20:H22
  block("E24", 3, {2.0, 0.0, 0.0, 0.0, 3.0, 0.0, 0.0, 0.0, 4.0});  // E24:G26
  block("E28", 2, {1.0, 2.0, 2.0, 4.0});         // E28:F29 singular
  block("E31", 2, {0.0, 0.0, 1.0, 2.0});         // E31:F32 zero row
  block("E34", 2, {0.0, 1.0, 1.0, 0.0});         // E34:F35 needs a row swap
  block("E37", 2, {4.0, 7.0, 2.0, 6.0});         // E37:F38
  block("E40", 3, {2.0, 1.0, 1.0, 1.0, 3.0, 2.0, 1.0, 0.0, 0.0});  // E40:G42
  block("E44", 3, {1.0, 2.0, 3.0});              // E44:G44
  runCases(ctx, {
      {"=MMULT(E10:F11,G10:G11)", arr(2, 1, {17.0, 39.0})},
      {"=MMULT(E13:F13,G13:G14)", 11.0},
      {"=MMULT(E13:F13,E15:F15)", kValue},
      {"=MMULT(A1:B2,H10:H11)", kValue},  // a blank element
      {"=MMULT(C1,1)", kValue},         // a text element
      {"=MMULT(E13:F13,H13:H14)", err(ErrorCode::Div0)},
      {"=MMULT(E17:F17,G17:G18)", kNum},
      {"=MMULT(E20:G20,H20:H22)", 1.0},  // compensated sum
      {"=MMULT(1)", kValue},
      {"=MDETERM(E10:F11)", -2.0, kTol},
      {"=MDETERM(E24:G26)", 24.0, kTol},
      {"=MDETERM(E28:F29)", 0.0},
      {"=MDETERM(E31:F32)", 0.0},
      {"=MDETERM(7)", 7.0},
      {"=MDETERM(E13:F13)", kValue},
      {"=MDETERM(E34:F35)", -1.0, kTol},
      {"=MINVERSE(E37:F38)", arr(2, 2, {0.6, -0.7, -0.2, 0.4}), kTol},
      {"=MINVERSE(E34:F35)", arr(2, 2, {0.0, 1.0, 1.0, 0.0})},
      {"=MINVERSE(E28:F29)", kNum},
      {"=MINVERSE(2)", 0.5},
      {"=MINVERSE(E44:G44)", kValue},
      {"=MMULT(MINVERSE(E40:G42),E40:G42)",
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
