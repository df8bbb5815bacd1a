// Every workbook of the shared corpus of files saved by Excel must import.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tavro/formats/spreadsheet_import.hpp"

namespace tavro::formats {
namespace {

// The environment variable wins over the compiled-in macro of the same name, so another corpus can
// be tested without rebuilding.
std::filesystem::path corpusDir() {
  if (const char* dir = std::getenv("TAVRO_EXCEL_CORPUS")) return dir;
  return TAVRO_EXCEL_CORPUS;
}

TEST(ExcelCorpus, EveryWorkbookImports) {
  const auto dir = corpusDir();
  // A missing directory skips the test, while a directory that exists but holds no .xlsx file
  // fails at the count check after the loop.
  if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
  std::size_t files = 0;
  double formulas = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    if (entry.path().extension() != ".xlsx") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const auto result =
        importSpreadsheet(bytes.str(), SpreadsheetKind::Xlsx, entry.path().stem().string());
    // A failed import is recorded and the loop goes on, so one run lists each failing workbook.
    // The document is read only after success.
    EXPECT_TRUE(result.ok) << entry.path() << ": " << result.error;
    if (result.ok) formulas += result.document.get("importedFormulaCount")->asNumber();
    ++files;
  }
  EXPECT_GT(files, 0u);
  std::printf("[ corpus   ] %zu workbooks, %.0f formulas imported\n", files, formulas);
}

}  // namespace
}  // namespace tavro::formats
