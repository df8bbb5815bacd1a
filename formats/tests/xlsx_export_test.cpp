/*
 * Exercises exportXlsx from JSON workbook documents to the XML inside the archive it returns. Most
 * tests parse a document with doc, export it, unpack a part with entryOf and search its raw text
 * for exact fragments, so attribute order and escaping in the output matter. Refusal tests instead
 * check that ok is false, that an error is given and that no bytes come back. Cell entries are
 * [row, column, record] with zero-based indexes, while the XML uses A1 references, so [1,0] is
 * looked for as A2.
 */
#include "tavro/formats/xlsx_export.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tavro/formats/archive_check.hpp"
#include "tavro/model/json_text.hpp"
#include "zip_entry_reader.hpp"

namespace tavro::formats {
namespace {

using tavro::model::JsonArray;
using tavro::model::JsonValue;
using tavro::model::makeObject;
using testing::zipEntry;

// A parse failure marks the test failed but does not stop it; the caller goes on with a default
// JsonValue.
JsonValue doc(std::string_view json) {
  auto parsed = tavro::model::parseJson(json);
  EXPECT_TRUE(parsed.has_value()) << json;
  return parsed ? *parsed : JsonValue();
}

// Takes both arguments by value and moves them in, so a caller with a huge cells array can hand it
// over without a copy.
JsonValue sheetWithCells(std::string name, JsonArray cells) {
  tavro::model::JsonObject sheet;
  sheet.set("name", std::move(name));
  sheet.set("cells", std::move(cells));
  return sheet;
}

// A missing entry fails the test here and yields an empty string. A later check that some fragment
// is absent would pass on that string, so this expectation is what reveals the missing part.
std::string entryOf(const ExportResult& r, const std::string& name) {
  auto entry = zipEntry(r.bytes, name);
  EXPECT_TRUE(entry.has_value()) << name;
  return entry.value_or("");
}

struct RefusalCase {
  const char* label;
  // Owned text rather than a literal pointer, because the document with 129 sheets is built at run
  // time.
  std::string document;
  std::string message;
};

// Indexes shift by one on the way out: column 1 in colStyles is looked for as min="2", and row 5
// in rowStyles as r="6". Row 6 holds no cell, so its row element must be written for the format
// alone.
TEST(XlsxExport, WholeColumnAndRowStylesBecomeColumnAndRowFormats) {
  const ExportResult r = exportXlsx(
      doc(R"({"sheets":[{"name":"S","cells":[[0,1,{"v":"x"}],[3,0,{"v":1,"s":{"italic":true}}]],)"
          R"("colStyles":[[1,{"bold":true}]],"rowStyles":[[5,{"fillColor":"#ffff00"}]]}]})"));
  ASSERT_TRUE(r.ok) << r.error;
  const std::string sheet = entryOf(r, "xl/worksheets/sheet1.xml");
  const std::string styles = entryOf(r, "xl/styles.xml");
  // Column B carries a format; B1, written without one, takes the same; row 6 its own.
  const auto col = sheet.find(R"(<col min="2" max="2")");
  ASSERT_NE(col, std::string::npos) << sheet;
  // Searching from the col element onwards keeps a style attribute earlier in the sheet from
  // satisfying this check.
  EXPECT_NE(sheet.find("style=", col), std::string::npos) << sheet;
  EXPECT_NE(sheet.find(R"(<row r="6")"), std::string::npos) << sheet;
  EXPECT_NE(sheet.find(R"(customFormat="1")"), std::string::npos) << sheet;
  EXPECT_NE(sheet.find(R"(<c r="B1" s=")"), std::string::npos) << sheet;
  EXPECT_NE(styles.find("<b/>"), std::string::npos) << styles;
}

TEST(XlsxExport, RefusesDocumentsOutsideItsLimits) {
  std::string manySheets = R"({"sheets":[)";
  // One sheet more than the 128 allowed, named S0 to S128 so that no duplicate name could be the
  // cause of the refusal.
  for (int i = 0; i < 129; ++i) {
    manySheets +=
        (i ? "," : "") + std::string(R"({"name":"S)") + std::to_string(i) + R"(","cells":[]})";
  }
  manySheets += "]}";
  const std::string rowMsg = "Invalid cell row.";
  const std::string colMsg = "Invalid cell column.";
  const std::string outside = "A cell lies outside the supported sheet dimensions.";
  // The messages are matched exactly, which also fixes which check speaks first. An index that is
  // not a whole number from 0 to 4294967295 is invalid; one that is, but misses the sheet, is
  // outside. So row 4294967296 gives "Invalid cell row." and 4294967295 gives the dimensions
  // message. Rows end at 1048575 and columns at 16383, so 1048576 and 16384 are the first values
  // refused.
  const std::vector<RefusalCase> cases = {
      {"no sheets key", R"({})", "Workbook has no sheets."},
      {"sheets not a list", R"({"sheets":{}})", "Workbook has no sheets."},
      {"empty sheet list", R"({"sheets":[]})",
       "The workbook must have between 1 and 128 worksheets."},
      {"129 sheets", manySheets, "The workbook must have between 1 and 128 worksheets."},
      {"name missing", R"({"sheets":[{"cells":[]}]})", "Worksheet has no name."},
      {"name a number", R"({"sheets":[{"name":3,"cells":[]}]})", "Worksheet has no name."},
      {"name empty", R"({"sheets":[{"name":"","cells":[]}]})", "Worksheet has no name."},
      {"cells missing", R"({"sheets":[{"name":"A"}]})", "Worksheet has no cells array."},
      {"cells a record", R"({"sheets":[{"name":"A","cells":{}}]})",
       "Worksheet has no cells array."},
      {"second sheet checked too", R"({"sheets":[{"name":"A","cells":[]},{"name":"B"}]})",
       "Worksheet has no cells array."},
      {"entry not a list", R"({"sheets":[{"name":"A","cells":[5]}]})", rowMsg},
      {"row negative", R"({"sheets":[{"name":"A","cells":[[-1,0,{}]]}]})", rowMsg},
      {"row fractional", R"({"sheets":[{"name":"A","cells":[[1.5,0,{}]]}]})", rowMsg},
      {"row a text", R"({"sheets":[{"name":"A","cells":[["1",0,{}]]}]})", rowMsg},
      {"row 2^32", R"({"sheets":[{"name":"A","cells":[[4294967296,0,{}]]}]})", rowMsg},
      {"column missing", R"({"sheets":[{"name":"A","cells":[[0]]}]})", colMsg},
      {"column negative", R"({"sheets":[{"name":"A","cells":[[0,-2,{}]]}]})", colMsg},
      {"row past the sheet", R"({"sheets":[{"name":"A","cells":[[1048576,0,{}]]}]})", outside},
      {"row 2^32-1", R"({"sheets":[{"name":"A","cells":[[4294967295,0,{}]]}]})", outside},
      {"column past the sheet", R"({"sheets":[{"name":"A","cells":[[0,16384,{}]]}]})", outside},
      {"bad row even without a record", R"({"sheets":[{"name":"A","cells":[[0.5,0]]}]})", rowMsg},
  };
  for (const auto& c : cases) {
    const ExportResult r = exportXlsx(doc(c.document));
    EXPECT_FALSE(r.ok) << c.label;
    EXPECT_EQ(r.error, c.message) << c.label;
    // A refused export must not leave a partial archive behind.
    EXPECT_TRUE(r.bytes.empty()) << c.label;
  }
}

// Only the presence of a message is checked here, not its wording, so these errors may be reworded
// without breaking the test.
TEST(XlsxExport, PassesTheWritersRefusalsOn) {
  // One character over the 32,767 that a cell may hold.
  const std::string longText(32768, 'x');
  // Each case breaks one rule for names or text. The long name is 26 letters plus 6 digits, 32
  // characters against a limit of 31; "Data" and "DATA" clash because names are compared without
  // regard to case.
  const std::vector<std::pair<const char*, JsonValue>> cases = {
      {"bracket in name", doc(R"({"sheets":[{"name":"a[1]","cells":[]}]})")},
      {"name of 32 characters",
       doc(R"({"sheets":[{"name":"abcdefghijklmnopqrstuvwxyz123456","cells":[]}]})")},
      {"leading apostrophe", doc(R"({"sheets":[{"name":"'a","cells":[]}]})")},
      {"duplicate in another case",
       doc(R"({"sheets":[{"name":"Data","cells":[]},{"name":"DATA","cells":[]}]})")},
      {"text over 32,767 characters",
       JsonValue(makeObject(
           {{"sheets", JsonArray{sheetWithCells(
                           "A", JsonArray{JsonArray{0, 0, makeObject({{"v", longText}})}})}}}))},
  };
  for (const auto& [label, document] : cases) {
    const ExportResult r = exportXlsx(document);
    EXPECT_FALSE(r.ok) << label;
    EXPECT_FALSE(r.error.empty()) << label;
    EXPECT_TRUE(r.bytes.empty()) << label;
  }
}

TEST(XlsxExport, CountsCellEntriesAcrossSheetsBeforeWritingThem) {
  // Even an entry with an empty record counts towards the limit, and the many copies that share
  // cell A1 are no reason for refusal.
  const JsonValue emptyRecord = JsonArray{0, 0, makeObject({})};
  // Built by moving, so that the quarter of a million entries are not copied again and again.
  const auto sheets = [&](std::size_t first, JsonArray second) {
    // Sheet A gets `first` copies of the empty record and sheet B the given entries, so the total
    // is first plus second.size(). With kMaxExportCells - 1 in A, one entry in B reaches the limit
    // exactly and two exceed it by one.
    JsonArray list;
    list.emplace_back(sheetWithCells("A", JsonArray(first, emptyRecord)));
    list.emplace_back(sheetWithCells("B", std::move(second)));
    tavro::model::JsonObject document;
    document.set("sheets", std::move(list));
    return JsonValue(std::move(document));
  };
  // Exactly at the limit is fine.
  EXPECT_TRUE(exportXlsx(sheets(kMaxExportCells - 1, JsonArray{emptyRecord})).ok);
  // One more is refused, and before the second sheet's invalid entries are looked at.
  const ExportResult over = exportXlsx(sheets(kMaxExportCells - 1, JsonArray(2, JsonValue(5))));
  EXPECT_FALSE(over.ok);
  // The two entries in B are the number 5, which alone would give "Invalid cell row."; getting
  // this message instead shows that the count came first.
  EXPECT_EQ(over.error, "The workbook exceeds the 440,000-cell limit of this build.");
  // Refused before any sheet is written: a bad cell in the first sheet is not reached.
  JsonArray first(kMaxExportCells, emptyRecord);
  // Sheet A alone is exactly at the limit, so it is the single entry of sheet B that tips the
  // total over. The bad entry sits at the very start, where a writer working sheet by sheet would
  // meet it first.
  first[0] = JsonValue(5);
  JsonArray list;
  list.emplace_back(sheetWithCells("A", std::move(first)));
  list.emplace_back(sheetWithCells("B", JsonArray{emptyRecord}));
  tavro::model::JsonObject document;
  document.set("sheets", std::move(list));
  EXPECT_EQ(exportXlsx(JsonValue(std::move(document))).error,
            "The workbook exceeds the 440,000-cell limit of this build.");
}

TEST(XlsxExport, WritesTypedCellsAndFormulasWithoutCachedResults) {
  // The raw string needs the delimiter j because the formula ends in a parenthesis followed by a
  // quote, which would close a plain raw string early.
  const ExportResult r = exportXlsx(doc(R"j({"sheets":[
    {"name":"Data","cells":[
      [0,0,{"v":12.5}],
      [0,1,{"v":"123"}],
      [0,2,{"v":true}],
      [0,3,{"v":false}],
      [1,0,{"f":"=SUM(A1,Other!B2)","v":99}],
      [1,1,{"v":""}],
      [1,2,{"v":"","s":{"bold":true}}],
      [1,3,{"f":"","v":7}],
      [2,0,{"v":null}]
    ]},
    {"name":"Other","cells":[[1,1,{"v":2}]]}]})j"));
  ASSERT_TRUE(r.ok) << r.error;
  // Passes the output through the archive check for "xlsx"; nullopt means it raised no objection.
  EXPECT_EQ(checkWorkbookArchive(
                {reinterpret_cast<const std::uint8_t*>(r.bytes.data()), r.bytes.size()}, "xlsx"),
            std::nullopt);
  const std::string sheet = entryOf(r, "xl/worksheets/sheet1.xml");
  const std::string strings = entryOf(r, "xl/sharedStrings.xml");
  EXPECT_NE(sheet.find(R"(<c r="A1"><v>12.5</v></c>)"), std::string::npos) << sheet;
  // A text that looks like a number stays a text.
  EXPECT_NE(sheet.find(R"(<c r="B1" t="s">)"), std::string::npos) << sheet;
  // The cell holds only a reference of type s; the text itself sits in the shared strings part, so
  // both places are checked.
  EXPECT_NE(strings.find("<t>123</t>"), std::string::npos) << strings;
  EXPECT_NE(sheet.find(R"(<c r="C1" t="b"><v>1</v></c>)"), std::string::npos) << sheet;
  EXPECT_NE(sheet.find(R"(<c r="D1" t="b"><v>0</v></c>)"), std::string::npos) << sheet;
  // The formula wins over the stored value, and no result is cached for the reader to trust.
  EXPECT_NE(sheet.find(R"(<c r="A2"><f>SUM(A1,Other!B2)</f></c>)"), std::string::npos) << sheet;
  // Searches the whole sheet, so the stored 99 may not turn up in any form, neither as a cached
  // result nor as a cell of its own.
  EXPECT_EQ(sheet.find("99"), std::string::npos) << sheet;
  EXPECT_EQ(sheet.find(R"(r="B2")"), std::string::npos) << sheet;  // empty text, no style
  // An empty text is dropped when it has no style, as for B2, but here the bold format must
  // survive, so a cell with a style index and no value is written.
  EXPECT_NE(sheet.find(R"(<c r="C2" s="1"/>)"), std::string::npos) << sheet;
  // An empty formula counts as none, so the value 7 is used.
  EXPECT_NE(sheet.find(R"(<c r="D2"><v>7</v></c>)"), std::string::npos) << sheet;
  // A null value without a style writes no cell at all.
  EXPECT_EQ(sheet.find(R"(r="A3")"), std::string::npos) << sheet;
  // The reader is told to compute every formula on opening.
  EXPECT_NE(entryOf(r, "xl/workbook.xml").find(R"(fullCalcOnLoad="1")"), std::string::npos);
  EXPECT_NE(entryOf(r, "xl/workbook.xml").find(R"(name="Other")"), std::string::npos);
}

// Only names directly followed by an opening parenthesis count as calls, and nested calls are
// handled too: in the IFS case both IFS and STDEV.S get the prefix, while TRUE stays bare.
TEST(XlsxExport, StoresNewerFunctionsWithTheirFilePrefix) {
  // The second text is what the XML holds, so the leading equals sign is gone and > and & appear
  // as &gt; and &amp;. SORT and FILTER take the longer prefix _xlfn._xlws.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"=CONCAT(A1,\"b\")", "_xlfn.CONCAT(A1,\"b\")"},
      {"=concat(A1)", "_xlfn.concat(A1)"},
      {"=IFS(A1>1,STDEV.S(B1:B3),TRUE,0)", "_xlfn.IFS(A1&gt;1,_xlfn.STDEV.S(B1:B3),TRUE,0)"},
      {"=SORT(FILTER(A1:A9,B1:B9))", "_xlfn._xlws.SORT(_xlfn._xlws.FILTER(A1:A9,B1:B9))"},
      {"=SUM(A1:A3)+IF(A1,1,2)", "SUM(A1:A3)+IF(A1,1,2)"},
      // Already prefixed, inside texts, sheet names, table columns, or not a call: unchanged.
      {"=_xlfn.CONCAT(A1)", "_xlfn.CONCAT(A1)"},
      {"=\"CONCAT(\"&A1", "\"CONCAT(\"&amp;A1"},
      {"='IFS(x'!A1", "'IFS(x'!A1"},
      {"=SUM(T[XOR(1)])", "SUM(T[XOR(1)])"},
      {"=CONCAT+1", "CONCAT+1"},
  };
  for (const auto& [formula, stored] : cases) {
    // Built as a value rather than parsed from JSON, so the quotes inside a formula need no JSON
    // escaping.
    JsonArray cell{0, 0, makeObject({{"f", formula}})};
    const ExportResult r = exportXlsx(
        JsonValue(makeObject({{"sheets", JsonArray{sheetWithCells("S", JsonArray{cell})}}})));
    ASSERT_TRUE(r.ok) << formula << ": " << r.error;
    const std::string sheet = entryOf(r, "xl/worksheets/sheet1.xml");
    // Matching the whole f element catches a prefix added twice as well as one left out.
    EXPECT_NE(sheet.find("<f>" + stored + "</f>"), std::string::npos) << formula << "\n" << sheet;
  }
}

// Both lists are searched in the complete styles part, so an absent fragment must not come from
// the built-in default formats either.
struct StyleCase {
  const char* label;
  const char* style;
  std::vector<std::string> present;  // in styles.xml
  std::vector<std::string> absent;
};

TEST(XlsxExport, MapsTheCarriedStyleKeys) {
  // Six-digit colours come out as eight upper-case digits with FF for full opacity in front:
  // #00ff80 becomes FF00FF80. Values of the wrong type, form or range are skipped without failing
  // the export, so #ABC is not widened to FFAABBCC, and the size 410 lies just past the upper
  // bound of 409.
  const std::vector<StyleCase> cases = {
      {"colours",
       R"({"textColor":"#FF0000","fillColor":"#00ff80"})",
       {R"(<color rgb="FFFF0000"/>)", R"(<fgColor rgb="FF00FF80"/>)", R"(patternType="solid")"},
       {}},
      {"black text is still a colour",
       R"({"textColor":"#000000"})",
       {R"(<color rgb="FF000000"/>)"},
       {}},
      {"three-digit colour ignored",
       R"({"textColor":"#ABC","fillColor":"red"})",
       {},
       {"FFAABBCC", R"(patternType="solid")"}},
      {"bold and italic", R"({"bold":true,"italic":true})", {"<b/>", "<i/>"}, {}},
      {"bold only when exactly true", R"({"bold":"yes","italic":1})", {}, {"<b/>", "<i/>"}},
      {"wrap", R"({"wrap":true})", {R"(wrapText="1")"}, {}},
      {"older wrap key", R"({"wrapText":true})", {R"(wrapText="1")"}, {}},
      {"wrap false decides over wrapText",
       R"({"wrap":false,"wrapText":true})",
       {},
       {R"(wrapText="1")"}},
      {"font size", R"({"fontSize":14.5})", {R"(<sz val="14.5"/>)"}, {}},
      {"font size above 409 ignored", R"({"fontSize":410})", {}, {R"(<sz val="410"/>)"}},
      {"font size below 1 ignored", R"({"fontSize":0.5})", {}, {R"(<sz val="0.5"/>)"}},
      {"font family",
       R"({"fontFamily":"Liberation Serif"})",
       {R"(<name val="Liberation Serif"/>)"},
       {}},
      {"empty font family ignored", R"({"fontFamily":""})", {}, {R"(<name val=""/>)"}},
  };
  for (const auto& c : cases) {
    // The style is pasted in as JSON text, so it must be a complete object.
    const ExportResult r = exportXlsx(doc(
        std::string(R"({"sheets":[{"name":"S","cells":[[0,0,{"v":1,"s":)") + c.style + "}]]}]}"));
    // A failure here ends the whole test, leaving the remaining cases unchecked; the expectations
    // below let the loop go on.
    ASSERT_TRUE(r.ok) << c.label << ": " << r.error;
    const std::string styles = entryOf(r, "xl/styles.xml");
    for (const auto& s : c.present)
      EXPECT_NE(styles.find(s), std::string::npos) << c.label << " " << s;
    for (const auto& s : c.absent)
      EXPECT_EQ(styles.find(s), std::string::npos) << c.label << " " << s;
  }
}

TEST(XlsxExport, MapsNumberFormatNamesToCodes) {
  // No case gives a decimals key, so the two places in codes such as 0.00% are the default. "date"
  // and "shortDate" share one code.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"text", R"(formatCode="@")"},
      // The model shows "number" grouped, so the code groups too.
      {"number", R"(formatCode="#,##0.00")"},
      {"percent", R"(formatCode="0.00%")"},
      {"scientific", R"(formatCode="0.00E+00")"},
      {"date", R"(formatCode="yyyy-mm-dd")"},
      {"shortDate", R"(formatCode="yyyy-mm-dd")"},
      {"longDate", R"(formatCode="dddd, mmmm d, yyyy")"},
      {"time", R"(formatCode="[h]:mm:ss")"},
      {"dateTime", R"(formatCode="yyyy-mm-dd hh:mm:ss")"},
  };
  for (const auto& [name, expected] : cases) {
    const ExportResult r =
        exportXlsx(doc(R"({"sheets":[{"name":"S","cells":[[0,0,{"v":1,"s":{"numFormat":")" + name +
                       R"("}}]]}]})"));
    ASSERT_TRUE(r.ok) << name << ": " << r.error;
    EXPECT_NE(entryOf(r, "xl/styles.xml").find(expected), std::string::npos) << name;
  }
  // Currency carries its symbol on its side; a name the file cannot show keeps the general format.
  const ExportResult currency = exportXlsx(doc(
      R"({"sheets":[{"name":"S","cells":[[0,0,{"v":1,"s":{"numFormat":"currency","decimals":0,"currencySymbol":"$","currencyPosition":"before"}}]]}]})"));
  ASSERT_TRUE(currency.ok);
  // The quotes around the symbol are escaped because the code sits in an XML attribute. With
  // decimals 0 there is no fraction, and the part after the semicolon is for negative numbers, so
  // -5 shows as -$ 5.
  EXPECT_NE(entryOf(currency, "xl/styles.xml").find(R"(formatCode="&quot;$&quot; #,##0;-&quot;$&quot; #,##0")"),
            std::string::npos)
      << entryOf(currency, "xl/styles.xml");
  const ExportResult general = exportXlsx(
      doc(R"({"sheets":[{"name":"S","cells":[[0,0,{"v":1,"s":{"numFormat":"boolean"}}]]}]})"));
  ASSERT_TRUE(general.ok);
  const std::string styles = entryOf(general, "xl/styles.xml");
  // With no usable code, the number format list itself is left out, not merely empty, and no cell
  // format claims to apply one.
  EXPECT_EQ(styles.find("<numFmts"), std::string::npos) << styles;
  EXPECT_EQ(styles.find(R"(applyNumberFormat="1")"), std::string::npos) << styles;
}

// Styles are compared by the keys the exporter carries, so neither key order nor unknownKey splits
// A1 and A2, and both use index 1. Index 0 is the default that cells without an s attribute use;
// the italic style, being different, gets 2.
TEST(XlsxExport, SharesOneFormatBetweenEqualStyles) {
  const ExportResult r = exportXlsx(doc(R"({"sheets":[{"name":"S","cells":[
      [0,0,{"v":1,"s":{"bold":true,"fontSize":12}}],
      [1,0,{"v":2,"s":{"fontSize":12,"bold":true,"unknownKey":4}}],
      [2,0,{"v":3,"s":{"italic":true}}]]}]})"));
  ASSERT_TRUE(r.ok) << r.error;
  const std::string sheet = entryOf(r, "xl/worksheets/sheet1.xml");
  EXPECT_NE(sheet.find(R"(<c r="A1" s="1">)"), std::string::npos) << sheet;
  EXPECT_NE(sheet.find(R"(<c r="A2" s="1">)"), std::string::npos) << sheet;
  EXPECT_NE(sheet.find(R"(<c r="A3" s="2">)"), std::string::npos) << sheet;
}

}  // namespace
}  // namespace tavro::formats
