// Data tables shared out among threads give what one thread gives, and results pass the
// result area's "stop" rules before they are offered.
#include <gtest/gtest.h>

#include <cmath>

#include "tavro/address.hpp"
#include "tavro/analysis/what_if.hpp"
#include "tavro/edit/cell_inputs.hpp"
#include "tavro/model/json_text.hpp"
#include "trial_book.hpp"

using namespace tavro;
using namespace tavro::analysis;
using tavro::analysis::testing::Book;

namespace {

// A1 row input, A2 column input; a chain in column B whose end is the formula; other sheets'
// cells read by the chain, so the copies on each thread read shared sheets too.
struct ChainTable {
  Book b;
  DataTableCells spec;
  explicit ChainTable(int rows, int cols) {
    const std::string other = b.model.addSheet("Rates");
    b.model.setRaw(other, 0, 0, model::JsonValue(3.0));
    b.set(0, 0, 1.0);
    b.set(1, 0, 1.0);
    b.set(0, 1, "=A1*Rates!A1+A2");
    for (int r = 1; r < 60; ++r)
      b.set(r, 1, "=" + cellRef(r - 1, 1) + "+MOD(A1*" + std::to_string(r) + ",7)");
    spec.sheet = b.sheet;
    spec.rowInput = b.at(0, 0);
    spec.colInput = b.at(1, 0);
    for (int j = 0; j < cols; ++j) spec.rowValues.emplace_back(double(j));
    for (int i = 0; i < rows; ++i) spec.colValues.emplace_back(double(i) / 4);
    spec.formulas = {b.at(59, 1)};
  }
};

model::JsonValue ruleOver(const std::string& range, const std::string& fields) {
  return *model::parseJson(R"({"range":)" + range + "," + fields + "}");
}

}  // namespace

TEST(DataTable, ThreadsGiveWhatOneThreadGives) {
  ChainTable t(37, 23);  // 851 pairs: shares of unequal length
  const std::uint64_t revision = t.b.model.revision();
  const auto one = dataTableCellsOn(t.b.model, t.spec, 1);
  ASSERT_TRUE(one.ok()) << one.refusal;
  ASSERT_TRUE(one.value->success);
  for (std::size_t threads : {2u, 3u, 8u}) {
    const auto many = dataTableCellsOn(t.b.model, t.spec, threads);
    ASSERT_TRUE(many.ok());
    ASSERT_TRUE(many.value->success) << threads;
    EXPECT_EQ(many.value->rows, one.value->rows) << threads;
  }
  // Spot check against the chain worked out by hand: B1 = 3·A1 + A2, then + MOD(A1·r, 7).
  const double a1 = 5, a2 = 2.5;
  double expected = 3 * a1 + a2;
  for (int r = 1; r < 60; ++r) expected += std::fmod(a1 * r, 7);
  EXPECT_DOUBLE_EQ(one.value->rows[10][5].asNumber(), expected);
  EXPECT_EQ(t.b.model.revision(), revision);
}

