/*
 * Checks what happens to conditional formats and data validations when part of their range is cut
 * out, and when rows are inserted or deleted. The tests start with bare rectangles, go on to rules
 * cut in a plain list, and end with rules stored in a workbook, where the applying and clearing
 * calls report how many rules remain. A formula in a rule is written for the top-left cell of its
 * range, so each piece with a new top-left cell needs its relative references shifted. List
 * validations are covered too: which typed texts they accept and which items a source yields.
 */
#include "tavro/ranges/rule_cut.hpp"

#include <gtest/gtest.h>

#include "paste_fixture.hpp"
#include "tavro/model/json_text.hpp"
#include "tavro/ranges/validation_check.hpp"

namespace {

using tavro::model::JsonValue;
using tavro::model::parseJson;
using tavro::model::Range;
using tavro::ranges::cutAround;
using tavro::ranges::testing::Book;

TEST(RuleCut, RectanglesLeftAroundAHole) {
  const Range r{0, 9, 0, 9};
  struct Case {
    Range hole;
    std::vector<Range> left;
  };
  // The pieces are compared in order: rows above the hole, rows below it, both at full width, then
  // what is left and right of it within its own rows. Sides without cells give no piece, so the
  // corner-column hole in the last case leaves three. A hole may reach past the range; columns 8
  // to 12 leave 0 to 7.
  const Case cases[] = {
      {{20, 30, 0, 9}, {{0, 9, 0, 9}}},  // misses
      {{0, 9, 0, 9}, {}},                // covers all
      {{-5, 20, -5, 20}, {}},
      {{4, 5, 4, 5},
       {{0, 3, 0, 9}, {6, 9, 0, 9}, {4, 5, 0, 3}, {4, 5, 6, 9}}},  // the middle: four pieces
      {{0, 4, 0, 9}, {{5, 9, 0, 9}}},                              // the top half
      {{0, 9, 8, 12}, {{0, 9, 0, 7}}},                             // the right edge
      {{3, 3, 0, 0}, {{0, 2, 0, 9}, {4, 9, 0, 9}, {3, 3, 1, 9}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cutAround(r, c.hole), c.left)
        << c.hole.minRow << ":" << c.hole.maxRow << "," << c.hole.minCol << ":" << c.hole.maxCol;
  }
}

// The parse result is dereferenced at once, so the text must be valid JSON.
JsonValue rule(const std::string& text) {
  return *parseJson(text);
}

TEST(RuleCut, PiecesShiftTheirFormulas) {
  // The first rule covers A1:A5 and the second A11:A13. The adjacent raw strings join into one
  // JSON text each.
  const std::vector<JsonValue> rules{
      rule(R"({"id":"cf-a","range":{"minRow":0,"maxRow":4,"minCol":0,"maxCol":0},)"
           R"("type":"formula","value":"=A1>$B$1"})"),
      rule(R"({"id":"cf-b","range":{"minRow":10,"maxRow":12,"minCol":0,"maxCol":0},)"
           R"("type":"greater","value":"=A1"})")};
  // Cutting out A2:A3 splits the first rule into A1 and A4:A5 and misses the second, which makes
  // three rules.
  const auto out =
      tavro::ranges::cutRules(rules, {Range{1, 2, 0, 0}}, tavro::ranges::RuleFamily::Conditional);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].get("value")->asString(), "=A1>$B$1");
  // This piece starts three rows lower, so the relative A1 becomes A4 while the absolute $B$1
  // stays.
  EXPECT_EQ(out[1].get("value")->asString(), "=A4>$B$1");  // piece A4:A5
  EXPECT_EQ(out[1].get("id")->asString(), "");
  EXPECT_EQ(out[2], rules[1]);  // missed: kept with its id
}

