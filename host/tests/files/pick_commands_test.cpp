#include "tavro/host/files/pick_commands.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <random>
#include <string>

#include "tavro/host/command_router.hpp"
#include "tavro/host/file_tokens.hpp"
#include "tavro/host/managed_state.hpp"
#include "tavro/host/worker_pool.hpp"

namespace tavro::host::files {
namespace {
namespace fs = std::filesystem;

TEST(SuggestedFileName, FollowsTheTitle) {
  struct Case {
    std::string title;
    const char* extension;
    std::string name;
  };
  const Case cases[] = {
      {"Report.ods ", "ods", "Report.ods"},
      {"   ", "ods", "Workbook.ods"},
      {"Term 1: marks", "xlsx", "Term 1_ marks.xlsx"},
      {"a/b\\c*?\"<>|", "csv", "a_b_c______.csv"},
      {"Tab\there\x7f", "tcalc", "Tab_here_.tcalc"},
      {"Book.tcalc.tcalc", "tcalc", "Book.tcalc"},
      {"Book.TCALC", "tcalc", "Book.TCALC.tcalc"},
      {"Čakovec škola", "ods", "Čakovec škola.ods"},
      {std::string(120, 'x'), "ods", std::string(100, 'x') + ".ods"},
      {"é" + std::string(120, 'y'), "ods", "é" + std::string(99, 'y') + ".ods"},
      {"..", "ods", "...ods"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(suggestedFileName(c.title, c.extension), c.name) << c.title;
  }
}

class PickCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::canonical(fs::temp_directory_path()) /
            ("tavro-pick-" + std::to_string(std::random_device{}()));
    fs::create_directories(root_ / "folder.csv");
    std::ofstream(root_ / "marks.csv") << "a,b";
    std::ofstream(root_ / "taken.txt.csv") << "x";
    router_.emplace(pool_, [](MainThreadTask task) { task(); });
    registerPickCommands(
        *router_, state_, [this] { return opened_; },
        [this](const SaveDialogRequest& request) {
          lastRequest_ = request;
          return chosen_;
        });
  }
  void TearDown() override {
    pool_.shutdown();
    fs::remove_all(root_);
  }

  CommandOutcome call(const std::string& command, const Json& args) {
    std::promise<CommandOutcome> answer;
    auto future = answer.get_future();
    router_->dispatch(command, args,
                      [&answer](CommandOutcome outcome) { answer.set_value(std::move(outcome)); });
    return future.get();
  }
  CommandOutcome save(const std::string& kind, const fs::path& chosen,
                      const Json& protectToken = nullptr) {
    chosen_ = chosen;
    return call("pick_save", {{"kind", kind}, {"title", "Marks"}, {"protectToken", protectToken}});
  }

  fs::path root_;
  EditorState state_;
  WorkerPool pool_{1};
  std::optional<CommandRouter> router_;
  std::optional<fs::path> opened_;
  std::optional<fs::path> chosen_;
  SaveDialogRequest lastRequest_;
};

TEST_F(PickCommandsTest, CancelledDialogsAnswerNull) {
  const auto opened = call("pick_workbook", Json::object());
  ASSERT_TRUE(opened.ok());
  EXPECT_TRUE(opened.value.is_null());
  chosen_.reset();
  const auto cancelled =
      call("pick_save", {{"kind", "ods"}, {"title", "A"}, {"protectToken", nullptr}});
  ASSERT_TRUE(cancelled.ok());
  EXPECT_TRUE(cancelled.value.is_null());
  EXPECT_EQ(lastRequest_.filterName, "OpenDocument Spreadsheet");
  EXPECT_EQ(lastRequest_.suggestedName, "A.ods");
}

TEST_F(PickCommandsTest, TheExtensionIsEnforced) {
  auto outcome = save("csv", root_ / "scores");
  ASSERT_TRUE(outcome.ok()) << *outcome.error;
  EXPECT_EQ(outcome.value["path"], (root_ / "scores.csv").string());
  EXPECT_EQ(outcome.value["format"], "csv");
  // The existing marks.csv was not named in the dialog, so it is not replaced silently.
  EXPECT_EQ(save("csv", root_ / "marks").error,
            "The .csv file already exists. Enter its full name so you can confirm replacement in "
            "the save dialog.");

  EXPECT_EQ(save("csv", root_ / "marks.ods").error,
            "The selected format requires a file name ending in .csv");
  outcome = save("csv", root_ / "notes.txt");
  ASSERT_TRUE(outcome.ok());
  EXPECT_EQ(outcome.value["path"], (root_ / "notes.txt.csv").string());
  EXPECT_EQ(save("csv", root_ / "taken.txt").error,
            "The .csv file already exists. Enter its full name so you can confirm replacement in "
            "the save dialog.");
  EXPECT_EQ(save("pdf", root_ / "a.pdf").error, "Unknown workbook format.");
  EXPECT_EQ(save("csv", root_ / "folder.csv").error,
            "Choose a regular file instead of a shortcut or folder.");
}

TEST_F(PickCommandsTest, AnExistingTargetKeepsItsFingerprint) {
  auto outcome = save("csv", root_ / "MARKS.CSV");
  ASSERT_TRUE(outcome.ok());  // a new name: no fingerprint
  EXPECT_FALSE(lookupFile(state_, outcome.value["token"].get<std::string>()).fingerprint);
  outcome = save("csv", root_ / "marks.csv");
  ASSERT_TRUE(outcome.ok());
  EXPECT_TRUE(lookupFile(state_, outcome.value["token"].get<std::string>()).fingerprint);
}

TEST_F(PickCommandsTest, TheProtectedSourceCannotBeTheTarget) {
  std::ofstream(root_ / "source.ods") << "x";
  fs::create_symlink(root_ / "source.ods", root_ / "alias.ods");
  const std::string source =
      registerFile(state_, FileEntry{root_ / "source.ods", false, std::nullopt});
  for (const char* name : {"source.ods", "alias.ods"}) {
    EXPECT_EQ(save("ods", root_ / name, source).error,
              "Choose a different file name to preserve the original workbook.")
        << name;
  }
  EXPECT_EQ(save("ods", root_ / "other.ods", "nope").error,
            "Choose a workbook in the file dialog first.");
  EXPECT_TRUE(save("ods", root_ / "copy.ods", source).ok());
}

TEST_F(PickCommandsTest, ArgumentsFollowTheCommandTable) {
  chosen_ = root_ / "x.ods";
  EXPECT_EQ(call("pick_save", {{"title", "A"}}).error,
            "invalid args `kind` for command `pick_save`: missing required key `kind`");
  EXPECT_TRUE(
      call("pick_save", {{"kind", "ods"}, {"title", "A"}}).ok());  // protectToken may be left out
}

}  // namespace
}  // namespace tavro::host::files
