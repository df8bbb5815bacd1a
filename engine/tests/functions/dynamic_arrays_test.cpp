// Dynamic-array functions as formula tables over small ranges and array literals.
#include <gtest/gtest.h>

#include "function_table.hpp"

using namespace tavro;
using namespace tavro::testing;

namespace {

// Evaluates formula strings against a small in-memory sheet and compares each result with an
// expected value. sheet() hands every test a fresh context with the same cells, so changing a cell
// there can alter what both tables must expect. runCases takes the rows in order; for an array it
// compares the row and column counts first and then the elements, which are listed row by row. No
// case gives a tolerance, so the numbers must match exactly.
Value na() { return err(ErrorCode::NA); }
Value bad() { return err(ErrorCode::Value); }

// A1:A4 10, "b", "#N/A", 2; B1:B4 "a", "A", 1, "1"; C1:D3 a 3 x 2 block; E1:E3 keys.
MapContext sheet() {
  MapContext ctx;
  // The text "#N/A" acts as an error value: SORT leaves it last in both directions, TOCOL with
  // mode 2 drops it, and WRAPROWS over A1:A4 returns the error alone instead of an array.
  fillColumn(ctx, "A", 1, {10.0, txt("b"), txt("#N/A"), 2.0});
  // "a" and "A" count as duplicates while the number 1 and the text "1" do not, so UNIQUE keeps
  // three of the four cells.
  fillColumn(ctx, "B", 1, {txt("a"), txt("A"), 1.0, txt("1")});
  fillColumn(ctx, "C", 1, {1.0, 2.0, 3.0});
  fillColumn(ctx, "D", 1, {txt("x"), txt("y"), txt("z")});
  fillColumn(ctx, "E", 1, {2.0, 3.0, 1.0});
  fillColumn(ctx, "F", 1, {true, false, true});
  ctx.set("G2", 5.0);  // G1 and G3 blank
  fillColumn(ctx, "H", 1, {3.0, 1.0});
  fillColumn(ctx, "N", 1, {txt("b"), txt("A"), txt("a")});
  // W and X are read together as rows: (1, a) and (1, A) match because case is ignored, and (2, a)
  // differs in W, so UNIQUE returns two rows.
  fillColumn(ctx, "W", 1, {1.0, 1.0, 2.0});
  fillColumn(ctx, "X", 1, {txt("a"), txt("A"), txt("a")});
  // These cells all lie in row 1 to form horizontal ranges, such as K1:M1 = 3, 1, 2 and T1:V1 = 1,
  // 1, 2. The list type is spelled out because a nested braced list cannot be deduced in a
  // range-based for.
  for (auto [a1, v] : std::initializer_list<std::pair<const char*, Value>>{
           {"I1", 1.0}, {"J1", 2.0}, {"K1", 3.0}, {"L1", 1.0}, {"M1", 2.0}, {"O1", 1.0}, {"P1", 1.0},
           {"Q1", 0.0}, {"R1", false}, {"S1", true}, {"T1", 1.0}, {"U1", 1.0}, {"V1", 2.0}})
    ctx.set(a1, v);
  return ctx;
}

}  // namespace

TEST(DynamicArrays, ShapesAndSequences) {
  MapContext ctx = sheet();
  // Negative counts and indexes work from the end, so CHOOSECOLS with -2 picks the first of two
  // columns. WRAPCOLS fills downwards: 1 to 5 in columns of two, padded with 0, reads 1 3 5 over 2
  // 4 0.
  runCases(ctx, {
      {"=SEQUENCE(2,3)", arr(2, 3, {1.0, 2.0, 3.0, 4.0, 5.0, 6.0})}, {"=SEQUENCE(0)", err(ErrorCode::Num)},
      {"=SEQUENCE(3,1,10,-5)", arr(3, 1, {10.0, 5.0, 0.0})}, {"=SEQUENCE(1000,1000)", err(ErrorCode::Num)},
      {"=TRANSPOSE(C1:D2)", arr(2, 2, {1.0, 2.0, txt("x"), txt("y")})}, {"=TRANSPOSE(G1:G2)", arr(1, 2, {txt(""), 5.0})},
      {"=TAKE(C1:D3,2)", arr(2, 2, {1.0, txt("x"), 2.0, txt("y")})}, {"=TAKE(C1:D3,-1)", arr(1, 2, {3.0, txt("z")})},
      {"=TAKE(C1:D3,,1)", arr(3, 1, {1.0, 2.0, 3.0})}, {"=TAKE(C1:D3,0)", bad()}, {"=TAKE(C1:D3,9,-1)", arr(3, 1, {txt("x"), txt("y"), txt("z")})},
      {"=DROP(C1:D3,1,1)", arr(2, 1, {txt("y"), txt("z")})}, {"=DROP(C1:D3,-2)", arr(1, 2, {1.0, txt("x")})},
      {"=DROP(C1:D3,3)", bad()}, {"=DROP(C1:D3,,-1)", arr(3, 1, {1.0, 2.0, 3.0})},
      {"=CHOOSECOLS(C1:D3,2,-2)", arr(3, 2, {txt("x"), 1.0, txt("y"), 2.0, txt("z"), 3.0})},
      {"=CHOOSEROWS(C1:D3,H1:H2)", arr(2, 2, {3.0, txt("z"), 1.0, txt("x")})}, {"=CHOOSEROWS(C1:D3,4)", bad()},
      {"=CHOOSECOLS(C1:D3,0)", bad()}, {"=CHOOSECOLS(C1:D3)", bad()},
      {"=HSTACK(C1:C2,D1:D3)", arr(3, 2, {1.0, txt("x"), 2.0, txt("y"), na(), txt("z")})},
      {"=VSTACK(I1:J1,3)", arr(2, 2, {1.0, 2.0, 3.0, na()})}, {"=VSTACK(1)", arr(1, 1, {1.0})},
      {"=TOCOL(C1:D2)", arr(4, 1, {1.0, txt("x"), 2.0, txt("y")})}, {"=TOROW(G1:G3,1)", arr(1, 1, {5.0})},
      {"=TOCOL(A1:A4,2)", arr(3, 1, {10.0, txt("b"), 2.0})}, {"=TOROW(G1:G3)", arr(1, 3, {txt(""), 5.0, txt("")})},
      {"=TOCOL(C1,4)", bad()},
      {"=EXPAND(I1:J1,2,3)", arr(2, 3, {1.0, 2.0, na(), na(), na(), na()})}, {"=EXPAND(I1:J1,2,,0)", arr(2, 2, {1.0, 2.0, 0.0, 0.0})},
      {"=EXPAND(I1:J1,1,1)", bad()}, {"=EXPAND(1,1000,1000)", bad()},
      {"=WRAPROWS(SEQUENCE(1,5),2)", arr(3, 2, {1.0, 2.0, 3.0, 4.0, 5.0, na()})},
      {"=WRAPCOLS(SEQUENCE(5),2,0)", arr(2, 3, {1.0, 3.0, 5.0, 2.0, 4.0, 0.0})}, {"=WRAPROWS(C1:C3,0)", err(ErrorCode::Num)},
      {"=WRAPROWS(A1:A4,2)", na()}, {"=WRAPROWS(I1:J1,5)", arr(1, 5, {1.0, 2.0, na(), na(), na()})},
  });
}

