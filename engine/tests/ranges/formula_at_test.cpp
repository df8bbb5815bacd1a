/*
 * Checks the evaluation of a formula as though it stood in a given cell, without storing it there.
 * Table cases go through formulaAt, which reports a kind, a value, a truth flag and a size, while
 * the last test calls evaluateFormulaAt directly and can pass a value that stands in for the
 * cell's own content.
 */
#include <gtest/gtest.h>

#include "paste_fixture.hpp"
#include "tavro/ranges/formula_at.hpp"

namespace {

using tavro::ranges::ResultKind;
using tavro::ranges::testing::Book;

TEST(FormulaAt, EvaluatesAsIfInTheCell) {
  struct Case {
    std::string formula;
    int row, col;
    // Cell the formula was written for. From B1 to B2 is one row down, so =A1>3 is read as A2>3,
    // and 4 > 3 is true. Left empty, the references are used as written.
    std::optional<int> fromRow, fromCol;
    ResultKind kind;
    std::string shown;  // number, text or error text
    // Truth of the result as a condition: nonzero numbers and the text "yes" count as true, while
    // 0, errors and the texts "0" and "FALSE" do not.
    bool isTrue;
    // Size of the full result. =SEQUENCE(2,3) reports its first value, 1, along with 2 rows and 3
    // columns.
    int rows = 1, cols = 1;
  };
  const Case cases[] = {
      {"=A1*2", 0, 1, {}, {}, ResultKind::Number, "6", true},
      {"A2+1", 0, 1, {}, {}, ResultKind::Number, "5", true},     // "=" added
      {"=A1>3", 1, 1, 0, 1, ResultKind::Logical, "TRUE", true},  // shifted from B1 to B2: A2>3
      {"=A1>3", 0, 1, {}, {}, ResultKind::Logical, "FALSE", false},
      {"=C1", 0, 1, {}, {}, ResultKind::Number, "0", false},  // an empty cell reads as 0
      {"=\"0\"", 0, 1, {}, {}, ResultKind::Text, "0", false},
      {"=\"FALSE\"", 0, 1, {}, {}, ResultKind::Text, "FALSE", false},
      {"=\"yes\"", 0, 1, {}, {}, ResultKind::Text, "yes", true},
      {"=1/0", 0, 1, {}, {}, ResultKind::Error, "#DIV/0!", false},
      {"=ROW()", 6, 2, {}, {}, ResultKind::Number, "7", true},
      {"=SEQUENCE(2,3)", 0, 5, {}, {}, ResultKind::Number, "1", true, 2, 3},
      {"=A1:A2", 0, 5, {}, {}, ResultKind::Number, "3", true},
      {"=SUM(", 0, 1, {}, {}, ResultKind::Error, "#VALUE!", false},
  };
  for (const Case& c : cases) {
    Book b;
    b.set(0, 0, 3.0);
    b.set(1, 0, 4.0);
    tavro::ranges::FormulaAtRequest request{b.sheet, c.row, c.col, c.formula, c.fromRow, c.fromCol};
    auto r = tavro::ranges::formulaAt(b.model, b.engine, request);
    // Even =1/0 and the unfinished =SUM( must succeed here: a formula error is a result of kind
    // Error, and a refusal is kept for requests such as an unknown sheet.
    ASSERT_TRUE(r.ok()) << c.formula;
    EXPECT_EQ(r.value->kind, c.kind) << c.formula;
    std::string shown = r.value->text;
    // Written as JSON so that the double 6.0 compares equal to the text "6".
    if (c.kind == ResultKind::Number) shown = tavro::model::writeJson(r.value->number, false);
    if (c.kind == ResultKind::Logical) shown = r.value->logical ? "TRUE" : "FALSE";
    EXPECT_EQ(shown, c.shown) << c.formula;
    EXPECT_EQ(r.value->isTrue, c.isTrue) << c.formula;
    EXPECT_EQ(r.value->rows, c.rows) << c.formula;
    EXPECT_EQ(r.value->cols, c.cols) << c.formula;
  }
  Book b;
  EXPECT_EQ(tavro::ranges::formulaAt(b.model, b.engine, {"nope", 0, 0, "=1", {}, {}}).refusal,
            "The sheet does not exist.");
}

TEST(FormulaAt, ACandidateStandsInItsOwnCell) {
  Book b;
  b.set(0, 0, 5.0);
  // The candidate replaces A1 both as a direct reference and inside the range: 9 + (9 + 0) = 18,
  // with A2 empty. Using the stored 5 in either place would give a smaller sum.
  const tavro::Value candidate = 9.0;
  const tavro::Value own =
      tavro::ranges::evaluateFormulaAt(b.engine, b.sheet, 0, 0, "=A1+SUM(A1:A2)", &candidate);
  EXPECT_EQ(std::get<double>(own), 18.0);
  // Without a candidate the stored 5 is read, which also shows that the 9 was never written to the
  // sheet.
  const tavro::Value stored = tavro::ranges::evaluateFormulaAt(b.engine, b.sheet, 0, 1, "=A1");
  EXPECT_EQ(std::get<double>(stored), 5.0);
}

}  // namespace
