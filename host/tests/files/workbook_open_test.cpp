/*
 * Opens real workbook files in a temporary directory, partly by calling openWorkbookPath directly
 * and partly by sending commands through a router. The fixture writes small sample files,
 * registers the open commands on a router with a one-thread pool, and deletes the directory
 * afterwards. Both routes share one EditorState, which holds the table of opened files that tokens
 * are looked up in and the launch file slot. GoogleTest builds a new fixture for each test, so
 * neither tokens nor a launch file carry over.
 */
#include "tavro/host/files/workbook_open.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <random>
#include <string>

#include "spreadsheet_fixture.hpp"
#include "tavro/host/command_error.hpp"
#include "tavro/host/command_router.hpp"
#include "tavro/host/evidence/ed25519.hpp"
#include "tavro/host/file_tokens.hpp"
#include "tavro/host/recent_workbooks.hpp"
#include "tavro/host/worker_pool.hpp"
#include "zip_fixture.hpp"

namespace tavro::host::files {
namespace {
namespace fs = std::filesystem;
using formats::testing::FixtureEntry;

// Tests call this a second time to get the expected bytes and hash, so two calls must give
// identical output.
std::string tcalcBytes() {
  const auto zip = formats::testing::storedZip({FixtureEntry{"manifest.json", "{}"},
                                                FixtureEntry{"workbook.json", "{}"},
                                                FixtureEntry{"creation-evidence.json", "{}"}});
  return std::string(zip.begin(), zip.end());
}

std::string xlsxBytes() {
  return formats::testing::xlsxBytes(
      {.sheets = {{.name = "Marks", .sheetData = R"(<row r="1"><c r="A1"><v>7</v></c></row>)"}}});
}

class WorkbookOpenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Resolving links in the temp path matters because tests compare returned paths with root_ as
    // text, and a recent workbook reached through a link is refused. The random suffix keeps
    // separate runs apart.
    root_ = fs::canonical(fs::temp_directory_path()) /
            ("tavro-open-" + std::to_string(std::random_device{}()));
    fs::create_directories(root_ / "app");
    write("book.tcalc", tcalcBytes());
    // The upper-case extension is deliberate: the tests expect the format to come back as "xlsx".
    write("Report.XLSX", xlsxBytes());
    write("broken.tcalc", "not a zip");
    write("notes.txt", "x");
    // Main-thread tasks run at once on whichever thread posts them, so no event loop is needed for
    // a reply to arrive.
    router_.emplace(pool_, [this](MainThreadTask task) { task(); });
    registerOpenCommands(*router_, state_, [this] { return root_ / "app"; });
  }
  void TearDown() override {
    // The pool goes down before the directory its commands read from is deleted.
    pool_.shutdown();
    fs::remove_all(root_);
  }

  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(root_ / name, std::ios::binary) << bytes;
  }

  // Worker commands answer on the pool; this waits for the reply.
  CommandOutcome call(const std::string& command, const Json& args) {
    // The reply lambda holds a reference to this local, so the function has to wait for the answer
    // before returning. A command that never replies hangs the test here.
    std::promise<CommandOutcome> answer;
    auto future = answer.get_future();
    router_->dispatch(command, args,
                      [&answer](CommandOutcome outcome) { answer.set_value(std::move(outcome)); });
    return future.get();
  }

  fs::path root_;
  EditorState state_;
  // Declared before router_, which takes a reference to it or uses it, so the router is destroyed
  // first.
  WorkerPool pool_{1};
  std::optional<CommandRouter> router_;
};

TEST_F(WorkbookOpenTest, APackageArrivesWholeAndWritable) {
  // The extra "." checks that the path is normalized: the result must equal root_ / "book.tcalc"
  // without it.
  const Json opened = openWorkbookPath(state_, root_ / "." / "book.tcalc");
  EXPECT_EQ(opened["path"], (root_ / "book.tcalc").string());
  EXPECT_EQ(opened["format"], "tcalc");
  EXPECT_EQ(opened["requiresCopy"], false);
  EXPECT_FALSE(opened.contains("dataText"));
  const std::string bytes = tcalcBytes();
  const auto decoded = evidence::decodeBase64(opened["packageBase64"].get<std::string>());
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(std::string(decoded->begin(), decoded->end()), bytes);
  const FileEntry entry = lookupFile(state_, opened["token"].get<std::string>());
  EXPECT_TRUE(entry.writable);
  EXPECT_EQ(entry.fingerprint, sha256(bytes));
}

