// tavro-calc eval prints in pieces, reading dense sheets as rectangles and sparse ones cell by
// cell: what it prints must be what the whole text rendered at once holds.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "eval_command.hpp"

namespace tavro::cli {
namespace {

// The command's standard output for a document, run through runEval.
std::string evalOutput(const std::string& document, std::vector<std::string_view> extra = {}) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("tavro-eval-test-" + std::to_string(std::hash<std::string>{}(document)) + ".json");
  std::ofstream(path) << document;
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  const std::string file = path.string();
  std::vector<std::string_view> args{file};
  args.insert(args.end(), extra.begin(), extra.end());
  EXPECT_EQ(runEval(args, out, err), 0);
  std::string text;
  std::rewind(out);
  for (int c; (c = std::fgetc(out)) != EOF;) text += static_cast<char>(c);
  std::fclose(out);
  std::fclose(err);
  std::filesystem::remove(path);
  return text;
}

std::string rendered(const std::string& document, EvalFormat format) {
  model::WorkbookModel wb;
  EXPECT_TRUE(wb.load(document).ok);
  return renderEvaluated(wb, "", format).value_or("");
}

// 20,000 rows of a value and a formula (more than one piece), an array placed by a formula and
// a sparse second sheet.
std::string documentWithPieces() {
  std::string cells;
  for (int r = 0; r < 20000; ++r) {
    if (r) cells += ',';
    cells += "[" + std::to_string(r) + ",0,{\"v\":" + std::to_string(r) + "}],[" +
             std::to_string(r) + ",1,{\"f\":\"=A" + std::to_string(r + 1) + "*2\"}]";
  }
  cells += ",[0,2,{\"f\":\"=SEQUENCE(3)\"}]";
  return "{\"sheets\":[{\"id\":\"d\",\"name\":\"Dense\",\"cells\":[" + cells +
         "]},{\"id\":\"s\",\"name\":\"Sparse\",\"cells\":[[0,0,{\"f\":\"=SEQUENCE(2,2)\"}],"
         "[40,9,{\"v\":\"x\"}],[7,3,{\"f\":\"=1/0\"}]]}]}";
}

TEST(EvalCommand, PrintsInPiecesWhatTheWholeTextHolds) {
  const std::string doc = documentWithPieces();
  const std::string csv = evalOutput(doc);
  EXPECT_EQ(csv, rendered(doc, EvalFormat::Csv));
  EXPECT_EQ(evalOutput(doc, {"--format", "json"}), rendered(doc, EvalFormat::Json));
  // Rows at the first pieces' seam (three columns: 5461 rows a piece) and the array's cells.
  EXPECT_NE(csv.find("\n5460,10920,\n5461,10922,\n"), std::string::npos);
  EXPECT_EQ(csv.substr(0, 22), "Dense\n0,0,1\n1,2,2\n2,4,");
  EXPECT_NE(csv.find("Sparse\n1,2,,,,,,,,\n3,4,,,,,,,,\n"), std::string::npos);
}

}  // namespace
}  // namespace tavro::cli
