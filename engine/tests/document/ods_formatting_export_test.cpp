// Cell borders, currency symbols and named ranges in the ODS export.
#include <gtest/gtest.h>

#include <string>

#include "tavro/calc/calculation_engine.hpp"
#include "tavro/document/ods_export.hpp"
#include "tavro/model/workbook_model.hpp"

namespace tavro::document {
namespace {

// Loads the JSON into a workbook, exports it through a calculation engine and returns a copy of
// the bytes of content.xml. EXPECT does not stop the test, so after a failed load the export still
// runs and the load message appears beside the later ones. Without such a part the result is
// empty, which fails the searches for expected text but lets the check for absent text pass.
std::string content(const std::string& workbookJson) {
  model::WorkbookModel wb;
  const auto loaded = wb.load(workbookJson);
  EXPECT_TRUE(loaded.ok) << loaded.failure;
  // The engine keeps company with a pointer to wb, so wb is declared first and destroyed last.
  calc::CalculationEngine engine(&wb);
  const OdsBuild b = buildOdsParts(wb, engine);
  EXPECT_TRUE(b.ok) << b.error;
  for (const auto& p : b.parts)
    if (p.name == "content.xml") return p.bytes;
  return {};
}

TEST(OdsFormattingExport, BordersCurrencyAndNames) {
  const std::string xml = content(
      R"({"sheets":[{"id":"s1","name":"Marks 'A'","cells":[[0,0,{"v":1,"s":{)"
      R"("borderTop":"#ff0000","borderBottom":{"color":"#0000ff","width":3,"style":"double"},)"
      R"("borderLeft":{"color":"nope"},"numFormat":"currency","decimals":0,)"
      R"("currencySymbol":"$","currencyPosition":"before"}}]]}],)"
      R"("namedRanges":[{"id":"n1","name":"Rate","sheetId":"s1","scope":"workbook",)"
      R"("range":{"minRow":0,"maxRow":1,"minCol":0,"maxCol":2}},)"
      R"({"id":"n2","name":"Calc","sheetId":"s1","scope":"workbook","formula":"=1+1"}]})");
  // A border given as a bare colour string is written as a solid 0.74pt line.
  EXPECT_NE(xml.find(R"(fo:border-top="0.74pt solid #ff0000")"), std::string::npos) << xml;
  // Width 3 becomes 2.6pt, and the style and colour come from the border object.
  EXPECT_NE(xml.find(R"(fo:border-bottom="2.6pt double #0000ff")"), std::string::npos) << xml;
  // "nope" is no colour, so the left border is left out as a whole, not written in a default
  // colour.
  EXPECT_EQ(xml.find("fo:border-left"), std::string::npos) << xml;
  // With the position "before", the symbol comes first, then a single space as text, then the
  // number with its 0 decimals.
  EXPECT_NE(xml.find("<number:currency-style style:name=\"N1\"><number:currency-symbol>$"
                     "</number:currency-symbol><number:text> </number:text><number:number "
                     "number:decimal-places=\"0\""),
            std::string::npos)
      << xml;
  // Only names with a range are written; the sheet name's quote is doubled.
  EXPECT_NE(xml.find(R"(<table:named-expressions><table:named-range table:name="Rate" )"
                     R"(table:base-cell-address="$&apos;Marks &apos;&apos;A&apos;&apos;&apos;.$A$1" )"
                     R"(table:cell-range-address="$&apos;Marks &apos;&apos;A&apos;&apos;&apos;.$A$1:)"
                     R"($&apos;Marks &apos;&apos;A&apos;&apos;&apos;.$C$2"/>)"
                     R"(</table:named-expressions>)"),
            std::string::npos)
      << xml;
}

}  // namespace
}  // namespace tavro::document
