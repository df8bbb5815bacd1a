/*
 * Exports small workbooks written as JSON and checks the resulting package: its parts and their
 * order, and above all the cell markup in content.xml. The path is the same throughout: build
 * wraps the sheets in a workbook, loads it and hands it with an engine to buildOdsParts, and
 * contentOf narrows that to the second part for a single sheet. Expected texts are exact
 * fragments, so attribute order counts as well as values. Fixtures use zero-based rows and
 * columns, while the formulas and addresses in the output use A1 notation.
 */
#include <gtest/gtest.h>

#include "tavro/calc/calculation_engine.hpp"
#include "tavro/document/ods_export.hpp"
#include "tavro/model/workbook_model.hpp"

namespace tavro::document {
namespace {

// Takes a whole JSON array of sheets, brackets included, and adds the title and the author around
// it. The build's own result is not checked here, so callers look at ok before they index into
// parts.
OdsBuild build(const std::string& sheetsJson) {
  model::WorkbookModel wb;
  EXPECT_TRUE(
      wb.load(R"({"title":"Marks","properties":{"author":"A & B"},"sheets":)" + sheetsJson + "}")
          .ok);
  calc::CalculationEngine engine(&wb);
  return buildOdsParts(wb, engine);
}

// Wraps the cells in one sheet called Data. Index 1 is content.xml, in the order that
// PartsInPackageOrder pins down. After a failed build the parts are not touched and the result is
// empty, so the caller's searches fail with the error already reported.
std::string contentOf(const char* cellsJson) {
  const OdsBuild b = build(std::string(R"([{"name":"Data","cells":)") + cellsJson + "}]");
  EXPECT_TRUE(b.ok) << b.error;
  return b.ok ? b.parts.at(1).bytes : std::string();
}

// Other tests here reach parts by index (1 for content.xml, 3 for meta.xml), so a change of order
// would break them too. OpenDocument wants mimetype as the first entry of the package.
TEST(OdsPackage, PartsInPackageOrder) {
  const OdsBuild b = build(R"~([{"name":"Data","cells":[]}])~");
  ASSERT_TRUE(b.ok);
  std::vector<std::string> names;
  for (const auto& p : b.parts) names.push_back(p.name);
  EXPECT_EQ(names, (std::vector<std::string>{"mimetype", "content.xml", "styles.xml", "meta.xml",
                                             "settings.xml", "META-INF/manifest.xml"}));
  // Compared whole, since even a trailing line break would make it a different media type string.
  EXPECT_EQ(b.parts[0].bytes, "application/vnd.oasis.opendocument.spreadsheet");
  EXPECT_NE(b.parts[3].bytes.find("<dc:title>Marks</dc:title>"), std::string::npos);
  EXPECT_NE(b.parts[3].bytes.find("<dc:creator>A &amp; B</dc:creator>"), std::string::npos);
  // An empty sheet still has one row with one cell.
  EXPECT_NE(b.parts[1].bytes.find("<table:table-row><table:table-cell/></table:table-row>"),
            std::string::npos);
}

// Each case puts one cell at A1 and looks for the fragment that gives its type, its
// machine-readable value and, where it matters, the displayed text.
TEST(OdsPackage, CellsAsTheirValueTypes) {
  struct Case {
    const char* cell;
    const char* expected;
  };
  const Case cases[] = {
      {R"({"v":2.5})", R"(office:value-type="float" office:value="2.5"><text:p>2.5</text:p>)"},
      {R"({"v":true})", R"(office:boolean-value="true"><text:p>TRUE</text:p>)"},
      {R"({"v":"a<b & \"c\"\u0001"})",
       R"(office:value-type="string"><text:p>a&lt;b &amp; &quot;c&quot;</text:p>)"},
      {R"({"v":"one\r\ntwo\nthree"})",
       "<text:p>one<text:line-break/>two<text:line-break/>three</text:p>"},
      {R"({"v":" a   b"})", R"(<text:p><text:s text:c="1"/>a <text:s text:c="2"/>b</text:p>)"},
      {R"({"v":45658,"s":{"numFormat":"date"}})", R"(office:date-value="2025-01-01")"},
      // A date that carries a time keeps it.
      {R"({"v":45658.75,"s":{"numFormat":"shortDate"}})",
       R"(office:date-value="2025-01-01T18:00:00")"},
      {R"({"v":45658.0000115741,"s":{"numFormat":"dateTime"}})",
       R"(office:date-value="2025-01-01T00:00:01")"},
      {R"({"v":0.5,"s":{"numFormat":"time"}})", R"(office:time-value="PT12H0M0S")"},
      {R"({"v":1.5,"s":{"numFormat":"time"}})", R"(office:time-value="PT36H0M0S")"},
      {R"({"v":-1,"s":{"numFormat":"time"}})", R"(office:value-type="float" office:value="-1")"},
      {R"({"v":0.25,"s":{"numFormat":"percent"}})",
       R"(office:value-type="percentage" office:value="0.25")"},
      {R"({"f":"=1/0"})",
       R"(table:formula="of:=1/0" office:value-type="string" office:string-value="" )"
       R"(calcext:value-type="error"><text:p>#DIV/0!</text:p>)"},
      {R"({"f":"=\"a\"&\"<b>\""})",
       R"(table:formula="of:=&quot;a&quot;&amp;&quot;&lt;b&gt;&quot;" office:value-type="string"><text:p>a&lt;b&gt;</text:p>)"},
      {R"({"f":"=2>1"})", R"(table:formula="of:=2&gt;1" office:value-type="boolean")"},
  };
  for (const Case& c : cases) {
    // The cell JSON becomes the third item of a [row, column, cell] entry, so {"v":2.5} turns into
    // [[0,0,{"v":2.5}]].
    const std::string content = contentOf((std::string("[[0,0,") + c.cell + "]]").c_str());
    EXPECT_NE(content.find(c.expected), std::string::npos) << c.cell << "\n" << content;
  }
}

