// ODS files we write, opened by another spreadsheet program: each sheet converted to
// comma-separated text must show the values the editor shows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "peer_tools.hpp"
#include "tavro/formats/ods_export.hpp"
#include "tavro/model/json_text.hpp"

namespace tavro::formats {
namespace {

using tavro::model::JsonValue;
using testing::CsvRows;

// One table row serves as input and expectation: record goes into the exported workbook, and shown
// is compared with the peer's field as exact text. Rows and columns count from 0, so row 5, column
// 1 is B6 in a formula. A null record marks a cell that a formula above it fills; it is left out
// of the input and only checked in the output.
struct PeerCase {
  const char* sheet;
  int row;
  int col;
  const char* record;
  const char* shown;  // as the peer shows it
};

// These names serve as sheet names, as keys when cells are grouped, and as the text cases are
// matched by. LibreOffice also puts them in its output file names, so a new name means new paths
// in that test.
const char* const kData = "Data";
const char* const kCalc = "Calc Sheet";
const char* const kFamilies = "Families";

// Formulas refer to other entries by position, so moving a cell means changing its readers too.
// For example, DSUM takes the list in D1:E4 and the criteria in G1:G2 of Families: "a" under
// "Item" picks the amounts 10 and 5, giving 15. STDEV.S of 3 and 4.5 is 1.5 / √2, rounded to
// 1.0607.
const std::vector<PeerCase> kCases = {
    {kData, 0, 0, R"~({"v":3})~", "3"},
    {kData, 1, 0, R"~({"v":4.5})~", "4.5"},
    {kData, 2, 0, R"~({"v":"two  spaces, \"quoted\""})~", "two  spaces, \"quoted\""},
    {kData, 3, 0, R"~({"v":true})~", "TRUE"},
    {kData, 0, 1, R"~({"f":"=SUM(A1:A2)"})~", "7.5"},
    {kData, 1, 1, R"~({"f":"=ROUND(STDEV.S(A1:A2),4)"})~", "1.0607"},
    {kData, 2, 1, R"~({"f":"=CONCAT(\"a\",A1)"})~", "a3"},
    {kData, 3, 1, R"~({"f":"=IFS(A1>2,\"big\",TRUE,\"small\")"})~", "big"},
    {kData, 4, 1, R"~({"f":"=PERCENTILE.INC(A1:A2,0.5)"})~", "3.75"},
    {kData, 5, 1, R"~({"f":"=TEXTJOIN(\"-\",TRUE,A1:A2)"})~", "3-4.5"},
    {kData, 0, 2, R"~({"v":45658,"s":{"numFormat":"date"}})~", "01.01.2025"},
    // The time of a date-time survives.
    {kData, 1, 2, R"~({"v":45658.75,"s":{"numFormat":"dateTime"}})~", "2025-01-01 18:00"},
    {kData, 2, 2, R"~({"v":0.5,"s":{"numFormat":"time"}})~", "12:00:00"},
    // A dynamic array the peer cannot compute: its spilled values are written as values.
    {kData, 0, 3, R"~({"f":"=SEQUENCE(3)"})~", "1"},
    {kData, 1, 3, nullptr, "2"},
    {kData, 2, 3, nullptr, "3"},
    // An array result the peer computes as a matrix formula.
    {kData, 4, 3, R"~({"f":"=A1:A2*10"})~", "30"},
    {kData, 5, 3, nullptr, "45"},
    {kCalc, 0, 0, R"~({"f":"=Data!A1*2"})~", "6"},
    {kCalc, 1, 0, R"~({"f":"=SUM('Calc Sheet'!A1,Data!A1:A2)"})~", "13.5"},
    {kCalc, 2, 0, R"~({"f":"=Data!B3&\"!\""})~", "a3!"},
    // One formula of each remaining family, read by the peers after their own recalculation.
    {kFamilies, 0, 0, R"~({"v":0.05})~", "0.05"},
    {kFamilies, 1, 0, R"~({"v":60})~", "60"},
    // Positive: gnumeric shows a negative number with the minus sign U+2212.
    {kFamilies, 2, 0, R"~({"v":10000})~", "10000"},
    {kFamilies, 0, 3, R"~({"v":"Item"})~", "Item"},
    {kFamilies, 0, 4, R"~({"v":"Amount"})~", "Amount"},
    {kFamilies, 1, 3, R"~({"v":"a"})~", "a"},
    {kFamilies, 1, 4, R"~({"v":10})~", "10"},
    {kFamilies, 2, 3, R"~({"v":"b"})~", "b"},
    {kFamilies, 2, 4, R"~({"v":20})~", "20"},
    {kFamilies, 3, 3, R"~({"v":"a"})~", "a"},
    {kFamilies, 3, 4, R"~({"v":5})~", "5"},
    {kFamilies, 0, 6, R"~({"v":"Item"})~", "Item"},
    {kFamilies, 1, 6, R"~({"v":"a"})~", "a"},
    {kFamilies, 0, 1, R"~({"f":"=ROUND(PMT(A1/12,A2,-A3),4)"})~", "188.7123"},
    {kFamilies, 1, 1, R"~({"f":"=ROUND(NPV(0.1,100,200,300),4)"})~", "481.5928"},
    {kFamilies, 2, 1, R"~({"f":"=HEX2DEC(\"FF\")"})~", "255"},
    {kFamilies, 3, 1, R"~({"f":"=DEC2BIN(10)"})~", "1010"},
    {kFamilies, 4, 1, R"~({"f":"=CONVERT(1,\"in\",\"cm\")"})~", "2.54"},
    {kFamilies, 5, 1, R"~({"f":"=1/0"})~", "#DIV/0!"},
    {kFamilies, 6, 1, R"~({"f":"=ISERROR(B6)"})~", "TRUE"},
    {kFamilies, 7, 1, R"~({"f":"=MEDIAN(1,5,3)"})~", "3"},
    {kFamilies, 8, 1, R"~({"f":"=DAY(EDATE(DATE(2024,1,31),1))"})~", "29"},
    {kFamilies, 9, 1, R"~({"f":"=NETWORKDAYS(DATE(2024,1,1),DATE(2024,1,31))"})~", "23"},
    {kFamilies, 10, 1, R"~({"f":"=DSUM(D1:E4,\"Amount\",G1:G2)"})~", "15"},
    {kFamilies, 11, 1, R"~({"f":"=TEXT(1234.5,\"0.00\")"})~", "1234.50"},
    {kFamilies, 12, 1, R"~({"f":"=VLOOKUP(\"b\",D2:E4,2,FALSE)"})~", "20"},
    {kFamilies, 13, 1, R"~({"f":"=HOUR(TIME(13,30,0))"})~", "13"},
    {kFamilies, 14, 1, R"~({"f":"=SUMIFS(E2:E4,D2:D4,\"a\")"})~", "15"},
};

