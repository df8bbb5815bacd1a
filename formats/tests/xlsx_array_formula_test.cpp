// Array formulas over a fixed area (older workbooks) come in as one formula holding its area,
// compute each cell of it, and go out again as the same array formula.
#include <gtest/gtest.h>

#include <string>

#include "spreadsheet_fixture.hpp"
#include "tavro/calc/calculation_engine.hpp"
#include "tavro/coerce.hpp"
#include "tavro/formats/spreadsheet_import.hpp"
#include "tavro/formats/xlsx_export.hpp"
#include "tavro/model/json_text.hpp"
#include "tavro/model/workbook_model.hpp"
#include "zip_entry_reader.hpp"

namespace tavro::formats {
namespace {

using tavro::model::writeJson;
using testing::XlsxParts;

// A1:A3 hold 1, 2, 3; B1:B3 hold {=A1:A3*10} with the values it computed; D1 sums them.
const std::string kRows =
    "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><f t=\"array\" ref=\"B1:B3\">A1:A3*10</f>"
    "<v>10</v></c><c r=\"D1\"><f>SUM(B1:B3)</f><v>60</v></c></row>"
    "<row r=\"2\"><c r=\"A2\"><v>2</v></c><c r=\"B2\"><v>20</v></c></row>"
    "<row r=\"3\"><c r=\"A3\"><v>3</v></c><c r=\"B3\"><v>30</v></c></row>";

ImportResult importBytes(const std::string& bytes) {
  return importSpreadsheet(bytes, SpreadsheetKind::Xlsx, "Book", {});
}

// A failed import comes back as readable text instead of cells, so the comparison that receives it
// shows the import error in its own message. Only the first sheet is written out, which is enough
// because these workbooks have just one.
std::string cellsOf(const ImportResult& result) {
  if (!result.ok) return "error: " + result.error;
  return writeJson(result.document.get("sheets")->asArray().at(0).get("cells")->asArray(), false);
}

// An entry is a zero-based row, a column and a record, so B1 is [0,1]. The array value is the
// area's height and width: B1:B3 gives [3,1]. B2 and B3 have no entries although the file stores
// 20 and 30 for them, and the formulas come without their stored results.
const char* kImported =
    "[[0,0,{\"v\":1}],[0,1,{\"f\":\"=A1:A3*10\",\"array\":[3,1]}],[0,3,{\"f\":\"=SUM(B1:B3)\"}],"
    "[1,0,{\"v\":2}],[2,0,{\"v\":3}]]";

TEST(XlsxArrayFormula, ImportsOneFormulaOverItsArea) {
  EXPECT_EQ(cellsOf(importBytes(testing::xlsxBytes(XlsxParts{{{"S", kRows}}}))), kImported);
}

// This cell has t="array" and a ref like the fixed arrays, but also a cm attribute. The expected
// record has no array key, the formula loses its _xlfn. prefix, and A2 gets no entry because its 2
// is part of the spilled result.
TEST(XlsxArrayFormula, SpillingFormulasOfNewerWorkbooksKeepNoArea) {
  const std::string rows =
      "<row r=\"1\"><c r=\"A1\" cm=\"1\"><f t=\"array\" ref=\"A1:A2\">_xlfn.SEQUENCE(2)</f>"
      "<v>1</v></c></row><row r=\"2\"><c r=\"A2\"><v>2</v></c></row>";
  EXPECT_EQ(cellsOf(importBytes(testing::xlsxBytes(XlsxParts{{{"S", rows}}}))),
            "[[0,0,{\"f\":\"=SEQUENCE(2)\"}]]");
}

TEST(XlsxArrayFormula, UnusableAreasFallBackToOneCell) {
  // In turn: reversed columns, an area that leaves out B1, an area reaching one row past the last
  // row 1048576, a single cell, and no reference at all. The formula stays an array formula in
  // each case, with the area [1,1].
  const char* refs[] = {"B1:A3", "C1:C3", "B1:B1048577", "B1", "nonsense"};
  for (const char* ref : refs) {
    const std::string rows = std::string("<row r=\"1\"><c r=\"B1\"><f t=\"array\" ref=\"") + ref +
                             "\">A1*2</f><v>2</v></c></row>";
    EXPECT_EQ(cellsOf(importBytes(testing::xlsxBytes(XlsxParts{{{"S", rows}}}))),
              "[[0,1,{\"f\":\"=A1*2\",\"array\":[1,1]}]]")
        << ref;
  }
}

TEST(XlsxArrayFormula, EachCellOfTheAreaShowsItsElement) {
  const ImportResult imported = importBytes(testing::xlsxBytes(XlsxParts{{{"S", kRows}}}));
  ASSERT_TRUE(imported.ok) << imported.error;
  model::WorkbookModel wb;
  ASSERT_TRUE(wb.loadDocument(imported.document).ok);
  calc::CalculationEngine engine(&wb);
  const std::string sheet = wb.sheetIds().at(0);
  // B1 is 1*10 and B3, which has no entry of its own, is 3*10; D1 adds 10, 20 and 30. Import left
  // the stored results out, so these numbers must come from the engine.
  EXPECT_EQ(toText(engine.evaluateCell(sheet, 0, 1)), "10");
  EXPECT_EQ(toText(engine.evaluateCell(sheet, 2, 1)), "30");
  EXPECT_EQ(toText(engine.evaluateCell(sheet, 0, 3)), "60");
}

TEST(XlsxArrayFormula, IsWrittenBackOverItsAreaAndReadAgain) {
  const ImportResult imported = importBytes(testing::xlsxBytes(XlsxParts{{{"S", kRows}}}));
  ASSERT_TRUE(imported.ok) << imported.error;
  const ExportResult exported = exportXlsx(imported.document);
  ASSERT_TRUE(exported.ok) << exported.error;
  const auto sheet = testing::zipEntry(exported.bytes, "xl/worksheets/sheet1.xml");
  ASSERT_TRUE(sheet.has_value());
  // The exported XML is checked before it is read back, so that a mistake shared by exporter and
  // importer cannot cancel itself out.
  EXPECT_NE(sheet->find(R"(<f t="array" ref="B1:B3">A1:A3*10</f>)"), std::string::npos) << *sheet;
  EXPECT_EQ(cellsOf(importBytes(exported.bytes)), kImported);
}

}  // namespace
}  // namespace tavro::formats
