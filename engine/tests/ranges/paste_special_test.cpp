/*
 * Checks pasting and filling on small workbooks: arithmetic with the target, skipped blanks,
 * repetition, cut and paste as a move, validation rules, styled text and directed fills. Block
 * tests run in two steps: copyBlock captures a range, with a flag for a cut, and pasteBlock writes
 * that capture at a target cell; text and fills go through pasteText and applyFill in one call.
 * Results are compared as stored JSON records, so a value, a formula and a style can be told
 * apart, and an empty string means that no cell is stored.
 */
#include <gtest/gtest.h>

#include "paste_fixture.hpp"
#include "tavro/ranges/block_paste.hpp"
#include "tavro/ranges/fill_series.hpp"

namespace {

using tavro::model::JsonValue;
using tavro::model::parseJson;
using tavro::model::Range;
using tavro::ranges::PasteMode;
using tavro::ranges::PasteOperation;
using tavro::ranges::PasteRequest;
using tavro::ranges::testing::Book;

// For tests in which the copy has to succeed: a refusal here counts as a failure of the calling
// test. Tests that expect a refused cut call copyBlock themselves.
tavro::ranges::CopiedBlock copyOf(Book& b, Range range, bool cut = false) {
  auto block = tavro::ranges::copyBlock(b.model, b.engine, {b.sheet, range, cut});
  EXPECT_TRUE(block.ok()) << block.refusal;
  return *block.value;
}

TEST(PasteSpecial, OperationsCombineWithTheTarget) {
  struct Case {
    PasteOperation op;
    JsonValue source;  // A1
    JsonValue target;  // the raw input already at D1 (null: empty)
    std::string expected;
  };
  // The target is the left operand: 5 in D1 with 2 pasted by Subtract gives 3, and by Divide 2.5.
  // An empty target takes the 2 as it is, and an empty source leaves the 5. Text is not calculated
  // with: a word in the target stays, while pasted text replaces the number. A target formula is
  // put in brackets before the operation is added, since =B9+1*3 would multiply only the 1.
  const Case cases[] = {
      {PasteOperation::Add, 2.0, 5.0, R"({"v":7})"},
      {PasteOperation::Subtract, 2.0, 5.0, R"({"v":3})"},
      {PasteOperation::Multiply, 2.0, 5.0, R"({"v":10})"},
      {PasteOperation::Divide, 2.0, 5.0, R"({"v":2.5})"},
      {PasteOperation::Divide, 0.0, 5.0, R"({"v":"#DIV/0!"})"},
      {PasteOperation::Add, 2.0, nullptr, R"({"v":2})"},
      {PasteOperation::Add, 2.0, "word", R"({"v":"word"})"},
      {PasteOperation::Multiply, 3.0, "=B9+1", R"({"f":"=(B9+1)*3"})"},
      {PasteOperation::Add, "text", 5.0, R"({"v":"text"})"},
      {PasteOperation::Add, nullptr, 5.0, R"({"v":5})"},
  };
  for (const Case& c : cases) {
    Book b;
    // A null source is not written at all, so A1 has no stored cell rather than one holding null.
    // The same goes for the target below.
    if (!c.source.isNull()) b.set(0, 0, c.source);
    b.set(0, 1, 1.0);  // keeps the block two wide so an empty A1 is still copied
    if (!c.target.isNull()) b.set(0, 3, c.target);
    PasteRequest request{copyOf(b, Range{0, 0, 0, 1}), b.sheet, 0, 3, PasteMode::All};
    request.operation = c.op;
    auto pasted = tavro::ranges::pasteBlock(b.model, b.engine, request);
    ASSERT_TRUE(pasted.ok()) << pasted.refusal;
    EXPECT_EQ(b.cell(0, 3), c.expected) << "op " << static_cast<int>(c.op) << " source "
                                        << tavro::model::writeJson(c.source, false);
  }
}

TEST(PasteSpecial, AFormulaSourceCombinesItsResult) {
  Book b;
  b.set(0, 0, 4.0);
  b.set(1, 0, "=A1*10");
  b.set(1, 3, 1.0);
  // A2 shows 40, so D2 becomes 40 + 1 = 41. The stored record holds a plain value, with no formula
  // left in it.
  PasteRequest request{copyOf(b, Range{1, 1, 0, 0}), b.sheet, 1, 3, PasteMode::Values};
  request.operation = PasteOperation::Add;
  ASSERT_TRUE(tavro::ranges::pasteBlock(b.model, b.engine, request).ok());
  EXPECT_EQ(b.cell(1, 3), R"({"v":41})");
}

TEST(PasteSpecial, SkipBlanksLeavesTargetsUnderEmptySourceCells) {
  Book b;
  b.set(0, 0, 1.0);
  b.set(2, 0, 3.0);  // A2 is empty
  for (int r = 0; r < 3; ++r) b.set(r, 3, "old");
  // The source is three rows high with its gap in the middle, so the rows on both sides show that
  // a skipped cell does not shift the ones after it.
  PasteRequest request{copyOf(b, Range{0, 2, 0, 0}), b.sheet, 0, 3, PasteMode::All};
  request.skipBlanks = true;
  ASSERT_TRUE(tavro::ranges::pasteBlock(b.model, b.engine, request).ok());
  EXPECT_EQ(b.cell(0, 3), R"({"v":1})");
  EXPECT_EQ(b.cell(1, 3), R"({"v":"old"})");
  EXPECT_EQ(b.cell(2, 3), R"({"v":3})");
}

TEST(PasteSpecial, ABlockRepeatsOverAWholeMultipleOfItsSize) {
  Book b;
  b.set(0, 0, 1.0);
  b.set(0, 1, "=A1*2");
  // Target D1:G4 holds the 1 x 2 block four times down and twice across.
  PasteRequest request{copyOf(b, Range{0, 0, 0, 1}), b.sheet, 0, 3, PasteMode::All};
  // The target is 4 x 4 cells, so 16 are written. G4 gets a copy of B1 that lies 3 rows down and 5
  // columns right, which turns =A1*2 into =F4*2.
  request.target = Range{0, 3, 3, 6};
  auto pasted = tavro::ranges::pasteBlock(b.model, b.engine, request);
  ASSERT_TRUE(pasted.ok()) << pasted.refusal;
  EXPECT_EQ(pasted.value->range, (Range{0, 3, 3, 6}));
  EXPECT_EQ(pasted.value->cells, 16);
  EXPECT_EQ(b.cell(3, 5), R"({"v":1})");
  EXPECT_EQ(b.formula(3, 6), "=F4*2") << "each copy shifts from its own place";
  // A target that is not a multiple pastes the block once.
  request.target = Range{10, 12, 3, 5};
  // The row moves along with the target, so both name D11 as the top-left corner. The new target
  // is 3 x 3, and three columns do not divide by the block's two, so only D11:E11 is filled.
  request.row = 10;
  pasted = tavro::ranges::pasteBlock(b.model, b.engine, request);
  ASSERT_TRUE(pasted.ok());
  EXPECT_EQ(pasted.value->range, (Range{10, 10, 3, 4}));
  EXPECT_EQ(b.cell(11, 3), "");
}

TEST(PasteSpecial, RepetitionCountsAgainstThePasteLimit) {
  Book b;
  b.set(0, 0, 1.0);
  PasteRequest request{copyOf(b, Range{0, 0, 0, 0}), b.sheet, 0, 3, PasteMode::All};
  // One copied cell repeated over rows 0 to 100,000 makes 100,001 cells. The limit therefore
  // applies to what would be written, not to the size of the copied block, and D1 must stay empty.
  request.target = Range{0, 100000, 3, 3};
  EXPECT_EQ(tavro::ranges::pasteBlock(b.model, b.engine, request).refusal,
            "Paste is limited to 100,000 cells per operation.");
  EXPECT_EQ(b.cell(0, 3), "");
}

TEST(PasteMove, CommentsRulesAndValidationGoWithTheCells) {
  Book b;
  b.set(0, 0, 1.0);
  b.set(1, 0, 2.0);
  b.model.addComment(b.sheet, 1.0, 0.0, "note", "me");
  b.model.addComment(b.sheet, 5.0, 5.0, "stays", "me");
  b.model.addConditionalFormat(
      b.sheet, *parseJson(R"({"range":{"minRow":0,"maxRow":1,"minCol":0,"maxCol":0},)"
                          R"("type":"cellIs","operator":"greaterThan","formula1":"1"})"));
  // Partly inside: the moved part gets a copy, the rule keeps its place.
  b.model.addDataValidation(
      b.sheet, *parseJson(R"({"range":{"minRow":1,"maxRow":3,"minCol":0,"maxCol":0},)"
                          R"("type":"whole","operator":"between","formula1":0,"formula2":9})"));
  // Cutting A1:A2 and pasting at C1 shifts everything by two columns. The format rule lies wholly
  // inside the block, so it is moved and there is still one. The validation on A2:A4 shares only
  // A2 with the block, so it keeps its range and a second rule with its own id appears on C2.
  auto moved = tavro::ranges::pasteBlock(b.model, b.engine,
                                         {copyOf(b, Range{0, 1, 0, 0}, true), b.sheet, 0, 2});
  ASSERT_TRUE(moved.ok()) << moved.refusal;
  const auto& f = *b.model.sheetById(b.sheet)->features;
  ASSERT_EQ(f.comments.size(), 2u);
  int movedComments = 0;
  // Counted in a loop so that the test does not depend on the order of the comments. Together with
  // the total of two this shows that the note was moved and not duplicated.
  for (const auto& c : f.comments)
    if (c.get("row")->asNumber() == 1 && c.get("col")->asNumber() == 2) ++movedComments;
  EXPECT_EQ(movedComments, 1);
  ASSERT_EQ(f.conditionalFormats.size(), 1u);
  EXPECT_EQ(tavro::model::normalizeRange(*f.conditionalFormats[0].get("range")),
            (Range{0, 1, 2, 2}));
  ASSERT_EQ(f.dataValidations.size(), 2u);
  EXPECT_EQ(tavro::model::normalizeRange(*f.dataValidations[0].get("range")), (Range{1, 3, 0, 0}));
  EXPECT_EQ(tavro::model::normalizeRange(*f.dataValidations[1].get("range")), (Range{1, 1, 2, 2}));
  EXPECT_NE(f.dataValidations[0].get("id")->asString(), f.dataValidations[1].get("id")->asString());
}

TEST(PasteMove, TablesAndChartSourcesGoWholeOrNotAtAll) {
  Book b;
  for (int r = 0; r < 3; ++r) {
    b.set(r, 0, r == 0 ? JsonValue("Name") : JsonValue("n" + std::to_string(r)));
    b.set(r, 1, r == 0 ? JsonValue("Qty") : JsonValue(static_cast<double>(r)));
  }
  ASSERT_FALSE(b.model.addTable(b.sheet, Range{0, 2, 0, 1}, JsonValue(nullptr)).isNull());
  const JsonValue chart = b.model.addChart(b.sheet, Range{0, 2, 1, 1}, JsonValue(nullptr));
  ASSERT_FALSE(chart.isNull());
  // The table covers A1:B3, and this cut stops at row 2. The refusal already comes from copyBlock,
  // before a destination is chosen.
  auto half = tavro::ranges::copyBlock(b.model, b.engine, {b.sheet, Range{0, 1, 0, 1}, true});
  EXPECT_EQ(half.refusal, "Selection must contain the complete table before cutting.");
  auto whole = copyOf(b, Range{0, 2, 0, 1}, true);
  // A1:B3 lands at D6, five rows down and three columns right. The chart reads only the second
  // column, so its source ends up at E6:E8, inside the moved table.
  auto moved = tavro::ranges::pasteBlock(b.model, b.engine, {whole, b.sheet, 5, 3});
  ASSERT_TRUE(moved.ok()) << moved.refusal;
  const auto& f = *b.model.sheetById(b.sheet)->features;
  ASSERT_EQ(f.tables.size(), 1u);
  EXPECT_EQ(tavro::model::normalizeRange(*f.tables[0].get("range")), (Range{5, 7, 3, 4}));
  ASSERT_EQ(f.charts.size(), 1u);
  EXPECT_EQ(tavro::model::normalizeRange(*f.charts[0].get("sourceRange")), (Range{5, 7, 4, 4}));
  // A cut holding only part of a chart's source is refused too.
  for (int r = 0; r < 4; ++r) b.set(r, 10, static_cast<double>(r));
  ASSERT_FALSE(b.model.addChart(b.sheet, Range{0, 3, 10, 10}, JsonValue(nullptr)).isNull());
  auto part = tavro::ranges::copyBlock(b.model, b.engine, {b.sheet, Range{0, 1, 10, 10}, true});
  EXPECT_EQ(part.refusal, "Selection must contain the complete chart source range before cutting.");
}

TEST(PasteMove, NamesOfMovedRangesFollowThemToTheDestinationSheet) {
  Book b;
  const std::string other = b.model.addSheet("Other");
  b.set(0, 0, 1.0);
  b.set(1, 0, 2.0);
  auto inside = b.model.addDefinedName(*parseJson(
      R"({"name":"Marks","sheetId":")" + b.sheet +
      R"(","scope":"worksheet","range":{"minRow":0,"maxRow":1,"minCol":0,"maxCol":0}})"));
  ASSERT_FALSE(inside.name.isNull()) << inside.failure;
  auto wider = b.model.addDefinedName(
      *parseJson(R"({"name":"All","sheetId":")" + b.sheet +
                 R"(","range":{"minRow":0,"maxRow":5,"minCol":0,"maxCol":0}})"));
  ASSERT_FALSE(wider.name.isNull()) << wider.failure;
  // Marks covers exactly the cut cells A1:A2, so it goes to C4:C5 on the other sheet, and its
  // scope goes too. All covers A1:A6, of which only two cells leave, so it keeps its sheet.
  auto moved = tavro::ranges::pasteBlock(b.model, b.engine,
                                         {copyOf(b, Range{0, 1, 0, 0}, true), other, 3, 2});
  ASSERT_TRUE(moved.ok()) << moved.refusal;
  const auto marks = b.model.definedNameById(inside.name.get("id")->asString());
  EXPECT_EQ(marks.get("sheetId")->asString(), other);
  EXPECT_EQ(marks.get("scopeSheetId")->asString(), other);
  EXPECT_EQ(tavro::model::normalizeRange(*marks.get("range")), (Range{3, 4, 2, 2}));
  const auto all = b.model.definedNameById(wider.name.get("id")->asString());
  EXPECT_EQ(all.get("sheetId")->asString(), b.sheet) << "a name reaching outside stays";
}

