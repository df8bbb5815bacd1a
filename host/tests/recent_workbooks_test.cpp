/*
 * Checks the list of recent workbooks, which one command updates and another returns, both working
 * on recent-workbooks.json in a temporary folder. Recording takes a token instead of a path, so a
 * test first registers an entry in the shared EditorState. The /w/ paths are only names and need
 * not exist on disk. The last tests cover the tokens themselves: their form, their uniqueness and
 * the lookup of their entries.
 */
#include "tavro/host/recent_workbooks.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <string>

#include "tavro/host/command_router.hpp"
#include "tavro/host/file_tokens.hpp"
#include "tavro/host/worker_pool.hpp"

namespace tavro::host {
namespace {
namespace fs = std::filesystem;

class RecentWorkbooksTest : public ::testing::Test {
 protected:
  RecentWorkbooksTest() : router_(pool_, [](MainThreadTask task) { task(); }) {}

  void SetUp() override {
    // The random name is the parent, which TearDown removes. The folder itself is not created
    // here, so a test can start without one.
    folder_ = fs::temp_directory_path() /
              ("tavro-recent-" + std::to_string(std::random_device{}())) / "org.tavro.calculate";
    registerRecentCommands(router_, state_, [this] { return folder_; });
  }
  void TearDown() override { fs::remove_all(folder_.parent_path()); }

  CommandOutcome call(const std::string& command, const Json& args) {
    std::optional<CommandOutcome> answer;
    router_.dispatch(command, args, [&answer](CommandOutcome outcome) { answer = outcome; });
    return answer.value_or(CommandOutcome::failure("no reply"));
  }
  // Opens nothing: it registers a writable entry without a fingerprint and returns its token.
  std::string open(const std::string& path) {
    return registerFile(state_, FileEntry{path, true, std::nullopt});
  }
  Json list() {
    const auto outcome = call("list_recent_workbooks", Json::object());
    // EXPECT is used because the ASSERT macros return without a value and do not compile in a
    // function that returns one.
    EXPECT_TRUE(outcome.ok()) << outcome.error.value_or("");
    return outcome.value;
  }
  // Writes the text as it is, without the command, so that malformed lists can be planted.
  void store(const std::string& text) {
    fs::create_directories(folder_);
    std::ofstream(folder_ / "recent-workbooks.json") << text;
  }

  WorkerPool pool_{1};
  CommandRouter router_;
  EditorState state_;
  fs::path folder_;
};

// A missing file and an object without "paths" both count as an empty list, not as an error.
TEST_F(RecentWorkbooksTest, AnEmptyListWithoutAFileOrWithoutPaths) {
  EXPECT_EQ(list(), Json::array());
  store(R"({"other": 1})");
  EXPECT_EQ(list(), Json::array());
}

TEST_F(RecentWorkbooksTest, RecordingMovesToTheFrontAndKeepsTen) {
  // Newest comes first and ten are kept, so the eleventh record pushes out book1 and leaves book11
  // down to book2.
  for (int i = 1; i <= 11; ++i) {
    const auto outcome =
        call("record_recent_workbook", {{"token", open("/w/book" + std::to_string(i) + ".tcalc")}});
    ASSERT_TRUE(outcome.ok()) << *outcome.error;
    EXPECT_TRUE(outcome.value.is_null());
  }
  Json paths = list();
  ASSERT_EQ(paths.size(), 10u);
  EXPECT_EQ(paths.front(), "/w/book11.tcalc");
  EXPECT_EQ(paths.back(), "/w/book2.tcalc");  // book1 dropped

  // This is a new token for a path already listed. Entries are matched by path, so book5 moves to
  // the front, the size stays ten and no duplicate appears.
  ASSERT_TRUE(call("record_recent_workbook", {{"token", open("/w/book5.tcalc")}}).ok());
  paths = list();
  ASSERT_EQ(paths.size(), 10u);
  EXPECT_EQ(paths[0], "/w/book5.tcalc");
  EXPECT_EQ(paths[1], "/w/book11.tcalc");
  EXPECT_EQ(std::count(paths.begin(), paths.end(), Json("/w/book5.tcalc")), 1);

  // Written through the store: a pretty-printed object.
  std::ifstream in(folder_ / "recent-workbooks.json");
  std::string text;
  // JSON text holds no NUL byte, so this delimiter makes getline read the whole file.
  std::getline(in, text, '\0');
  EXPECT_EQ(text.rfind("{\n  \"paths\": [\n    \"/w/book5.tcalc\",", 0), 0u) << text;
}

// The limit also holds for a file that already has too many paths: twelve are stored and ten are
// returned.
TEST_F(RecentWorkbooksTest, ALongerStoredListIsCutToTen) {
  Json paths = Json::array();
  for (int i = 0; i < 12; ++i) paths.push_back("/w/" + std::to_string(i) + ".ods");
  store(Json{{"paths", paths}}.dump());
  EXPECT_EQ(list().size(), 10u);
}

TEST_F(RecentWorkbooksTest, AnUnknownTokenWritesNothing) {
  EXPECT_EQ(call("record_recent_workbook", {{"token", "not-a-token"}}).error,
            "Choose a workbook in the file dialog first.");
  // The failed lookup must come before any write, so not even an empty list is created.
  EXPECT_FALSE(fs::exists(folder_ / "recent-workbooks.json"));
  EXPECT_EQ(call("record_recent_workbook", Json::object()).error,
            "invalid args `token` for command `record_recent_workbook`: missing required key "
            "`token`");
}

TEST_F(RecentWorkbooksTest, StoredListsThatAreRefused) {
  const std::string token = open("/w/a.tcalc");
  // One wrong element, such as the 3, is enough to refuse the whole list.
  for (const char* text : {"[]", R"({"paths": "a.ods"})", R"({"paths": ["a.ods", 3]})", "{"}) {
    store(text);
    const auto listed = call("list_recent_workbooks", Json::object());
    EXPECT_FALSE(listed.ok()) << text;
    const auto recorded = call("record_recent_workbook", {{"token", token}});
    // Recording has to read the old list first, so it fails with the same error as listing instead
    // of replacing a damaged file with a new one.
    EXPECT_EQ(recorded.error, listed.error) << text;
  }
  store("[]");
  EXPECT_EQ(call("list_recent_workbooks", Json::object()).error,
            "Expected a JSON object for settings.");
}

TEST(FileTokens, AreRandomVersion4Uuids) {
  // The third group must start with the version digit 4 and the fourth with the variant digit 8,
  // 9, a or b, all in lowercase.
  const std::regex form("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    const std::string token = newFileToken();
    EXPECT_TRUE(std::regex_match(token, form)) << token;
    seen.insert(token);
  }
  EXPECT_EQ(seen.size(), 200u);
}

TEST(FileTokens, NameTheirEntryUntilTheEnd) {
  EditorState state;
  const std::string token = registerFile(state, FileEntry{"/w/marks.xlsx", false, std::nullopt});
  const FileEntry entry = lookupFile(state, token);
  EXPECT_EQ(entry.path, "/w/marks.xlsx");
  EXPECT_FALSE(entry.writable);
  // The text has the right form but was never registered, so form alone does not get an entry.
  EXPECT_THROW(lookupFile(state, "00000000-0000-4000-8000-000000000000"), CommandError);
}

}  // namespace
}  // namespace tavro::host
