// Formatting read from ODS files: cell styles with parents and data styles, column and row
// sizes, hidden lines, merged areas, frozen panes, hidden tables, named ranges and what is
// left out.
#include <gtest/gtest.h>

#include <string>

#include "spreadsheet_fixture.hpp"
#include "tavro/formats/spreadsheet_import.hpp"
#include "tavro/model/json_text.hpp"

namespace tavro::formats {
namespace {

using tavro::model::JsonValue;
using tavro::model::writeJson;

// ce1 gets bold and its text colour from the parent "base" and its percent format from the data
// style P1, so one cell shows whether both links are followed. ce2 has nothing but the currency
// format C1, which makes it easy to recognise when it arrives as a column default. co1, ro1 and
// ta2 carry the column width, the row height and the hidden table.
const std::string kStyles =
    "<number:percentage-style style:name=\"P1\"><number:number number:decimal-places=\"1\"/>"
    "<number:text>%</number:text></number:percentage-style>"
    "<number:currency-style style:name=\"C1\"><number:currency-symbol>$</number:currency-symbol>"
    "<number:number number:decimal-places=\"0\" number:grouping=\"true\"/></number:currency-style>"
    "<style:style style:name=\"base\" style:family=\"table-cell\"><style:text-properties "
    "fo:font-weight=\"bold\" fo:color=\"#C00000\"/></style:style>"
    "<style:style style:name=\"ce1\" style:family=\"table-cell\" style:parent-style-name=\"base\" "
    "style:data-style-name=\"P1\"><style:table-cell-properties fo:background-color=\"#FFFF00\" "
    "fo:border-bottom=\"2.49pt solid #0000ff\" fo:wrap-option=\"wrap\" "
    "style:vertical-align=\"top\"/>"
    "<style:paragraph-properties fo:text-align=\"center\"/></style:style>"
    "<style:style style:name=\"ce2\" style:family=\"table-cell\" style:data-style-name=\"C1\"/>"
    "<style:style style:name=\"co1\" style:family=\"table-column\"><style:table-column-properties "
    "style:column-width=\"1.5in\"/></style:style>"
    "<style:style style:name=\"ro1\" style:family=\"table-row\"><style:table-row-properties "
    "style:row-height=\"0.5in\" style:use-optimal-row-height=\"false\"/></style:style>"
    "<style:style style:name=\"ta2\" style:family=\"table\"><style:table-properties "
    "table:display=\"false\"/></style:style>";

// The entry name "One" has to match the table name in the test, since that is what ties the panes
// to a sheet. A horizontal split position counts columns and a vertical one counts rows, so 1 and
// 3 here become one frozen column and three frozen rows.
const std::string kSettings =
    "<config:config-item-set config:name=\"ooo:view-settings\"><config:config-item-map-indexed "
    "config:name=\"Views\"><config:config-item-map-entry><config:config-item-map-named "
    "config:name=\"Tables\"><config:config-item-map-entry config:name=\"One\">"
    "<config:config-item config:name=\"HorizontalSplitMode\" "
    "config:type=\"short\">2</config:config-item>"
    "<config:config-item config:name=\"HorizontalSplitPosition\" "
    "config:type=\"int\">1</config:config-item>"
    "<config:config-item config:name=\"VerticalSplitMode\" "
    "config:type=\"short\">2</config:config-item>"
    "<config:config-item config:name=\"VerticalSplitPosition\" "
    "config:type=\"int\">3</config:config-item>"
    "</config:config-item-map-entry></config:config-item-map-named></config:config-item-map-entry>"
    "</config:config-item-map-indexed></config:config-item-set>";

// Gives one member as compact JSON text, so a single comparison covers the nested values and the
// order of their keys. An absent key gives the bare word missing, which cannot be confused with a
// stored string because writeJson would put that in quotes.
std::string keyOf(const JsonValue& record, std::string_view key) {
  const JsonValue* v = record.get(key);
  return v == nullptr ? "missing" : writeJson(*v, false);
}

TEST(OdsFormatting, StylesSizesMergesPanesAndNames) {
  // Table One declares columns 0 and 1 with width co1 and default style ce2, then a collapsed
  // column 2. A1 spans two rows and two columns; B2 lies inside that span but is written as an
  // ordinary cell with the value 3, and the expected cells keep it. The last row element stands
  // for 1000 × 1024 styled blanks.
  const std::string tables =
      "<table:table table:name=\"One\"><table:table-column table:style-name=\"co1\" "
      "table:number-columns-repeated=\"2\" table:default-cell-style-name=\"ce2\"/>"
      "<table:table-column table:visibility=\"collapse\"/>"
      "<table:table-row table:style-name=\"ro1\"><table:table-cell table:style-name=\"ce1\" "
      "office:value-type=\"percentage\" office:value=\"0.25\" table:number-columns-spanned=\"2\" "
      "table:number-rows-spanned=\"2\"><text:p>25%</text:p></table:table-cell>"
      "<table:covered-table-cell/></table:table-row>"
      "<table:table-row table:visibility=\"collapse\"><table:covered-table-cell/>"
      "<table:table-cell office:value-type=\"float\" office:value=\"3\"><text:p>3</text:p>"
      "</table:table-cell></table:table-row>"
      "<table:table-row table:number-rows-repeated=\"1000\"><table:table-cell "
      "table:number-columns-repeated=\"1024\" table:style-name=\"ce1\"/></table:table-row>"
      "</table:table>"
      "<table:table table:name=\"Two\" table:style-name=\"ta2\"><table:table-row><table:table-cell "
      "office:value-type=\"string\"><text:p>x</text:p><office:annotation><text:p>note</text:p>"
      "</office:annotation></table:table-cell></table:table-row></table:table>"
      "<table:named-expressions><table:named-range table:name=\"Rate\" "
      "table:base-cell-address=\"$One.$A$1\" table:cell-range-address=\"$One.$A$1:.$B$2\"/>"
      "</table:named-expressions>";
  const auto r = importSpreadsheet(testing::odsBytes(tables, kStyles, kSettings),
                                   SpreadsheetKind::Ods, "Book");
  ASSERT_TRUE(r.ok) << r.error;
  // A reference into r.document, so r has to stay alive and unchanged while it is used.
  const JsonValue& one = r.document.get("sheets")->asArray().at(0);
  // The column's default style reaches the cell without a style of its own (B2); the big run
  // of formatted blanks is not made into a million cells.
  EXPECT_EQ(
      keyOf(one, "cells"),
      "[[0,0,{\"v\":0.25,\"s\":{\"bold\":true,\"textColor\":\"#c00000\",\"fillColor\":"
      "\"#ffff00\",\"borderBottom\":{\"color\":\"#0000ff\",\"width\":3,\"style\":\"solid\"},"
      "\"wrap\":true,\"valign\":\"top\",\"align\":\"center\",\"numFormat\":\"percent\","
      "\"decimals\":1}}],"
      "[1,1,{\"v\":3,\"s\":{\"numFormat\":\"currency\",\"decimals\":0,\"currencySymbol\":\"$\","
      "\"currencyPosition\":\"before\"}}]]");
  // Lengths come out at 96 units to the inch: 1.5in gives 144 and, for the row below, 0.5in gives
  // 48. In the same way the 2.49pt border is 2.49 × 96 / 72 = 3.32, expected as 3. The repeated
  // column element is listed once for each column it covers.
  EXPECT_EQ(keyOf(one, "colWidths"), "[[0,144],[1,144]]");
  EXPECT_EQ(keyOf(one, "hiddenCols"), "[2]");
  EXPECT_EQ(keyOf(one, "rowHeights"), "[[0,48]]");
  EXPECT_EQ(keyOf(one, "hiddenRows"), "[1]");
  // Zero-based with both ends included, so a span of 2 from row 0 ends at maxRow 1.
  EXPECT_EQ(keyOf(one, "merges"), "[{\"minRow\":0,\"maxRow\":1,\"minCol\":0,\"maxCol\":1}]");
  EXPECT_EQ(keyOf(one, "freeze"), "{\"rows\":3,\"cols\":1}");
  EXPECT_EQ(keyOf(r.document.get("sheets")->asArray().at(1), "hidden"), "true");
  const JsonValue* names = r.document.get("namedRanges");
  ASSERT_NE(names, nullptr);
  // The second corner, ".$B$2", names no sheet and belongs to the sheet of the first.
  EXPECT_EQ(keyOf(names->asArray().at(0), "range"),
            "{\"minRow\":0,\"maxRow\":1,\"minCol\":0,\"maxCol\":1}");
  // The annotation in table Two is not imported but counted, so the loss can be reported.
  EXPECT_EQ(r.leftOut.at("comments"), 1u);
}

}  // namespace
}  // namespace tavro::formats
