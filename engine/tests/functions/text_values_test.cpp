// Currency and fixed-decimal texts, and values and arrays written as text.
#include <gtest/gtest.h>

#include "function_table.hpp"

using namespace tavro;
using namespace tavro::testing;

// Two decimals are the default, and a negative count rounds left of the point: 1234.567 with -2
// becomes 1,200. DOLLAR puts negatives in brackets, FIXED uses a minus and drops it when rounding
// leaves zero. TRUE as third argument of FIXED removes the grouping commas.
TEST(TextValueFunctions, DollarAndFixed) {
  MapContext ctx;
  runCases(ctx, {
                    {"=DOLLAR(1234.567)", txt("$1,234.57")},
                    {"=DOLLAR(1234.567,-2)", txt("$1,200")},
                    {"=DOLLAR(-1234.567,-2)", txt("($1,200)")},
                    {"=DOLLAR(-0.123,4)", txt("($0.1230)")},
                    {"=DOLLAR(99.888)", txt("$99.89")},
                    {"=DOLLAR(1234567.891,0)", txt("$1,234,568")},
                    {"=DOLLAR(1,128)", err(ErrorCode::Value)},
                    {"=FIXED(1234.567,1)", txt("1,234.6")},
                    {"=FIXED(1234.567,-1)", txt("1,230")},
                    {"=FIXED(-1234.567,-1,TRUE)", txt("-1230")},
                    {"=FIXED(44.332)", txt("44.33")},
                    {"=FIXED(0.5,0)", txt("1")},
                    {"=FIXED(-0.004,2)", txt("0.00")},
                    {"=FIXED(\"x\")", err(ErrorCode::Value)},
                });
}

// Errors are written out as text instead of being returned. Format 1 quotes texts and doubles
// their inner quotes; in arrays it also puts commas between columns and semicolons between rows.
// The empty A3 therefore leaves nothing after the last semicolon. Formats other than 0 and 1 are
// refused.
TEST(TextValueFunctions, ValuesAndArraysAsText) {
  MapContext ctx;
  ctx.set("A1", 12.0);
  ctx.set("B1", std::string("say \"hi\""));
  ctx.set("A2", true);
  ctx.set("B2", makeError(ErrorCode::Div0));
  runCases(ctx, {
                    {"=VALUETOTEXT(A1)", txt("12")},
                    {"=VALUETOTEXT(B1)", txt("say \"hi\"")},
                    {"=VALUETOTEXT(B1,1)", txt("\"say \"\"hi\"\"\"")},
                    {"=VALUETOTEXT(B2)", txt("#DIV/0!")},
                    {"=VALUETOTEXT(A1,2)", err(ErrorCode::Value)},
                    {"=ARRAYTOTEXT(A1:B2)", txt("12, say \"hi\", true, #DIV/0!")},
                    {"=ARRAYTOTEXT(A1:B2,1)", txt("{12,\"say \"\"hi\"\"\";true,#DIV/0!}")},
                    {"=ARRAYTOTEXT(A1:A3,1)", txt("{12;true;}")},
                    {"=ARRAYTOTEXT(A1:B2,-1)", err(ErrorCode::Value)},
                });
}
