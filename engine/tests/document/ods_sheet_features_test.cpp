// Page layout, filters, validation, comments and conditional formats as the ODS writer puts
// them into content.xml and styles.xml.
#include <gtest/gtest.h>

#include <string>

#include "document/ods_address.hpp"
#include "document/ods_page_styles.hpp"
#include "tavro/calc/calculation_engine.hpp"
#include "tavro/document/ods_export.hpp"
#include "tavro/model/workbook_model.hpp"

namespace tavro::document {
namespace {

// Holds the build result beside copies of its two searched parts. Tests ask has() for exact
// fragments and warnings() for what was skipped.
struct Built {
  OdsBuild ods;
  std::string content;
  std::string styles;
  // Looks in both parts, so a hit does not tell which one holds the text, and a miss means that
  // neither does. Tests that count or compare positions use content directly.
  [[nodiscard]] bool has(const std::string& text) const {
    return content.find(text) != std::string::npos || styles.find(text) != std::string::npos;
  }
  // Joins the warnings with line breaks, so a test can search for one phrase whatever else was
  // warned about and in whatever order.
  [[nodiscard]] std::string warnings() const {
    std::string all;
    for (const auto& w : ods.warnings) all += w + "\n";
    return all;
  }
};

// Takes the inside of the sheets array, one or more objects separated by commas, and exports it. A
// failed load or build is reported but does not end the test, so searches on the empty strings
// fail after it.
Built build(const std::string& sheets) {
  model::WorkbookModel wb;
  const auto loaded = wb.load(R"({"sheets":[)" + sheets + "]}");
  EXPECT_TRUE(loaded.ok) << loaded.failure;
  calc::CalculationEngine engine(&wb);
  // The two strings start empty and are filled below by part name, not by position.
  Built b{buildOdsParts(wb, engine), {}, {}};
  EXPECT_TRUE(b.ods.ok) << b.ods.error;
  for (const auto& p : b.ods.parts) {
    if (p.name == "content.xml") b.content = p.bytes;
    if (p.name == "styles.xml") b.styles = p.bytes;
  }
  return b;
}

// Gives a sheet named Marks with "h" in A1 and 1 in A2. The feature is one or more JSON members
// without a comma at either end, since the comma before them and the closing brace are added here.
std::string sheetWith(const std::string& feature) {
  return R"({"name":"Marks","cells":[[0,0,{"v":"h"}],[1,0,{"v":1}]],)" + feature + "}";
}

// Margins are in inches: 1.25 × 2.54 is 3.175 cm. Letter is 8.5 × 11 inches, and landscape swaps
// the sides to 27.940 × 21.590 cm. The zero-based print area of rows 0 to 9 and columns 0 to 3
// becomes $A$1:$D$10.
TEST(OdsPageLayout, PaperMarginsScaleAndBands) {
  // In the header, &A is the sheet name field while the ampersand followed by a space is plain
  // text. In the footer, && stands for one ampersand.
  const Built b = build(sheetWith(
      R"("pageLayout":{"orientation":"landscape","paperSize":"Letter","margins":{"left":1,"right":1.25,"top":1,"bottom":1},)"
      R"("scale":55,"pageOrder":"overThenDown","centerVertical":true,"printHeadings":true,)"
      R"("header":{"center":"&A & <b>"},"footer":{"right":"&P/&N &&"},"printAreas":[{"minRow":0,"maxRow":9,"minCol":0,"maxCol":3}]})"));
  for (
      const char* expected : {
          R"(fo:page-width="27.940cm" fo:page-height="21.590cm" style:print-orientation="landscape")",
          R"(fo:margin-left="2.540cm" fo:margin-right="3.175cm")",
          R"(style:print="annotations charts drawings formulas objects zero-values headers")",
          R"(style:print-page-order="ltr" style:table-centering="vertical" style:scale-to="55%")",
          R"(<style:header><style:region-center><text:p><text:sheet-name>)",
          R"(</text:sheet-name> &amp; &lt;b&gt;</text:p></style:region-center></style:header>)",
          R"(<text:page-number>1</text:page-number>/<text:page-count>1</text:page-count> &amp;)",
          R"(<style:style style:name="ta1" style:family="table" style:master-page-name="mp1">)",
          R"(table:print-ranges="$&apos;Marks&apos;.$A$1:$&apos;Marks&apos;.$D$10")",
      })
    EXPECT_TRUE(b.has(expected)) << expected;
}

// Row titles begin at the first row and become header rows; column titles begin at index 3 and
// cannot. The breaks are carried by row and column styles, next to height and width.
TEST(OdsPageLayout, FitBreaksAndTitles) {
  const Built b = build(sheetWith(
      R"("pageLayout":{"fitToPage":true,"fitToWidth":1,"fitToHeight":0,"rowBreaks":[5],"colBreaks":[2],)"
      R"("repeatRows":{"start":0,"end":1},"repeatCols":{"start":3,"end":4}})"));
  // A height of 0 is written out as 0 beside the width of one page, not left out.
  EXPECT_TRUE(b.has(R"(style:scale-to-X="1" style:scale-to-Y="0")"));
  EXPECT_TRUE(b.has(R"(<table:table-header-rows><table:table-row)"));
  EXPECT_TRUE(b.has(R"(fo:break-before="page" style:row-height=)"));
  EXPECT_TRUE(b.has(R"(fo:break-before="page" style:column-width=)"));
  // Titles after the first column cannot be header columns: named in the warnings instead.
  EXPECT_FALSE(b.has("table:table-header-columns"));
  EXPECT_NE(b.warnings().find("print-title row/column ranges starting after the first row/column"),
            std::string::npos);
}

// Calls the converter directly, without a workbook. Codes with a counterpart become fields,
// formatting codes vanish with their arguments, and the rest stays as escaped text.
TEST(OdsPageLayout, HeaderCodesBecomeFields) {
  struct Case {
    const char* text;
    const char* xml;
  };
  // &K takes the six digits after it, so "&KFF0000red" leaves "red", and &12 takes its digits, so
  // "&12big" leaves "big". The quoted font name goes as a whole, and so does &G. "&%" is no code,
  // so its ampersand is kept.
  const Case cases[] = {
      {"&P of &N",
       "<text:p><text:page-number>1</text:page-number> of "
       "<text:page-count>1</text:page-count></text:p>"},
      {"&BBold&B &KFF0000red &12big", "<text:p>Bold red big</text:p>"},
      {"&\"Arial,Bold\"x&G", "<text:p>x</text:p>"},
      {"50&% &&", "<text:p>50&amp;% &amp;</text:p>"},
      {"&D &T", "<text:p><text:date/> <text:time/></text:p>"},
  };
  for (const Case& c : cases) EXPECT_EQ(odsHeaderParagraph(c.text), c.xml) << c.text;
}

TEST(OdsFilter, ColumnsCombineIntoBranchesUpToTheLimit) {
  // Three columns, each an "or" of two values: 2 × 2 × 2 = 8 branches; a fourth is skipped.
  std::string criteria;
  // Writes one criterion for each of the columns 0 to 3, keyed by column number, each accepting
  // "a" or "b". The comma goes before every entry but the first.
  for (int col = 0; col < 4; ++col) {
    if (col) criteria += ',';
    criteria +=
        "\"" + std::to_string(col) +
        R"(":{"type":"compound","logic":"or","first":{"operator":"equal","value":"a"},"second":{"operator":"equal","value":"b"}})";
  }
  const Built b = build(sheetWith(
      R"("autoFilter":{"range":{"minRow":0,"maxRow":5,"minCol":0,"maxCol":3},"criteria":{)" +
      criteria + "}}"));
  EXPECT_TRUE(b.has(R"(<table:database-range table:name="_tavro_filter_1")"));
  // The alternatives are written out in full: one filter-or holding a filter-and for each
  // combination of the columns' values.
  EXPECT_TRUE(b.has(
      R"(table:display-filter-buttons="true" table:contains-header="true"><table:filter><table:filter-or><table:filter-and>)"));
  std::size_t branches = 0;
  // Stepping one character past each hit keeps the search from finding the same branch again.
  for (std::size_t at = 0; (at = b.content.find("<table:filter-and>", at)) != std::string::npos;
       ++at)
    ++branches;
  // The fourth column would double the 8 branches to 16, so its criterion is dropped whole and the
  // first three stay in force.
  EXPECT_EQ(branches, 8u);
  // Field numbers start at 0, so 3 is the skipped fourth column.
  EXPECT_EQ(b.content.find(R"(table:field-number="3")"), std::string::npos);
  EXPECT_NE(b.warnings().find("1 unsupported active filter criterion/criteria"), std::string::npos);
}

// The key "1" is the column, which comes back as field number 1. A criterion on its own needs no
// filter-and or filter-or around it.
TEST(OdsFilter, CriteriaKinds) {
  struct Case {
    const char* criterion;
    const char* xml;
  };
  // The value "5" reads as a number and gets no data type, while x"y is marked as text. The count
  // 7.8 is cut to 7, not rounded to 8. Allowed values lose their "string:" prefix; the first of
  // them also serves as the value of the condition itself, and all are listed as set items.
  const Case cases[] = {
      {R"({"type":"condition","operator":"greaterEqual","value":"5"})",
       R"(<table:filter><table:filter-condition table:field-number="1" table:value="5" table:operator="&gt;="/></table:filter>)"},
      {R"({"type":"condition","operator":"notEqual","value":"x\"y"})",
       R"(table:value="x&quot;y" table:operator="!=" table:data-type="text"/>)"},
      {R"({"type":"top10","value":7.8,"top":false,"percent":true})",
       R"(table:value="7" table:operator="bottom percent"/>)"},
      {R"({"type":"values","allowed":["string:a","string:b"]})",
       R"(table:value="a" table:operator="=" table:data-type="text"><table:filter-set-item table:value="a"/><table:filter-set-item table:value="b"/></table:filter-condition>)"},
  };
  for (const Case& c : cases) {
    const Built b = build(sheetWith(
        std::string(
            R"("autoFilter":{"range":{"minRow":0,"maxRow":5,"minCol":0,"maxCol":2},"criteria":{"1":)") +
        c.criterion + "}}"));
    EXPECT_TRUE(b.has(c.xml)) << c.criterion << "\n" << b.content;
  }
}