TEST(PasteMove, AnOverlappingMoveReadsEverythingFirst) {
  Book b;
  for (int r = 0; r < 4; ++r) b.set(r, 0, static_cast<double>(r + 1));
  b.set(0, 1, "=A1");
  b.set(1, 1, "=A4");
  // A1:A4 moves to A3:A6, so A3 and A4 are both source and destination: they must be read before
  // they are overwritten, and must not be cleared afterwards. Only A1 and A2 end up empty.
  auto moved = tavro::ranges::pasteBlock(b.model, b.engine,
                                         {copyOf(b, Range{0, 3, 0, 0}, true), b.sheet, 2, 0});
  ASSERT_TRUE(moved.ok()) << moved.refusal;
  EXPECT_EQ(b.cell(0, 0), "");
  EXPECT_EQ(b.cell(1, 0), "");
  for (int r = 0; r < 4; ++r)
    EXPECT_EQ(b.cell(r + 2, 0), "{\"v\":" + std::to_string(r + 1) + "}") << "row " << r + 2;
  EXPECT_EQ(b.formula(0, 1), "=A3");
  EXPECT_EQ(b.formula(1, 1), "=A6");
}

// D1:D5 allows whole numbers up to 10 with a "stop" alert.
void limitColumnD(Book& b) {
  // The tests below compare a refusal with this errorMessage, so the rule's own text has to reach
  // the caller unchanged.
  b.model.addDataValidation(
      b.sheet, *parseJson(R"({"range":{"minRow":0,"maxRow":4,"minCol":3,"maxCol":3},)"
                          R"("type":"whole","operator":"lessThanOrEqual","formula1":10,)"
                          R"("errorStyle":"stop","errorMessage":"Ten at most."})"));
}