// Each result checked against the same inputs tried one at a time on a copy: dependencies
// that change with the inputs (a branch, INDIRECT) and one-input tables of several formulas.
TEST(DataTable, ResultsFollowDependenciesThatChangeBetweenTrials) {
  ChainTable t(12, 10);
  t.b.set(0, 2, "=A2*100");  // C1
  for (int r = 1; r < 30; ++r) t.b.set(r, 2, "=" + cellRef(r - 1, 2) + "+A1");
  t.b.set(0, 4, "=IF(A1>4,B60,C30)+INDIRECT(\"B\"&(A1+1))");  // E1
  t.b.set(1, 4, "=C30-A2");                                   // E2
  struct Shape {
    bool row, col;
  };
  for (const Shape shape : {Shape{true, true}, Shape{true, false}, Shape{false, true}}) {
    DataTableCells spec = t.spec;
    if (!shape.row) spec.rowInput.reset();
    if (!shape.col) spec.colInput.reset();
    spec.formulas = shape.row && shape.col
                        ? std::vector<CellRef>{t.b.at(0, 4)}
                        : std::vector<CellRef>{t.b.at(0, 4), t.b.at(1, 4), t.b.at(59, 1)};
    for (std::size_t threads : {1u, 3u}) {
      const auto found = dataTableCellsOn(t.b.model, spec, threads);
      ASSERT_TRUE(found.ok()) << found.refusal;
      ASSERT_TRUE(found.value->success);
      const auto& rows = found.value->rows;
      for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t j = 0; j < rows[i].size(); ++j) {
          ValuesWithInputs one;
          one.sheet = t.b.sheet;
          if (spec.colInput) one.inputs.push_back(InputValue{*spec.colInput, spec.colValues[i]});
          if (spec.rowInput) one.inputs.push_back(InputValue{*spec.rowInput, spec.rowValues[j]});
          one.results = {shape.row && shape.col ? spec.formulas[0]
                                                : spec.formulas[shape.row ? i : j]};
          const auto expected = valuesWithInputs(t.b.model, one);
          ASSERT_TRUE(expected.ok());
          EXPECT_EQ(rows[i][j], expected.value->values[0])
              << shape.row << shape.col << " " << i << "," << j;
        }
    }
  }
}

TEST(DataTable, ANonScalarResultOnAnyThreadStopsTheTable) {
  ChainTable t(40, 40);
  t.b.set(59, 2, "=IF(AND(A1=33,A2=9),1/0,B60)");
  t.spec.formulas = {t.b.at(59, 2)};
  for (std::size_t threads : {1u, 4u}) {
    const auto found = dataTableCellsOn(t.b.model, t.spec, threads);
    ASSERT_TRUE(found.ok());
    EXPECT_FALSE(found.value->success);
    EXPECT_EQ(found.value->reason, "non-scalar");
    EXPECT_TRUE(found.value->rows.empty());
  }
}

TEST(DataTable, TextInputsAndTextResults) {
  // Texts are tried in order on one copy; a text result stays a text.
  ChainTable t(8, 8);
  t.b.set(0, 3, "=A1&\"-\"&A2");
  t.spec.formulas = {t.b.at(0, 3)};
  t.spec.rowValues.assign(8, model::JsonValue("x"));
  t.spec.rowValues[3] = model::JsonValue("=1+1");
  const auto found = dataTableCellsOn(t.b.model, t.spec, 4);
  ASSERT_TRUE(found.ok());
  ASSERT_TRUE(found.value->success);
  EXPECT_EQ(found.value->rows[4][0].asString(), "x-1");
  EXPECT_EQ(found.value->rows[4][3].asString(), "2-1");  // a formula text is typed input
}

TEST(DataTable, ResultsRefusedByAStopRuleAreNotOffered) {
  Book b;
  b.set(0, 0, 1.0);       // A1 column input
  b.set(0, 2, "=A1*10");  // C1 formula header
  b.set(1, 1, 1.0);       // B2:B4 trial values
  b.set(2, 1, 2.0);
  b.set(3, 1, 3.0);
  DataTableCells spec;
  spec.sheet = b.sheet;
  spec.colInput = b.at(0, 0);
  spec.colValues = {model::JsonValue(1.0), model::JsonValue(2.0), model::JsonValue(3.0)};
  spec.formulas = {b.at(0, 2)};
  spec.resultArea = model::Range{1, 3, 2, 2};  // C2:C4
  struct Case {
    std::string rule;
    bool offered;
  };
  const Case cases[] = {
      {R"("type":"decimal","operator":"lessThanOrEqual","formula1":25)", false},
      {R"("type":"decimal","operator":"lessThanOrEqual","formula1":25,"errorStyle":"warning")",
       true},
      {R"("type":"decimal","operator":"lessThanOrEqual","formula1":30)", true},
      // Judged with the inputs as they are (A1 = 1): 30 > 1 * 20 refuses, on the copy only.
      {R"("type":"custom","formula1":"=C2<=$A$1*20")", false},
  };
  for (const Case& c : cases) {
    model::WorkbookModel copy(b.model.snapshot());
    copy.setDataValidations(
        b.sheet, model::JsonValue(model::JsonArray{
                     ruleOver(R"({"minRow":1,"maxRow":3,"minCol":2,"maxCol":2})", c.rule)}));
    const auto found = dataTableCells(copy, spec);
    ASSERT_TRUE(found.ok()) << found.refusal;
    EXPECT_EQ(found.value->success, c.offered) << c.rule;
    if (!c.offered) {
      EXPECT_EQ(found.value->reason, "validation") << c.rule;
    }
    EXPECT_FALSE(copy.getCell(b.sheet, 1, 2).has_value());
  }
}