TEST_F(WorkbookOpenTest, AForeignWorkbookIsImportedAndMustBeSavedAsACopy) {
  const Json opened = openWorkbookPath(state_, root_ / "Report.XLSX");
  EXPECT_EQ(opened["format"], "xlsx");
  EXPECT_EQ(opened["requiresCopy"], true);
  ASSERT_TRUE(opened["dataText"].is_string());
  const auto document = Json::parse(opened["dataText"].get<std::string>());
  EXPECT_TRUE(document.is_object() && document.contains("sheets"));
  EXPECT_FALSE(opened.contains("packageBase64"));
  // The token agrees with requiresCopy: an imported file cannot be written back through it.
  EXPECT_FALSE(lookupFile(state_, opened["token"].get<std::string>()).writable);
  // Nothing was left out of this one.
  EXPECT_FALSE(opened.contains("notImported"));
}

TEST_F(WorkbookOpenTest, WhatTheWorkbookCannotHoldIsCounted) {
  formats::testing::XlsxSheet sheet{.name = "Marks",
                                    .sheetData = R"(<row r="1"><c r="A1"><v>7</v></c></row>)"};
  // Two elements give a count of 2, and comparing the whole object also proves that no other kind
  // is reported.
  sheet.after = "<conditionalFormatting sqref=\"A1\"/><conditionalFormatting sqref=\"A2\"/>";
  write("Rules.xlsx", formats::testing::xlsxBytes({.sheets = {sheet}}));
  const Json opened = openWorkbookPath(state_, root_ / "Rules.xlsx");
  EXPECT_EQ(opened["notImported"], Json({{"conditionalFormats", 2}}));
}

TEST_F(WorkbookOpenTest, FilesThatAreRefusedGetNoToken) {
  fs::create_directories(root_ / "folder.ods");
  // The file is created empty and then stretched to one byte past the limit, which avoids writing
  // the data out. It is no valid package either, so the expected message shows that size is what
  // gets reported.
  std::ofstream(root_ / "huge.tcalc").close();
  fs::resize_file(root_ / "huge.tcalc", kMaxWorkbookBytes + 1);
  struct Case {
    const char* name;
    std::string error;  // empty: any error
  };
  const Case cases[] = {
      {"notes.txt", "Open an ODS, XLSX or TCALC workbook."},
      {"missing.ods", "No such file or directory"},
      {"huge.tcalc", "This build supports workbooks up to 64 MB."},
      {"folder.ods", ""},
      {"broken.tcalc", ""},
  };
  for (const auto& c : cases) {
    try {
      openWorkbookPath(state_, root_ / c.name);
      ADD_FAILURE() << c.name << " opened";
    } catch (const CommandError& error) {
      if (!c.error.empty()) {
        // The expected text is a std::string, so this compares characters and not pointers.
        EXPECT_EQ(error.what(), c.error) << c.name;
      }
    }
  }
  // Checked after all five refusals, so a failed open that still left an entry behind would show
  // up here.
  EXPECT_TRUE(state_.files.withLock([](auto& files) { return files.empty(); }));
}

TEST_F(WorkbookOpenTest, TheLaunchFileIsOpenedOnce) {
  // With no launch file set, the command succeeds with null instead of failing.
  EXPECT_TRUE(call("launch_workbook", Json::object()).value.is_null());
  state_.launchFile.withLock([this](auto& file) { file = root_ / "Report.XLSX"; });
  const auto first = call("launch_workbook", Json::object());
  ASSERT_TRUE(first.ok()) << *first.error;
  EXPECT_EQ(first.value["format"], "xlsx");
  // The first call used up the stored path, so asking again gives the same null as having none.
  const auto second = call("launch_workbook", Json::object());
  ASSERT_TRUE(second.ok());
  EXPECT_TRUE(second.value.is_null());
}

TEST_F(WorkbookOpenTest, ARecentWorkbookMustBeListedAndStillInPlace) {
  fs::create_directories(root_ / "elsewhere");
  write("elsewhere/other.tcalc", tcalcBytes());
  fs::create_symlink(root_ / "elsewhere" / "other.tcalc", root_ / "moved.tcalc");
  for (const char* name : {"book.tcalc", "moved.tcalc"}) {
    // Both names are listed, so the refusal of moved.tcalc below comes from its link leading to
    // another folder. Report.XLSX exists but is not recorded, which isolates the list check.
    recordRecentPath(root_ / "app" / kRecentFileName, (root_ / name).string());
  }

  const auto opened = call("open_recent_workbook", {{"path", (root_ / "book.tcalc").string()}});
  ASSERT_TRUE(opened.ok()) << *opened.error;
  EXPECT_EQ(opened.value["path"], (root_ / "book.tcalc").string());

  EXPECT_EQ(call("open_recent_workbook", {{"path", (root_ / "Report.XLSX").string()}}).error,
            "Choose a workbook from the recent files list.");
  EXPECT_EQ(call("open_recent_workbook", {{"path", (root_ / "moved.tcalc").string()}}).error,
            "The workbook location changed. Open it using the file dialog.");
  EXPECT_EQ(call("open_recent_workbook", Json::object()).error,
            "invalid args `path` for command `open_recent_workbook`: missing required key `path`");
}

}  // namespace
}  // namespace tavro::host::files