// Every rule applies to B2:B4, three cells that hold no data in the fixture. A rule that can be
// expressed becomes a named condition and is attached to each of those cells; one that cannot is
// left out and warned about.
TEST(OdsValidation, Conditions) {
  struct Case {
    const char* rule;
    const char* condition;  // nullptr: skipped and warned about
  };
  // Sheet names are matched without regard to case and written as the sheet spells them, so
  // 'lists' becomes Lists, and the $ signs of the cell are dropped. An unknown sheet drops the
  // rule. Inline entries are trimmed and quoted, with their own quotes doubled. Operands lose
  // their leading "=", so "=B1*2" becomes [.B1]*2.
  const Case cases[] = {
      {R"("type":"list","source":"=Lists!A1:A5")",
       "of:cell-content-is-in-list([$&apos;Lists&apos;.A1:.A5])"},
      {R"("type":"list","source":"='lists'!$B$2")",
       "of:cell-content-is-in-list([$&apos;Lists&apos;.B2])"},
      {R"("type":"list","source":"=Nowhere!A1:A5")", nullptr},
      {R"("type":"list","source":"yes, no ,\"maybe\"")",
       "of:cell-content-is-in-list(&quot;yes&quot;;&quot;no&quot;;&quot;&quot;&quot;maybe&quot;&"
       "quot;&quot;)"},
      {R"("type":"whole","operator":"between","formula1":"1","formula2":"=B1*2")",
       "of:cell-content-is-whole-number() and cell-content-is-between(1,[.B1]*2)"},
      {R"("type":"decimal","operator":"greaterThanOrEqual","formula1":"0.5")",
       "of:cell-content-is-decimal-number() and cell-content()&gt;=0.5"},
      {R"("type":"textLength","operator":"notBetween","formula1":"2","formula2":"4")",
       "of:cell-content-text-length-is-not-between(2,4)"},
      {R"("type":"custom","formula1":"=A2>0")", "of:is-true-formula([.A2]&gt;0)"},
      {R"~("type":"custom","formula1":"=LAMBDA(x,x)(1)")~", nullptr},
  };
  for (const Case& c : cases) {
    // The second sheet, Lists, gives the list sources something to refer to. It is appended after
    // the closing brace of Marks, with the separating comma in front.
    const Built b = build(
        sheetWith(
            std::string(
                R"("dataValidations":[{"range":{"minRow":1,"maxRow":3,"minCol":1,"maxCol":1},)") +
            c.rule + "}]") +
        R"(,{"name":"Lists","cells":[]})");
    if (c.condition) {
      EXPECT_TRUE(b.has(std::string("table:condition=\"") + c.condition + "\"")) << c.rule << "\n"
                                                                                 << b.content;
      // Every cell of the range carries the rule, empty ones too.
      std::size_t named = 0;
      // Counts the cells that name the rule; the quote that ends the search text keeps a name such
      // as val1_10 from matching.
      for (std::size_t at = 0; (at = b.content.find("table:content-validation-name=\"val1_1\"",
                                                    at)) != std::string::npos;
           ++at)
        ++named;
      EXPECT_EQ(named, 3u) << c.rule;
    } else {
      // The space at the end limits the search to the element itself, as
      // table:content-validation-name has no space there.
      EXPECT_FALSE(b.has("table:content-validation ")) << c.rule;
      EXPECT_NE(b.warnings().find("complex or large data validation rules"), std::string::npos)
          << c.rule;
    }
  }
}

