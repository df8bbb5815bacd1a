/*
 * Runs preferences_read and preferences_write through a router against a settings file in a random
 * temporary folder, then calls the JSON file functions directly. The folder comes from a callback,
 * which lets a test make its resolution fail. While the current folder has no settings file, a
 * sibling folder with the suffix ".previous" can supply the settings; the first write creates the
 * current file, which is read from then on.
 */
#include "tavro/host/preferences.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>

#include "tavro/host/command_error.hpp"
#include "tavro/host/command_router.hpp"
#include "tavro/host/json_file_store.hpp"
#include "tavro/host/worker_pool.hpp"

namespace tavro::host {
namespace {
namespace fs = std::filesystem;

std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::error_code error;
  std::string text(fs::file_size(path, error), '\0');
  if (error) return "(unreadable)";
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  return text;
}

// Creates the parent folders first, since a stream does not, and closes the file by the end of the
// statement.
void writeText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A JSON object whose file is exactly `size` bytes.
std::string objectOfSize(std::size_t size) {
  // The frame is 8 bytes, so a size of 262144 takes 262136 filler characters. A size below 8 would
  // wrap around in the subtraction.
  const std::string frame = "{\"a\":\"\"}";
  return "{\"a\":\"" + std::string(size - frame.size(), 'x') + "\"}";
}

class PreferencesTest : public ::testing::Test {
 protected:
  PreferencesTest() : router_(pool_, [](MainThreadTask task) { task(); }) {}

  void SetUp() override {
    root_ = fs::temp_directory_path() / ("tavro-prefs-" + std::to_string(std::random_device{}()));
    folder_ = root_ / "data" / "org.tavro.calculate";
    // The callback looks at resolveFailure_ when a command runs, so a test can set it after SetUp.
    registerPreferencesCommands(router_, [this] {
      if (resolveFailure_) throw CommandError(*resolveFailure_);
      return folder_;
    });
  }
  void TearDown() override { fs::remove_all(root_); }

  CommandOutcome call(const std::string& command, const Json& args) {
    std::optional<CommandOutcome> answer;
    // The answer is read as soon as dispatch returns, without waiting. These commands therefore
    // have to reply during the call, or the result is "no reply".
    router_.dispatch(command, args, [&answer](CommandOutcome outcome) { answer = outcome; });
    return answer.value_or(CommandOutcome::failure("no reply"));
  }
  fs::path settingsFile() const { return folder_ / "settings.json"; }
  fs::path previousFile() const {
    return root_ / "data" / "org.tavro.calculate.previous" / "settings.json";
  }

