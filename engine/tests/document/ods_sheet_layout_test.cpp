/*
 * Checks how column widths, row heights, hidden lines, default styles and frozen panes of a sheet
 * come out in the exported parts. Each test builds a package from sheet JSON with build, picks one
 * part by name with part and searches it for exact markup. Layout is expected in content.xml, as
 * styles and as attributes of rows and columns, while panes and grid lines belong to settings.xml.
 * Rows and columns in the fixtures are zero-based.
 */
#include <gtest/gtest.h>

#include <string>

#include "tavro/calc/calculation_engine.hpp"
#include "tavro/document/ods_export.hpp"
#include "tavro/model/workbook_model.hpp"

namespace tavro::document {
namespace {

// Takes the inside of the sheets array, so a caller can pass several sheets separated by commas.
// It reports a failed load or build without ending the test.
OdsBuild build(const std::string& sheetJson) {
  model::WorkbookModel wb;
  const auto loaded = wb.load(R"({"sheets":[)" + sheetJson + "]}");
  EXPECT_TRUE(loaded.ok) << loaded.failure;
  calc::CalculationEngine engine(&wb);
  OdsBuild b = buildOdsParts(wb, engine);
  EXPECT_TRUE(b.ok) << b.error;
  return b;
}

// Finds a part by name, so the order of the package does not matter here. It returns a copy, which
// lets callers pass a temporary, as in part(build(...), ...). A missing part is recorded as a
// failure and gives an empty string, and the test goes on.
std::string part(const OdsBuild& b, const std::string& name) {
  for (const auto& p : b.parts)
    if (p.name == name) return p.bytes;
  ADD_FAILURE() << "no part " << name;
  return {};
}

// What a reader needs to show the sheet as the editor does, written where a reader looks.
TEST(OdsSheetLayout, ColumnsInRunsOfWidthAndHiddenState) {
  struct Case {
    const char* sheet;
    const char* columns;
  };
  // In the second case only column A holds data, yet the columns run on to E because the layout
  // reaches that far. D and E share the width style co1 but not the hidden state, so they stay
  // separate.
  const Case cases[] = {
      // No layout: one default column per used column.
      {R"({"name":"A","cells":[[0,2,{"v":1}]]})",
       R"(<table:table-column table:style-name="co1" table:number-columns-repeated="3" )"
       R"(table:default-cell-style-name="Default"/><table:table-row>)"},
      // Widths 150 on B:C, D default, E hidden: runs break at each change.
      {R"({"name":"A","cells":[[0,0,{"v":1}]],"colWidths":[[1,150],[2,150]],"hiddenCols":[4]})",
       R"(<table:table-column table:style-name="co1" table:default-cell-style-name="Default"/>)"
       R"(<table:table-column table:style-name="co2" table:number-columns-repeated="2" )"
       R"(table:default-cell-style-name="Default"/>)"
       R"(<table:table-column table:style-name="co1" table:default-cell-style-name="Default"/>)"
       R"(<table:table-column table:style-name="co1" table:visibility="collapse" )"
       R"(table:default-cell-style-name="Default"/><table:table-row>)"},
  };
  for (const Case& c : cases) {
    const std::string content = part(build(c.sheet), "content.xml");
    EXPECT_NE(content.find(c.columns), std::string::npos) << c.sheet << "\n" << content;
  }
  const std::string content =
      part(build(R"({"name":"A","cells":[],"colWidths":[[1,150]]})"), "content.xml");
  // Widths are pixels at 96 to the inch. The default column is 2.540 cm, the same as 96 pixels,
  // and is named co1 even though the fixture sets only column B.
  EXPECT_NE(content.find(R"(<style:style style:name="co1" style:family="table-column">)"
                         R"(<style:table-column-properties fo:break-before="auto" )"
                         R"(style:column-width="2.540cm"/></style:style>)"),
            std::string::npos);
  // 150 pixels × 2.54 / 96 is 3.96875 cm, written with three decimals.
  EXPECT_NE(content.find(R"(style:column-width="3.969cm")"), std::string::npos);
}

TEST(OdsSheetLayout, LineDefaultStylesReachColumnsRowsAndUnstyledCells) {
  // The column default is bold and becomes ce1, the row default is italic and becomes ce2. A5 lies
  // in the styled row and B1 in the styled column, so each shows one default without the other.
  const std::string content = part(
      build(R"({"name":"A","cells":[[0,1,{"v":"x"}],[4,0,{"v":"y"}]],)"
            R"("colStyles":[[1,{"bold":true}]],"rowStyles":[[4,{"italic":true}]]})"),
      "content.xml");
  // Column B's empty cells take its default and B1, stored without a style, is written in it;
  // row 5 the same with its own.
  for (const char* expected : {
           R"(<table:table-column table:style-name="co1" table:default-cell-style-name="ce1"/>)",
           R"(<table:table-cell table:style-name="ce1" office:value-type="string"><text:p>x)",
           R"(<table:table-row table:default-cell-style-name="ce2"><table:table-cell table:style-name="ce2")",
           R"(<style:style style:name="ce1" style:family="table-cell" style:parent-style-name="Default"><style:text-properties fo:font-weight="bold"/>)",
           R"(<style:style style:name="ce2" style:family="table-cell" style:parent-style-name="Default"><style:text-properties fo:font-style="italic"/>)",
       })
    EXPECT_NE(content.find(expected), std::string::npos) << expected << "\n" << content;
}

// Data reaches column B, so every empty row is two cells wide. Row indexes 3 and 5 are hidden, one
// by hand and one by a filter, and both are written as collapsed. Index 4 between them stays
// visible, so the three cannot merge into one repeated row.
TEST(OdsSheetLayout, RowHeightsAndHiddenRowsIncludingFilteredOnes) {
  const std::string content = part(build(R"({"name":"A","cells":[[0,0,{"v":1}],[2,1,{"v":2}]],
      "rowHeights":[[2,48]],"hiddenRows":[3],"filteredRows":[5]})"),
                                   "content.xml");
  // The first three rows in order: A1 with its value, an empty row without a style, then the row
  // with its own height, which opens with a gap for A3.
  const std::string rows =
      R"(<table:table-row><table:table-cell office:value-type="float" office:value="1">)"
      R"(<text:p>1</text:p></table:table-cell></table:table-row>)"
      R"(<table:table-row><table:table-cell table:number-columns-repeated="2"/></table:table-row>)"
      R"(<table:table-row table:style-name="ro1"><table:table-cell/>)";
  EXPECT_NE(content.find(rows), std::string::npos) << content;
  EXPECT_NE(content.find(R"(<table:table-row table:visibility="collapse"><table:table-cell )"
                         R"(table:number-columns-repeated="2"/></table:table-row>)"
                         R"(<table:table-row><table:table-cell table:number-columns-repeated="2"/>)"
                         R"(</table:table-row><table:table-row table:visibility="collapse">)"),
            std::string::npos)
      << content;
  // 48 pixels × 2.54 / 96 is 1.270 cm. The optimal height is switched off, as a reader could
  // otherwise fit the row to its content.
  EXPECT_NE(content.find(R"(style:row-height="1.270cm" style:use-optimal-row-height="false")"),
            std::string::npos);
}

// Frozen rows are the vertical split and frozen columns the horizontal one, so 2 rows and 1 column
// give positions 2 and 1. The second sheet has neither setting and shows the defaults: split mode
// 0 and a visible grid.
TEST(OdsSheetLayout, FrozenPanesAndGridLinesInTheViewSettings) {
  const OdsBuild b =
      build(R"({"name":"Marks","cells":[],"freeze":{"rows":2,"cols":1},"showGridlines":false},)"
            R"({"name":"Plain","cells":[]})");
  const std::string settings = part(b, "settings.xml");
  // Cuts out the settings from the sheet's name to the end of its entry, so that a value of one
  // sheet cannot satisfy a check for the other. An unknown sheet gives an empty string, which
  // fails the search.
  const auto entry = [&](const std::string& sheet) {
    const auto at = settings.find("config:name=\"" + sheet + "\"");
    return at == std::string::npos
               ? std::string()
               : settings.substr(at, settings.find("</config:config-item-map-entry>", at) - at);
  };
  // Builds the complete element, so a right value with a wrong type does not match.
  const auto item = [](const std::string& name, const std::string& type, const std::string& v) {
    return "<config:config-item config:name=\"" + name + "\" config:type=\"" + type + "\">" + v +
           "</config:config-item>";
  };
  struct Case {
    std::string sheet, name, type, value;
  };
  const Case cases[] = {
      {"Marks", "VerticalSplitMode", "short", "2"},
      {"Marks", "VerticalSplitPosition", "int", "2"},
      {"Marks", "HorizontalSplitMode", "short", "2"},
      {"Marks", "HorizontalSplitPosition", "int", "1"},
      {"Marks", "ShowGrid", "boolean", "false"},
      {"Plain", "VerticalSplitMode", "short", "0"},
      {"Plain", "ShowGrid", "boolean", "true"},
  };
  for (const Case& c : cases) {
    EXPECT_NE(entry(c.sheet).find(item(c.name, c.type, c.value)), std::string::npos)
        << c.sheet << " " << c.name << "\n"
        << settings;
  }
  // The manifest has to list settings.xml with its media type, as OpenDocument requires for the
  // files of a package.
  EXPECT_NE(part(b, "META-INF/manifest.xml")
                .find(R"(manifest:full-path="settings.xml" manifest:media-type="text/xml")"),
            std::string::npos);
}

}  // namespace
}  // namespace tavro::document