// A1 is 4, so B1 calculates to 8 and INDIRECT("A1")+1 to 5. The results are written beside the
// formulas.
TEST(OdsPackage, FormulasCarryTheirResults) {
  const std::string content = contentOf(R"~([
    [0,0,{"v":4}],[0,1,{"f":"=A1*2"}],[0,2,{"f":"=STDEV.S(A1,B1)"}],
    [1,0,{"f":"=INDIRECT(\"A1\")+1"}]])~");
  // References turn into the bracketed form [.A1], and the result 8 follows as an ordinary float.
  EXPECT_NE(
      content.find(R"(table:formula="of:=[.A1]*2" office:value-type="float" office:value="8")"),
      std::string::npos);
  // STDEV.S gets the COM.MICROSOFT prefix, and the comma between arguments becomes a semicolon.
  EXPECT_NE(content.find(R"(of:=COM.MICROSOFT.STDEV.S([.A1];[.B1]))"), std::string::npos);
  // Untranslatable: the result alone.
  EXPECT_NE(content.find(R"(<table:table-cell office:value-type="float" office:value="5">)"),
            std::string::npos);
}

// Two formulas spill downwards. B1 multiplies A1:A2 by 10 and gives 10 and 20, and SEQUENCE(2) in
// D1 gives 1 and 2. Column C stays empty, so the second row also shows a gap between two spilled
// results.
TEST(OdsPackage, SpilledResultsAreWrittenIntoTheirCells) {
  const OdsBuild b = build(R"~([{"name":"Data","cells":[
    [0,0,{"v":1}],[1,0,{"v":2}],[0,1,{"f":"=A1:A2*10"}],[0,3,{"f":"=SEQUENCE(2)"}]]
}])~");
  ASSERT_TRUE(b.ok);
  const std::string& content = b.parts[1].bytes;
  // The anchor cell carries the formula, the size of the result (one column, two rows) and its own
  // first value, 10.
  EXPECT_NE(content.find(R"(table:formula="of:=[.A1:.A2]*10" )"
                         R"(table:number-matrix-columns-spanned="1" )"
                         R"(table:number-matrix-rows-spanned="2" office:value-type="float" )"
                         R"(office:value="10")"),
            std::string::npos)
      << content;
  // Row 2: A2, the spilled 20 under the array formula, a gap, the spilled 2 of SEQUENCE.
  EXPECT_NE(content.find(R"(<table:table-row><table:table-cell office:value-type="float" )"
                         R"(office:value="2"><text:p>2</text:p></table:table-cell>)"
                         R"(<table:table-cell office:value-type="float" office:value="20">)"
                         R"(<text:p>20</text:p></table:table-cell><table:table-cell/>)"
                         R"(<table:table-cell office:value-type="float" office:value="2">)"),
            std::string::npos)
      << content;
  // One warning for the sheet, with a count of 1: B1 keeps its formula as a matrix, so only the
  // SEQUENCE cell was reduced to its result.
  ASSERT_EQ(b.warnings.size(), 1u);
  EXPECT_EQ(b.warnings[0],
            "Data: 1 formula(s) exported as fixed results. They will not recalculate in the "
            "exported file.");
}

// Row index 250000 follows row 0, so indexes 1 to 249999 lie between them, which is 249999 empty
// rows in a single repeated element. Each is three cells wide because the far cell is in column C;
// its own row begins with a gap of two.
TEST(OdsPackage, RowsFarDownAreKeptWithRepeatedGaps) {
  const std::string content = contentOf(R"~([[0,0,{"v":1}],[250000,2,{"v":"far"}]])~");
  EXPECT_NE(
      content.find(R"(<table:table-row table:number-rows-repeated="249999">)"
                   R"(<table:table-cell table:number-columns-repeated="3"/></table:table-row>)"
                   R"(<table:table-row><table:table-cell table:number-columns-repeated="2"/>)"
                   R"(<table:table-cell office:value-type="string"><text:p>far</text:p>)"),
      std::string::npos);
}

