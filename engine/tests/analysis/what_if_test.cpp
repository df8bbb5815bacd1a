/*
 * Runs goal seek, the solver, data tables and scenarios on workbook cells instead of plain
 * callbacks. A test types entries into a Book, describes the request by cell references and reads
 * the answer from the returned value. Two levels of failure matter: ok() tells whether the request
 * was accepted, with the refusal text if not, while success inside the value tells whether the
 * calculation reached its goal. Some tests also check that trial inputs leave the workbook
 * untouched.
 */
#include "tavro/analysis/what_if.hpp"

#include <gtest/gtest.h>

#include "tavro/boundary/command_table.hpp"
#include "tavro/calc/calculation_engine.hpp"
#include "tavro/model/json_text.hpp"
#include "trial_book.hpp"

using namespace tavro;
using namespace tavro::analysis;
using tavro::analysis::testing::Book;

namespace {

std::vector<model::JsonValue> numbers(std::initializer_list<double> list) {
  std::vector<model::JsonValue> out;
  for (double d : list) out.emplace_back(d);
  return out;
}

}  // namespace

TEST(WhatIf, GoalSeekFindsTheInputAndLeavesTheWorkbookAlone) {
  Book b;
  b.set(0, 1, "=A1*2");  // B1
  // Taken after the formula is entered, so any later difference could only come from the seek
  // writing to the workbook.
  const std::uint64_t revision = b.model.revision();
  const auto found = goalSeekCells(b.model, GoalSeekCells{b.sheet, b.at(0, 1), 10, b.at(0, 0), {}, {}});
  ASSERT_TRUE(found.ok()) << found.refusal;
  EXPECT_TRUE(found.value->success);
  EXPECT_NEAR(found.value->value, 5, 1e-9);
  EXPECT_EQ(b.model.revision(), revision);
  // The input was blank before and must stay absent; a leftover trial value would show up here.
  EXPECT_FALSE(b.model.getCell(b.sheet, 0, 0).has_value());
}

// LEN(A1) is a number, 3, so the formula cell is acceptable and the refusal must come from the
// text in the changing cell.
TEST(WhatIf, GoalSeekRefusesATextInput) {
  Book b;
  b.set(0, 0, "abc");
  b.set(0, 1, "=LEN(A1)");
  EXPECT_FALSE(goalSeekCells(b.model, GoalSeekCells{b.sheet, b.at(0, 1), 10, b.at(0, 0), {}, {}}).ok());
}

TEST(WhatIf, SolverOverCellsLinearAndNonlinear) {
  // A1, A2 variables; B1 = 3*A1 + 2*A2; C1 = A1 + A2 <= 4; C2 = A1 + 3*A2 <= D2 (a cell holding 6).
  Book b;
  b.set(0, 1, "=3*A1+2*A2");
  b.set(0, 2, "=A1+A2");
  b.set(1, 2, "=A1+3*A2");
  b.set(1, 3, 6.0);
  SolveCells spec;
  spec.sheet = b.sheet;
  spec.objective = b.at(0, 1);
  spec.variables = {b.at(0, 0), b.at(1, 0)};
  spec.mode = "max";
  spec.method = "simplex";
  spec.nonNegative = true;
  // A right side is either a constant or a cell, with the other field left empty; the second row
  // reads its limit of 6 from D2.
  spec.constraints = {{b.at(0, 2), "<=", 4.0, std::nullopt}, {b.at(1, 2), "<=", std::nullopt, b.at(1, 3)}};
  auto found = solveCells(b.model, spec);
  ASSERT_TRUE(found.ok()) << found.refusal;
  EXPECT_TRUE(found.value->success) << found.value->reason;
  EXPECT_NEAR(found.value->values[0], 4, 1e-9);
  EXPECT_NEAR(*found.value->objective, 12, 1e-9);
  // Blank variable cells start the search at 0.
  EXPECT_EQ(found.value->initial, (std::vector<double>{0, 0}));
  ASSERT_TRUE(found.value->sensitivity);

  // The same linear problem goes through the nonlinear search, which closes in on the optimum step
  // by step, so 12 is checked only to 1e-4.
  spec.method = "nonlinear";
  spec.tolerance = 1e-6;
  found = solveCells(b.model, spec);
  ASSERT_TRUE(found.ok());
  EXPECT_TRUE(found.value->success) << found.value->reason;
  EXPECT_NEAR(*found.value->objective, 12, 1e-4);
}