// Each rule covers 30000 cells. The first fits the limit, and the second would bring the sheet to
// 60000, so it is dropped whole and not cut down to the 10000 cells left.
TEST(OdsValidation, AtMostFortyThousandValidatedCellsPerSheet) {
  const Built b = build(sheetWith(
      R"("dataValidations":[{"range":{"minRow":0,"maxRow":29999,"minCol":0,"maxCol":0},"type":"whole","operator":"greaterThan","formula1":"0"},)"
      R"({"range":{"minRow":0,"maxRow":29999,"minCol":1,"maxCol":1},"type":"whole","operator":"greaterThan","formula1":"0"}])"));
  EXPECT_TRUE(b.has(R"(table:name="val1_1")"));
  EXPECT_FALSE(b.has(R"(table:name="val1_2")"));
  EXPECT_NE(b.warnings().find("complex or large data validation rules"), std::string::npos);
}

// The comment sits on C5, outside the stored cells A1 and A2, and is exported all the same. The
// line break in its text splits it into two paragraphs, and author and text are both escaped.
TEST(OdsComments, AnnotationsWithAuthorAndEscapedText) {
  const Built b = build(sheetWith(
      R"("comments":[{"row":4,"col":2,"text":"Check <this> & that\nline two","author":"Ana \"T\""}])"));
  EXPECT_TRUE(b.has(
      R"(<office:annotation><dc:creator>Ana &quot;T&quot;</dc:creator><text:p>Check &lt;this&gt; &amp; that</text:p><text:p>line two</text:p></office:annotation>)"))
      << b.content;
}

