// Change Case rewrites stored texts only.
#include <gtest/gtest.h>

#include "range_fixture.hpp"
#include "tavro/ranges/change_case.hpp"

namespace tavro::ranges {
namespace {

using testing::Book;
using testing::json;

TEST(ChangeCase, WordsStartAfterAnythingButLettersAndDigits) {
  // The apostrophe, the hyphen and the long dash start a new word, but a digit does not, so "2nd"
  // keeps its small n.
  const std::pair<const char*, const char*> cases[] = {
      {"hello WORLD", "Hello World"},
      {"2nd place", "2nd Place"},
      {"o'neil-smith", "O'Neil-Smith"},
      {"čđž šuma", "Čđž Šuma"},
      {"a—b", "A—B"},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(capitalizeEachWord(in), out) << in;
}

TEST(ChangeCase, TextsChangeFormulasNumbersAndStylesStay) {
  Book b;
  b.rows(0, 1, {{"=\"abc\""}, {5}});
  b.put(1, 0, json(R"("Ana ivić")"));
  b.model.setCellObject(b.sheet, 0, 0, json(R"({"v":"true"})"));  // a text, as a file may hold
  b.model.applyStyle(b.sheet, {1, 1, 0, 0}, json(R"({"bold":true})").asObject());
  // The range covers both columns down to the last row, yet just the two texts in A1 and A2 count
  // as changed; the formula in B1 and the 5 in B2 are skipped.
  const auto done = changeCase(b.model, {b.sheet, {{0, 1048575, 0, 1}}, "upper"});
  ASSERT_TRUE(done.ok()) << done.refusal;
  EXPECT_EQ(done.value->cells, 2);
  EXPECT_EQ(b.model.getCell(b.sheet, 0, 0)->get("v")->asString(), "TRUE");
  // Upper-casing "true" gives "TRUE", which reads like a boolean, so the stored type is checked as
  // well as the letters.
  EXPECT_TRUE(b.model.getCell(b.sheet, 0, 0)->get("v")->isString()) << "a text stays a text";
  EXPECT_EQ(b.raw(0, 1), "=\"abc\"");
  EXPECT_EQ(b.model.getCell(b.sheet, 1, 0)->get("v")->asString(), "ANA IVIĆ");
  EXPECT_TRUE(b.model.getCell(b.sheet, 1, 0)->get("s")->get("bold")->isTrue());
  EXPECT_FALSE(changeCase(b.model, {b.sheet, {{0, 0, 0, 0}}, "sideways"}).ok());
}

}  // namespace
}  // namespace tavro::ranges