TEST(WhatIf, TwoInputDataTableEvaluatesEveryPair) {
  Book b;
  b.set(0, 0, 1.0);  // A1 row input
  b.set(1, 0, 1.0);  // A2 column input
  b.set(3, 3, "=A1*10+A2");
  DataTableCells spec;
  spec.sheet = b.sheet;
  spec.rowInput = b.at(0, 0);
  spec.colInput = b.at(1, 0);
  // Row values run across and column values run down, so the result has 2 rows of 3. For example,
  // rows[1][2] pairs 3 with 6 and gives 3 * 10 + 6 = 36.
  spec.rowValues = numbers({1, 2, 3});
  spec.colValues = numbers({5, 6});
  spec.formulas = {b.at(3, 3)};
  const auto found = dataTableCells(b.model, spec);
  ASSERT_TRUE(found.ok()) << found.refusal;
  ASSERT_TRUE(found.value->success);
  ASSERT_EQ(found.value->rows.size(), 2u);
  ASSERT_EQ(found.value->rows[0].size(), 3u);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(found.value->rows[i][j].asNumber(), (j + 1) * 10 + (i + 5)) << i << j;
}

TEST(WhatIf, OneInputDataTableAndNonScalarResults) {
  Book b;
  b.set(0, 0, 2.0);
  b.set(5, 1, "=A1^2");
  b.set(6, 1, "=1/(A1-3)");
  DataTableCells spec;
  spec.sheet = b.sheet;
  // With just a column input, each value makes one row and each formula one column, so rows[1][0]
  // is 4^2 = 16.
  spec.colInput = b.at(0, 0);
  spec.colValues = numbers({2, 4});
  spec.formulas = {b.at(5, 1)};
  auto found = dataTableCells(b.model, spec);
  ASSERT_TRUE(found.ok());
  EXPECT_EQ(found.value->rows[1][0].asNumber(), 16);
  // The inputs 2 and 4 give -1 and 1, but 3 divides by zero. That one error makes the whole table
  // unsuccessful, though the request itself is still accepted.
  spec.colValues = numbers({2, 4, 3});
  spec.formulas = {b.at(6, 1)};
  found = dataTableCells(b.model, spec);
  ASSERT_TRUE(found.ok());
  EXPECT_FALSE(found.value->success);
  EXPECT_EQ(found.value->reason, "non-scalar");
}

TEST(WhatIf, CommandsAnswerThroughTheTable) {
  Book b;
  b.set(0, 1, "=A1^2");
  // No calculation engine is attached: the command has to work from the model alone.
  boundary::CommandTarget target{&b.model, nullptr};
  const std::string reply = boundary::runCommand(
      target, "goalSeekCells",
      R"({"sheet":")" + b.sheet + R"(","setCell":{"sheet":"","row":0,"col":1},"target":2,"changingCell":{"sheet":"","row":0,"col":0},"tolerance":null,"maxIterations":null})");
  EXPECT_NE(reply.find("\"success\":true"), std::string::npos) << reply;
}

TEST(WhatIf, ValuesWithInputsReadsResultsOfAScenarioOnACopy) {
  Book b;
  b.set(0, 0, 2.0);
  b.set(0, 1, "=A1*3");
  b.set(0, 2, "=1/A1");
  ValuesWithInputs spec;
  spec.sheet = b.sheet;
  // A null input blanks A1 for the scenario. A blank counts as 0, so A1*3 gives 0 and 1/A1 gives
  // the error text, while the real A1 keeps its 2.
  spec.inputs = {InputValue{b.at(0, 0), model::JsonValue(nullptr)}};
  spec.results = {b.at(0, 1), b.at(0, 2)};
  const auto found = valuesWithInputs(b.model, spec);
  ASSERT_TRUE(found.ok()) << found.refusal;
  EXPECT_EQ(found.value->values[0].asNumber(), 0);
  EXPECT_EQ(found.value->values[1].asString(), "#DIV/0!");
  EXPECT_EQ(b.model.getCell(b.sheet, 0, 0)->get("v")->asNumber(), 2);
}