TEST(PasteValidation, AStopRuleJudgesTheValueAFormulaWouldShow) {
  Book b;
  limitColumnD(b);
  // C1 = 4, C2 = C1 * 5: pasting both at D1 gives D2 = D1 * 5 = 20, refused; the formula text
  // alone says nothing, and D1 had no value before the paste.
  b.set(0, 2, 4.0);
  b.set(1, 2, "=C1*5");
  auto refused =
      tavro::ranges::pasteBlock(b.model, b.engine, {copyOf(b, Range{0, 1, 2, 2}), b.sheet, 0, 3});
  EXPECT_EQ(refused.refusal, "Ten at most.");
  // D1 would have held 4, which the rule allows, yet it stays empty: one refused cell stops the
  // whole paste.
  EXPECT_EQ(b.cell(0, 3), "");
  EXPECT_EQ(b.cell(1, 3), "");
  // With C1 = 2 the result is 10 and the paste goes through.
  b.set(0, 2, 2.0);
  // C1 was changed directly in the model after the engine had already been used. Dropping its
  // results makes C2 count as 2 * 5 = 10 instead of the earlier 20.
  b.engine.invalidateAll();
  auto pasted =
      tavro::ranges::pasteBlock(b.model, b.engine, {copyOf(b, Range{0, 1, 2, 2}), b.sheet, 0, 3});
  ASSERT_TRUE(pasted.ok()) << pasted.refusal;
  EXPECT_EQ(b.formula(1, 3), "=D1*5");
  EXPECT_EQ(std::get<double>(b.engine.evaluateCell(b.sheet, 1, 3)), 10.0);
}

