// Logic and the LAMBDA-based array functions as formula tables.
#include <gtest/gtest.h>

#include "function_table.hpp"

using namespace tavro;
using namespace tavro::testing;

namespace {

// Checks conditionals, logical connectives and the functions that call a LAMBDA per cell, row or
// column. Each test builds its own book of cells here and passes it with a table to runCases,
// which evaluates the formulas and compares scalars or whole arrays. The rows carry no tolerance,
// so results must match exactly, including which error comes out and where it sits in an array.
MapContext logicBook() {
  MapContext ctx;
  fillColumn(ctx, "C", 1, {10.0, 20.0, 30.0, 40.0, 50.0});
  // The error sits between two numbers so that a range can show both behaviours: AND over D1:D3
  // returns it, while MAP hands it to the lambda, where IFERROR turns the column into 1, 0, 3.
  fillColumn(ctx, "D", 1, {1.0, err(ErrorCode::Div0), 3.0});
  fillColumn(ctx, "E", 1, {txt("abc"), txt("FALSE"), true});
  // H1:I2 reads 1, 2 over 3, 4, so a mix-up of rows and columns shows: row sums are 3 and 7,
  // column sums 4 and 6. SCAN's running sums 1, 3, 6, 10 fix the order as row by row.
  ctx.set("H1", 1.0);
  ctx.set("I1", 2.0);
  ctx.set("H2", 3.0);
  ctx.set("I2", 4.0);
  return ctx;
}

// An error in a branch that is not chosen must not surface, so IFS(0,1/0,1,7) is 7. An error in a
// tested condition or case value does, even when a later case would match, as in
// SWITCH(2,1/0,1,2,5). IFERROR replaces errors element by element: 1, 0, 3 sums to 4.
TEST(Logic, Conditionals) {
  MapContext ctx = logicBook();
  runCases(ctx, {
      {"=IFS(FALSE,1,TRUE,2)", 2.0}, {"=IFS(FALSE,1)", err(ErrorCode::NA)}, {"=IFS(1)", err(ErrorCode::Value)},
      {"=IFS(1,2,3)", err(ErrorCode::Value)}, {"=IFS(1/0,1)", err(ErrorCode::Div0)}, {"=IFS(\"abc\",5)", 5.0},
      {"=IFS(0,1/0,1,7)", 7.0}, {"=SUM(IFS(TRUE,C1:C3))", 60.0},
      {"=IFERROR(1/0,\"x\")", txt("x")}, {"=IFERROR(5,\"x\")", 5.0}, {"=IFERROR(D2,D1:D3)", 1.0},
      {"=SUM(IFERROR(C1:C3,0))", 60.0}, {"=SUM(IFERROR({1,2,3}/{1,0,1},0))", 4.0},
      {"=IFERROR({1,2}/{0,1},\"x\")", arr(1, 2, {txt("x"), 2.0})}, {"=IFNA({1,2}/{0,1},9)", arr(1, 2, {err(ErrorCode::Div0), 2.0})}, {"=IFERROR(\"#N/A\",1)", 1.0},
      {"=IFNA(NA(),1)", 1.0}, {"=IFNA(1/0,1)", err(ErrorCode::Div0)}, {"=IFNA(2,1)", 2.0},
      {"=SWITCH(2,1,\"a\",2,\"b\")", txt("b")}, {"=SWITCH(3,1,\"a\",\"d\")", txt("d")},
      {"=SWITCH(3,1,\"a\")", err(ErrorCode::NA)}, {"=SWITCH(1,2)", err(ErrorCode::Value)},
      {"=SWITCH(\"A\",\"a\",1)", 1.0}, {"=SWITCH(1/0,1,2)", err(ErrorCode::Div0)}, {"=SWITCH(1,\"1\",2,3)", 2.0},
      {"=SWITCH(TRUE,1,\"one\",\"none\")", txt("one")}, {"=SWITCH(2,1/0,1,2,5)", err(ErrorCode::Div0)},
      {"=SWITCH(1,1,1/0,2)", err(ErrorCode::Div0)}, {"=SWITCH(C1:C2,10,\"ten\")", txt("ten")},
  });
}

// XOR is true for an odd number of true inputs, so two give FALSE and three give TRUE. An error
// wins over a deciding value: OR(1/0,TRUE) is not TRUE.
TEST(Logic, Connectives) {
  MapContext ctx = logicBook();
  runCases(ctx, {
      {"=AND(\"abc\",TRUE)", true}, {"=AND()", true}, {"=OR()", false}, {"=AND(TRUE,FALSE)", false},
      {"=OR(FALSE,1)", true}, {"=OR(1/0,TRUE)", err(ErrorCode::Div0)}, {"=AND(D1:D3)", err(ErrorCode::Div0)},
      {"=AND(C1:C5)", true}, {"=OR(F1:F5)", false}, {"=AND(E1:E3)", false}, {"=OR(E2)", false},
      {"=XOR(TRUE,TRUE)", false}, {"=XOR(TRUE,TRUE,TRUE)", true}, {"=XOR()", false}, {"=XOR(C1:C2,0)", false},
      {"=AND(Nope!A1:A2)", err(ErrorCode::Ref)},
      {"=NOT(0)", true}, {"=NOT()", true}, {"=NOT(\"abc\")", false}, {"=NOT(\" false \")", true},
      {"=NOT(1/0)", err(ErrorCode::Div0)},
  });
}

// The lambda's parameter count must fit the call, or the whole result is "#VALUE!". A lambda that
// returns several cells fails only in its own element, with "#CALC!" in MAP and "#VALUE!" in SCAN;
// the one-cell range H1:H1 passes as a value. MAKEARRAY counts from 1, so its first element is 1 *
// 10 + 1 = 11.
TEST(Logic, LambdaArrays) {
  MapContext ctx = logicBook();
  runCases(ctx, {
      {"=MAP(C1:C3,LAMBDA(x,x*2))", arr(3, 1, {20.0, 40.0, 60.0})},
      {"=MAP(C1:C2,C4:C5,LAMBDA(a,b,a+b))", arr(2, 1, {50.0, 70.0})},
      {"=MAP(H1:I2,LAMBDA(x,x*x))", arr(2, 2, {1.0, 4.0, 9.0, 16.0})},
      {"=MAP(C1:C2,LAMBDA(a,b,a))", err(ErrorCode::Value)}, {"=MAP(C1:C2,C1:C3,LAMBDA(a,b,a))", err(ErrorCode::Value)},
      {"=MAP(C1:C2)", err(ErrorCode::Value)}, {"=MAP(C1:C2,5)", err(ErrorCode::Value)},
      {"=MAP(C1:C2,LAMBDA(x,H1:I1))", arr(2, 1, {err(ErrorCode::Calc), err(ErrorCode::Calc)})},
      {"=MAP(C1:C2,LAMBDA(x,H1:H1))", arr(2, 1, {1.0, 1.0})},
      {"=MAP(D1:D3,LAMBDA(x,IFERROR(x,0)))", arr(3, 1, {1.0, 0.0, 3.0})},
      {"=BYROW(H1:I2,LAMBDA(r,SUM(r)))", arr(2, 1, {3.0, 7.0})}, {"=BYCOL(H1:I2,LAMBDA(c,SUM(c)))", arr(1, 2, {4.0, 6.0})},
      {"=BYROW(H1:I2,LAMBDA(r,r))", arr(2, 1, {err(ErrorCode::Calc), err(ErrorCode::Calc)})},
      {"=BYCOL(H1:I2,LAMBDA(c,MAX(c)))", arr(1, 2, {3.0, 4.0})},
      {"=BYROW(H1:I2,1)", err(ErrorCode::Value)}, {"=BYROW(H1:I2,LAMBDA(a,b,a))", err(ErrorCode::Value)},
      {"=REDUCE(0,H1:I2,LAMBDA(a,b,a+b))", 10.0}, {"=REDUCE(1,H1:I2,LAMBDA(a,b,a*b))", 24.0},
      {"=REDUCE(,C1:C2,LAMBDA(a,b,a+b))", 30.0}, {"=REDUCE(0,H1:I2,LAMBDA(a,a))", err(ErrorCode::Value)},
      {"=REDUCE(0,H1:I2)", err(ErrorCode::Value)},
      {"=SCAN(0,H1:I2,LAMBDA(a,b,a+b))", arr(2, 2, {1.0, 3.0, 6.0, 10.0})},
      {"=SCAN(\"\",H1:I1,LAMBDA(a,b,a&b))", arr(1, 2, {txt("1"), txt("12")})},
      {"=SCAN(0,C1:C2,LAMBDA(a,b,H1:I1))", arr(2, 1, {err(ErrorCode::Value), err(ErrorCode::Value)})},
      {"=MAKEARRAY(2,3,LAMBDA(r,c,r*10+c))", arr(2, 3, {11.0, 12.0, 13.0, 21.0, 22.0, 23.0})},
      {"=MAKEARRAY(1.9,1,LAMBDA(r,c,r))", arr(1, 1, {1.0})}, {"=MAKEARRAY(0,1,LAMBDA(r,c,1))", err(ErrorCode::Value)},
      {"=MAKEARRAY(1000,1000,LAMBDA(r,c,1))", err(ErrorCode::Value)},
      {"=MAKEARRAY(2,2,LAMBDA(r,1))", err(ErrorCode::Value)}, {"=MAKEARRAY(1/0,2,LAMBDA(r,c,1))", err(ErrorCode::Div0)},
  });
}

}  // namespace
