// A defined name counts as used only where a formula sees it.
#include <gtest/gtest.h>

#include "range_fixture.hpp"
#include "tavro/ranges/name_use.hpp"

namespace tavro::ranges {
namespace {

using testing::Book;
using testing::json;

std::string define(Book& b, const std::string& entry) {
  const auto r = b.model.addDefinedName(json(entry));
  EXPECT_TRUE(r.failure.empty()) << r.failure;
  return r.name.get("id") ? r.name.get("id")->asString() : std::string();
}

TEST(NameUse, CellsOtherNamesRulesAndScopes) {
  Book b;
  const std::string other = b.model.addSheet("Other");
  const std::string rate =
      define(b, R"({"name":"Rate","range":{"minRow":0,"maxRow":0,"minCol":0,"maxCol":0}})");
  const std::string tax = define(b, R"({"name":"Tax","formula":"=0.25"})");
  EXPECT_FALSE(definedNameInUse(b.model, {rate}).inUse);
  // A thousand copies of one formula are one text to test.
  for (int r = 1; r <= 1000; ++r) b.put(r, 1, json(R"("=A1*rate")"));
  EXPECT_TRUE(definedNameInUse(b.model, {rate}).inUse);
  EXPECT_FALSE(definedNameInUse(b.model, {tax}).inUse);
  // Another name's formula, and a conditional-format rule on the other sheet.
  const std::string gross = define(b, R"({"name":"Gross","formula":"=1+Tax"})");
  EXPECT_TRUE(definedNameInUse(b.model, {tax}).inUse);
  EXPECT_FALSE(definedNameInUse(b.model, {gross}).inUse);
  b.model.addConditionalFormat(
      other,
      json(
          R"({"range":{"minRow":0,"maxRow":3,"minCol":0,"maxCol":0},"type":"formula","formula":"=A1>Gross"})"));
  EXPECT_TRUE(definedNameInUse(b.model, {gross}).inUse);
  // A worksheet name "Rate" on the first sheet hides the workbook one there: only it is used.
  const std::string local =
      define(b, R"({"name":"RATE","scope":"worksheet","scopeSheetId":")" + b.sheet +
                    R"(","range":{"minRow":5,"maxRow":5,"minCol":0,"maxCol":0}})");
  EXPECT_TRUE(definedNameInUse(b.model, {local}).inUse);
  EXPECT_FALSE(definedNameInUse(b.model, {rate}).inUse);
  b.put(0, 0, json(R"("=rate")"));
  EXPECT_FALSE(definedNameInUse(b.model, {rate}).inUse);
  EXPECT_FALSE(definedNameInUse(b.model, {"no-such-id"}).inUse);
}

}  // namespace
}  // namespace tavro::ranges
