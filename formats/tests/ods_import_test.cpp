/*
 * Feeds small ods packages, built from table markup by a fixture, to the spreadsheet importer and
 * compares the outcome as JSON text. Most tests wrap cell markup in a row, the row in a table and
 * the table in a package, then read back the cells of one sheet. The rest cover repeated rows, the
 * limits on sheets, columns and cells, and an archive of the wrong kind.
 */
#include <gtest/gtest.h>

#include <string>

#include "spreadsheet_fixture.hpp"
#include "tavro/formats/spreadsheet_import.hpp"
#include "tavro/model/json_text.hpp"

namespace tavro::formats {
namespace {

using tavro::model::writeJson;

ImportResult importOds(const std::string& tables, ImportOptions options = {}) {
  return importSpreadsheet(testing::odsBytes(tables), SpreadsheetKind::Ods, "Book", options);
}

// The name and the rows go into the markup unescaped, so callers must pass text that is already
// valid XML.
std::string table(const std::string& rows, const std::string& name = "S") {
  return "<table:table table:name=\"" + name + "\">" + rows + "</table:table>";
}

// A failed import yields its error text in place of the cells, so the comparison in the caller
// fails with the reason visible.
std::string cellsOf(const ImportResult& result, std::size_t sheet = 0) {
  if (!result.ok) return "error: " + result.error;
  return writeJson(result.document.get("sheets")->asArray().at(sheet).get("cells")->asArray(),
                   false);
}

// The row field holds only the cells; the tests put the row element around them.
struct CellCase {
  const char* row;
  const char* expected;
};

// Dates and times become day counts: 18:00 on 1899-12-30 is 18/24 = 0.75, and 36 hours are 1.5.
// Strings get the text format, which keeps "007" from looking like a number. Paragraphs are joined
// by a line break, and the annotation is left out of the value. A covered cell still takes up its
// column: two repeated cells fill columns 0 and 1, the covered one column 2, and the next value
// lands in column 3.
TEST(OdsImport, ReadsEachValueKind) {
  const CellCase cases[] = {
      {"<table:table-cell office:value-type=\"float\" office:value=\"2.5\"><text:p>2,5</text:p>"
       "</table:table-cell>",
       "[[0,0,{\"v\":2.5}]]"},
      {"<table:table-cell office:value-type=\"percentage\" office:value=\"0.1\"/>",
       "[[0,0,{\"v\":0.1}]]"},
      {"<table:table-cell office:value-type=\"string\"><text:p>007</text:p></table:table-cell>",
       "[[0,0,{\"v\":\"007\",\"s\":{\"numFormat\":\"text\"}}]]"},
      {"<table:table-cell office:value-type=\"string\"><text:p>a<text:s text:c=\"2\"/>b"
       "<text:span>c</text:span></text:p><text:p>d<text:tab/>e</text:p>"
       "<office:annotation><text:p>note</text:p></office:annotation></table:table-cell>",
       "[[0,0,{\"v\":\"a  bc\\nd\\te\",\"s\":{\"numFormat\":\"text\"}}]]"},
      {"<table:table-cell office:value-type=\"boolean\" office:boolean-value=\"true\"/>",
       "[[0,0,{\"v\":true}]]"},
      {"<table:table-cell office:value-type=\"date\" office:date-value=\"2024-01-15\"/>",
       "[[0,0,{\"v\":45306,\"s\":{\"numFormat\":\"dateTime\"}}]]"},
      {"<table:table-cell office:value-type=\"date\" office:date-value=\"1899-12-30T18:00:00\"/>",
       "[[0,0,{\"v\":0.75,\"s\":{\"numFormat\":\"dateTime\"}}]]"},
      {"<table:table-cell office:value-type=\"time\" office:time-value=\"PT36H00M00S\"/>",
       "[[0,0,{\"v\":1.5,\"s\":{\"numFormat\":\"time\"}}]]"},
      // Texts that cannot be read as dates or durations come in as written.
      {"<table:table-cell office:value-type=\"date\" office:date-value=\"2024-13-01\"/>",
       "[[0,0,{\"v\":\"2024-13-01\",\"s\":{\"numFormat\":\"text\"}}]]"},
      {"<table:table-cell office:value-type=\"time\" office:time-value=\"P1Y\"/>",
       "[[0,0,{\"v\":\"P1Y\",\"s\":{\"numFormat\":\"text\"}}]]"},
      {"<table:table-cell table:number-columns-repeated=\"2\" office:value-type=\"float\" "
       "office:value=\"1\"/><table:covered-table-cell/><table:table-cell office:value-type="
       "\"float\" office:value=\"3\"/>",
       "[[0,0,{\"v\":1}],[0,1,{\"v\":1}],[0,3,{\"v\":3}]]"},
      {"<table:table-cell table:number-columns-repeated=\"16380\"/><table:table-cell "
       "office:value-type=\"float\" office:value=\"9\"/>",
       "[[0,16380,{\"v\":9}]]"},
  };
  for (const auto& c : cases) {
    const std::string rows = std::string("<table:table-row>") + c.row + "</table:table-row>";
    EXPECT_EQ(cellsOf(importOds(table(rows))), c.expected) << c.row;
  }
}

// By default the saved result is dropped and only the formula stays, though a date result still
// sets the dateTime format. XML entities are decoded before the formula is rewritten, so the
// semicolon in &quot;;&quot; counts as quoted text and does not become a comma. A saved error
// leaves no trace beside the formula.
TEST(OdsImport, ReadsFormulas) {
  const CellCase cases[] = {
      {"<table:table-cell table:formula=\"of:=SUM([.A2:.A3])\" office:value-type=\"float\" "
       "office:value=\"3\"/>",
       "[[0,0,{\"f\":\"=SUM(A2:A3)\"}]]"},
      {"<table:table-cell table:formula=\"of:=[.B1]&amp;&quot;;&quot;\" office:value-type="
       "\"string\" office:string-value=\"x;\"/>",
       "[[0,0,{\"f\":\"=B1&\\\";\\\"\"}]]"},
      {"<table:table-cell table:formula=\"of:=TODAY()\" office:value-type=\"date\" "
       "office:date-value=\"2024-01-15\"/>",
       "[[0,0,{\"f\":\"=TODAY()\",\"s\":{\"numFormat\":\"dateTime\"}}]]"},
      {"<table:table-cell table:formula=\"of:=1/0\" office:value-type=\"string\" "
       "office:string-value=\"\" calcext:value-type=\"error\"><text:p>#DIV/0!</text:p>"
       "</table:table-cell>",
       "[[0,0,{\"f\":\"=1/0\"}]]"},
  };
  for (const auto& c : cases) {
    const std::string rows = std::string("<table:table-row>") + c.row + "</table:table-row>";
    const auto result = importOds(table(rows));
    EXPECT_EQ(cellsOf(result), c.expected) << c.row;
    if (result.ok) {
      // Each case holds a single formula cell, so the count must be exactly one.
      EXPECT_EQ(result.document.get("importedFormulaCount")->asNumber(), 1);
    }
  }
}

// A repeated row with a value is written out once per repeat, here as rows 0 and 1. Sheets without
// cells stay in the document, and a table nested in a cell adds no sheet of its own.
TEST(OdsImport, RepeatedRowsAndEmptySheets) {
  const std::string rows =
      "<table:table-row table:number-rows-repeated=\"2\"><table:table-cell office:value-type="
      "\"float\" office:value=\"1\"/></table:table-row>"
      // A trailing run of empty rows to the end of the sheet costs nothing.
      "<table:table-row table:number-rows-repeated=\"1048570\"><table:table-cell "
      "table:number-columns-repeated=\"16384\"/></table:table-row>";
  const auto result =
      importOds(table(rows, "Data") + table("", "Blank") +
                "<table:table table:name=\"Nested\"><table:table-row><table:table-cell>"
                "<table:table table:name=\"Inner\"/></table:table-cell>"
                "</table:table-row></table:table>");
  ASSERT_TRUE(result.ok) << result.error;
  // The whole text is compared, which also pins the key order, the numbering of the ids from 1 and
  // the first sheet as the active one.
  EXPECT_EQ(writeJson(result.document, false),
            "{\"title\":\"Book\",\"sheets\":["
            "{\"id\":\"import-1\",\"name\":\"Data\",\"cells\":[[0,0,{\"v\":1}],[1,0,{\"v\":1}]]},"
            "{\"id\":\"import-2\",\"name\":\"Blank\",\"cells\":[]},"
            "{\"id\":\"import-3\",\"name\":\"Nested\",\"cells\":[]}],"
            "\"activeSheetId\":\"import-1\",\"importedFormulaCount\":0}");
}

// Each refusal must give its own message, so a case that fails for a different reason is noticed.
TEST(OdsImport, RefusesWhatTheLimitsRefuse) {
  std::string many;
  for (int i = 0; i < 129; ++i) many += table("", "S" + std::to_string(i));
  const std::string value = "<table:table-cell office:value-type=\"float\" office:value=\"1\"/>";
  struct Case {
    const char* what;
    std::string tables;
    std::size_t maxCells;
    std::string_view message;
  };
  // In the column case, 16384 empty cells fill columns 0 to 16383, and the value after them falls
  // just outside the sheet. In the last case the limit is 1: the value uses it up, and the formula
  // counts as a second cell although it has no saved result.
  const Case cases[] = {
      {"no sheet", "", kMaxImportCells, kImportSheetCountMessage},
      {"129 sheets", many, kMaxImportCells, kImportSheetCountMessage},
      {"a value past the last column",
       table("<table:table-row><table:table-cell table:number-columns-repeated=\"16384\"/>" +
             value + "</table:table-row>"),
       kMaxImportCells, kImportOutsideSheetMessage},
      // Every row of a repeated run is counted, and the run stops at the limit.
      {"repeated rows over the limit",
       table("<table:table-row table:number-rows-repeated=\"1000000\">" + value +
             "</table:table-row>"),
       kMaxImportCells, kImportCellLimitMessage},
      {"a formula-only cell over the limit",
       table("<table:table-row>" + value +
             "<table:table-cell table:formula=\"of:=1\"/></table:table-row>"),
       1, kImportCellLimitMessage},
  };
  for (const auto& c : cases) {
    // Only the cell limit is given, so the other options keep their defaults.
    const auto result = importOds(c.tables, ImportOptions{c.maxCells});
    EXPECT_FALSE(result.ok) << c.what;
    EXPECT_EQ(result.error, c.message) << c.what;
  }
}

// The kind named by the caller decides which package is expected; an xlsx archive is not
// recognised and read as such, but refused for lacking the mimetype entry.
TEST(OdsImport, TheArchiveMustBeAnOdsPackage) {
  testing::XlsxParts parts{{{"S", ""}}};
  const auto result = importSpreadsheet(testing::xlsxBytes(parts), SpreadsheetKind::Ods, "B");
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, "The ods file is missing mimetype.");
}

}  // namespace
}  // namespace tavro::formats