TEST(PasteValidation, TextPastesAndFillsAreJudgedTheSameWay) {
  Book b;
  limitColumnD(b);
  // The two lines go to D1 and D2. The second would show 3 * 4 = 12, so neither is written.
  auto text = tavro::ranges::pasteText(b.model, b.engine, {b.sheet, 0, 3, "3\n=D1*4", false});
  EXPECT_EQ(text.refusal, "Ten at most.");
  EXPECT_EQ(b.cell(0, 3), "");
  // A fill of =D1+5 below D1 = 3 gives 8, 13: the second one is refused.
  b.set(0, 3, 3.0);
  b.set(1, 3, "=D1+5");
  auto fill = tavro::ranges::applyFill(b.model, b.engine,
                                       {b.sheet, Range{1, 1, 3, 3}, Range{1, 2, 3, 3}, {}});
  EXPECT_EQ(fill.refusal, "Ten at most.");
  EXPECT_EQ(b.cell(2, 3), "");
  auto fine = tavro::ranges::applyFill(b.model, b.engine,
                                       {b.sheet, Range{0, 0, 3, 3}, Range{0, 2, 3, 3}, {}});
  ASSERT_TRUE(fine.ok()) << fine.refusal;
}

TEST(PasteText, FormattingFromAnotherProgramIsTakenFromAnAllowList) {
  Book b;
  tavro::ranges::TextPasteRequest request{b.sheet, 0, 0, "12%\tx\ny", false};
  // The second literal needs its own delimiter, because the characters after url(x would end a
  // plain raw string. Expected to be dropped are the font family, a fill colour that is not a
  // colour, and an italic flag given as text.
  request.styles = {*parseJson(R"({"bold":true,"textColor":"#ff0000","fontFamily":"Evil"})"),
                    *parseJson(R"j({"fillColor":"url(x)","align":"center","italic":"yes"})j")};
  // One entry for each pasted cell in reading order, as an index into styles, with -1 for no
  // style: 12% takes the first, x none, y the second. The percent format in the result comes from
  // the text itself.
  request.cellStyles = {0, -1, 1};
  auto pasted = tavro::ranges::pasteText(b.model, b.engine, request);
  ASSERT_TRUE(pasted.ok()) << pasted.refusal;
  EXPECT_EQ(b.cell(0, 0),
            R"({"v":0.12,"s":{"bold":true,"textColor":"#ff0000","numFormat":"percent"}})");
  EXPECT_EQ(b.cell(0, 1), R"({"v":"x"})");
  EXPECT_EQ(b.cell(1, 0), R"({"v":"y","s":{"align":"center"}})");
  // Transposed, each style goes with its cell.
  request.row = 5;
  // Rows and columns swap from A6 on, so x goes below 12% to A7 and y beside it to B6. The style
  // indexes still follow the order of the text, not of the destination.
  request.transpose = true;
  ASSERT_TRUE(tavro::ranges::pasteText(b.model, b.engine, request).ok());
  EXPECT_EQ(b.cell(5, 1), R"({"v":"y","s":{"align":"center"}})");
  EXPECT_EQ(b.cell(6, 0), R"({"v":"x"})");
}

TEST(FillCopy, DirectedFillsCopyInsteadOfContinuing) {
  Book b;
  b.set(0, 0, "Monday");
  b.set(1, 0, 1.0);
  b.set(2, 0, 3.0);
  tavro::ranges::FillRequest request{b.sheet, Range{0, 0, 0, 0}, Range{0, 1, 0, 0}, {}};
  request.series = false;
  // A fill down over A1:A2 from A1 alone copies Monday over the 1.
  ASSERT_TRUE(tavro::ranges::applyFill(b.model, b.engine, request).ok());
  EXPECT_EQ(b.cell(1, 0), R"({"v":"Monday"})");
  // The same source now continues as a series over A1:A3: Monday, Tuesday, Wednesday. The 3 in A3
  // is overwritten, since the target range includes it.
  request.series = true;
  request.source = Range{0, 0, 0, 0};
  request.target = Range{0, 2, 0, 0};
  ASSERT_TRUE(tavro::ranges::applyFill(b.model, b.engine, request).ok());
  EXPECT_EQ(b.cell(2, 0), R"({"v":"Wednesday"})");
}

}  // namespace