TEST(DataTable, AResultAreaOfAnotherSizeIsRefused) {
  ChainTable t(4, 5);
  t.spec.resultArea = model::Range{2, 5, 2, 5};  // 4 x 4 for a 4 x 5 table
  EXPECT_FALSE(dataTableCells(t.b.model, t.spec).ok());
  t.spec.resultArea = model::Range{2, 5, 2, 6};
  EXPECT_TRUE(dataTableCells(t.b.model, t.spec).ok());
}

TEST(DataTable, ResultsWrittenAsValuesStayTexts) {
  Book b;
  b.model.applyStyle(b.sheet, model::Range{0, 0, 0, 0},
                     model::parseJson(R"({"bold":true})")->asObject());
  b.set(0, 1, "=1+1");
  edit::CellInputs inputs{
      b.sheet,
      0,
      0,
      {{model::JsonValue("=A9"), model::JsonValue("10%"), model::JsonValue(nullptr)}},
      true};
  ASSERT_TRUE(edit::setCellInputs(b.model, inputs).ok());
  const auto a1 = b.model.getCell(b.sheet, 0, 0);
  ASSERT_TRUE(a1);
  EXPECT_EQ(a1->get("v")->asString(), "=A9");
  EXPECT_EQ(a1->get("f"), nullptr);
  EXPECT_TRUE(a1->get("s")->get("bold")->asBool());
  EXPECT_EQ(b.model.getCell(b.sheet, 0, 1)->get("v")->asString(), "10%");
  EXPECT_EQ(b.model.getCell(b.sheet, 0, 1)->get("f"), nullptr);
  EXPECT_FALSE(b.model.getCell(b.sheet, 0, 2).has_value());
}

TEST(DataTable, ScenarioInputsAreJudgedByStopRulesOnTheCopy) {
  Book b;
  b.set(0, 0, 5.0);
  b.set(0, 1, 1.0);
  // B1 may not pass A1 (a rule that reads another input of the same scenario).
  b.model.setDataValidations(
      b.sheet,
      model::JsonValue(model::JsonArray{ruleOver(R"({"minRow":0,"maxRow":0,"minCol":1,"maxCol":1})",
                                                 R"("type":"custom","formula1":"=B1<=A1")")}));
  ValuesWithInputs spec;
  spec.sheet = b.sheet;
  spec.inputs = {InputValue{b.at(0, 0), model::JsonValue(10.0)},
                 InputValue{b.at(0, 1), model::JsonValue(8.0)}};
  auto found = valuesWithInputs(b.model, spec);
  ASSERT_TRUE(found.ok());
  EXPECT_TRUE(found.value->inputsPass);
  spec.inputs[0].value = model::JsonValue(7.0);
  found = valuesWithInputs(b.model, spec);
  ASSERT_TRUE(found.ok());
  EXPECT_FALSE(found.value->inputsPass);
  EXPECT_EQ(b.model.getCell(b.sheet, 0, 0)->get("v")->asNumber(), 5);
}
