/*
 * Checks CSV output at two levels: joining ready-made fields, and exporting a sheet whose formulas
 * are calculated first. The sheet tests load cells from JSON as row, column and content, with
 * zero-based positions, and compare the complete text, line ends included.
 */
#include "tavro/document/csv_export.hpp"

#include <gtest/gtest.h>

#include "tavro/calc/calculation_engine.hpp"
#include "tavro/model/workbook_model.hpp"

namespace tavro::document {
namespace {

// The engine works on the workbook through a pointer, so the workbook is declared first and
// outlives it. An export without a result becomes "(no sheet)", which fails the comparison
// readably.
std::string sheetCsv(const char* cellsJson, CsvOptions options = {}) {
  model::WorkbookModel wb;
  const std::string doc =
      std::string(R"({"sheets":[{"id":"s1","name":"Data","cells":)") + cellsJson + "}]}";
  EXPECT_TRUE(wb.load(doc).ok) << doc;
  calc::CalculationEngine engine(&wb);
  return exportSheetCsv(wb, engine, "s1", options).value_or("(no sheet)");
}

// Quoting depends on the chosen delimiter: "1,5" needs none with semicolons. Rows are joined by
// CRLF with no final line end, and an empty last field still leaves its delimiter.
TEST(CsvBuild, QuotesOnlyFieldsThatNeedIt) {
  struct Case {
    std::vector<std::vector<std::string>> rows;
    const char* delimiter;
    bool bom;
    const char* expected;
  };
  const Case cases[] = {
      {{{"a", "say \"hi\""}}, "comma", false, "a,\"say \"\"hi\"\"\""},
      {{{"two\nlines", "cr\r"}}, "comma", false, "\"two\nlines\",\"cr\r\""},
      {{{"1,5", "x"}}, "semicolon", false, "1,5;x"},
      {{{"a;b", "c"}}, "semicolon", false, "\"a;b\";c"},
      {{{"a\tb", "c"}}, "tab", false, "\"a\tb\"\tc"},
      {{{"a"}, {"b", ""}}, "pipe", false, "a\r\nb,"},
      {{}, "comma", true, "\xEF\xBB\xBF"},
      {{}, "comma", false, ""},
  };
  for (const Case& c : cases) {
    CsvOptions options;
    options.delimiter = c.delimiter;
    options.bom = c.bom;
    EXPECT_EQ(buildCsv(c.rows, options), c.expected);
  }
}

TEST(CsvSheet, WritesShownValuesOverTheUsedRange) {
  // The used range starts at row 1, column 1, so nothing is written for row 0 or column 0, but the
  // empty row 3 inside it gives ",,". The raw string needs the ~ delimiter where cell text
  // contains a parenthesis followed by a quote.
  const char* cells = R"~([
    [1,1,{"v":0.1}],[1,2,{"v":true}],[1,3,{"f":"=B2*3"}],
    [2,1,{"f":"=1/0"}],[2,3,{"v":"a,b"}],
    [4,2,{"v":45658,"s":{"numFormat":"shortDate"}}],
    [4,3,{"v":45658.5,"s":{"numFormat":"dateTime"}}],
    [5,1,{"v":1e21}],[5,3,{"v":0.5,"s":{"numFormat":"time"}}]])~";
  EXPECT_EQ(sheetCsv(cells),
            "0.1,TRUE,0.30000000000000004\r\n"
            "#DIV/0!,,\"a,b\"\r\n"
            ",,\r\n"
            ",2025-01-01,2025-01-01 12:00:00\r\n"
            "1e+21,,12:00:00");
}

TEST(CsvSheet, SpilledResultsAreWritten) {
  // Two stored cells give three lines, because the spilled 3 by 2 block extends the used range.
  EXPECT_EQ(sheetCsv(R"~([[0,0,{"f":"=SEQUENCE(3,2)"}],[0,3,{"v":"end"}]])~"),
            "1,2,,end\r\n3,4,,\r\n5,6,,");
}

TEST(CsvSheet, TextThatLooksLikeAFormulaIsGuarded) {
  const char* cells = R"~([
    [0,0,{"v":"=HYPERLINK(\"http://x\")"}],[0,1,{"v":"+1"}],[0,2,{"v":"-x"}],
    [0,3,{"v":"@SUM(A1)"}],[0,4,{"v":-5}],[0,5,{"f":"=\"=\"&\"2\""}],[0,6,{"v":"a=b"}]])~";
  // The apostrophe is added before quoting. The number -5 is left alone, while the formula result
  // "=2" is text and gets one.
  EXPECT_EQ(sheetCsv(cells), "\"'=HYPERLINK(\"\"http://x\"\")\",'+1,'-x,'@SUM(A1),-5,'=2,a=b");
  CsvOptions off;
  off.guardFormulaText = false;
  EXPECT_EQ(sheetCsv(R"~([[0,0,{"v":"=1+1"}],[0,1,{"v":"-x"}]])~", off), "=1+1,-x");
}

TEST(CsvSheet, EmptySheetAndOptions) {
  CsvOptions bom;
  bom.bom = true;
  EXPECT_EQ(sheetCsv("[]", bom), "\xEF\xBB\xBF");
  CsvOptions semicolon;
  semicolon.delimiter = "semicolon";
  EXPECT_EQ(sheetCsv(R"~([[0,0,{"v":1.5}],[0,1,{"v":"1,5"}],[0,2,{"v":"a;b"}]])~", semicolon),
            "1.5;1,5;\"a;b\"");
}

TEST(CsvSheet, FarCellsDoNotNeedTheRectangleVisited) {
  // One cell near the last row: the text is the empty rows' line ends, nothing more.
  const std::string csv = sheetCsv(R"~([[0,0,{"v":1}],[1048575,0,{"v":2}]])~");
  // One digit, 1048575 CRLF pairs and one digit: 2097152 characters. With a single column there
  // are no delimiters to count.
  EXPECT_EQ(csv.size(), std::string("1").size() + 1048575 * 2 + 1);
  EXPECT_EQ(csv.substr(csv.size() - 3), "\r\n2");
}

}  // namespace
}  // namespace tavro::document
