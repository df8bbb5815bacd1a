/*
 * Tests whether typed inputs pass the data validation rules of a sheet, and which choices a list
 * rule offers. Each test stores rules as JSON in the model and then calls checkValidation or
 * validationListItems for one cell, with the engine working out formulas and ranges. A verdict
 * tells whether a rule covers the cell, whether the input is allowed and what alert to show. Where
 * rules overlap, the one added last decides.
 */
#include <gtest/gtest.h>

#include "paste_fixture.hpp"
#include "tavro/ranges/validation_check.hpp"

namespace {

using tavro::model::JsonValue;
using tavro::model::parseJson;
using tavro::ranges::AlertStyle;
using tavro::ranges::testing::Book;

// The rule covers B2:B10 (rows 1..9 of column 1); inputs are checked at B3.
struct Case {
  // Written without braces, because the test puts it behind the range field to form one JSON
  // object.
  std::string rule;  // the rule's fields besides the range
  JsonValue input;
  bool allowed;
};

TEST(ValidationCheck, TypesAndOperators) {
  // Typed text counts as a number where it reads as one, and bounds given in reverse, 5 and 1,
  // still accept 3. Blank input passes unless allowBlank is false. Text length counts characters,
  // so "čš" has 2. A bound that cannot be worked out, an unknown sheet in a list source and an
  // error from a custom formula each refuse the input. List items match with their case, so "no"
  // is not "No".
  const Case cases[] = {
      {R"("type":"whole","operator":"between","formula1":1,"formula2":5)", "5", true},
      {R"("type":"whole","operator":"between","formula1":1,"formula2":5)", "2.5", false},
      {R"("type":"whole","operator":"between","formula1":5,"formula2":1)", "3", true},
      {R"("type":"whole","operator":"notBetween","formula1":1,"formula2":5)", "3", false},
      {R"("type":"whole","operator":"between","formula1":1,"formula2":5)", "abc", false},
      {R"("type":"whole","operator":"between","formula1":1,"formula2":5)", "", true},
      {R"("type":"whole","operator":"between","formula1":1,"formula2":5,"allowBlank":false)", "",
       false},
      {R"("type":"decimal","operator":"greaterThan","formula1":"0.5")", "0.75", true},
      {R"("type":"decimal","operator":"lessThanOrEqual","formula1":"=A2")", "10", true},
      {R"("type":"decimal","operator":"lessThan","formula1":"=A2")", "10", false},
      {R"("type":"decimal","operator":"equal","formula1":"=A2")", 10.0, true},
      {R"("type":"decimal","operator":"notEqual","formula1":"nonsense")", "1", false},
      {R"("type":"decimal","operator":"greaterThanOrEqual","formula1":1)", "1", true},
      {R"("type":"textLength","operator":"lessThanOrEqual","formula1":3)", "abc", true},
      {R"("type":"textLength","operator":"lessThanOrEqual","formula1":3)", "abcd", false},
      {R"("type":"textLength","operator":"equal","formula1":2)", "čš", true},
      {R"("type":"date","operator":"greaterThan","formula1":45292)", "2024-01-02", true},
      {R"("type":"date","operator":"greaterThan","formula1":45292)", "2023-12-31", false},
      {R"("type":"date","operator":"greaterThan","formula1":45292)", "someday", false},
      {R"("type":"time","operator":"lessThan","formula1":0.5)", "11:59", true},
      {R"("type":"time","operator":"lessThan","formula1":0.5)", "12:00:01", false},
      {R"("type":"time","operator":"lessThan","formula1":0.5)", "24:00", false},
      {R"("type":"list","source":"Yes, No","values":["Yes","No"])", "No", true},
      {R"("type":"list","source":"Yes, No","values":["Yes","No"])", "no", false},
      {R"("type":"list","source":"=$H$1:$H$3")", "pear", true},
      {R"("type":"list","source":"=$H$1:$H$3")", "3", true},
      {R"("type":"list","source":"=$H$1:$H$3")", "plum", false},
      {R"("type":"list","source":"=Nowhere!$H$1:$H$3")", "pear", false},
      // The custom formula is written for B2 and reads the candidate in its own cell.
      {R"("type":"custom","formula1":"=B2>A2")", "11", true},
      {R"("type":"custom","formula1":"=B2>A2")", "9", false},
      {R"("type":"custom","formula1":"ISTEXT(B2)=TRUE")", "word", true},
      {R"("type":"custom","formula1":"=COUNTIF(B$2:B$10,B2)<=1")", "7", false},
      {R"("type":"custom","formula1":"=COUNTIF(B$2:B$10,B2)<=1")", "8", true},
      {R"("type":"custom","formula1":"=1/0")", "1", false},
  };
  for (const Case& c : cases) {
    // Each case gets its own workbook, since a rule left over from an earlier case could also
    // cover B3.
    Book b;
    b.set(2, 0, 10.0);  // A3, read by the shifted formulas
    b.set(0, 7, "pear");
    b.set(1, 7, 3.0);
    b.set(4, 1, 7.0);  // B5 holds 7 already
    const auto rule =
        parseJson(R"({"range":{"minRow":1,"maxRow":9,"minCol":1,"maxCol":1},)" + c.rule + "}");
    ASSERT_TRUE(rule.has_value()) << c.rule;
    b.model.addDataValidation(b.sheet, *rule);
    // B3 lies one row below the top of the rule, so relative references move down by one: =A2
    // reads A3, which holds 10. COUNTIF(B$2:B$10,B2) counts the candidate in B3 together with the
    // 7 in B5, so input 7 gives 2 and is refused, while 8 gives 1 and passes.
    auto verdict = tavro::ranges::checkValidation(b.model, b.engine, {b.sheet, 2, 1, c.input});
    ASSERT_TRUE(verdict.ok()) << verdict.refusal;
    EXPECT_TRUE(verdict.value->hasRule);
    EXPECT_EQ(verdict.value->allowed, c.allowed)
        << c.rule << " with " << tavro::model::writeJson(c.input, false);
  }
}

TEST(ValidationCheck, TheAlertFollowsTheLatestRule) {
  Book b;
  b.model.addDataValidation(b.sheet, *parseJson(R"({"range":{"minRow":0,"maxRow":5,"minCol":0,
      "maxCol":0},"type":"whole","operator":"equal","formula1":1})"));
  // This rule covers just the first cell of the earlier one. The input 1 would satisfy the earlier
  // rule, yet the verdict and the alert texts come from this one.
  b.model.addDataValidation(b.sheet, *parseJson(R"({"range":{"minRow":0,"maxRow":0,"minCol":0,
      "maxCol":0},"type":"whole","operator":"equal","formula1":2,"errorStyle":"warning",
      "errorTitle":"Check","errorMessage":"Two only."})"));
  auto top = tavro::ranges::checkValidation(b.model, b.engine, {b.sheet, 0, 0, "1"});
  EXPECT_FALSE(top.value->allowed);
  EXPECT_EQ(top.value->style, AlertStyle::Warning);
  EXPECT_EQ(top.value->title, "Check");
  EXPECT_EQ(top.value->message, "Two only.");
  // Here the first rule alone applies. It has no error fields, so the verdict carries the default
  // style, title and message.
  auto below = tavro::ranges::checkValidation(b.model, b.engine, {b.sheet, 1, 0, "2"});
  EXPECT_FALSE(below.value->allowed);
  EXPECT_EQ(below.value->style, AlertStyle::Stop);
  EXPECT_EQ(below.value->title, "Error alert");
  EXPECT_EQ(below.value->message, "The value is not allowed by data validation.");
  // A cell without a rule accepts any input; hasRule tells this apart from a rule that was met.
  auto none = tavro::ranges::checkValidation(b.model, b.engine, {b.sheet, 9, 9, "x"});
  EXPECT_TRUE(none.value->allowed);
  EXPECT_FALSE(none.value->hasRule);
}

