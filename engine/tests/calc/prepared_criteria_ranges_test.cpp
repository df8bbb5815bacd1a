// Conditional aggregations share prepared criteria and value ranges through the engine's cache.
// After any edit that reaches a cell of such a range (a value, a formula's result, inserted or
// deleted rows, a renamed or deleted sheet, a restored snapshot) a long-lived engine must read
// what a fresh engine reads.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tavro/calc/calculation_engine.hpp"
#include "tavro/coerce.hpp"
#include "tavro/model/workbook_model.hpp"

namespace tavro::calc {
namespace {

using model::JsonValue;

std::string show(const Value& v) {
  if (isError(v)) return std::string(errorText(v));
  if (auto* s = std::get_if<std::string>(&v)) return "\"" + *s + "\"";
  return toText(v);
}

constexpr int kRows = 100;

// A formula as the text of a document string.
std::string jsonText(const char* formula) {
  std::string out;
  for (const char* c = formula; *c; ++c)
    out += *c == '"' ? std::string("\\\"") : std::string(1, *c);
  return out;
}

const char* const kFormulas[] = {
    "=SUMIFS($B$1:$B$100,$A$1:$A$100,2)",
    "=COUNTIFS($A$1:$A$100,\">=2\",$C$1:$C$100,\"red\")",
    "=SUMIF($A$1:$A$100,\"3\",$B$1:$B$100)",
    "=AVERAGEIFS($B$1:$B$100,$C$1:$C$100,\"b*\")",
    "=MAXIFS($B$1:$B$100,$A$1:$A$100,\"<>2\")",
    "=MINIFS($B$1:$B$100,$A$1:$A$100,E1)",
    "=SUMIFS(Sheet2!$B$1:$B$100,Sheet2!$A$1:$A$100,1)",
    "=COUNTIF(A:A,\"x\")",
    "=SUMIFS($B$1:$B$100,$A$1:$A$100,2,$C$1:$C$100,\"red\")",
    "=COUNTIF($A$1:$A$100,D1)",
    "=AVERAGEIF($A$1:$A$100,\">0\")",
};
constexpr int kFormulaCol = 5;  // F

// Sheet1: A categories 0..4 with a numeric text, a text, a formula and a blank among them;
// B amounts with a formula; C colours; D inputs of the formulas in A and B; E a criterion.
// Sheet2: A categories 0..2, B ones.
std::string document() {
  std::string cells;
  const auto add = [&](int row, int col, const std::string& record) {
    if (!cells.empty()) cells += ',';
    cells += "[" + std::to_string(row) + "," + std::to_string(col) + "," + record + "]";
  };
  for (int r = 0; r < kRows; ++r) {
    if (r == 9)
      add(r, 0, R"({"v":"3"})");
    else if (r == 19)
      add(r, 0, R"({"v":"x"})");
    else if (r == 29)
      add(r, 0, R"({"f":"=D1"})");
    else if (r != 39)
      add(r, 0, "{\"v\":" + std::to_string(r % 5) + "}");
    if (r == 49)
      add(r, 1, R"({"f":"=D2*10"})");
    else
      add(r, 1, "{\"v\":" + std::to_string(r + 1) + "}");
    add(r, 2, r % 2 ? R"({"v":"blue"})" : R"({"v":"red"})");
  }
  add(0, 3, R"({"v":2})");
  add(1, 3, R"({"v":7})");
  add(0, 4, R"({"v":4})");
  int row = 0;
  for (const char* f : kFormulas) add(row++, kFormulaCol, "{\"f\":\"" + jsonText(f) + "\"}");
  std::string other;
  for (int r = 0; r < kRows; ++r) {
    if (!other.empty()) other += ',';
    other += "[" + std::to_string(r) + ",0,{\"v\":" + std::to_string(r % 3) + "}],[" +
             std::to_string(r) + ",1,{\"v\":1}]";
  }
  return R"({"sheets":[{"id":"s1","name":"Sheet1","cells":[)" + cells +
         R"(]},{"id":"s2","name":"Sheet2","cells":[)" + other + "]}]}";
}

struct Book {
  model::WorkbookModel wb;
  CalculationEngine live{&wb};

