// Small files that expand into very large documents are refused with a message, in bounded time
// and memory (ctest runs these under a virtual-memory limit too).
#include <gtest/gtest.h>

#include <string>

#include "spreadsheet_fixture.hpp"
#include "tavro/formats/spreadsheet_import.hpp"
#include "tavro/model/json_text.hpp"

namespace tavro::formats {
namespace {

// Builds one row per cell, all in column A. `body` continues inside the opening <c> tag, so it has
// to supply further attributes, the closing ">" and the content.
std::string cells(int count, const std::string& body) {
  std::string out;
  for (int r = 1; r <= count; ++r)
    out += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"" + body +
           "</c></row>";
  return out;
}

// The 8 MiB string is stored once, but 2000 cells refer to it; a copy for each would take about 16
// GB.
TEST(HostileImport, OneLargeSharedStringInManyCellsIsRefused) {
  testing::XlsxParts parts;
  parts.sharedStrings = "<si><t>" + std::string(8 << 20, 'x') + "</t></si>";
  parts.sheets = {{"Sheet1", cells(2000, " t=\"s\"><v>0</v>")}};
  const auto result = importSpreadsheet(testing::xlsxBytes(parts), SpreadsheetKind::Xlsx, "Book");
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, kImportMemoryMessage);
}

TEST(HostileImport, OneLargeSharedFormulaOverManyCellsIsRefused) {
  std::string formula = "1";
  while (formula.size() < 200 * 1024) formula += "+1";
  // Only A1 carries the formula text and its range. The other 4999 cells name the group by si="0",
  // so expanding about 200 KiB for each would come to roughly 1 GB.
  std::string data = "<row r=\"1\"><c r=\"A1\"><f t=\"shared\" ref=\"A1:A5000\" si=\"0\">" +
                     formula + "</f></c></row>";
  for (int r = 2; r <= 5000; ++r)
    data += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) +
            "\"><f t=\"shared\" si=\"0\"/></c></row>";
  const auto result =
      importSpreadsheet(testing::xlsxBytes({{{"Sheet1", data}}}), SpreadsheetKind::Xlsx, "Book");
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, kImportMemoryMessage);
}

// Guards the other side of the limit: 2000 cells sharing 1000 characters make about 2 MB of text,
// which must not be refused.
TEST(HostileImport, SharedItemsOfRealSizeStillImport) {
  testing::XlsxParts parts;
  parts.sharedStrings = "<si><t>" + std::string(1000, 'x') + "</t></si>";
  parts.sheets = {{"Sheet1", cells(2000, " t=\"s\"><v>0</v>")}};
  EXPECT_TRUE(importSpreadsheet(testing::xlsxBytes(parts), SpreadsheetKind::Xlsx, "Book").ok);
}

}  // namespace
}  // namespace tavro::formats

namespace tavro::formats {
namespace {

// "NaN" and "inf" read as numbers by the number parser, but no cell can hold them.
TEST(HostileImport, NonFiniteNumbersBecomeNumErrors) {
  // Puts an ordinary number beside the two non-finite ones, to show that the bad values do not
  // spoil the rest of the row.
  const auto xlsx = importSpreadsheet(
      testing::xlsxBytes({{{"S",
                            "<row r=\"1\"><c r=\"A1\"><v>NaN</v></c><c r=\"B1\"><v>-inf</v>"
                            "</c><c r=\"C1\"><v>2</v></c></row>"}}}),
      SpreadsheetKind::Xlsx, "Book");
  // Asserted and not merely expected, because the lines below reach into the document's sheets.
  ASSERT_TRUE(xlsx.ok) << xlsx.error;
  // Each entry is row, column and cell record. The errors are stored as text and carry the text
  // format, while the 2 stays a bare number.
  EXPECT_EQ(tavro::model::writeJson(
                xlsx.document.get("sheets")->asArray().at(0).get("cells")->asArray(), false),
            "[[0,0,{\"v\":\"#NUM!\",\"s\":{\"numFormat\":\"text\"}}],"
            "[0,1,{\"v\":\"#NUM!\",\"s\":{\"numFormat\":\"text\"}}],[0,2,{\"v\":2}]]");
  // The same rule for the other file kind, where the value stands in an attribute of the cell.
  const auto ods = importSpreadsheet(
      testing::odsBytes("<table:table table:name=\"S\"><table:table-row>"
                        "<table:table-cell office:value-type=\"float\" office:value=\"nan\"/>"
                        "<table:table-cell office:value-type=\"float\" office:value=\"1\"/>"
                        "</table:table-row></table:table>"),
      SpreadsheetKind::Ods, "Book");
  ASSERT_TRUE(ods.ok) << ods.error;
  EXPECT_EQ(tavro::model::writeJson(
                ods.document.get("sheets")->asArray().at(0).get("cells")->asArray(), false),
            "[[0,0,{\"v\":\"#NUM!\",\"s\":{\"numFormat\":\"text\"}}],[0,1,{\"v\":1}]]");
}

}  // namespace
}  // namespace tavro::formats