// Groups the cases by sheet and writes each as [row, col, record]. A record that does not parse
// fails the test, and a default value takes its place so that building can finish.
JsonValue buildDocument() {
  std::map<std::string, tavro::model::JsonArray> cells;
  for (const PeerCase& c : kCases) {
    // Leaving spilled cells out means that the 2 and 3 below =SEQUENCE(3) can only come from the
    // formula's own result.
    if (c.record == nullptr) continue;
    auto record = tavro::model::parseJson(c.record);
    EXPECT_TRUE(record.has_value()) << c.record;
    cells[c.sheet].push_back(tavro::model::JsonArray{c.row, c.col, record.value_or(JsonValue())});
  }
  tavro::model::JsonArray sheets;
  // The list sets the sheet order; the map would put "Calc Sheet" before "Data". Gnumeric's files
  // are numbered by this order.
  for (const char* name : {kData, kCalc, kFamilies}) {
    tavro::model::JsonObject sheet;
    sheet.set("name", name);
    sheet.set("cells", std::move(cells[name]));
    sheets.emplace_back(std::move(sheet));
  }
  tavro::model::JsonObject document;
  document.set("sheets", std::move(sheets));
  return document;
}

// Rows and fields past the end read as empty text, so a short file shows up as a mismatch instead
// of an access out of range. Every expected text in kCases is non-empty, so a missing cell cannot
// pass.
std::string fieldAt(const CsvRows& rows, int row, int col) {
  if (row >= static_cast<int>(rows.size())) return {};
  const auto& r = rows[static_cast<std::size_t>(row)];
  return col < static_cast<int>(r.size()) ? r[static_cast<std::size_t>(col)] : std::string();
}

