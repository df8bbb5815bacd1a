// CELL, INFO, AREAS, HYPERLINK and TRUE () / FALSE ().
#include <gtest/gtest.h>

#include "function_table.hpp"

using namespace tavro;
using namespace tavro::testing;

// Evaluates functions that describe a cell, the environment or a link, and compares each result
// exactly. The first test sets up a number, a text and an error so that CELL can be asked about
// each kind; the second needs no cells and uses its context only to evaluate.
TEST(CellInformationFunctions, CellOfAReference) {
  MapContext ctx;
  ctx.set("A1", 3.4);
  ctx.set("A2", std::string("label"));
  // Asking for the contents passes this error through, while asking for the type reports "v", the
  // same as for a number.
  ctx.set("A3", makeError(ErrorCode::NA));
  // A range is described by its top-left cell, so the contents of A1:A3 are 3.4 despite the error
  // in A3. The information name ignores case, and an error given in its place is returned
  // unchanged. Z99 is never set and so reports "b".
  runCases(ctx, {
                    {"=CELL(\"address\",B3)", txt("$B$3")},
                    {"=CELL(\"address\",C2:D9)", txt("$C$2")},
                    {"=CELL(\"row\",A11:A21)", 11.0},
                    {"=CELL(\"col\",C8)", 3.0},
                    {"=CELL(\"contents\",A1)", 3.4},
                    {"=CELL(\"contents\",A1:A3)", 3.4},
                    {"=CELL(\"contents\",A3)", err(ErrorCode::NA)},
                    {"=CELL(\"TYPE\",A1)", txt("v")},
                    {"=CELL(\"type\",A2)", txt("l")},
                    {"=CELL(\"type\",A3)", txt("v")},
                    {"=CELL(\"type\",Z99)", txt("b")},
                    {"=CELL(\"hello\",A1)", err(ErrorCode::Value)},
                    {"=CELL(2,A1)", err(ErrorCode::Value)},
                    {"=CELL(\"row\",5)", err(ErrorCode::Value)},
                    {"=CELL(1/0,A1)", err(ErrorCode::Div0)},
                });
}

TEST(CellInformationFunctions, OtherInformation) {
  MapContext ctx;
  // INFO separates a known but unavailable item, which gives #N/A, from an unknown one, which
  // gives #VALUE!. HYPERLINK returns its label with the type kept, so 42 stays a number, or the
  // address when there is no label.
  runCases(ctx, {
                    {"=INFO(\"recalc\")", txt("Automatic")},
                    {"=INFO(\"numfile\")", err(ErrorCode::NA)},
                    {"=INFO(\"colour\")", err(ErrorCode::Value)},
                    {"=AREAS(B2:D4)", 1.0},
                    {"=AREAS(B2)", 1.0},
                    {"=AREAS(5)", err(ErrorCode::Value)},
                    {"=HYPERLINK(\"https://example.org\",\"site\")", txt("site")},
                    {"=HYPERLINK(\"https://example.org\")", txt("https://example.org")},
                    {"=HYPERLINK(\"https://example.org\",42)", 42.0},
                    {"=TRUE()", true},
                    {"=FALSE()", false},
                    {"=AND(TRUE(),NOT(FALSE()))", true},
                    {"=TRUE(1)", err(ErrorCode::Value)},
                });
}
