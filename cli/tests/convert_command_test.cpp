/*
 * Tests the convert command from its arguments to the files it leaves, and the atomic write
 * beneath it. Each test works in its own temporary folder, writes a small JSON workbook there,
 * runs runConvert in-process with stderr captured, and inspects the exit code, message and output
 * file. Formats are checked by the archive check or by converting back to JSON. The failure tests
 * also make sure that an existing target keeps its content and that no temporary file stays
 * behind.
 */
#include "convert_command.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "atomic_write.hpp"
#include "tavro/formats/archive_check.hpp"
#include "tavro/model/json_text.hpp"

namespace tavro::cli {
namespace {

namespace fs = std::filesystem;

// Gives each test an empty folder, file helpers and a way to run the command. `errors_` holds the
// stderr text of the latest convert call only.
class ConvertCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep test processes running side by side out of each other's
    // folders.
    dir_ = fs::temp_directory_path() /
           ("tavro-cli-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // An interrupted run may have left a folder of the same name, since process ids are reused.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  std::string write(const std::string& name, const std::string& content) const {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the path is handed on.
    std::ofstream(path(name), std::ios::binary) << content;
    return path(name);
  }

  static std::string read(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return std::move(buffer).str();
  }

  // Runs the command and returns its exit code; what it printed is left in `errors_`.
  int convert(std::vector<std::string> args) {
    // The views point into `args`, which this function owns until it returns.
    std::vector<std::string_view> views(args.begin(), args.end());
    ::testing::internal::CaptureStderr();
    // Runs between starting and ending the capture; GoogleTest allows one stderr capture at a
    // time, so each start needs its end.
    const int code = runConvert(views);
    errors_ = ::testing::internal::GetCapturedStderr();
    return code;
  }

  // Names in the folder other than the ones the test made: leftovers of a write.
  std::vector<std::string> temporaryFiles() const {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      const std::string name = entry.path().filename().string();
      // The prefix is the one writeFileAtomically uses. If it changed there alone, the leftover
      // checks would pass without finding anything.
      if (name.starts_with(".tmp")) out.push_back(name);
    }
    return out;
  }

  fs::path dir_;
  std::string errors_;
};

// Holds "Ana" in A1, 5 in B1 and a formula in B2. The second sheet has no name on purpose, so that
// the loader has something to repair.
const char* const kSmallDocument =
    R"({"title":"Marks","sheets":[{"name":"Class 1","cells":[[0,0,{"v":"Ana"}],[0,1,{"v":5}],)"
    R"([1,1,{"f":"=B1*2"}]]},{"cells":[]}]})";

