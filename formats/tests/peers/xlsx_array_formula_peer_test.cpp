// An array formula over a fixed area, written by our export, is still an array formula for an
// independent reader: gnumeric computes every cell of its area.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "peer_tools.hpp"
#include "tavro/formats/xlsx_export.hpp"
#include "tavro/model/json_text.hpp"

namespace tavro::formats {
namespace {

// Column B multiplies A1:A3 by 10 over three rows and one column, giving 10, 20 and 30. TRANSPOSE
// lays the same cells across C1:E1 as 1, 2 and 3. Only the first cell of each area is in the
// document, so the other values show that the reader took the whole area from the file.
TEST(XlsxArrayFormulaPeer, GnumericFillsTheArea) {
  const auto ssconvert = testing::findProgram("ssconvert");
  if (!ssconvert) GTEST_SKIP() << "ssconvert (gnumeric) is not installed; peer check skipped";
  const auto document = tavro::model::parseJson(R"j({"sheets":[{"name":"S","cells":[
      [0,0,{"v":1}],[1,0,{"v":2}],[2,0,{"v":3}],
      [0,1,{"f":"=A1:A3*10","array":[3,1]}],
      [0,2,{"f":"=TRANSPOSE(A1:A3)","array":[1,3]}]]}]})j");
  ASSERT_TRUE(document.has_value());
  const ExportResult exported = exportXlsx(*document);
  ASSERT_TRUE(exported.ok) << exported.error;
  const auto dir =
      std::filesystem::temp_directory_path() / ("tavro-array-peer-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string book = (dir / "book.xlsx").string();
  const std::string csv = (dir / "book.csv").string();
  std::ofstream(book, std::ios::binary) << exported.bytes;
  const int status = testing::runProgram({*ssconvert, book, csv});
  const auto text = testing::readTextFile(csv);
  // The text is already in memory, and cleaning up before the fatal checks means that a failure
  // there, which leaves the test at once, does not leave the directory behind.
  std::filesystem::remove_all(dir);
  ASSERT_EQ(status, 0);
  ASSERT_TRUE(text.has_value());
  const testing::CsvRows rows = testing::parseCsv(*text);
  ASSERT_GE(rows.size(), 3u);
  // Five fields are needed to reach column E, the end of the transposed row; the indexing below
  // relies on both size checks.
  ASSERT_GE(rows[0].size(), 5u);
  EXPECT_EQ(rows[0][1], "10");
  EXPECT_EQ(rows[1][1], "20");
  EXPECT_EQ(rows[2][1], "30");
  EXPECT_EQ(rows[0][2], "1");
  EXPECT_EQ(rows[0][4], "3");
}

}  // namespace
}  // namespace tavro::formats