  WorkerPool pool_{1};
  CommandRouter router_;
  fs::path root_;
  fs::path folder_;
  std::optional<std::string> resolveFailure_;
};

TEST_F(PreferencesTest, NothingStoredReadsAsNull) {
  const auto outcome = call("preferences_read", Json::object());
  ASSERT_TRUE(outcome.ok()) << *outcome.error;
  // An absent file is a success with null, not an error.
  EXPECT_TRUE(outcome.value.is_null());
}

TEST_F(PreferencesTest, WriteThenReadGivesTheObjectBackFromAPrettyOwnerOnlyFile) {
  const Json settings = {{"ui", {{"language", "hr"}, {"scale", 125}}},
                         {"user", {{"name", "Ana Horvat"}, {"initials", "AH"}}},
                         {"fonts", {{"disabled", Json::array({"Comic Sans"})}}}};
  const auto written = call("preferences_write", {{"settings", settings}});
  ASSERT_TRUE(written.ok()) << *written.error;
  EXPECT_TRUE(written.value.is_null());

  const auto read = call("preferences_read", Json::object());
  ASSERT_TRUE(read.ok()) << *read.error;
  EXPECT_EQ(read.value, settings);
  // The stored text is exactly the two-space dump, so even a trailing newline would fail here.
  EXPECT_EQ(readText(settingsFile()), settings.dump(2));
  struct stat info {};
  ASSERT_EQ(::stat(settingsFile().c_str(), &info), 0);
  // The mask keeps just the permission bits. The folder did not exist before the write, so its
  // 0700 below was set by the command as well.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(folder_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(PreferencesTest, StoredFilesThatAreRefused) {
  struct Case {
    const char* what;
    std::string text;
    std::string error;  // empty: read successfully
  };
  // The first two rows sit on either side of the limit: 262144 bytes are read, 262145 are not. The
  // others are valid JSON whose top level is not an object, even when a list contains one.
  const Case cases[] = {
      {"at the size limit", objectOfSize(262144), ""},
      {"one byte over", objectOfSize(262145), "The settings file is too large."},
      {"a list", "[{\"ui\":{}}]", "Expected a JSON object for settings."},
      {"a text", "\"settings\"", "Expected a JSON object for settings."},
      {"null", "null", "Expected a JSON object for settings."},
  };
  for (const auto& c : cases) {
    writeText(settingsFile(), c.text);
    const auto outcome = call("preferences_read", Json::object());
    if (c.error.empty()) {
      EXPECT_TRUE(outcome.ok() && outcome.value.is_object()) << c.what;
    } else {
      EXPECT_EQ(outcome.error.value_or("(read)"), c.error) << c.what;
    }
  }
}

TEST_F(PreferencesTest, BrokenJsonIsReportedWithTheParsersText) {
  writeText(settingsFile(), "{\"ui\": ");
  const auto outcome = call("preferences_read", Json::object());
  ASSERT_FALSE(outcome.ok());
  // Only a part is matched, because the rest of the message is the parser's own wording.
  EXPECT_NE(outcome.error->find("parse error"), std::string::npos) << *outcome.error;
}

TEST_F(PreferencesTest, WritesThatAreRefusedLeaveTheOldFile) {
  const Json old = {{"ui", {{"language", "sl"}}}};
  // Puts known content in place, so that each refused write below can be shown to have left it
  // untouched.
  ASSERT_TRUE(call("preferences_write", {{"settings", old}}).ok());
  struct Case {
    const char* what;
    Json args;
    std::string error;
  };
  // In the "too large" row the text alone is 262144 bytes, so the quotes, key and braces around it
  // push the file over the limit.
  const Case cases[] = {
      {"a list", {{"settings", Json::array({1, 2})}}, "Expected a JSON object for settings."},
      {"null", {{"settings", nullptr}}, "Expected a JSON object for settings."},
      {"a number", {{"settings", 5}}, "Expected a JSON object for settings."},
      {"too large",
       {{"settings", {{"a", std::string(262144, 'x')}}}},
       "The settings are too large."},
      {"no settings", Json::object(),
       "invalid args `settings` for command `preferences_write`: missing required key `settings`"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(call("preferences_write", c.args).error.value_or("(written)"), c.error) << c.what;
    EXPECT_EQ(readText(settingsFile()), old.dump(2)) << c.what;
  }
}

TEST_F(PreferencesTest, AWrittenTextAtTheLimitIsAccepted) {
  // Pretty-printed {"a": "..."} is 13 bytes around the text.
  const Json settings = {{"a", std::string(262144 - 13, 'x')}};
  // Confirms that the pretty text is exactly at the limit. The compact form would be 5 bytes
  // shorter, so this case stands at the edge only when the size is measured on the text as
  // written.
  ASSERT_EQ(settings.dump(2).size(), 262144u);
  EXPECT_TRUE(call("preferences_write", {{"settings", settings}}).ok());
  EXPECT_TRUE(call("preferences_read", Json::object()).ok());
}

TEST_F(PreferencesTest, ThePreviousBuildsSettingsAreReadUntilTheFirstWrite) {
  writeText(previousFile(), R"({"ui": {"language": "hr"}})");
  auto read = call("preferences_read", Json::object());
  ASSERT_TRUE(read.ok()) << *read.error;
  EXPECT_EQ(read.value["ui"]["language"], "hr");

  ASSERT_TRUE(call("preferences_write", {{"settings", {{"ui", {{"language", "en"}}}}}}).ok());
  EXPECT_TRUE(fs::exists(settingsFile()));
  // The first write creates the current file and leaves the previous one as it was. From then on
  // the current file wins, so the next read gives "en".
  EXPECT_EQ(readText(previousFile()), R"({"ui": {"language": "hr"}})");
  read = call("preferences_read", Json::object());
  EXPECT_EQ(read.value["ui"]["language"], "en");
}

// The fallback file is held to the same rules: a bad one gives an error instead of passing for
// "nothing stored".
TEST_F(PreferencesTest, APreviousBuildsBrokenFileIsTheAnswer) {
  writeText(previousFile(), "[]");
  EXPECT_EQ(call("preferences_read", Json::object()).error, "Expected a JSON object for settings.");
}

// Both commands pass on the callback's message unchanged. The empty object is valid settings, so
// the folder is the only thing that can fail in the write.
TEST_F(PreferencesTest, AFolderResolutionFailureIsTheCommandsError) {
  resolveFailure_ = "The per-user application directory is unknown: HOME is not set.";
  EXPECT_EQ(call("preferences_read", Json::object()).error, resolveFailure_);
  EXPECT_EQ(call("preferences_write", {{"settings", Json::object()}}).error, resolveFailure_);
}

TEST(JsonFileStore, OnlyTheApplicationFolderFallsBackToThePreviousBuild) {
  const fs::path root =
      fs::temp_directory_path() / ("tavro-store-" + std::to_string(std::random_device{}()));
  // Has the same layout as a previous build's folder but another name. The read still finds
  // nothing, so the fallback depends on the folder's name and not just on a ".previous" sibling.
  writeText(root / "elsewhere.previous" / "settings.json", "{}");
  EXPECT_FALSE(readJsonObjectFile(root / "elsewhere" / "settings.json").has_value());
  fs::remove_all(root);
}

// A bare file name has an empty parent path, and it is refused instead of being written to the
// working directory.
TEST(JsonFileStore, AFileWithoutAFolderIsRefused) {
  try {
    writeJsonObjectFile("settings.json", Json::object());
    FAIL() << "no error";
  } catch (const CommandError& error) {
    EXPECT_STREQ(error.what(), "Missing settings directory.");
  }
}

TEST(JsonFileStore, AFolderInThePlaceOfTheFileFailsToPersist) {
  const fs::path root =
      fs::temp_directory_path() / ("tavro-store-" + std::to_string(std::random_device{}()));
  // A folder that is not empty stands where the file should go. The root exists, so the text can
  // be written to a temporary file and only the move into place fails.
  fs::create_directories(root / "settings.json" / "inside");
  try {
    writeJsonObjectFile(root / "settings.json", Json::object());
    // ADD_FAILURE does not leave the test as FAIL would, so the folder is still removed at the
    // end.
    ADD_FAILURE() << "no error";
  } catch (const CommandError& error) {
    // rfind with position 0 tests only for the prefix; the system's own text follows it.
    EXPECT_EQ(std::string(error.what()).rfind("failed to persist temporary file: ", 0), 0u)
        << error.what();
  }
  fs::remove_all(root);
}

}  // namespace
}  // namespace tavro::host