TEST(ValidationCheck, ListItemsFromLiteralsAndRanges) {
  Book b;
  b.set(0, 7, "a");
  // H3 is calculated from H1 and gives "ab", so list items come from values and not from formula
  // text.
  b.set(2, 7, "=H1&\"b\"");
  b.model.addDataValidation(b.sheet, *parseJson(R"({"range":{"minRow":0,"maxRow":0,"minCol":0,
      "maxCol":0},"type":"list","source":"=$H$1:$H$3","showDropdown":false})"));
  b.model.addDataValidation(b.sheet, *parseJson(R"({"range":{"minRow":1,"maxRow":1,"minCol":0,
      "maxCol":0},"type":"list","source":" x, y ,x"})"));
  auto fromRange = tavro::ranges::validationListItems(b.model, b.engine, {b.sheet, 0, 0});
  EXPECT_TRUE(fromRange.value->isList);
  EXPECT_FALSE(fromRange.value->showDropdown);
  // The empty H2 between the two values adds no item. The showDropdown setting is reported, but
  // does not stop the rule from being a list.
  EXPECT_EQ(fromRange.value->items, (std::vector<std::string>{"a", "ab"}));
  auto literal = tavro::ranges::validationListItems(b.model, b.engine, {b.sheet, 1, 0});
  // Items of a literal source are trimmed, and the second x is dropped.
  EXPECT_EQ(literal.value->items, (std::vector<std::string>{"x", "y"}));
  auto none = tavro::ranges::validationListItems(b.model, b.engine, {b.sheet, 5, 5});
  EXPECT_FALSE(none.value->isList);
}

}  // namespace
