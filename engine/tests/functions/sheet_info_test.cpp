// SHEET, SHEETS and TRIMRANGE.
#include <gtest/gtest.h>

#include "function_table.hpp"

using namespace tavro;
using namespace tavro::testing;

TEST(SheetFunctions, PositionsAndCounts) {
  MapContext ctx;
  // The sheet the formulas are evaluated on. SHEET() and references without a sheet name resolve
  // against it, which is why they give 2.
  ctx.sheet = "Sheet2";
  // A span of sheets reports its first position in SHEET and its length in SHEETS. Names match
  // whatever their case. An error argument passes through instead of turning into "#N/A".
  runCases(ctx, {
                    {"=SHEET()", 2.0},
                    {"=SHEET(Sheet3!B2)", 3.0},
                    {"=SHEET(B2:C9)", 2.0},
                    {"=SHEET(\"sheet1\")", 1.0},
                    {"=SHEET(Sheet1:Sheet3!A1)", 1.0},
                    {"=SHEETS()", 3.0},
                    {"=SHEETS(A1)", 1.0},
                    {"=SHEETS(Sheet1:Sheet3!A1:B2)", 3.0},
                    // Values that name no sheet.
                    {"=SHEET(\"Nowhere\")", err(ErrorCode::NA)},
                    {"=SHEET(\"\")", err(ErrorCode::NA)},
                    {"=SHEET(0)", err(ErrorCode::NA)},
                    {"=SHEET(1/0)", err(ErrorCode::Div0)},
                    {"=SHEETS(5)", err(ErrorCode::Value)},
                    {"=SHEETS(1/0)", err(ErrorCode::Div0)},
                    {"=SHEET(A1,A2)", err(ErrorCode::Value)},
                });
}

TEST(SheetFunctions, TrimRange) {
  MapContext ctx;
  // Values in B3:C4 only.
  ctx.set("B3", 1.0);
  // Together with B3 this marks opposite corners: B4 and C3 are empty but lie inside the kept
  // rectangle. Text counts as content just as a number does.
  ctx.set("C4", std::string("x"));
  // The second argument trims rows and the third columns, with 1 for leading and 2 for trailing.
  // So (1,0) keeps rows 3 to 9, seven of them, and all five columns, while (2,2) keeps A1:C4. A
  // range with nothing in it has no remainder and gives "#REF!".
  runCases(ctx, {
                    {"=ROWS(TRIMRANGE(A1:E9))", 2.0},
                    {"=COLUMNS(TRIMRANGE(A1:E9))", 2.0},
                    {"=CELL(\"address\",TRIMRANGE(A1:E9))", txt("$B$3")},
                    // Leading only, trailing only, none.
                    {"=ROWS(TRIMRANGE(A1:E9,1,0))", 7.0},
                    {"=COLUMNS(TRIMRANGE(A1:E9,1,0))", 5.0},
                    {"=ROWS(TRIMRANGE(A1:E9,2,2))", 4.0},
                    {"=CELL(\"address\",TRIMRANGE(A1:E9,2,2))", txt("$A$1")},
                    {"=SUM(TRIMRANGE(A:A))", err(ErrorCode::Ref)},
                    {"=SUM(TRIMRANGE(B:B))", 1.0},
                    {"=ROWS(TRIMRANGE(B:C))", 2.0},
                    // Arrays are trimmed of blanks too.
                    {"=TRIMRANGE({1,2;3,4})", arr(2, 2, {1.0, 2.0, 3.0, 4.0})},
                    {"=TRIMRANGE(A1:A2)", err(ErrorCode::Ref)},
                    {"=TRIMRANGE(A1:E9,4)", err(ErrorCode::Value)},
                    {"=TRIMRANGE(A1:E9,\"x\")", err(ErrorCode::Value)},
                    {"=TRIMRANGE(1/0)", err(ErrorCode::Div0)},
                });
}
