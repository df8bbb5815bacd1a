// Conditional aggregation and its criteria as formula tables.
#include <gtest/gtest.h>

#include "function_table.hpp"

using namespace tavro;
using namespace tavro::testing;

namespace {

// Mixes numbers, numeric text, a logical, gaps and an error, so each kind can be met by the
// criteria. The expected values below depend on these exact rows.
MapContext criteriaBook() {
  MapContext ctx;
  fillColumn(ctx, "A", 1, {1.0, txt("2"), true});  // A4 empty
  ctx.set("A5", 5.0);
  fillColumn(ctx, "B", 1, {txt("Apple"), txt("apple"), txt("Banana")});  // B4 empty
  ctx.set("B5", 3.0);
  fillColumn(ctx, "C", 1, {10.0, 20.0, 30.0, 40.0, 50.0});
  fillColumn(ctx, "D", 1, {1.0, err(ErrorCode::Div0), 3.0});
  // All values are negative, so a maximum that started from zero would show.
  fillColumn(ctx, "E", 1, {-5.0, -7.0, -1.0});
  return ctx;
}

TEST(ConditionalAggregation, CriteriaForms) {
  MapContext ctx = criteriaBook();
  // In column A, ">1" finds the text "2" and the 5, and TRUE finds both the logical and the number
  // 1. A space after the operator is ignored before a number but belongs to a text: nothing equals
  // " apple", so all five cells differ from it. Wildcards also match the text of a number, as "1*"
  // finds 10.
  runCases(ctx, {
      {"=COUNTIF(C1:C5,\">20\")", 3.0}, {"=COUNTIF(C1:C5,\">=20\")", 4.0}, {"=COUNTIF(C1:C5,\"<=20\")", 2.0},
      {"=COUNTIF(C1:C5,\"<>30\")", 4.0}, {"=COUNTIF(C1:C5,20)", 1.0}, {"=COUNTIF(C1:C5,\"20\")", 1.0},
      // Numeric text compares as a number; the blank A4 reads as the empty text.
      {"=COUNTIF(A1:A5,\">1\")", 2.0}, {"=COUNTIF(A1:A5,\"2\")", 1.0}, {"=COUNTIF(A1:A5,TRUE)", 2.0},
      {"=COUNTIF(B1:B5,\"a*\")", 2.0}, {"=COUNTIF(B1:B5,\"APPLE\")", 2.0}, {"=COUNTIF(B1:B5,\"?anana\")", 1.0},
      {"=COUNTIF(B1:B5,\"*an*\")", 1.0}, {"=COUNTIF(B1:B5,\"b?\")", 0.0}, {"=COUNTIF(C1:C5,\"1*\")", 1.0},
      {"=COUNTIF(B1:B5,\"<>\")", 4.0}, {"=COUNTIF(B1:B5,\"=\")", 1.0}, {"=COUNTIF(B1:B5,\">b\")", 1.0},
      {"=COUNTIF(B1:B5,\"=apple\")", 2.0}, {"=COUNTIF(B1:B5,\"<> apple\")", 5.0},
      {"=COUNTIF(C1:C5,\"> 25\")", 3.0}, {"=COUNTIF(C3,30)", 1.0},
      // Errors in the range or the criterion are the result.
      {"=COUNTIF(D1:D3,1)", err(ErrorCode::Div0)}, {"=COUNTIF(C1:C5,1/0)", err(ErrorCode::Div0)},
      {"=COUNTIF(Nope!A1:A3,1)", err(ErrorCode::Ref)},
  });
}

TEST(ConditionalAggregation, SumAndAverageIf) {
  MapContext ctx = criteriaBook();
  // Pairing follows reading order: for "<25" the first two cells match and pair with C4 and D4,
  // not C5, which gives 40 + 0. In the first average the rows with text or a number in column B
  // supply 1, "2", TRUE and 5; the logical is left out, so the result is 8 / 3.
  runCases(ctx, {
      {"=SUMIF(B1:B5,\"apple\",C1:C5)", 30.0}, {"=SUMIF(C1:C5,\">=30\")", 120.0},
      // A numeric text adds its number, a logical 1.
      {"=SUMIF(B1:B5,\"a*\",A1:A5)", 3.0}, {"=SUMIF(C1:C5,\"<40\",A1:A5)", 4.0},
      // Pairing by position: a shorter sum range adds nothing past its end.
      {"=SUMIF(C1:C5,\">0\",A1:A2)", 3.0}, {"=SUMIF(C1:C5,\"<25\",C4:D5)", 40.0},
      {"=SUMIF(C1:C5,\">0\",D1:D3)", err(ErrorCode::Div0)}, {"=SUMIF(C1:C5,\"zzz\")", 0.0},
      // Blanks and logicals do not enter averages.
      {"=AVERAGEIF(B1:B5,\"<>\",A1:A5)", 8.0 / 3.0, 1e-15}, {"=AVERAGEIF(C1:C5,\">100\")", err(ErrorCode::Div0)},
      {"=AVERAGEIF(C1:C5,\">=40\")", 45.0}, {"=AVERAGEIF(B1:B5,\"=\",A1:A5)", err(ErrorCode::Div0)},
  });
}

TEST(ConditionalAggregation, MultipleCriteria) {
  MapContext ctx = criteriaBook();
  // All ranges must have the same size here, unlike the sum range of SUMIF. A blank passes
  // "<>banana", so the first SUMIFS adds 10, 20 and 40. When nothing matches, MAXIFS gives 0 but
  // AVERAGEIFS a division error.
  runCases(ctx, {
      {"=COUNTIFS(B1:B5,\"a*\",C1:C5,\">10\")", 1.0}, {"=COUNTIFS(C1:C5,\">0\")", 5.0},
      {"=COUNTIFS(B1:B5,\"a*\",C1:C4,\">10\")", err(ErrorCode::Value)}, {"=COUNTIFS(B1:B5)", err(ErrorCode::Value)},
      {"=COUNTIFS()", err(ErrorCode::Value)}, {"=COUNTIFS(D1:D3,1,C1:C3,1)", err(ErrorCode::Div0)},
      {"=SUMIFS(C1:C5,B1:B5,\"<>banana\",C1:C5,\"<50\")", 70.0}, {"=SUMIFS(C1:C5,B1:B5,\"a*\")", 30.0},
      {"=SUMIFS(C1:C4,B1:B5,\"a*\")", err(ErrorCode::Value)}, {"=SUMIFS(C1:C5,B1:B5)", err(ErrorCode::Value)},
      {"=SUMIFS(D1:D3,C1:C3,\">0\")", err(ErrorCode::Div0)},
      {"=AVERAGEIFS(C1:C5,B1:B5,\"a*\")", 15.0}, {"=AVERAGEIFS(C1:C5,B1:B5,\"x\")", err(ErrorCode::Div0)},
      {"=MAXIFS(C1:C5,B1:B5,\"a*\")", 20.0}, {"=MINIFS(C1:C5,B1:B5,\"a*\")", 10.0},
      {"=MAXIFS(C1:C5,B1:B5,\"zzz\")", 0.0}, {"=MINIFS(E1:E3,C1:C3,\">0\")", -7.0},
      {"=MAXIFS(E1:E3,C1:C3,\">0\")", -1.0}, {"=MAXIFS(C1:C5,B1:B5)", err(ErrorCode::Value)},
      {"=MAXIFS(C1:C5)", err(ErrorCode::Value)}, {"=MINIFS(C1:C3,C1:C5,\">0\")", err(ErrorCode::Value)},
  });
}

}  // namespace
