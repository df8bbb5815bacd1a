/*
 * Feeds small workbooks, built in memory from XML fragments, to the XLSX import and compares the
 * resulting document with exact JSON text. The tables of cases put their fragments into a one-row
 * sheet and share one style sheet, so a case consists of its input and the expected cell records.
 * Positions in the expected records are zero-based row and column, followed by an object with
 * value, formula and style. Further tests check that input beyond the limits or malformed input is
 * refused, mostly with the exact message.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "spreadsheet_fixture.hpp"
#include "tavro/formats/spreadsheet_import.hpp"
#include "tavro/model/json_text.hpp"

namespace tavro::formats {
namespace {

using tavro::model::writeJson;
using testing::XlsxParts;
using testing::XlsxSheet;

// The options carry the cell limit; leaving them out runs the import with its defaults.
ImportResult importXlsx(const XlsxParts& parts, ImportOptions options = {}) {
  return importSpreadsheet(testing::xlsxBytes(parts), SpreadsheetKind::Xlsx, "Book", options);
}

// The cells of one sheet as compact JSON triples.
std::string cellsOf(const ImportResult& result, std::size_t sheet = 0) {
  // A failed import yields its error as the text, so a comparison shows the reason instead of
  // dereferencing "sheets" in a null document.
  if (!result.ok) return "error: " + result.error;
  return writeJson(result.document.get("sheets")->asArray().at(sheet).get("cells")->asArray(),
                   false);
}

// A cell's s counts within cellXfs: 1 is built-in format 14, 2 to 4 are the custom codes 164 to
// 166, and 5 is built-in 20. The xf under cellStyleXfs is there to be ignored; if it were counted
// as well, s="1" would land on the General entry and the date cases would fail.
const std::string kStyles =
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<numFmts><numFmt numFmtId=\"164\" formatCode=\"yyyy\\-mm\\-dd\"/>"
    "<numFmt numFmtId=\"165\" formatCode=\"[h]:mm\"/>"
    "<numFmt numFmtId=\"166\" formatCode=\"&quot;day&quot;0.00\"/></numFmts>"
    "<cellStyleXfs><xf numFmtId=\"14\"/></cellStyleXfs>"
    "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/>"
    "<xf numFmtId=\"165\"/><xf numFmtId=\"166\"/><xf numFmtId=\"20\"/></cellXfs></styleSheet>";

// Compares the complete record, so a new top-level or sheet key in the import's output shows up
// here. Ids are numbered from 1 in sheet order, the first sheet is the active one, and a sheet
// without cells still has an empty list.
TEST(XlsxImport, ProducesTheDocumentRecord) {
  const auto result =
      importXlsx({{{"First", "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"}, {"Empty", ""}}});
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(writeJson(result.document, false),
            "{\"title\":\"Book\",\"sheets\":["
            "{\"id\":\"import-1\",\"name\":\"First\",\"cells\":[[0,0,{\"v\":1}]]},"
            "{\"id\":\"import-2\",\"name\":\"Empty\",\"cells\":[]}],"
            "\"activeSheetId\":\"import-1\",\"importedFormulaCount\":0}");
}

// One or more c elements placed inside row 1, and the JSON expected for the sheet's cells.
struct ValueCase {
  const char* cell;
  const char* expected;
};

TEST(XlsxImport, ReadsEachValueKind) {
  const ValueCase cases[] = {
      {"<c r=\"A1\"><v>42</v></c>", "[[0,0,{\"v\":42}]]"},
      {"<c r=\"A1\"><v>-1.5E-3</v></c>", "[[0,0,{\"v\":-0.0015}]]"},
      {"<c r=\"A1\" t=\"s\"><v>1</v></c>",
       "[[0,0,{\"v\":\"007\",\"s\":{\"numFormat\":\"text\"}}]]"},
      {"<c r=\"A1\" t=\"s\"><v>2</v></c>",
       "[[0,0,{\"v\":\"rich text\",\"s\":{\"numFormat\":\"text\"}}]]"},
      {"<c r=\"A1\" t=\"s\"><v>3</v></c>",
       "[[0,0,{\"v\":\"a\\r\\nb_x\",\"s\":{\"numFormat\":\"text\"}}]]"},
      {"<c r=\"A1\" t=\"inlineStr\"><is><t>in&amp;line</t></is></c>",
       "[[0,0,{\"v\":\"in&line\",\"s\":{\"numFormat\":\"text\"}}]]"},
      {"<c r=\"A1\" t=\"b\"><v>1</v></c>", "[[0,0,{\"v\":true}]]"},
      {"<c r=\"A1\" t=\"b\"><v>0</v></c>", "[[0,0,{\"v\":false}]]"},
      {"<c r=\"A1\" t=\"e\"><v>#DIV/0!</v></c>",
       "[[0,0,{\"v\":\"#DIV/0!\",\"s\":{\"numFormat\":\"text\"}}]]"},
      {"<c r=\"A1\" t=\"d\"><v>2024-01-15T00:00:00</v></c>",
       "[[0,0,{\"v\":\"2024-01-15T00:00:00\",\"s\":{\"numFormat\":\"text\"}}]]"},
      // Format codes map to the model's names and are kept where the name does not show them.
      {"<c r=\"A1\" s=\"1\"><v>45306</v></c>",
       "[[0,0,{\"v\":45306,\"s\":{\"numFormat\":\"shortDate\",\"formatCode\":\"mm-dd-yy\"}}]]"},
      {"<c r=\"A1\" s=\"2\"><v>45306.5</v></c>",
       "[[0,0,{\"v\":45306.5,\"s\":{\"numFormat\":\"shortDate\",\"formatCode\":\"yyyy\\\\-mm\\\\-dd\"}}]]"},
      {"<c r=\"A1\" s=\"3\"><v>1.25</v></c>",
       "[[0,0,{\"v\":1.25,\"s\":{\"numFormat\":\"time\",\"formatCode\":\"[h]:mm\"}}]]"},
      {"<c r=\"A1\" s=\"5\"><v>0.5</v></c>",
       "[[0,0,{\"v\":0.5,\"s\":{\"numFormat\":\"time\",\"formatCode\":\"h:mm\"}}]]"},
      // A quoted "d" is literal text, not a day.
      {"<c r=\"A1\" s=\"4\"><v>2</v></c>",
       "[[0,0,{\"v\":2,\"s\":{\"numFormat\":\"number\",\"decimals\":2,\"formatCode\":\"\\\"day\\\"0.00\"}}]]"},
      // A cell with only a format keeps it; an empty cell without one is no cell.
      {"<c r=\"A1\" s=\"1\"/><c r=\"B1\"><v></v></c>",
       "[[0,0,{\"s\":{\"numFormat\":\"shortDate\",\"formatCode\":\"mm-dd-yy\"}}]]"},
  };
  for (const auto& c : cases) {
    // Shared strings are indexed from 0. Entry 2 joins its two runs, keeps the leading space of
    // the second and drops the phonetic text. In entry 3, _x000D_ decodes to a carriage return and
    // _x005F_ to an underscore, so b_x005F_x reads b_x and is not decoded a second time.
    XlsxParts parts{{{"S", std::string("<row r=\"1\">") + c.cell + "</row>"}},
                    "<si><t>zero</t></si><si><t>007</t></si>"
                    "<si><r><t>rich</t></r><r><t xml:space=\"preserve\"> text</t></r>"
                    "<rPh><t>PHONETIC</t></rPh></si>"
                    "<si><t>a_x000D_\nb_x005F_x</t></si>",
                    kStyles};
    EXPECT_EQ(cellsOf(importXlsx(parts)), c.expected) << c.cell;
  }
}

TEST(XlsxImport, DatesOfThe1904SystemComeInOnTheUsualBase) {
  // The shift is 1462 because serial 1 is 1 January 1900 and 1900 counts as a leap year: 366 + 3 *
  // 365 = 1461 days come before 1 January 1904. The three cells differ in format, which decides
  // whether the shift applies.
  XlsxParts parts{{{"S",
                    "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>0</v></c>"
                    "<c r=\"B1\"><v>0</v></c><c r=\"C1\" s=\"3\"><v>1.5</v></c></row>"}},
                  "",
                  kStyles,
                  "<workbookPr date1904=\"1\"/>"};
  // 1 January 1904 is serial 1462; plain numbers and durations do not move.
  EXPECT_EQ(cellsOf(importXlsx(parts)),
            "[[0,0,{\"v\":1462,\"s\":{\"numFormat\":\"shortDate\",\"formatCode\":\"mm-dd-yy\"}}],"
            "[0,1,{\"v\":0}],"
            "[0,2,{\"v\":1.5,\"s\":{\"numFormat\":\"time\",\"formatCode\":\"[h]:mm\"}}]]");
}

TEST(XlsxImport, PositionsWithoutReferencesFollowThePreviousCell) {
  // Row 3 is index 2. Its first two cells take columns 0 and 1, E3 jumps to 4, and the next cell
  // continues at 5. The row without a number follows as index 3, and its columns start again at 0.
  XlsxParts parts{{{"S",
                    "<row r=\"3\"><c><v>1</v></c><c><v>2</v></c><c r=\"E3\"><v>3</v></c>"
                    "<c><v>4</v></c></row><row><c><v>5</v></c></row>"}}};
  EXPECT_EQ(cellsOf(importXlsx(parts)),
            "[[2,0,{\"v\":1}],[2,1,{\"v\":2}],[2,4,{\"v\":3}],[2,5,{\"v\":4}],[3,0,{\"v\":5}]]");
}

// The source lists row 2 before row 1 and C1 before A1, so passing cells through in file order
// would fail.
TEST(XlsxImport, CellsComeOutInRowMajorOrder) {
  XlsxParts parts{{{"S",
                    "<row r=\"2\"><c r=\"B2\"><v>2</v></c></row>"
                    "<row r=\"1\"><c r=\"C1\"><v>1</v></c><c r=\"A1\"><v>0</v></c></row>"}}};
  EXPECT_EQ(cellsOf(importXlsx(parts)), "[[0,0,{\"v\":0}],[0,2,{\"v\":1}],[1,1,{\"v\":2}]]");
}

// May hold several cells, because an array formula also has cached values in its neighbours.
struct FormulaCase {
  const char* cells;
  const char* expected;
};

TEST(XlsxImport, ReadsFormulas) {
  // Cached results are dropped: no expected record with a formula has a "v". A doubled equals sign
  // is reduced to one, and the _xlfn., _xlws. and _xlpm. prefixes are removed, except inside a
  // quoted string, where they are the user's text.
  const FormulaCase cases[] = {
      {"<c r=\"A1\"><f>==A2+1</f><v>3</v></c>", "[[0,0,{\"f\":\"=A2+1\"}]]"},
      {"<c r=\"A1\"><f>_xlfn.XLOOKUP(1,B:B,_xlfn._xlws.SORT(C1:C3))</f><v>0</v></c>",
       "[[0,0,{\"f\":\"=XLOOKUP(1,B:B,SORT(C1:C3))\"}]]"},
      {"<c r=\"A1\"><f>_xlfn.LAMBDA(_xlpm.x,_xlpm.x*2)(\"_xlfn.kept\")</f><v>0</v></c>",
       "[[0,0,{\"f\":\"=LAMBDA(x,x*2)(\\\"_xlfn.kept\\\")\"}]]"},
      // A cached text result does not make the formula a text cell; a cached date stays a date.
      {"<c r=\"A1\" t=\"str\"><f>\"a\"&amp;\"b\"</f><v>ab</v></c>",
       "[[0,0,{\"f\":\"=\\\"a\\\"&\\\"b\\\"\"}]]"},
      {"<c r=\"A1\" s=\"1\"><f>TODAY()</f><v>45306</v></c>",
       "[[0,0,{\"f\":\"=TODAY()\",\"s\":{\"numFormat\":\"shortDate\",\"formatCode\":\"mm-dd-yy\"}}]]"},
      {"<c r=\"A1\"><f>B1</f></c>", "[[0,0,{\"f\":\"=B1\"}]]"},
      // The whole array formula sits on its first cell with its area; the values it computed
      // for the other cells are not imported.
      {"<c r=\"A1\"><f t=\"array\" ref=\"A1:A2\">B1:B2*2</f><v>2</v></c><c r=\"A2\"><v>4</v></c>",
       "[[0,0,{\"f\":\"=B1:B2*2\",\"array\":[2,1]}]]"},
  };
  for (const auto& c : cases) {
    XlsxParts parts{{{"S", std::string("<row r=\"1\">") + c.cells + "</row>"}}, "", kStyles};
    EXPECT_EQ(cellsOf(importXlsx(parts)), c.expected) << c.cells;
  }
}

TEST(XlsxImport, SharedFormulasMoveWithTheirCells) {
  // B2 holds the formula of group 0, and its followers move the relative parts by their distance
  // from B2. C3 is one row down and one column right, so A2 becomes B3 and A$1 becomes B$1, while
  // $A$1 stays. The sheet-qualified Sheet2!A2 moves in the same way.
  XlsxParts parts{{{"S",
                    "<row r=\"2\"><c r=\"B2\"><f t=\"shared\" ref=\"B2:C3\" si=\"0\">"
                    "A2*$A$1+SUM(A$1:A2)+Sheet2!A2</f><v>1</v></c>"
                    "<c r=\"C2\"><f t=\"shared\" si=\"0\"/><v>1</v></c></row>"
                    "<row r=\"3\"><c r=\"B3\"><f t=\"shared\" si=\"0\"/><v>1</v></c>"
                    "<c r=\"C3\"><f t=\"shared\" si=\"0\"/><v>1</v></c>"
                    "<c r=\"D3\"><f t=\"shared\" si=\"7\"/><v>5</v></c></row>"}}};
  const auto result = importXlsx(parts);
  EXPECT_EQ(cellsOf(result),
            "[[1,1,{\"f\":\"=A2*$A$1+SUM(A$1:A2)+Sheet2!A2\"}],"
            "[1,2,{\"f\":\"=B2*$A$1+SUM(B$1:B2)+Sheet2!B2\"}],"
            "[2,1,{\"f\":\"=A3*$A$1+SUM(A$1:A3)+Sheet2!A3\"}],"
            "[2,2,{\"f\":\"=B3*$A$1+SUM(B$1:B3)+Sheet2!B3\"}],"
            // A follower whose master is unknown keeps its value.
            "[2,3,{\"v\":5}]]");
  // The master and its three followers count; D3, which came in as a plain value, does not.
  EXPECT_EQ(result.document.get("importedFormulaCount")->asNumber(), 4);
}

TEST(XlsxImport, ChartSheetsAreNotWorksheets) {
  // The third field marks a chart sheet. It stands first, so the import has to skip it rather than
  // stop at it.
  XlsxParts parts{{{"Chart", "", true}, {"Data", "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"}}};
  const auto result = importXlsx(parts);
  ASSERT_TRUE(result.ok) << result.error;
  // Stops the test on a wrong count, since the next line indexes the first sheet unchecked.
  ASSERT_EQ(result.document.get("sheets")->asArray().size(), 1u);
  EXPECT_EQ(result.document.get("sheets")->asArray()[0].get("name")->asString(), "Data");
}

TEST(XlsxImport, ReadsOnlyTheCellsOfAHugeUsedRange) {
  // The two cells span 1048576 rows by 16384 columns, about 17 billion positions. Work or memory
  // proportional to that area would never finish, so the cost has to follow the stored cells.
  // XFD1048576 is also the last valid position.
  XlsxParts parts{{{"S",
                    "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                    "<row r=\"1048576\"><c r=\"XFD1048576\"><v>2</v></c></row>"}}};
  EXPECT_EQ(cellsOf(importXlsx(parts)), "[[0,0,{\"v\":1}],[1048575,16383,{\"v\":2}]]");
}

// One refused workbook: a label for failure output, the input, the cell limit to import with and
// the exact message expected.
struct RefusalCase {
  const char* what;
  XlsxParts parts;
  std::size_t maxCells;
  std::string message;
};

// Makes empty sheets with distinct names, so the number of sheets is the one thing that can be
// refused.
std::vector<XlsxSheet> sheets(std::size_t count) {
  std::vector<XlsxSheet> out;
  for (std::size_t i = 0; i < count; ++i) out.push_back({"S" + std::to_string(i), ""});
  return out;
}

TEST(XlsxImport, RefusesWhatTheLimitsRefuse) {
  const std::string three =
      "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><v>2</v></c></row>"
      "<row r=\"2\"><c r=\"A2\"><f>A1</f></c></row>";
  // XFE is column 16385 and row 1048577 is one past the last, so both miss by one. The absurd
  // reference has letters and digits too large for 64 bits, which must not wrap round to a valid
  // cell. With two sheets of three cells and a limit of 5, either sheet fits alone but the sum of
  // 6 does not, so the count runs across sheets. A workbook without worksheets gets the same
  // message as one with too many.
  const RefusalCase cases[] = {
      {"129 sheets", {sheets(129)}, kMaxImportCells, std::string(kImportSheetCountMessage)},
      {"only a chart sheet",
       {{{"C", "", true}}},
       kMaxImportCells,
       std::string(kImportSheetCountMessage)},
      {"column past XFD",
       {{{"S", "<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>"}}},
       kMaxImportCells,
       std::string(kImportOutsideSheetMessage)},
      {"row past the last",
       {{{"S", "<row r=\"1048577\"><c r=\"A1048577\"><f>1</f></c></row>"}}},
       kMaxImportCells,
       std::string(kImportOutsideSheetMessage)},
      {"absurd reference",
       {{{"S", "<row><c r=\"ZZZZZZZZZZZZZZ99999999999999999999\"><v>1</v></c></row>"}}},
       kMaxImportCells,
       std::string(kImportOutsideSheetMessage)},
      // A formula-only cell counts like any other.
      {"cells over the limit", {{{"S", three}}}, 2, std::string(kImportCellLimitMessage)},
      {"cells over the limit across sheets",
       {{{"S", three}, {"T", three}}},
       5,
       std::string(kImportCellLimitMessage)},
      {"missing shared string",
       {{{"S", "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>3</v></c></row>"}}, "<si><t>x</t></si>"},
       kMaxImportCells,
       "The workbook refers to a shared string it does not contain."},
  };
  for (const auto& c : cases) {
    const auto result = importXlsx(c.parts, ImportOptions{c.maxCells});
    EXPECT_FALSE(result.ok) << c.what;
    EXPECT_EQ(result.error, c.message) << c.what;
    // A refusal leaves no partly filled document behind.
    EXPECT_TRUE(result.document.isNull()) << c.what;
  }
  // The limit is inclusive: three cells pass with a limit of 3, although a limit of 2 refused them
  // above.
  EXPECT_TRUE(importXlsx({{{"S", three}}}, ImportOptions{3}).ok);
}

TEST(XlsxImport, RefusesBrokenArchivesAndXml) {
  EXPECT_FALSE(importSpreadsheet("not a zip", SpreadsheetKind::Xlsx, "B").ok);
  // A document type could bring entity expansion; workbook parts never have one.
  XlsxParts parts{{{"S", "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"}}};
  // A well-formed ODS package is still refused when the caller says it is XLSX.
  const auto result = importSpreadsheet(testing::odsBytes(""), SpreadsheetKind::Xlsx, "B");
  EXPECT_FALSE(result.ok);
  parts.sheets[0].sheetData = "<row r=\"1\"><c r=\"A1\"><v>1</v></c>";  // unclosed row
  const auto broken = importXlsx(parts);
  EXPECT_FALSE(broken.ok);
  // Looks for the word XML alone, leaving the parser's detailed wording free to change.
  EXPECT_NE(broken.error.find("XML"), std::string::npos) << broken.error;
}

TEST(XlsxImport, RefusesADocumentTypeDeclaration) {
  testing::XlsxParts parts{{{"S", ""}}};
  // Entity b stands for five copies of a, 50 characters in all. The expected message names the
  // declaration itself, so the refusal does not depend on how far the entities would expand.
  parts.styles =
      "<!DOCTYPE styleSheet [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;\">]>"
      "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
      "<cellXfs><xf numFmtId=\"&b;\"/></cellXfs></styleSheet>";
  const auto result = importXlsx(parts);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, "The workbook contains a document type declaration.");
}

TEST(SpreadsheetKindName, ReadsTheTwoFormats) {
  // Names match regardless of case, and an unknown one gives no value rather than a default
  // format.
  EXPECT_EQ(spreadsheetKindFromName("XLSX"), SpreadsheetKind::Xlsx);
  EXPECT_EQ(spreadsheetKindFromName("ods"), SpreadsheetKind::Ods);
  EXPECT_EQ(spreadsheetKindFromName("csv"), std::nullopt);
}

}  // namespace
}  // namespace tavro::formats
