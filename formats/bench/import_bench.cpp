// Imports one spreadsheet file and prints its cell and formula counts; timed from outside
// (scripts/bench-import.sh) against other readers of the same file.
// Usage: tavro-import-bench FILE.xlsx|FILE.ods [--max-cells N]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tavro/formats/spreadsheet_import.hpp"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) {
    std::fprintf(stderr, "usage: %s FILE [--max-cells N]\n", argv[0]);
    return 2;
  }
  const std::filesystem::path path = argv[1];
  tavro::formats::ImportOptions options;
  if (argc == 4) options.maxCells = std::strtoull(argv[3], nullptr, 10);
  const auto kind = tavro::formats::spreadsheetKindFromName(path.extension().string().substr(1));
  if (!kind) {
    std::fprintf(stderr, "not an .xlsx or .ods file: %s\n", argv[1]);
    return 2;
  }
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  const auto result =
      tavro::formats::importSpreadsheet(bytes.str(), *kind, path.stem().string(), options);
  if (!result.ok) {
    std::fprintf(stderr, "%s\n", result.error.c_str());
    return 1;
  }
  std::size_t cells = 0;
  for (const auto& sheet : result.document.get("sheets")->asArray()) {
    cells += sheet.get("cells")->asArray().size();
  }
  std::printf("%zu cells, %.0f formulas\n", cells,
              result.document.get("importedFormulaCount")->asNumber());
  return 0;
}
