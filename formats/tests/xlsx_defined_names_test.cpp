// Defined names come in with the workbook: areas as areas, other formulas as formulas, local
// names on the worksheet they belong to, and the file's own names left out.
#include <gtest/gtest.h>

#include <string>

#include "spreadsheet_fixture.hpp"
#include "tavro/calc/calculation_engine.hpp"
#include "tavro/coerce.hpp"
#include "tavro/formats/spreadsheet_import.hpp"
#include "tavro/model/json_text.hpp"
#include "tavro/model/workbook_model.hpp"

namespace tavro::formats {
namespace {

using testing::XlsxParts;
using testing::XlsxSheet;

// localSheetId is a zero-based position among the sheets with the chart sheet counted, so 2 is the
// third sheet. Three names are expected to be dropped: the one starting with _xlnm., the one local
// to the chart sheet at position 1, and the one at 9, where no sheet exists.
const std::string kNames =
    "<definedNames>"
    "<definedName name=\"_xlnm.Print_Area\" localSheetId=\"0\">Data!$A$1:$B$2</definedName>"
    "<definedName name=\"Pair\">Data!$A$1:$B$1</definedName>"
    "<definedName name=\"Rate\">0.5*2</definedName>"
    "<definedName name=\"Local\" localSheetId=\"2\">'Other &amp; more'!$A$1</definedName>"
    "<definedName name=\"OnChart\" localSheetId=\"1\">Data!$A$1</definedName>"
    "<definedName name=\"Nowhere\" localSheetId=\"9\">Data!$A$1</definedName>"
    "</definedNames>";

// Sheet names go into XML unchanged, so the ampersand is written escaped here and in the Local
// name above. The empty braces stand for sharedStrings, styles and workbookPr, which come before
// definedNames in the struct.
XlsxParts parts() {
  return XlsxParts{{XlsxSheet{"Data",
                              "<row r=\"1\"><c r=\"A1\"><v>3</v></c><c r=\"B1\"><v>4</v></c>"
                              "<c r=\"C1\"><f>SUM(Pair)*Rate</f><v>7</v></c></row>"},
                    XlsxSheet{"Chart", "", true},
                    XlsxSheet{"Other &amp; more",
                              "<row r=\"1\"><c r=\"A1\"><v>9</v></c>"
                              "<c r=\"B1\"><f>Local+1</f><v>10</v></c></row>"}},
                   {},
                   {},
                   {},
                   kNames};
}

TEST(XlsxDefinedNames, ImportsAreasFormulasAndLocalNames) {
  const ImportResult result =
      importSpreadsheet(testing::xlsxBytes(parts()), SpreadsheetKind::Xlsx, "Book", {});
  ASSERT_TRUE(result.ok) << result.error;
  const std::string names = model::writeJson(*result.document.get("namedRanges"), false);
  // The chart sheet takes no import id, so the third sheet is import-2 and not import-3. Pair
  // covers A1:B1, hence row 0 and columns 0 to 1. Rate has a formula in place of a range and still
  // carries a sheetId.
  EXPECT_EQ(names,
            "[{\"name\":\"Pair\",\"range\":{\"minRow\":0,\"maxRow\":0,\"minCol\":0,\"maxCol\":1},"
            "\"sheetId\":\"import-1\",\"scope\":\"workbook\"},"
            "{\"name\":\"Rate\",\"formula\":\"=0.5*2\",\"sheetId\":\"import-1\",\"scope\":"
            "\"workbook\"},"
            "{\"name\":\"Local\",\"range\":{\"minRow\":0,\"maxRow\":0,\"minCol\":0,\"maxCol\":0},"
            "\"sheetId\":\"import-2\",\"scope\":\"worksheet\",\"scopeSheetId\":\"import-2\"}]");

  model::WorkbookModel model;
  ASSERT_TRUE(model.loadDocument(result.document).ok);
  calc::CalculationEngine engine(&model);
  // C1 is (3+4) times Rate, which is 0.5*2 = 1, so 7. On the third sheet B1 reaches its own A1
  // through the worksheet-level name: 9+1 = 10.
  EXPECT_TRUE(sameValue(engine.evaluateCell("import-1", 0, 2), Value(7.0)));
  EXPECT_TRUE(sameValue(engine.evaluateCell("import-2", 0, 1), Value(10.0)));
}

}  // namespace
}  // namespace tavro::formats