// The first rule gets a style of its own, built from its fill and bold. Ranges start at row index
// 1, so the base cell of the first is Marks.A2, its top left corner.
TEST(OdsConditionalFormats, SimpleRuleAndScales) {
  const Built b = build(sheetWith(
      R"("conditionalFormats":[{"range":{"minRow":1,"maxRow":9,"minCol":0,"maxCol":0},"type":"greater","value":"5","style":{"fillColor":"#c6efce","bold":true}},)"
      R"({"range":{"minRow":1,"maxRow":9,"minCol":1,"maxCol":1},"type":"colorScale"},)"
      R"({"range":{"minRow":1,"maxRow":9,"minCol":2,"maxCol":2},"type":"containsText","value":"x"}])"));
  EXPECT_TRUE(b.has(
      R"(<calcext:condition calcext:apply-style-name="ConditionalStyle_1" calcext:value="&gt;5" calcext:base-cell-address="Marks.A2"/>)"));
  EXPECT_TRUE(b.has(
      R"(<style:style style:name="ConditionalStyle_1" style:family="table-cell" style:parent-style-name="Default"><style:table-cell-properties fo:background-color="#c6efce"/><style:text-properties fo:font-weight="bold"/>)"));
  // The colour scale has no settings in the fixture, so this percentile point with its colour
  // comes from the exporter's defaults.
  EXPECT_TRUE(b.has(R"(calcext:type="percentile" calcext:color="#ffeb84")"));
  // The sheet name is repeated at both ends of the range.
  EXPECT_TRUE(b.has(R"(calcext:target-range-address="Marks.B2:Marks.B10")"));
}

}  // namespace
}  // namespace tavro::document

namespace tavro::document {
namespace {

// Total exists once for each sheet, and All has no scope, which makes it a name of the workbook.
// Where a name is written decides its scope, so the test compares positions in content.xml.
TEST(OdsNamedRanges, SheetScopedNamesLiveInTheirTables) {
  model::WorkbookModel wb;
  const auto loaded = wb.load(
      R"({"sheets":[{"id":"s1","name":"A","cells":[]},{"id":"s2","name":"B","cells":[]}],"namedRanges":[)"
      R"({"name":"Total","sheetId":"s1","scope":"worksheet","scopeSheetId":"s1","range":{"minRow":0,"maxRow":0,"minCol":0,"maxCol":0}},)"
      R"({"name":"Total","sheetId":"s2","scope":"worksheet","scopeSheetId":"s2","range":{"minRow":1,"maxRow":1,"minCol":0,"maxCol":0}},)"
      R"({"name":"All","sheetId":"s1","range":{"minRow":0,"maxRow":3,"minCol":0,"maxCol":0}}]})");
  ASSERT_TRUE(loaded.ok) << loaded.failure;
  calc::CalculationEngine engine(&wb);
  const OdsBuild b = buildOdsParts(wb, engine);
  ASSERT_TRUE(b.ok);
  const std::string& content = b.parts[1].bytes;
  // Serves as the border between the two sheets: the table of A is written before it and that of B
  // from here on.
  const auto tableB = content.find(R"(table:name="B")");
  const auto localA =
      content.find(R"(table:name="Total" table:base-cell-address="$&apos;A&apos;.$A$1")");
  const auto localB =
      content.find(R"(table:name="Total" table:base-cell-address="$&apos;B&apos;.$A$2")");
  const auto global = content.find(R"(table:name="All")");
  // These must stop the test, because npos is the largest value and a missing localB or global
  // would pass the greater-than checks below.
  ASSERT_NE(localA, std::string::npos);
  ASSERT_NE(localB, std::string::npos);
  ASSERT_NE(global, std::string::npos);
  EXPECT_LT(localA, tableB);  // inside the first table
  EXPECT_GT(localB, tableB);
  EXPECT_GT(global, content.rfind("</table:table>"));  // the workbook's, after every table
}

}  // namespace
}  // namespace tavro::document

namespace tavro::document {
namespace {

// A plain name goes unquoted unless it could be taken for something else. A1, xfd99 and R1C1 read
// as cells in either letter case, true as a constant and 2024 as a number. AB has no row number
// and Q1x goes on after one, so neither needs quotes. A quote inside a name is doubled.
TEST(OdsAddresses, SheetNamesThatReadAsReferencesAreQuoted) {
  const std::pair<const char*, const char*> cases[] = {
      {"Marks", "Marks"},      {"Sheet_2", "Sheet_2"},
      {"A1", "'A1'"},          {"xfd99", "'xfd99'"},
      {"R1C1", "'R1C1'"},      {"true", "'true'"},
      {"2024", "'2024'"},      {"My Sheet", "'My Sheet'"},
      {"O'Neil", "'O''Neil'"}, {"AB", "AB"},
      {"Q1x", "Q1x"},
  };
  for (const auto& [name, written] : cases) EXPECT_EQ(odsSheetReference(name), written) << name;
  // The first two numbers are the rows and the last two the columns, so {2, 2, 3, 3} is D3. A
  // range of one cell is written as a single address, without a colon.
  EXPECT_EQ(odsPlainRange("A1", {0, 1, 0, 1}), "'A1'.A1:'A1'.B2");
  EXPECT_EQ(odsPlainRange("Data", {2, 2, 3, 3}), "Data.D3");
}

}  // namespace
}  // namespace tavro::document