  Book() {
    const auto loaded = wb.load(document());
    EXPECT_TRUE(loaded.ok) << loaded.failure;
  }
  std::vector<std::string> read(CalculationEngine& engine) {
    std::vector<std::string> out;
    for (int r = 0; r < int(std::size(kFormulas)); ++r)
      out.push_back(show(engine.evaluateCell("s1", r, kFormulaCol)));
    return out;
  }
  std::vector<std::string> fresh() {
    CalculationEngine engine(&wb);
    return read(engine);
  }
  void set(const char* sheet, int row, int col, JsonValue raw) {
    ASSERT_TRUE(wb.setRaw(sheet, row, col, raw));
  }
};

struct Edit {
  const char* name;
  std::function<void(Book&)> apply;
};

const std::vector<Edit>& edits() {
  static const std::vector<Edit> list = {
      {"criteria value", [](Book& b) { b.set("s1", 2, 0, JsonValue(3.0)); }},
      {"criteria value to a numeric text", [](Book& b) { b.set("s1", 3, 0, JsonValue("2")); }},
      {"criteria value removed", [](Book& b) { b.set("s1", 7, 0, JsonValue(nullptr)); }},
      {"blank criteria cell filled", [](Book& b) { b.set("s1", 39, 0, JsonValue("x")); }},
      {"sum value", [](Book& b) { b.set("s1", 12, 1, JsonValue(1000.0)); }},
      {"sum value to text", [](Book& b) { b.set("s1", 12, 1, JsonValue("abc")); }},
      {"error in a sum range", [](Book& b) { b.set("s1", 22, 1, JsonValue("=1/0")); }},
      {"colour", [](Book& b) { b.set("s1", 4, 2, JsonValue("Blue")); }},
      {"result of a formula in a criteria range",
       [](Book& b) { b.set("s1", 0, 3, JsonValue(4.0)); }},
      {"result of a formula in a sum range", [](Book& b) { b.set("s1", 1, 3, JsonValue(100.0)); }},
      {"criterion cell", [](Book& b) { b.set("s1", 0, 4, JsonValue(1.0)); }},
      {"clear part of the ranges",
       [](Book& b) {
         b.wb.clearRange("s1", model::Range{0, 9, 0, 2}, true);
       }},
      {"insert rows inside", [](Book& b) { ASSERT_TRUE(b.wb.insertRows("s1", 5, 2)); }},
      {"delete rows inside", [](Book& b) { ASSERT_TRUE(b.wb.deleteRows("s1", 5, 3)); }},
      {"delete rows on the other sheet", [](Book& b) { ASSERT_TRUE(b.wb.deleteRows("s2", 1, 1)); }},
      {"other sheet value", [](Book& b) { b.set("s2", 3, 0, JsonValue(1.0)); }},
      {"other sheet renamed, then edited",
       [](Book& b) {
         ASSERT_TRUE(b.wb.renameSheet("s2", "Data"));
         b.set("s2", 3, 0, JsonValue(1.0));
       }},
      {"other sheet deleted", [](Book& b) { ASSERT_TRUE(b.wb.deleteSheet("s2")); }},
      {"cell below a whole column", [](Book& b) { b.set("s1", 150, 0, JsonValue("X")); }},
  };
  return list;
}

TEST(PreparedCriteriaRanges, EachEditReadsAsAFreshEngine) {
  for (const Edit& edit : edits()) {
    Book b;
    const std::vector<std::string> before = b.read(b.live);
    ASSERT_EQ(before, b.fresh()) << edit.name;
    edit.apply(b);
    const std::vector<std::string> after = b.read(b.live);
    EXPECT_EQ(after, b.fresh()) << edit.name;
    // Every edit of the table reaches at least one formula, so the check above has teeth.
    EXPECT_NE(after, before) << edit.name << " changed nothing";
  }
}

TEST(PreparedCriteriaRanges, EditsInSequenceAndRestoredSnapshots) {
  Book b;
  const model::WorkbookSnapshot start = b.wb.snapshot();
  const std::vector<std::string> initial = b.read(b.live);
  for (const Edit& edit : edits()) {
    edit.apply(b);
    EXPECT_EQ(b.read(b.live), b.fresh()) << edit.name;
  }
  ASSERT_TRUE(b.wb.restore(start));
  EXPECT_EQ(b.read(b.live), initial);
  EXPECT_EQ(b.read(b.live), b.fresh());
}

// A range whose formulas need more nesting than one evaluation allows is read in several
// attempts; a reading cut short must not be kept for later formulas.
TEST(PreparedCriteriaRanges, ReadingInterruptedByDeepFormulas) {
  std::string cells;
  for (int r = 0; r < kRows; ++r) {
    if (!cells.empty()) cells += ',';
    // A1 = A2 + 1, ..., A99 = A100 + 1, A100 = 1: reading A1 first nests 100 deep.
    cells += "[" + std::to_string(r) + ",0,";
    cells += r == kRows - 1 ? std::string(R"({"v":1})")
                            : "{\"f\":\"=A" + std::to_string(r + 2) + "+1\"}";
    cells += "],[" + std::to_string(r) + ",1,{\"v\":1}]";
  }
  const char* const formulas[][2] = {
      {"=COUNTIF($A$1:$A$100,\">50\")", "50"},
      {"=SUMIFS($A$1:$A$100,$A$1:$A$100,\">0\")", "5050"},
      {"=SUMIFS($B$1:$B$100,$A$1:$A$100,\"<=10\")", "10"},
      {"=VLOOKUP(50,$A$1:$B$100,2,FALSE)", "1"},
      {"=MATCH(50,$A$1:$A$100,0)", "51"},
  };
  for (const auto& [formula, expected] : formulas) {
    // Each formula in a workbook of its own, so that it is the first to read the range.
    model::WorkbookModel wb;
    const std::string doc = R"({"sheets":[{"id":"s1","name":"Sheet1","cells":[)" + cells +
                            R"(,[0,3,{"f":")" + jsonText(formula) + R"("}]]}]})";
    const auto loaded = wb.load(doc);
    ASSERT_TRUE(loaded.ok) << loaded.failure;
    CalculationEngine engine(&wb);
    EXPECT_EQ(show(engine.evaluateCell("s1", 0, 3)), expected) << formula;
    // Read again through what the first reading left in the cache.
    wb.setRaw("s1", 1, 3, JsonValue(std::string("=") + (formula + 1)));
    EXPECT_EQ(show(engine.evaluateCell("s1", 1, 3)), expected) << formula;
  }
}

}  // namespace
}  // namespace tavro::calc
