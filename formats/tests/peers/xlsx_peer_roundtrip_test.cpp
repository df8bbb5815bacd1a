// Files we export must open in other spreadsheet programs with the values our own formula
// engine computes: each peer converts the exported workbook to comma-separated text per sheet.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "peer_tools.hpp"
#include "tavro/address.hpp"
#include "tavro/eval_context.hpp"
#include "tavro/formats/xlsx_export.hpp"
#include "tavro/formula.hpp"
#include "tavro/model/json_text.hpp"
#include "tavro/text_case.hpp"

namespace tavro::formats {
namespace {

using tavro::model::JsonValue;
using testing::CsvRows;

// A formula's expected value is normally not written down: the engine computes it and the peer has
// to agree. shown replaces that comparison where a format changes the text, as with 0.375 shown as
// 37.50%. literal pins the engine itself, so that the engine and a peer cannot agree on a wrong
// value unnoticed. Rows and columns count from 0.
struct CellCase {
  const char* sheet;
  int row;
  int col;
  const char* record;             // the cell record as JSON
  const char* shown = nullptr;    // what a peer shows when a number format applies
  const char* literal = nullptr;  // a check of the engine's own result, where useful
};

// The space in the second name makes formulas quote it, as in 'Calc Sheet'!B3. Both names also
// appear in LibreOffice's output file names.
const char* const kFirst = "Data";
const char* const kSecond = "Calc Sheet";

// Numbers, texts, booleans, styles, and formulas from several function families reading
// across both sheets.
const std::vector<CellCase> kCells = {
    {kFirst, 0, 0, R"~({"v":3})~"},
    {kFirst, 1, 0, R"~({"v":4.5,"s":{"bold":true,"textColor":"#000000"}})~"},
    {kFirst, 2, 0, R"~({"v":-2,"s":{"fillColor":"#FFEE00","italic":true}})~"},
    {kFirst, 3, 0, R"~({"v":10,"s":{"fontSize":16,"fontFamily":"DejaVu Sans"}})~"},
    {kFirst, 4, 0, R"~({"v":0.25})~"},
    {kFirst, 0, 6, R"~({"v":0.375,"s":{"numFormat":"percent"}})~", "37.50%"},
    {kFirst, 1, 6, R"~({"v":1234.5678,"s":{"numFormat":"scientific"}})~", "1.23E+03"},
    {kFirst, 0, 1, R"~({"v":"apple"})~"},
    {kFirst, 1, 1, R"~({"v":"Banana","s":{"wrap":true}})~"},
    {kFirst, 2, 1, R"~({"v":"123","s":{"numFormat":"text"}})~"},
    {kFirst, 3, 1, R"~({"v":"comma, \"quoted\""})~"},
    {kFirst, 0, 2, R"~({"v":true})~"},
    {kFirst, 1, 2, R"~({"v":false})~"},
    {kFirst, 2, 2, R"~({"v":45306,"s":{"numFormat":"date"}})~", "2024-01-15"},
    {kFirst, 3, 2, R"~({"v":2.5,"s":{"numFormat":"number"}})~", "2.50"},
    {kFirst, 0, 3, R"~({"f":"=SUM(A1:A5)"})~", nullptr, "15.75"},
    {kFirst, 1, 3, R"~({"f":"=AVERAGE(A1:A5)"})~"},
    {kFirst, 2, 3, R"~({"f":"=ROUND(A2*A3/7,3)"})~"},
    {kFirst, 3, 3, R"~({"f":"=MAX(A1:A5)-MIN(A1:A5)"})~"},
    {kFirst, 4, 3, R"~({"f":"=SUMPRODUCT(A1:A3,A2:A4)","v":0})~"},
    {kFirst, 0, 4, R"~({"f":"=IF(AND(C1,NOT(C2)),\"yes\",\"no\")"})~", nullptr, "yes"},
    {kFirst, 1, 4, R"~({"f":"=UPPER(B1)&\"-\"&LEN(B2)"})~", nullptr, "APPLE-6"},
    {kFirst, 2, 4, R"~({"f":"=LEFT(B2,3)&MID(B1,2,2)"})~"},
    {kFirst, 3, 4, R"~({"f":"=COUNTIF(A1:A5,\">1\")"})~"},
    {kFirst, 4, 4, R"~({"f":"=ISNUMBER(B3)"})~"},
    {kFirst, 0, 5, R"~({"f":"=INDEX(A1:A5,MATCH(10,A1:A5,0))"})~"},
    {kFirst, 1, 5, R"~({"f":"=YEAR(DATE(2024,2,29)+1)"})~"},
    {kFirst, 2, 5, R"~({"f":"=DATE(2024,3,1)-C3","s":{"bold":true}})~"},
    {kFirst, 3, 5, R"~({"f":"='Calc Sheet'!B3/4"})~", nullptr, "256"},
    {kFirst, 4, 5, R"~({"f":"=VLOOKUP(4.5,A1:B5,2,FALSE)"})~", nullptr, "Banana"},
    {kSecond, 0, 0, R"~({"f":"=Data!D1*2"})~"},
    {kSecond, 1, 0, R"~({"f":"='Calc Sheet'!A1+1"})~"},
    {kSecond, 2, 0, R"~({"f":"=SUM(Data!A1:A3)"})~"},
    {kSecond, 3, 0, R"~({"f":"=Data!E2"})~"},
    {kSecond, 0, 1,
     R"~({"v":"Total","s":{"bold":true,"fillColor":"#336699","textColor":"#FFFFFF"}})~"},
    {kSecond, 1, 1, R"~({"f":"=ABS(Data!A3)+MOD(7,3)"})~"},
    {kSecond, 2, 1, R"~({"f":"=POWER(2,10)"})~"},
    {kSecond, 3, 1, R"~({"f":"=SQRT(16)+INT(2.7)"})~"},
    {kSecond, 4, 1, R"~({"f":"=\"n=\"&COUNT(Data!A1:A5)"})~"},
    {kSecond, 0, 2, R"~({"f":"=OR(Data!C2,Data!A1>2)"})~"},
    {kSecond, 1, 2, R"~({"f":"=TRIM(\"  two  words \")"})~"},
    {kSecond, 2, 2, R"~({"s":{"fillColor":"#CCCCCC"}})~"},
    // Functions the file format stores under a prefix.
    {kSecond, 0, 3, R"~({"f":"=CONCAT(Data!B1,\"-\",Data!A1)"})~", nullptr, "apple-3"},
    {kSecond, 1, 3, R"~({"f":"=IFS(Data!A1>5,\"big\",TRUE,\"small\")"})~"},
    {kSecond, 2, 3, R"~({"f":"=TEXTJOIN(\"/\",TRUE,Data!B1:B2)"})~"},
    {kSecond, 3, 3, R"~({"f":"=SWITCH(Data!A1,3,\"three\",\"other\")"})~"},
    {kSecond, 4, 3, R"~({"f":"=MAXIFS(Data!A1:A5,Data!A1:A5,\"<5\")"})~"},
    {kSecond, 5, 3, R"~({"f":"=XOR(Data!C1,Data!C2)"})~"},
    {kSecond, 6, 3, R"~({"f":"=ROUND(STDEV.S(Data!A1:A5),6)"})~"},
    // Finance, engineering, dates and times, statistics and information.
    {kSecond, 0, 4, R"~({"f":"=ROUND(PMT(0.05/12,60,10000),2)"})~", nullptr, "-188.71"},
    {kSecond, 1, 4, R"~({"f":"=ROUND(NPV(0.1,100,200,300),4)"})~", nullptr, "481.5928"},
    {kSecond, 2, 4, R"~({"f":"=HEX2DEC(\"FF\")+BIN2DEC(\"101\")"})~", nullptr, "260"},
    {kSecond, 3, 4, R"~({"f":"=DEC2BIN(10)"})~", nullptr, "1010"},
    {kSecond, 4, 4, R"~({"f":"=CONVERT(1,\"in\",\"cm\")"})~", nullptr, "2.54"},
    {kSecond, 5, 4, R"~({"f":"=MEDIAN(1,5,3,8)"})~", nullptr, "4"},
    {kSecond, 6, 4, R"~({"f":"=DAY(EDATE(DATE(2024,1,31),1))"})~", nullptr, "29"},
    {kSecond, 7, 4, R"~({"f":"=NETWORKDAYS(DATE(2024,1,1),DATE(2024,1,31))"})~", nullptr, "23"},
    {kSecond, 8, 4, R"~({"f":"=TEXT(1234.5,\"0.00\")"})~", nullptr, "1234.50"},
    {kSecond, 9, 4, R"~({"f":"=HOUR(TIME(13,30,0))+MINUTE(TIME(13,30,0))"})~", nullptr, "43"},
    {kSecond, 10, 4, R"~({"f":"=ISERROR(1/0)"})~", nullptr, "TRUE"},
    {kSecond, 11, 4, R"~({"f":"=ROUND(FV(0.04,10,-100),2)"})~", nullptr, "1200.61"},
};

// Turns kCells into the workbook that is exported, grouping the cells by sheet as [row, col,
// record]. The engine side reads the same table, so the exported input and the expected values
// cannot drift apart.
JsonValue buildDocument() {
  std::map<std::string, tavro::model::JsonArray> cells;
  for (const CellCase& c : kCells) {
    auto record = tavro::model::parseJson(c.record);
    EXPECT_TRUE(record.has_value()) << c.record;
    cells[c.sheet].push_back(tavro::model::JsonArray{c.row, c.col, record.value_or(JsonValue())});
  }
  tavro::model::JsonArray sheets;
  // Data comes first here, while the map would sort "Calc Sheet" before it. The paths handed to
  // expectSheetsMatch rely on this order.
  for (const char* name : {kFirst, kSecond}) {
    tavro::model::JsonObject sheet;
    sheet.set("name", name);
    sheet.set("cells", std::move(cells[name]));
    sheets.emplace_back(std::move(sheet));
  }
  tavro::model::JsonObject document;
  document.set("sheets", std::move(sheets));
  return document;
}

// The exported document read by our own formula engine: formulas evaluate on demand, reading
// other cells (and their formulas) from the same table.
class DocumentContext : public EvalContext {
 public:
  // sheet and here locate the formula being evaluated, and depth says how many cell reads led to
  // it.
  DocumentContext(std::string sheet, CellPoint here, int depth)
      : sheet_(std::move(sheet)), here_(here), depth_(depth) {}

  std::optional<CellPoint> currentCell() const override { return here_; }
  std::string_view currentSheetName() const override { return sheet_; }

  // The engine calls this for a cell a formula refers to. An empty sheetName means the formula's
  // own sheet, and names match without regard to case. A position that is not in kCells reads as
  // blank.
  Value getCellValue(int32_t row, int32_t col, std::string_view sheetName) override {
    const std::string sheet = sheetName.empty() ? sheet_ : std::string(sheetName);
    const CellCase* found = nullptr;
    for (const CellCase& c : kCells) {
      if (c.row == row && c.col == col && toUpperText(c.sheet) == toUpperText(sheet)) found = &c;
    }
    if (found == nullptr) return Blank{};
    // Each read goes one level deeper, which is what lets valueOf stop a chain that never ends.
    return valueOf(*found, depth_ + 1);
  }

  // Works out a cell afresh on each call, with nothing cached. A formula wins over a stored value:
  // the SUMPRODUCT cell carries "v":0, but its result is 3 × 4.5 + 4.5 × -2 + -2 × 10 = -15.5.
  static Value valueOf(const CellCase& c, int depth) {
    // Formulas that read each other in a circle would recurse without end; past 32 levels the read
    // gives a cycle error instead. The table's own chains are short: 'Calc Sheet'!A2 reads A1,
    // which reads Data!D1, which reads plain numbers at depth 3.
    if (depth > 32) return makeError(ErrorCode::Cycle);
    const auto record = tavro::model::parseJson(c.record);
    if (!record) return makeError(ErrorCode::Value);
    if (const JsonValue* f = record->get("f"); f && f->isString()) {
      // The context takes the sheet of the cell being computed, not of the one asking. When 'Calc
      // Sheet'!A1 reads Data!D1, the A1:A5 inside that formula therefore still means Data.
      DocumentContext ctx(c.sheet, CellPoint{c.row, c.col}, depth);
      return evaluateFormula(f->asString(), ctx);
    }
    const JsonValue* v = record->get("v");
    // A record with only a style, such as the grey cell on "Calc Sheet", counts as blank.
    if (v == nullptr) return Blank{};
    if (v->isBool()) return v->asBool();
    if (v->isNumber()) return v->asNumber();
    if (v->isString()) return v->asString();
    return Blank{};
  }

 private:
  std::string sheet_;
  CellPoint here_;
  int depth_;
};

// Anything past the end of the file or of a row reads as empty. For a blank cell that is a match,
// so a peer may leave out trailing empty fields; for other cells it is a difference.
std::string fieldAt(const CsvRows& rows, int row, int col) {
  if (row >= static_cast<int>(rows.size())) return "";
  const auto& r = rows[static_cast<std::size_t>(row)];
  return col < static_cast<int>(r.size()) ? r[static_cast<std::size_t>(col)] : "";
}

// Compares what a peer shows with what the engine computes; returns a description of the
// difference, or nothing.
std::optional<std::string> mismatch(const CellCase& c, const std::string& shown) {
  const Value expected = DocumentContext::valueOf(c, 0);
  // A given display text decides alone, and the computed value is not consulted.
  if (c.shown != nullptr) {
    if (shown == c.shown) return std::nullopt;
    return "shown " + shown + ", expected " + c.shown;
  }
  if (const auto* n = std::get_if<double>(&expected)) {
    // A peer may show negatives with the typographic minus sign.
    std::string plain = shown;
    // The sign takes several bytes in UTF-8, so its full length is replaced; strtod reads only the
    // ASCII hyphen as a minus.
    if (plain.starts_with("\u2212")) plain.replace(0, std::string_view("\u2212").size(), "-");
    char* end = nullptr;
    const double got = std::strtod(plain.c_str(), &end);
    // The whole field has to be a number: "12 cm" leaves end short of the last character. Empty
    // text needs its own test, because there end already equals the end of the string. The
    // tolerance is relative above 1 and absolute below it, so 256 may differ by 2.56e-7 and 0.25
    // by 1e-9.
    if (!plain.empty() && end == plain.c_str() + plain.size() &&
        std::fabs(got - *n) <= 1e-9 * std::max(1.0, std::fabs(*n))) {
      return std::nullopt;
    }
    return "shown '" + shown + "', expected the number " + std::to_string(*n);
  }
  if (const auto* b = std::get_if<bool>(&expected)) {
    if (shown == (*b ? "TRUE" : "FALSE")) return std::nullopt;
    return "shown '" + shown + "', expected " + (*b ? "TRUE" : "FALSE");
  }
  if (const auto* s = std::get_if<std::string>(&expected)) {
    // Texts must match exactly, so the cell holding the text "123" is not compared as a number.
    if (shown == *s) return std::nullopt;
    return "shown '" + shown + "', expected the text '" + *s + "'";
  }
  if (isBlank(expected)) {
    if (shown.empty()) return std::nullopt;
    return "shown '" + shown + "', expected an empty cell";
  }
  // Errors and other kinds of result end up here, so a case without shown cannot pass by having
  // the engine and the peer fail alike.
  return std::string("the engine's own result is not a plain value");
}

class XlsxPeerRoundTrip : public ::testing::Test {
 protected:
  // Exports a fresh workbook for each test into a directory named by process id and test name, so
  // that parallel runs do not meet. If the export fails, the assertion keeps the test body from
  // running.
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("tavro-peers-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    const ExportResult exported = exportXlsx(buildDocument());
    ASSERT_TRUE(exported.ok) << exported.error;
    book_ = (dir_ / "book.xlsx").string();
    // The temporary stream is closed when the statement ends, so the peer finds a complete file;
    // binary mode leaves the zip bytes as they are.
    std::ofstream(book_, std::ios::binary) << exported.bytes;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Reads one file per sheet and checks the table's cells for that sheet. Paths pair with sheets
  // by position, hence the size check before the loop. A missing file ends the comparison, while
  // differing cells are each reported, so one run lists them all.
  void expectSheetsMatch(const std::vector<std::string>& csvPaths, const char* peer) {
    const std::vector<const char*> names = {kFirst, kSecond};
    ASSERT_EQ(csvPaths.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
      const auto text = testing::readTextFile(csvPaths[i]);
      ASSERT_TRUE(text.has_value()) << peer << " wrote no " << csvPaths[i];
      const CsvRows rows = testing::parseCsv(*text);
      for (const CellCase& c : kCells) {
        // Compares characters, not pointers.
        if (std::string_view(c.sheet) != names[i]) continue;
        const std::string shown = fieldAt(rows, c.row, c.col);
        if (auto diff = mismatch(c, shown)) {
          ADD_FAILURE() << peer << ", " << c.sheet << "!" << cellRef(c.row, c.col) << " "
                        << c.record << ": " << *diff;
        }
      }
    }
  }

  std::filesystem::path dir_;
  std::string book_;
};

// Uses no fixture, so it needs neither an export nor a peer program and still checks the engine
// where the other tests are skipped. An error result fails here, before it could confuse a
// comparison with a peer.
TEST(XlsxPeerFixture, EngineComputesTheExpectedResults) {
  for (const CellCase& c : kCells) {
    const Value v = DocumentContext::valueOf(c, 0);
    EXPECT_TRUE(isNumber(v) || isText(v) || isBool(v) || isBlank(v)) << c.record;
    if (c.literal == nullptr) continue;
    // The literal takes the place of a peer's output, so numbers get the same tolerance and texts
    // the same exact match. The copy has shown set to null, because otherwise that text would be
    // compared and the engine's result ignored. For instance, "256" is checked against 'Calc
    // Sheet'!B3/4, which is 1024 / 4.
    const auto diff =
        mismatch(CellCase{c.sheet, c.row, c.col, c.record, nullptr, nullptr}, c.literal);
    EXPECT_FALSE(diff.has_value()) << c.record << ": " << diff.value_or("");
  }
}

TEST_F(XlsxPeerRoundTrip, LibreOfficeShowsTheEngineValues) {
  const auto soffice = testing::findProgram("soffice");
  if (!soffice) GTEST_SKIP() << "soffice (LibreOffice) is not installed; peer check skipped";
  // A separate profile inside dir_ keeps user settings and an already running LibreOffice out of
  // the conversion, and TearDown removes it with the rest.
  const std::string profile = "file://" + (dir_ / "profile").string();
  const std::string out = (dir_ / "lo").string();
  // Comma, double quote, UTF-8, values as shown, and -1: every sheet to its own file.
  const int status = testing::runProgram(
      {*soffice, "--headless", "--norestore", "-env:UserInstallation=" + profile, "--convert-to",
       "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false,-1", "--outdir",
       out, book_});
  // runProgram gives -1 when the program did not start or exit normally, so that stops the test
  // here too, before any file is read.
  ASSERT_EQ(status, 0);
  expectSheetsMatch({out + "/book-Data.csv", out + "/book-Calc Sheet.csv"}, "LibreOffice");
}

TEST_F(XlsxPeerRoundTrip, GnumericShowsTheEngineValues) {
  const auto ssconvert = testing::findProgram("ssconvert");
  if (!ssconvert) GTEST_SKIP() << "ssconvert (gnumeric) is not installed; peer check skipped";
  // %n becomes the sheet number from 0, so the paths below follow the sheet order set in
  // buildDocument.
  const std::string pattern = (dir_ / "gnumeric-%n.csv").string();
  // The assistant exporter can show values as formatted, like the other peer.
  const int status = testing::runProgram({*ssconvert, "-S", "-T", "Gnumeric_stf:stf_assistant",
                                          "-O", "separator=, format=preserve", book_, pattern});
  ASSERT_EQ(status, 0);
  expectSheetsMatch({(dir_ / "gnumeric-0.csv").string(), (dir_ / "gnumeric-1.csv").string()},
                    "gnumeric");
}

}  // namespace
}  // namespace tavro::formats