TEST(DynamicArrays, SortingFilteringAndUnique) {
  MapContext ctx = sheet();
  // In the two-key SORTBY, keys 1, 1, 0 descending put x and y before z, and the second keys 2 and
  // 3 descending then place y before x. A mask of one row by two columns makes FILTER choose
  // columns instead of rows, and an error inside a mask becomes the whole result.
  runCases(ctx, {
      {"=SORT(A1:A4)", arr(4, 1, {2.0, 10.0, txt("b"), txt("#N/A")})},
      {"=SORT(A1:A4,1,-1)", arr(4, 1, {txt("b"), 10.0, 2.0, txt("#N/A")})},
      {"=SORT(C1:D3,2,-1)", arr(3, 2, {3.0, txt("z"), 2.0, txt("y"), 1.0, txt("x")})},
      {"=SORT(K1:M1,1,1,TRUE)", arr(1, 3, {1.0, 2.0, 3.0})}, {"=SORT(C1:D3,3)", bad()}, {"=SORT(C1:D3,1,0)", bad()},
      {"=SORT(N1:N3)", arr(3, 1, {txt("A"), txt("a"), txt("b")})},
      {"=SORTBY(D1:D3,E1:E3)", arr(3, 1, {txt("z"), txt("x"), txt("y")})},
      {"=SORTBY(D1:D3,O1:Q1,-1,E1:E3,-1)", arr(3, 1, {txt("y"), txt("x"), txt("z")})},
      {"=SORTBY(D1:D3,TRANSPOSE(E1:E3))", arr(3, 1, {txt("z"), txt("x"), txt("y")})}, {"=SORTBY(D1:D3,E1:E2)", bad()},
      {"=SORTBY(D1:D3,E1:E3,2)", bad()}, {"=SORTBY(D1:D3)", bad()},
      {"=FILTER(C1:D3,F1:F3)", arr(2, 2, {1.0, txt("x"), 3.0, txt("z")})},
      {"=FILTER(C1:D3,E1:E3>1)", arr(2, 2, {1.0, txt("x"), 2.0, txt("y")})},
      {"=FILTER(C1:D3,R1:S1)", arr(3, 1, {txt("x"), txt("y"), txt("z")})},
      {"=FILTER(C1:D3,E1:E3>5)", na()}, {"=FILTER(C1:D3,E1:E3>5,\"none\")", txt("none")},
      {"=FILTER(C1:D3,SEQUENCE(4)>0)", bad()}, {"=FILTER(C1:C3,1/(E1:E3-1))", err(ErrorCode::Div0)},
      {"=UNIQUE(B1:B4)", arr(3, 1, {txt("a"), 1.0, txt("1")})}, {"=UNIQUE(T1:V1,TRUE)", arr(1, 2, {1.0, 2.0})},
      {"=UNIQUE(TRANSPOSE(T1:V1),,TRUE)", arr(1, 1, {2.0})}, {"=ROWS(UNIQUE(TRANSPOSE(T1:U1),,TRUE))", 0.0},
      {"=UNIQUE(W1:X3)", arr(2, 2, {1.0, txt("a"), 2.0, txt("a")})},
  });
}
