// Formatting read from XLSX files and written back: cell styles shared by format index, lines,
// merges, panes, sheet visibility and what is left out.
#include <gtest/gtest.h>

#include <string>

#include "spreadsheet_fixture.hpp"
#include "tavro/formats/spreadsheet_import.hpp"
#include "tavro/formats/xlsx_export.hpp"
#include "tavro/model/json_text.hpp"

namespace tavro::formats {
namespace {

using tavro::model::JsonValue;
using tavro::model::writeJson;
using testing::XlsxParts;
using testing::XlsxSheet;

// A cell's s attribute is a zero-based index into cellXfs, so the order of the xf elements
// matters: s="1" is the decorated number, s="2" the percentage with theme and indexed colours,
// s="3" the currency. Each xf in turn points by index into fonts, fills and borders. Inserting an
// entry in the middle of one of these lists shifts what the tests below expect.
const std::string kStyles =
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<numFmts><numFmt numFmtId=\"164\" formatCode=\"#,##0.0\"/>"
    "<numFmt numFmtId=\"165\" formatCode=\"#,##0.00\\ [$€-41A]\"/></numFmts>"
    "<fonts><font><sz val=\"11\"/><name val=\"Calibri\"/></font>"
    "<font><b/><i val=\"0\"/><u/><strike/><sz val=\"14\"/><color rgb=\"FFC00000\"/><name "
    "val=\"Cambria\"/></font>"
    "<font><sz val=\"11\"/><color theme=\"4\" tint=\"-0.5\"/><name val=\"Calibri\"/></font></fonts>"
    "<fills><fill><patternFill patternType=\"none\"/></fill><fill><patternFill "
    "patternType=\"gray125\"/></fill>"
    "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFFFFF00\"/></patternFill></fill>"
    "<fill><patternFill patternType=\"solid\"><fgColor "
    "indexed=\"10\"/></patternFill></fill></fills>"
    "<borders><border/><border><left style=\"thin\"><color rgb=\"FF000000\"/></left>"
    "<bottom style=\"double\"><color rgb=\"FF0000FF\"/></bottom><diagonal "
    "style=\"thin\"/></border></borders>"
    "<cellXfs><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
    "<xf numFmtId=\"164\" fontId=\"1\" fillId=\"2\" borderId=\"1\"><alignment "
    "horizontal=\"center\" "
    "vertical=\"top\" wrapText=\"1\"/></xf>"
    "<xf numFmtId=\"10\" fontId=\"2\" fillId=\"3\" borderId=\"0\"/>"
    "<xf numFmtId=\"165\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellXfs></styleSheet>";

// The braces at the call sites fill XlsxParts by position: sheets, shared strings, styles,
// workbook properties, defined names. Unused ones before a needed one are passed as "".
ImportResult importXlsx(const XlsxParts& parts) {
  return importSpreadsheet(testing::xlsxBytes(parts), SpreadsheetKind::Xlsx, "Book");
}

// Returns a reference into the result's document, so the ImportResult must outlive it. Call it
// after checking r.ok, because the "sheets" lookup is dereferenced unchecked; an index past the
// last sheet throws from at().
const JsonValue& sheetOf(const ImportResult& r, std::size_t i = 0) {
  return r.document.get("sheets")->asArray().at(i);
}

// An absent key gives the bare word missing, while a JSON string of that text would come back in
// quotes, so the two cannot be confused. Two absent keys do compare equal, which matters when two
// imports are compared.
std::string keyOf(const JsonValue& sheet, std::string_view key) {
  const JsonValue* v = sheet.get(key);
  return v == nullptr ? "missing" : writeJson(*v, false);
}

TEST(XlsxFormatting, CellFormatsBecomeStyleRecords) {
  const auto r = importXlsx({{{"S",
                               "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>2.5</v></c>"
                               "<c r=\"B1\" s=\"2\"><v>0.25</v></c><c r=\"C1\" s=\"3\"><v>3</v></c>"
                               "<c r=\"D1\" s=\"1\"/><c r=\"E1\" s=\"0\"/></row>"}},
                             "",
                             kStyles});
  ASSERT_TRUE(r.ok) << r.error;
  // The whole text is compared, so key order counts as well. Italic does not appear because its
  // element says val="0", and the diagonal border leaves no key. A thin line becomes width 1 and a
  // double one width 3.
  EXPECT_EQ(
      keyOf(sheetOf(r), "cells"),
      "[[0,0,{\"v\":2.5,\"s\":{\"numFormat\":\"number\",\"decimals\":1,\"fontFamily\":"
      "\"Cambria\",\"fontSize\":14,\"bold\":true,\"underline\":true,\"strike\":true,"
      "\"textColor\":\"#c00000\",\"fillColor\":\"#ffff00\",\"borderBottom\":{\"color\":"
      "\"#0000ff\",\"width\":3,\"style\":\"double\"},\"borderLeft\":{\"color\":\"#000000\","
      "\"width\":1,\"style\":\"solid\"},\"align\":\"center\",\"valign\":\"top\",\"wrap\":true}}],"
      // Theme accent 1 darkened by half; indexed 10 is red.
      "[0,1,{\"v\":0.25,\"s\":{\"numFormat\":\"percent\",\"decimals\":2,\"textColor\":"
      "\"#203864\",\"fillColor\":\"#ff0000\"}}],"
      "[0,2,{\"v\":3,\"s\":{\"numFormat\":\"currency\",\"decimals\":2,\"currencySymbol\":\"€\","
      "\"currencyPosition\":\"after\",\"formatCode\":\"#,##0.00\\\\ [$€-41A]\"}}],"
      // A formatted blank keeps its format; one in the default format is no cell.
      "[0,3,{\"s\":{\"numFormat\":\"number\",\"decimals\":1,\"fontFamily\":\"Cambria\","
      "\"fontSize\":14,\"bold\":true,\"underline\":true,\"strike\":true,\"textColor\":"
      "\"#c00000\",\"fillColor\":\"#ffff00\",\"borderBottom\":{\"color\":\"#0000ff\","
      "\"width\":3,\"style\":\"double\"},\"borderLeft\":{\"color\":\"#000000\",\"width\":1,"
      "\"style\":\"solid\"},\"align\":\"center\",\"valign\":\"top\",\"wrap\":true}}]]");
}

// Both cells use the percent format s="2", yet A1 holds a string. Its style must say text, or
// "007" could later be taken for the number 7.
TEST(XlsxFormatting, TextInANumberFormatStaysText) {
  const auto r =
      importXlsx({{{"S",
                    "<row r=\"1\"><c r=\"A1\" s=\"2\" t=\"inlineStr\"><is><t>007</t></is></c>"
                    "<c r=\"B1\" s=\"2\"><f>A1</f><v>007</v></c></row>"}},
                  "",
                  kStyles});
  ASSERT_TRUE(r.ok) << r.error;
  const std::string cells = keyOf(sheetOf(r), "cells");
  // Searches for the start of the record, so the font and colour keys that follow numFormat are
  // left open here.
  EXPECT_NE(cells.find("[0,0,{\"v\":\"007\",\"s\":{\"numFormat\":\"text\""), std::string::npos)
      << cells;
  // A formula keeps its format's look but is never forced to text.
  EXPECT_NE(cells.find("[0,1,{\"f\":\"=A1\",\"s\":{\"numFormat\":\"percent\""), std::string::npos)
      << cells;
}

TEST(XlsxFormatting, LinesMergesPanesAndVisibility) {
  // Row 1 has a custom height, row 2 is hidden, and row 3 states a height equal to the sheet's
  // default of 15 points, which must not be recorded.
  XlsxSheet shown{"Shown",
                  "<row r=\"1\" ht=\"30\" customHeight=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                  "<row r=\"2\" hidden=\"1\"/><row r=\"3\" ht=\"15\"/>"};
  // In the file, columns count from 1 and a col element covers min to max: 2 to 3 become indexes 1
  // and 2, and the hidden column 5 becomes index 4.
  shown.before =
      "<sheetPr><tabColor rgb=\"FF00B050\"/></sheetPr><sheetViews><sheetView showGridLines=\"0\">"
      "<pane xSplit=\"1\" ySplit=\"2\" topLeftCell=\"B3\" "
      "state=\"frozen\"/></sheetView></sheetViews>"
      "<sheetFormatPr defaultRowHeight=\"15\"/><cols><col min=\"2\" max=\"3\" width=\"20.7109375\" "
      "customWidth=\"1\"/><col min=\"5\" max=\"5\" width=\"0\" hidden=\"1\"/></cols>";
  // A5:C6 is the one real merge. D1 covers a single cell and "bad" is no reference, so both are
  // dropped without failing the import.
  shown.after =
      "<mergeCells><mergeCell ref=\"A5:C6\"/><mergeCell ref=\"D1\"/><mergeCell "
      "ref=\"bad\"/></mergeCells>"
      "<conditionalFormatting sqref=\"A1\"/><dataValidations><dataValidation sqref=\"A1\"/>"
      "</dataValidations>";
  XlsxSheet hidden{"Hidden", ""};
  hidden.state = "hidden";
  const auto r = importXlsx({{shown, hidden}});
  ASSERT_TRUE(r.ok) << r.error;
  const JsonValue& s = sheetOf(r);
  // Widths turn from characters into pixels: 20.7109375 times 7 is about 144.98, expected as 145.
  // The hidden column of width 0 gets no entry here.
  EXPECT_EQ(keyOf(s, "colWidths"), "[[1,145],[2,145]]");
  EXPECT_EQ(keyOf(s, "rowHeights"), "[[0,40]]");  // 30 points; the 15-point row is the default
  EXPECT_EQ(keyOf(s, "hiddenRows"), "[1]");
  EXPECT_EQ(keyOf(s, "hiddenCols"), "[4]");
  EXPECT_EQ(keyOf(s, "merges"), "[{\"minRow\":4,\"maxRow\":5,\"minCol\":0,\"maxCol\":2}]");
  // xSplit counts columns and ySplit counts rows, so the file's 1 and 2 come out as cols 1 and
  // rows 2.
  EXPECT_EQ(keyOf(s, "freeze"), "{\"rows\":2,\"cols\":1}");
  EXPECT_EQ(keyOf(s, "showGridlines"), "false");
  EXPECT_EQ(keyOf(s, "tabColor"), "\"#00b050\"");
  EXPECT_EQ(keyOf(sheetOf(r, 1), "hidden"), "true");
  // Features the import does not carry over are counted by name. A name that was never counted
  // makes at() throw, which fails the test too.
  EXPECT_EQ(r.leftOut.at("conditionalFormats"), 1u);
  EXPECT_EQ(r.leftOut.at("dataValidations"), 1u);
}

// Goes import, export, import and compares the two imports with each other, so the expected values
// need no spelling out. What the first import fails to read is not noticed here; the tests above
// cover that.
TEST(XlsxFormatting, ExportKeepsWhatImportRead) {
  XlsxSheet first{"First",
                  "<row r=\"1\" ht=\"30\" customHeight=\"1\"><c r=\"A1\" s=\"1\"><v>2.5</v></c>"
                  "<c r=\"B1\" s=\"3\"><v>3</v></c></row><row r=\"2\" hidden=\"1\"/>"};
  first.before =
      "<sheetViews><sheetView><pane xSplit=\"1\" ySplit=\"1\" "
      "state=\"frozen\"/></sheetView></sheetViews>"
      "<cols><col min=\"2\" max=\"2\" width=\"20.7109375\" customWidth=\"1\"/></cols>";
  first.after = "<mergeCells><mergeCell ref=\"A3:B4\"/></mergeCells>";
  XlsxSheet second{"Second", "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"};
  second.state = "hidden";
  const auto original = importXlsx({{first, second},
                                    "",
                                    kStyles,
                                    "",
                                    "<definedNames><definedName name=\"Rate\">First!$A$1:$B$1"
                                    "</definedName></definedNames>"});
  ASSERT_TRUE(original.ok) << original.error;
  const ExportResult exported = exportXlsx(original.document);
  ASSERT_TRUE(exported.ok) << exported.error;
  const auto again = importSpreadsheet(exported.bytes, SpreadsheetKind::Xlsx, "Book");
  ASSERT_TRUE(again.ok) << again.error;
  // Hidden columns, gridlines and tab colour are not in this list, nor does the source workbook
  // set them.
  for (const char* key : {"cells", "colWidths", "rowHeights", "hiddenRows", "merges", "freeze"})
    EXPECT_EQ(keyOf(sheetOf(again), key), keyOf(sheetOf(original), key)) << key;
  EXPECT_EQ(keyOf(sheetOf(again, 1), "hidden"), "true");
  const JsonValue* names = again.document.get("namedRanges");
  ASSERT_NE(names, nullptr);
  // First!$A$1:$B$1 in zero-based, inclusive bounds: row 0 to 0, column 0 to 1.
  EXPECT_EQ(keyOf(names->asArray().at(0), "range"),
            "{\"minRow\":0,\"maxRow\":0,\"minCol\":0,\"maxCol\":1}");
}

TEST(XlsxFormatting, FormattedCellsHaveTheirOwnLimit) {
  // Blank formatted cells one past the limit: refused with the limit's figure.
  std::string rows;
  // Adds whole rows of 100 cells until the limit is passed, so the total exceeds it by 1 to 100.
  // With a limit of 250, r runs over 0, 1 and 2 and gives 300 cells. Following the constant keeps
  // the test valid when the limit changes.
  for (std::size_t r = 0; r * 100 <= kMaxImportStyledCells; ++r) {
    rows += "<row r=\"" + std::to_string(r + 1) + "\">";
    for (int c = 0; c < 100; ++c) rows += "<c s=\"2\"/>";
    rows += "</row>";
  }
  const auto r = importXlsx({{{"S", rows}}, "", kStyles});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, kImportStyledCellLimitMessage);
}

}  // namespace
}  // namespace tavro::formats