TEST(RuleCut, NewValidationInTheMiddleOfAnOldOne) {
  Book b;
  // The old rule covers A1:A5 and compares each cell with its neighbour in B. The new list on A3
  // alone cuts it into A1:A2 and A4:A5, so three rules are stored.
  b.model.addDataValidation(b.sheet, rule(R"({"range":{"minRow":0,"maxRow":4,"minCol":0,
      "maxCol":0},"type":"decimal","operator":"lessThan","formula1":"=B1"})"));
  auto done = tavro::ranges::applyDataValidation(
      b.model,
      {b.sheet, Range{2, 2, 0, 0}, rule(R"({"type":"list","source":"a,b","values":["a","b"]})")});
  ASSERT_TRUE(done.ok()) << done.refusal;
  EXPECT_EQ(done.value->rules, 3);
  const auto& list = b.model.sheetById(b.sheet)->features->dataValidations;
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[1].get("formula1")->asString(), "=B4");  // A4:A5 reads from its own row
  // Both pieces come from one rule, but in the sheet they must not share an id.
  EXPECT_NE(list[0].get("id")->asString(), list[1].get("id")->asString());
  // The same text is tried in A3, where the list contains it, and in A2, where it is no decimal
  // number.
  auto middle = tavro::ranges::checkValidation(b.model, b.engine, {b.sheet, 2, 0, "a"});
  EXPECT_TRUE(middle.value->allowed);
  auto above = tavro::ranges::checkValidation(b.model, b.engine, {b.sheet, 1, 0, "a"});
  EXPECT_FALSE(above.value->allowed);  // the old decimal rule still holds around it
  // A1:A10 covers all three ranges completely, so no piece survives.
  auto cleared = tavro::ranges::clearDataValidation(b.model, {b.sheet, {Range{0, 9, 0, 0}}});
  EXPECT_EQ(cleared.value->rules, 0);
}

TEST(RuleCut, ClearingRefusesMoreThanTwoHundredRules) {
  Book b;
  tavro::model::JsonArray many;
  // Each rule covers columns A to C of one row, so clearing its cell in B turns it into two.
  // Starting from 199, one such cut gives exactly 200 and two give 201.
  for (int i = 0; i < 199; ++i)
    many.push_back(rule(R"({"range":{"minRow":)" + std::to_string(i) + R"(,"maxRow":)" +
                        std::to_string(i) + R"(,"minCol":0,"maxCol":2},"type":"blank"})"));
  ASSERT_TRUE(b.model.setConditionalFormats(b.sheet, JsonValue(many)));
  // Cutting the middle column out of rows 0..1 makes two rules four.
  auto refused = tavro::ranges::clearConditionalFormats(b.model, {b.sheet, {Range{0, 1, 1, 1}}});
  EXPECT_FALSE(refused.ok());
  // The refusal comes before any change: none of the 199 rules is cut.
  EXPECT_EQ(b.model.sheetById(b.sheet)->features->conditionalFormats.size(), 199u);
  auto fine = tavro::ranges::clearConditionalFormats(b.model, {b.sheet, {Range{0, 0, 1, 1}}});
  EXPECT_TRUE(fine.ok()) << fine.refusal;
  // 199 - 1 + 2 = 200, so the limit itself is still allowed.
  EXPECT_EQ(fine.value->rules, 200);
}

