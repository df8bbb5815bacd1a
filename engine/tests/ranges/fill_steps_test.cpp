/*
 * Fills lines of cells from their first number with fillSteps and compares what is stored, then
 * checks the two texts copyBlock makes. A test builds a Book, puts in the start values, describes
 * the fill in a StepFillRequest and reads the cells back as JSON. Refusals come back as text in
 * the result, so ok() is asserted before cells are compared.
 */
#include <gtest/gtest.h>

#include "paste_fixture.hpp"
#include "tavro/ranges/block_paste.hpp"
#include "tavro/ranges/fill_steps.hpp"

namespace {

using tavro::model::Range;
using tavro::ranges::DateUnit;
using tavro::ranges::StepFillRequest;
using tavro::ranges::StepKind;
using tavro::ranges::testing::Book;

// Month steps count from the first cell, not the previous one: 31 January gives 29 February, then
// 31 March again. The weekday step goes from Friday 45324 to Monday 45327.
TEST(FillSteps, EachKindContinuesFromTheFirstCell) {
  struct Case {
    StepKind kind;
    DateUnit unit;
    double first, step;
    // The stop bounds the series in the direction of the step: 10, 6, 2 ends because -2 is past 0,
    // and 3, 6, 12 ends because 24 is past 20.
    std::optional<double> stop;
    std::vector<std::string> expected;  // A2.. as stored ("" for untouched)
  };
  // 45322 is Wednesday 31 January 2024; 45324 Friday 2 February.
  const Case cases[] = {
      {StepKind::Linear, DateUnit::Day, 1, 2, std::nullopt, {"3", "5", "7"}},
      {StepKind::Linear, DateUnit::Day, 10, -4, 0.0, {"6", "2", ""}},
      {StepKind::Growth, DateUnit::Day, 3, 2, 20.0, {"6", "12", ""}},
      {StepKind::Date, DateUnit::Day, 45322, 1, std::nullopt, {"45323", "45324", "45325"}},
      {StepKind::Date, DateUnit::Weekday, 45324, 1, std::nullopt, {"45327", "45328", "45329"}},
      {StepKind::Date, DateUnit::Month, 45322, 1, std::nullopt, {"45351", "45382", "45412"}},
      {StepKind::Date, DateUnit::Year, 45322, 1, std::nullopt, {"45688", "46053", "46418"}},
  };
  for (const Case& c : cases) {
    Book b;
    b.set(0, 0, c.first);
    StepFillRequest request{b.sheet, Range{0, 3, 0, 0}, false, c.kind, c.unit, c.step, c.stop};
    auto done = tavro::ranges::fillSteps(b.model, b.engine, request);
    ASSERT_TRUE(done.ok()) << done.refusal;
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      const std::string want = c.expected[i].empty() ? "" : "{\"v\":" + c.expected[i] + "}";
      EXPECT_EQ(b.cell(static_cast<int>(i) + 1, 0), want)
          << "kind " << static_cast<int>(c.kind) << " unit " << static_cast<int>(c.unit) << " row "
          << i + 2;
    }
  }
}

TEST(FillSteps, RowsRunSeparatelyAndNeedANumberToStartFrom) {
  Book b;
  b.set(0, 0, 1.0);
  b.set(1, 0, 10.0);
  StepFillRequest request{b.sheet, Range{0, 1, 0, 2}, true, StepKind::Linear, DateUnit::Day, 5};
  ASSERT_TRUE(tavro::ranges::fillSteps(b.model, b.engine, request).ok());
  EXPECT_EQ(b.cell(0, 2), R"({"v":11})");
  EXPECT_EQ(b.cell(1, 2), R"({"v":20})");
  b.set(2, 0, "text");
  // The third row starts with a text, and that one line is enough to refuse the whole request.
  request.range = Range{0, 2, 0, 2};
  EXPECT_EQ(tavro::ranges::fillSteps(b.model, b.engine, request).refusal,
            "The first cell of each line must hold a number.");
}

TEST(CopyBlock, OtherProgramsGetTheDisplayedTexts) {
  Book b;
  b.setStyled(0, 0, 0.5, R"({"numFormat":"percent"})");
  b.set(0, 1, "=A1*4");
  b.set(1, 0, "two\tparts");
  auto block = tavro::ranges::copyBlock(b.model, b.engine, {b.sheet, Range{0, 1, 0, 1}, false});
  ASSERT_TRUE(block.ok());
  EXPECT_EQ(block.value->text, "0.5\t=A1*4\ntwo\tparts\t");
  // The shown text turns the tab inside A2 into a space, so it cannot be taken for a column break;
  // the raw text keeps it. The empty B2 still gets its separator.
  EXPECT_EQ(block.value->shownText, "50.00%\t2\ntwo parts\t");
}

}  // namespace