// A1 and B1 have the same bold and fill with the keys in another order and the colour in another
// case. Both must end up in ce1, with the colour in lower case.
TEST(OdsPackage, EqualStylesShareOneName) {
  const std::string content = contentOf(R"~([
    [0,0,{"v":1,"s":{"bold":true,"fillColor":"#AABBCC"}}],
    [0,1,{"v":2,"s":{"fillColor":"#aabbcc","bold":true}}],
    [0,2,{"v":3,"s":{"numFormat":null}}],
    [0,3,{"v":4,"s":{"fillColor":"red"}}]])~");
  EXPECT_NE(content.find(R"(<style:style style:name="ce1" style:family="table-cell" )"
                         R"(style:parent-style-name="Default"><style:table-cell-properties )"
                         R"(fo:background-color="#aabbcc"/><style:text-properties )"
                         R"(fo:font-weight="bold"/></style:style>)"),
            std::string::npos)
      << content;
  // No second name may appear, neither for B1 nor for the two cells after it.
  EXPECT_EQ(content.find("ce2"), std::string::npos);
  // A style of nulls, and a colour that is not #RRGGBB, give no style.
  EXPECT_NE(content.find(R"(<table:table-cell office:value-type="float" office:value="3">)"),
            std::string::npos);
  EXPECT_NE(content.find(R"(<table:table-cell office:value-type="float" office:value="4">)"),
            std::string::npos);
}

// The visible sheet uses table style ta1 and the hidden one ta2. The quotes, ampersand and angle
// brackets of the name are escaped, as it stands in an attribute.
TEST(OdsPackage, HiddenSheetAndQuotedName) {
  const OdsBuild b =
      build(R"~([{"name":"A \"q\" & <b>","cells":[]},{"name":"H","hidden":true,"cells":[]}])~");
  ASSERT_TRUE(b.ok);
  EXPECT_NE(b.parts[1].bytes.find(
                R"(table:name="A &quot;q&quot; &amp; &lt;b&gt;" table:style-name="ta1")"),
            std::string::npos);
  EXPECT_NE(b.parts[1].bytes.find(R"(table:name="H" table:style-name="ta2")"), std::string::npos);
  // Hidden sheets are exported and count too.
  EXPECT_EQ(b.sheetCount, 2u);
}

}  // namespace
}  // namespace tavro::document

namespace tavro::document {
namespace {

// The merge covers A1:B2. Only the top left cell carries the spans, and the other three become
// covered cells so that each row keeps its two columns. The value stored in B2 is not lost: it is
// written inside its covered cell.
TEST(OdsPackage, MergedCellsSpanAndCover) {
  const OdsBuild b =
      build(R"~([{"name":"Data","merges":[{"minRow":0,"maxRow":1,"minCol":0,"maxCol":1}],
    "cells":[[0,0,{"v":"top"}],[1,1,{"v":"hidden"}]]}])~");
  ASSERT_TRUE(b.ok) << b.error;
  const std::string& content = b.parts[1].bytes;
  EXPECT_NE(content.find(
                R"(<table:table-row><table:table-cell table:number-columns-spanned="2" )"
                R"(table:number-rows-spanned="2" office:value-type="string"><text:p>top)"
                R"(</text:p></table:table-cell><table:covered-table-cell/></table:table-row>)"
                R"(<table:table-row><table:covered-table-cell/><table:covered-table-cell )"
                R"(office:value-type="string"><text:p>hidden</text:p></table:covered-table-cell>)"),
            std::string::npos)
      << content;
}

}  // namespace
}  // namespace tavro::document

namespace tavro::document {
namespace {

TEST(OdsPackage, ControlCharactersLeftOutAreCountedInTheWarnings) {
  const OdsBuild b = build(R"([{"name":"Data","cells":[[0,0,{"v":"a\u0000b\u0001c"}],
                                                       [1,0,{"v":"tab\tkept"}]]}])");
  ASSERT_TRUE(b.ok) << b.error;
  EXPECT_NE(b.parts.at(1).bytes.find("<text:p>abc</text:p>"), std::string::npos);
  // The two characters share one warning that gives their number. The tab in A2 is allowed and not
  // counted.
  ASSERT_EQ(b.warnings.size(), 1u);
  EXPECT_EQ(b.warnings[0],
            "2 control character(s) left out of texts: OpenDocument cannot hold them.");
  // Without anything dropped there is no warning at all, not one with a count of 0.
  EXPECT_TRUE(build(R"([{"name":"Data","cells":[[0,0,{"v":"plain"}]]}])").warnings.empty());
}

}  // namespace
}  // namespace tavro::document