class OdsPeerRoundTrip : public ::testing::Test {
 protected:
  // Process id and test name keep tests that run at the same time out of each other's directory,
  // and anything left there by an earlier run is cleared first. A fatal failure here keeps the
  // test body from running.
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("tavro-ods-peers-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    const ExportResult exported = exportOds(buildDocument());
    ASSERT_TRUE(exported.ok) << exported.error;
    book_ = (dir_ / "book.ods").string();
    // Binary mode keeps the zip bytes unchanged. The temporary stream closes at the end of the
    // statement, so the file is complete before a peer opens it.
    std::ofstream(book_, std::ios::binary) << exported.bytes;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // csvPaths needs one path per sheet in the order of names below. A missing file ends the
  // comparison at that sheet, while a wrong cell is reported and the loop goes on.
  void expectShown(const std::vector<std::string>& csvPaths, const char* peer) {
    const std::vector<const char*> names = {kData, kCalc, kFamilies};
    for (std::size_t i = 0; i < names.size(); ++i) {
      const auto text = testing::readTextFile(csvPaths[i]);
      ASSERT_TRUE(text.has_value()) << peer << " wrote no " << csvPaths[i];
      const CsvRows rows = testing::parseCsv(*text);
      for (const PeerCase& c : kCases) {
        // Comparing through string_view compares the characters; two const char* would compare
        // addresses.
        if (std::string_view(c.sheet) != names[i]) continue;
        EXPECT_EQ(fieldAt(rows, c.row, c.col), c.shown)
            << peer << " " << c.sheet << " row " << c.row << " col " << c.col << ": "
            << (c.record ? c.record : "(spilled)");
      }
    }
  }

  std::filesystem::path dir_;
  std::string book_;
};

TEST_F(OdsPeerRoundTrip, LibreOfficeShowsTheEngineValues) {
  const auto soffice = testing::findProgram("soffice");
  if (!soffice) GTEST_SKIP() << "soffice (LibreOffice) is not installed; peer check skipped";
  // A profile of its own keeps the user's settings out and avoids handing the job to a LibreOffice
  // that is already running.
  const std::string profile = "file://" + (dir_ / "profile").string();
  const std::string out = (dir_ / "lo").string();
  // 44 and 34 are the character codes of the comma and the double quote, the separators parseCsv
  // has to meet. The final -1 writes every sheet, each to a file named after the book and the
  // sheet.
  const int status = testing::runProgram(
      {*soffice, "--headless", "--norestore", "-env:UserInstallation=" + profile, "--convert-to",
       "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false,-1", "--outdir",
       out, book_});
  ASSERT_EQ(status, 0);
  expectShown({out + "/book-Data.csv", out + "/book-Calc Sheet.csv", out + "/book-Families.csv"}, "LibreOffice");
}

TEST_F(OdsPeerRoundTrip, GnumericShowsTheEngineValues) {
  const auto ssconvert = testing::findProgram("ssconvert");
  if (!ssconvert) GTEST_SKIP() << "ssconvert (gnumeric) is not installed; peer check skipped";
  // ssconvert replaces %n with the sheet number, counted from 0, so gnumeric-0.csv is "Data".
  const std::string pattern = (dir_ / "gnumeric-%n.csv").string();
  const int status = testing::runProgram({*ssconvert, "-S", "-T", "Gnumeric_stf:stf_assistant",
                                          "-O", "separator=, format=preserve", book_, pattern});
  ASSERT_EQ(status, 0);
  expectShown({(dir_ / "gnumeric-0.csv").string(), (dir_ / "gnumeric-1.csv").string(),
               (dir_ / "gnumeric-2.csv").string()},
              "gnumeric");
}

}  // namespace
}  // namespace tavro::formats
