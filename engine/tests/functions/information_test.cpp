// Information functions as formula tables (the reference-inspecting ones are special forms,
// tested with the evaluator).
#include <gtest/gtest.h>

#include "function_table.hpp"

using namespace tavro;
using namespace tavro::testing;

namespace {

// Builds the cells and the named function that both tests query, returning a new context on each
// call. The tests then evaluate predicates and type queries against it and compare exactly. The
// data mixes numbers, text, logicals and errors so that each function meets values it must accept
// and values it must refuse.
MapContext infoBook() {
  MapContext ctx;
  fillColumn(ctx, "A", 1, {1.0, txt("2"), true});
  fillColumn(ctx, "D", 1, {1.0, err(ErrorCode::Div0), err(ErrorCode::NA)});
  // Text of this form is treated as an error: ISERROR is true, ISTEXT is false, TYPE gives 16 and
  // N returns it unchanged.
  ctx.set("E1", txt("#X"));
  // The name resolves to a function value rather than a result, which is what lets TYPE(F) give
  // 128.
  ctx.nameFormulas["F"] = "=LAMBDA(x,x)";
  return ctx;
}

TEST(Information, Predicates) {
  MapContext ctx = infoBook();
  // Ranges are handled in two ways: ISERROR and ISNUMBER look at the first cell only, so D1:D3 is
  // false despite its two errors, while ISERR answers for each cell. ISEVEN drops the fraction, so
  // 2.5 is tested as 2.
  runCases(ctx, {
      {"=ISERROR(1/0)", true}, {"=ISERROR(E1)", true}, {"=ISERROR(1)", false}, {"=ISERROR(D1:D3)", false},
      {"=ISNA(NA())", true}, {"=ISNA(\"#N/A\")", true}, {"=ISNA(1/0)", false},
      {"=ISERR(NA())", false}, {"=ISERR(1/0)", true}, {"=ISERR(1)", false}, {"=ISERR(E1)", true},
      {"=ISERR(D1:D3)", arr(3, 1, {false, true, false})}, {"=ISERR()", err(ErrorCode::Value)},
      {"=ISERR(1,2)", err(ErrorCode::Value)},
      // An empty cell is a supplied argument, not a missing one.
      {"=ISERR(Z9)", false}, {"=ISERR(,)", err(ErrorCode::Value)},
      {"=ISNUMBER(1)", true}, {"=ISNUMBER(\"1\")", false}, {"=ISNUMBER(A2)", false}, {"=ISNUMBER(A1:A3)", true},
      {"=ISNUMBER(TRUE)", false},
      {"=ISTEXT(\"a\")", true}, {"=ISTEXT(\"\")", true}, {"=ISTEXT(E1)", false}, {"=ISTEXT(1)", false},
      {"=ISNONTEXT(1)", true}, {"=ISNONTEXT(\"\")", false}, {"=ISNONTEXT(1/0)", true},
      {"=ISLOGICAL(TRUE)", true}, {"=ISLOGICAL(1)", false}, {"=ISLOGICAL(\"TRUE\")", false},
      {"=ISEVEN(2.5)", true}, {"=ISEVEN(-3)", false}, {"=ISODD(-3)", true}, {"=ISODD(0)", false},
      {"=ISEVEN(\"4\")", true}, {"=ISEVEN(\"abc\")", err(ErrorCode::Value)}, {"=ISODD(1/0)", err(ErrorCode::Div0)},
      {"=ISODD(TRUE)", true},
  });
}

TEST(Information, ValuesAndTypes) {
  MapContext ctx = infoBook();
  // N takes the first cell of a range, but TYPE reports the range itself as an array, 64, just as
  // it does for the result of MAP.
  runCases(ctx, {
      {"=N(5)", 5.0}, {"=N(TRUE)", 1.0}, {"=N(\"5\")", 0.0}, {"=N(1/0)", err(ErrorCode::Div0)}, {"=N(A1:A3)", 1.0},
      {"=N(E1)", txt("#X")},
      {"=NA()", err(ErrorCode::NA)}, {"=NA(1)", err(ErrorCode::Value)},
      {"=TYPE(1)", 1.0}, {"=TYPE(\"a\")", 2.0}, {"=TYPE(TRUE)", 4.0}, {"=TYPE(1/0)", 16.0}, {"=TYPE(E1)", 16.0},
      {"=TYPE(A1:A3)", 64.0}, {"=TYPE(A2)", 2.0}, {"=TYPE()", 1.0}, {"=TYPE(MAP(A1:A2,LAMBDA(x,x)))", 64.0},
      {"=TYPE(F)", 128.0},
  });
}

}  // namespace