TEST(ListValidation, NumbersCompareAsNumbers) {
  const std::vector<std::string> items{"1.5", "2", "€5.00", "Yes"};
  struct Case {
    const char* typed;
    char decimal;
    bool accepted;
  };
  // A typed text passes if it equals an item or is the same number under the given decimal sign.
  // With a comma, "1.5" passes as the item's exact text, but "1.50" neither equals an item nor
  // reads as a number. "5" does not match "€5.00", and case counts: "yes" is not "Yes". Spaces
  // around the input are ignored.
  const Case cases[] = {
      {"1.5", '.', true},   {"1.50", '.', true}, {"1,5", ',', true},   {"1,5", '.', false},
      {"1.5", ',', true},   {"2,0", ',', true},  {"1.50", ',', false}, {"5", '.', false},
      {"€5.00", '.', true}, {"yes", '.', false}, {"Yes", ',', true},   {" 2 ", '.', true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(tavro::ranges::listAccepts(items, c.typed, c.decimal), c.accepted)
        << c.typed << " with " << c.decimal;
}

}  // namespace

namespace {

TEST(ListValidation, SourcePreviewItems) {
  Book b;
  // Column 7 is H, so H1:H5 hold item0 to item4.
  for (int r = 0; r < 5; ++r) b.set(r, 7, "item" + std::to_string(r));
  struct Case {
    std::string source;
    bool resolved;
    std::vector<std::string> items;
  };
  // A source is either a reference after an equals sign or a literal list. Literal items are
  // trimmed and repeats dropped, so " a, b ,a" gives a and b.
  const Case cases[] = {
      {"=$H$1:$H$3", true, {"item0", "item1", "item2"}},
      {"=H2", true, {"item1"}},
      {"=Nowhere!$H$1:$H$3", false, {}},
      {"=not a range", false, {}},
      {" a, b ,a", true, {"a", "b"}},
  };
  for (const Case& c : cases) {
    auto found = tavro::ranges::validationSourceItems(b.model, b.engine, {b.sheet, c.source});
    // A reference that cannot be read is no refusal: the call succeeds with resolved false and no
    // items.
    ASSERT_TRUE(found.ok()) << found.refusal;
    EXPECT_EQ(found.value->resolved, c.resolved) << c.source;
    EXPECT_EQ(found.value->items, c.items) << c.source;
  }
}

}  // namespace

namespace {

TEST(RuleFormulas, FollowInsertedAndDeletedRows) {
  Book b;
  b.model.addConditionalFormat(b.sheet,
                               rule(R"({"type":"formula","value":"=A1>$B$1",)"
                                    R"("range":{"minRow":0,"maxRow":4,"minCol":0,"maxCol":0}})"));
  b.model.addDataValidation(b.sheet,
                            rule(R"({"type":"decimal","operator":"lessThan","formula1":"=C3",)"
                                 R"("range":{"minRow":2,"maxRow":4,"minCol":2,"maxCol":2}})"));
  // Each call copies the rule from the sheet again, so the checks see its state after the latest
  // row change.
  const auto cf = [&] { return b.model.sheetById(b.sheet)->features->conditionalFormats.at(0); };
  const auto dv = [&] { return b.model.sheetById(b.sheet)->features->dataValidations.at(0); };
  ASSERT_TRUE(b.model.insertRows(b.sheet, 0, 2));
  // Two rows went in above everything, so even the absolute $B$1 becomes $B$3: its cell has moved.
  EXPECT_EQ(cf().get("value")->asString(), "=A3>$B$3");
  EXPECT_EQ(tavro::model::normalizeRange(*cf().get("range")), (Range{2, 6, 0, 0}));
  EXPECT_EQ(dv().get("formula1")->asString(), "=C5");
  // Deleting the range's top line: the formula moves to the first line left.
  ASSERT_TRUE(b.model.deleteRows(b.sheet, 2, 1));
  // Row index 2 is the sheet's row 3, which held B3, so that reference is lost. The range still
  // starts at row 3, now with the former A4, so the relative part reads A3.
  EXPECT_EQ(cf().get("value")->asString(), "=A3>#REF!");
  EXPECT_EQ(tavro::model::normalizeRange(*cf().get("range")), (Range{2, 5, 0, 0}));
  EXPECT_EQ(dv().get("formula1")->asString(), "=C4");
  // The validation now covers rows 3 to 5 by index; removing the first leaves 3 to 4 with C4 still
  // on top.
  ASSERT_TRUE(b.model.deleteRows(b.sheet, 3, 1));      // the validation's top line, C4
  EXPECT_EQ(dv().get("formula1")->asString(), "=C4");  // still its own top-left cell
  EXPECT_EQ(tavro::model::normalizeRange(*dv().get("range")), (Range{3, 4, 2, 2}));
}

}  // namespace