TEST_F(ConvertCommand, WritesXlsxThatPassesTheArchiveCheck) {
  const std::string in = write("marks.json", kSmallDocument);
  // The second path shows that the extension is recognised in upper case too.
  for (const std::string& out : {path("marks.xlsx"), path("MARKS.XLSX")}) {
    ASSERT_EQ(convert({in, out}), 0) << errors_;
    const std::string bytes = read(out);
    EXPECT_EQ(tavro::formats::checkWorkbookArchive(
                  {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, "xlsx"),
              std::nullopt);
  }
  EXPECT_TRUE(temporaryFiles().empty());
}

// Checks the archive itself, then converts it back to JSON to see that the formula and sheet name
// survived.
TEST_F(ConvertCommand, WritesOdsThatReadsBack) {
  const std::string in = write("marks.json", kSmallDocument);
  ASSERT_EQ(convert({in, path("marks.ods")}), 0) << errors_;
  const std::string bytes = read(path("marks.ods"));
  EXPECT_EQ(tavro::formats::checkWorkbookArchive(
                {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, "ods"),
            std::nullopt);
  ASSERT_EQ(convert({path("marks.ods"), path("back.json")}), 0) << errors_;
  const std::string back = read(path("back.json"));
  // The search includes the JSON quotes, so the formula must be a whole string and not part of a
  // longer one.
  EXPECT_NE(back.find("\"=B1*2\""), std::string::npos) << back;
  EXPECT_NE(back.find("\"Class 1\""), std::string::npos) << back;
}

TEST_F(ConvertCommand, WritesOneSheetAsCsv) {
  // Sheet A has a text that looks like a formula and a real formula; sheet B has cells only in A1
  // and B2, so its CSV needs empty fields.
  const std::string in = write(
      "marks.json", R"({"sheets":[{"name":"A","cells":[[0,0,{"v":"=x"}],[0,1,{"f":"=2*3"}]]},)"
                    R"({"name":"B","cells":[[0,0,{"v":"b;c"}],[1,1,{"v":1.5}]]}]})");
  struct Case {
    std::vector<std::string> options;
    const char* expected;
  };
  // Without options sheet A is written: the text =x gets a leading apostrophe and =2*3 becomes 6.
  // In sheet B, b;c is quoted only when the semicolon is the delimiter, and the empty B1 and A2
  // still get their separators. Rows are parted by \r\n, with none after the last. The literal
  // with the byte order mark is split because the b after \xBF would be read as another hex digit.
  const Case cases[] = {
      {{}, "'=x,6"},
      {{"--no-formula-guard"}, "=x,6"},
      {{"--sheet", "b", "--delimiter", "semicolon"}, "\"b;c\";\r\n;1.5"},
      {{"--sheet", "B", "--delimiter", "tab", "--bom"}, "\xEF\xBB\xBF" "b;c\t\r\n\t1.5"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {in, path("out.csv")};
    args.insert(args.end(), c.options.begin(), c.options.end());
    ASSERT_EQ(convert(args), 0) << errors_;
    EXPECT_EQ(read(path("out.csv")), c.expected);
  }
  // A sheet that is not found shows up only after loading and gives 1; a bad delimiter or unknown
  // option is a usage error and gives 2.
  EXPECT_EQ(convert({in, path("x.csv"), "--sheet", "Nope"}), 1);
  EXPECT_NE(errors_.find("No sheet of that name."), std::string::npos);
  EXPECT_EQ(convert({in, path("x.csv"), "--delimiter", "pipe"}), 2);
  EXPECT_EQ(convert({in, path("x.csv"), "--frobnicate"}), 2);
}

// Converts JSON to JSON, so every difference from the input comes from the model's loader and
// writer.
TEST_F(ConvertCommand, WritesTheDocumentAsTheLoaderRepairsIt) {
  const std::string in = write("marks.json", kSmallDocument);
  ASSERT_EQ(convert({in, path("copy.json")}), 0) << errors_;
  const auto document = tavro::model::parseJson(read(path("copy.json")));
  ASSERT_TRUE(document.has_value());
  // The input has no schema; the loaded model supplies it.
  EXPECT_EQ(document->get("schema")->asString(), "tavro.calculate.workbook");
  EXPECT_EQ(document->get("title")->asString(), "Marks");
  const auto& sheets = document->get("sheets")->asArray();
  ASSERT_EQ(sheets.size(), 2u);
  // The unnamed second sheet is given a name by its position.
  EXPECT_EQ(sheets[1].get("name")->asString(), "Sheet2");
  EXPECT_EQ(sheets[0].get("cells")->asArray().size(), 3u);
}

TEST_F(ConvertCommand, ReadsSpreadsheetsBackThroughTheImport) {
  const std::string in = write("marks.json", kSmallDocument);
  ASSERT_EQ(convert({in, path("marks.xlsx")}), 0) << errors_;
  ASSERT_EQ(convert({path("marks.xlsx"), path("back.json")}), 0) << errors_;
  const auto document = tavro::model::parseJson(read(path("back.json")));
  ASSERT_TRUE(document.has_value());
  // The file's name becomes the title; sheets, values and formulas come back.
  EXPECT_EQ(document->get("title")->asString(), "marks");
  const auto& sheets = document->get("sheets")->asArray();
  ASSERT_EQ(sheets.size(), 2u);
  EXPECT_EQ(sheets[0].get("name")->asString(), "Class 1");
  // Maps "row:column" to the formula if the cell has one, otherwise to the value as JSON. Text
  // therefore keeps its quotes ("Ana") while the number is a bare 5.
  std::map<std::string, std::string> cells;
  for (const auto& triple : sheets[0].get("cells")->asArray()) {
    const auto& t = triple.asArray();
    const auto* f = t[2].get("f");
    const auto* v = t[2].get("v");
    // `v` is dereferenced only for a cell without a formula.
    cells[std::to_string(int(t[0].asNumber())) + ":" + std::to_string(int(t[1].asNumber()))] =
        f ? f->asString() : tavro::model::writeJson(*v, false);
  }
  EXPECT_EQ(cells["0:0"], "\"Ana\"");
  EXPECT_EQ(cells["0:1"], "5");
  EXPECT_EQ(cells["1:1"], "=B1*2");
  // And on to a second XLSX file.
  ASSERT_EQ(convert({path("back.json"), path("again.xlsx")}), 0) << errors_;
}

// One refused conversion. `message` needs to be only a part of stderr, so several cases name just
// the file and do not depend on the exact wording.
struct FailureCase {
  const char* label;
  std::string inName;
  std::string inContent;  // not written when empty
  std::string outName;
  int code;
  std::string message;  // part of what is printed
};

TEST_F(ConvertCommand, RefusesBadInputWithAMessageAndLeavesTheTargetAlone) {
  // The cases fail at different stages: the two output kinds before the input is read, the broken
  // inputs while loading, and the last two while encoding. "Data" and "data" differ only in case,
  // which still counts as one name.
  const std::vector<FailureCase> cases = {
      {"not JSON", "a.json", "{\"sheets\":[", "out.xlsx", 1, "Invalid JSON"},
      {"not a workbook", "a.json", "[1,2]", "out.xlsx", 1, "Invalid workbook data."},
      {"missing input", "missing.json", "", "out.xlsx", 1, "missing.json"},
      {"unknown input kind", "a.txt", "x", "out.xlsx", 1, "Unknown input format"},
      {"not a ZIP archive", "a.xlsx", "plain text", "out.json", 1, "a.xlsx"},
      {"ODS that is not one", "a.ods", "plain text", "out.json", 1, "a.ods"},
      {"unknown output kind", "a.json", kSmallDocument, "out.txt", 1, "Unknown output format"},
      {"output kind not written yet", "a.json", kSmallDocument, "out.tcalc", 1, "cannot write"},
      {"name the writer refuses", "a.json", R"({"sheets":[{"name":"a/b","cells":[]}]})", "out.xlsx",
       1, "out.xlsx"},
      {"two sheets with one name", "a.json",
       R"({"sheets":[{"name":"Data","cells":[]},{"name":"data","cells":[]}]})", "out.xlsx", 1,
       "out.xlsx"},
  };
  for (const auto& c : cases) {
    // Several cases share an input name, so the earlier file is removed; a case with empty content
    // then really has no input.
    fs::remove(path(c.inName));
    if (!c.inContent.empty()) write(c.inName, c.inContent);
    // The target exists beforehand, so both a truncated and a replaced file would show up in the
    // comparison below.
    const std::string out = write(c.outName, "previous content");
    EXPECT_EQ(convert({path(c.inName), out}), c.code) << c.label;
    EXPECT_NE(errors_.find(c.message), std::string::npos) << c.label << ": " << errors_;
    EXPECT_EQ(read(out), "previous content") << c.label;
    EXPECT_TRUE(temporaryFiles().empty()) << c.label;
  }
}

// None of these files exist: the number of paths is tested before anything is opened, so the code
// is 2 and not 1.
TEST_F(ConvertCommand, NeedsExactlyTwoPaths) {
  EXPECT_EQ(convert({}), 2);
  EXPECT_EQ(convert({path("a.json")}), 2);
  EXPECT_EQ(convert({path("a.json"), path("b.xlsx"), path("c.xlsx")}), 2);
  EXPECT_NE(errors_.find("Usage: tavro-calc convert IN OUT"), std::string::npos);
}

TEST_F(ConvertCommand, AtomicWriteReplacesOrFailsWithoutLeftovers) {
  const std::string target = write("file.bin", "old");
  // The length is given because the text holds a null character: 3 + 1 + 5 = 9 bytes. Without it
  // the string would end after "new".
  EXPECT_EQ(writeFileAtomically(target, std::string("new\0bytes", 9)), std::nullopt);
  EXPECT_EQ(read(target), std::string("new\0bytes", 9));
  // A folder that does not exist: the system's text, nothing written.
  const auto error = writeFileAtomically(path("no-such-folder/file.bin"), "x");
  ASSERT_TRUE(error.has_value());
  EXPECT_FALSE(error->empty());
  // A target that is a folder cannot be replaced; the temporary file goes away again.
  fs::create_directories(dir_ / "folder");
  // Here the temporary file is created and filled, and only the rename fails, so this covers the
  // removal after a late error. The previous case failed when opening.
  EXPECT_TRUE(writeFileAtomically(path("folder"), "x").has_value());
  EXPECT_TRUE(temporaryFiles().empty());
  EXPECT_TRUE(fs::is_directory(dir_ / "folder"));
}

}  // namespace
}  // namespace tavro::cli
