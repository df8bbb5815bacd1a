// Texts that look like XLSX escapes ("_x0041_") are written so that other programs read them
// as typed, not as the character the escape names.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "peer_tools.hpp"
#include "tavro/formats/xlsx_export.hpp"
#include "../text_column_document.hpp"

namespace tavro::formats {
namespace {

const std::vector<std::string> kTexts = {"_x0041_", "a_x00E9_b", "_x005F_", "x_y", "plain"};

class XlsxTextEscapePeer : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("tavro-escape-peers-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    const ExportResult exported = exportXlsx(testing::textColumnDocument(kTexts));
    ASSERT_TRUE(exported.ok) << exported.error;
    book_ = (dir_ / "book.xlsx").string();
    std::ofstream(book_, std::ios::binary) << exported.bytes;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  void expectTexts(const std::string& csvPath, const char* peer) {
    const auto text = testing::readTextFile(csvPath);
    ASSERT_TRUE(text.has_value()) << peer << " wrote no " << csvPath;
    const testing::CsvRows rows = testing::parseCsv(*text);
    ASSERT_GE(rows.size(), kTexts.size()) << peer;
    for (std::size_t i = 0; i < kTexts.size(); ++i) {
      ASSERT_FALSE(rows[i].empty()) << peer << " row " << i;
      EXPECT_EQ(rows[i][0], kTexts[i]) << peer << " row " << i;
    }
  }

  std::filesystem::path dir_;
  std::string book_;
};

TEST_F(XlsxTextEscapePeer, LibreOfficeReadsTheTextsAsTyped) {
  const auto soffice = testing::findProgram("soffice");
  if (!soffice) GTEST_SKIP() << "soffice (LibreOffice) is not installed; peer check skipped";
  const std::string profile = "file://" + (dir_ / "profile").string();
  const std::string out = (dir_ / "lo").string();
  ASSERT_EQ(testing::runProgram({*soffice, "--headless", "--norestore",
                                 "-env:UserInstallation=" + profile, "--convert-to",
                                 "csv:Text - txt - csv (StarCalc):44,34,76", "--outdir", out,
                                 book_}),
            0);
  expectTexts(out + "/book.csv", "LibreOffice");
}

// gnumeric 1.12 decodes no "_xHHHH_" escape at all (it shows "_x005F_x0041_"), so it is no
// judge of this; the file follows the format, as LibreOffice and Excel read it.

}  // namespace
}  // namespace tavro::formats
