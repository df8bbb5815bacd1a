/*
 * Checks the atomic file writer and folder creation against a real file system. Fixture tests work
 * in a folder of their own that is removed afterwards, and look at three things: the content, the
 * permission bits, and the names left in the folder, which would show a forgotten temporary file.
 * The last test forks real writers and kills them partway, to show that the target's name only
 * ever stands for complete content.
 */
#include "tavro/host/atomic_file.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tavro/host/command_error.hpp"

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

// lstat looks at the entry itself, not at what a link points to. The mask drops the file type and
// keeps the permission bits with setuid, setgid and sticky, so an unexpected special bit fails a
// comparison too.
unsigned modeOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory iteration has no fixed order; sorting lets the tests compare with a plain list.
  std::sort(names.begin(), names.end());
  return names;
}

class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random number keeps test processes running side by side out of each other's folders.
    root_ = fs::temp_directory_path() / ("tavro-atomic-" + std::to_string(std::random_device{}()));
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path root_;
};

TEST_F(AtomicFileTest, ReplacesTheTargetAndLeavesNoTemporaryFile) {
  const fs::path target = root_ / "book.tcalc";
  EXPECT_EQ(writeFileAtomically(target, "first", FileAccess::kUser), WriteResult::kWritten);
  EXPECT_EQ(writeFileAtomically(target, "second", FileAccess::kUser), WriteResult::kWritten);
  EXPECT_EQ(readText(target), "second");
  EXPECT_EQ(namesIn(root_), std::vector<std::string>{"book.tcalc"});
}

TEST_F(AtomicFileTest, PerUserFilesAreOwnerOnlyInOwnerOnlyFolders) {
  const mode_t previous = ::umask(0);  // the widest umask: the modes must not follow it
  const fs::path folder = root_ / "data" / "org.tavro.calculate";
  createFolders(folder, FileAccess::kOwnerOnly);
  writeFileAtomically(folder / "settings.json", "{}", FileAccess::kOwnerOnly);
  ::umask(previous);
  // Both levels were missing, so the parent made on the way must be as private as the last folder.
  // The umask is process-wide and is already put back before these checks.
  EXPECT_EQ(modeOf(root_ / "data"), 0700u);
  EXPECT_EQ(modeOf(folder), 0700u);
  EXPECT_EQ(modeOf(folder / "settings.json"), 0600u);
}

TEST_F(AtomicFileTest, AReplacedFileKeepsItsPermissions) {
  const fs::path target = root_ / "private.tcalc";
  writeFileAtomically(target, "first", FileAccess::kUser);
  ::chmod(target.c_str(), 0640);
  writeFileAtomically(target, "second", FileAccess::kUser);
  // The second write has to carry over the mode set by chmod between the writes, not give the file
  // a fresh default one.
  EXPECT_EQ(modeOf(target), 0640u);
  EXPECT_EQ(readText(target), "second");
}

TEST_F(AtomicFileTest, ExistingFoldersKeepTheirPermissions) {
  fs::create_directories(root_ / "shared");
  ::chmod((root_ / "shared").c_str(), 0755);
  // Only `mine` is missing here, so only it may get the owner-only mode; `shared` was there before
  // and stays 0755.
  createFolders(root_ / "shared" / "mine", FileAccess::kOwnerOnly);
  EXPECT_EQ(modeOf(root_ / "shared"), 0755u);
  EXPECT_EQ(modeOf(root_ / "shared" / "mine"), 0700u);
}

TEST_F(AtomicFileTest, AFolderInThePathThatIsAFileIsAnError) {
  std::ofstream(root_ / "plain") << "x";
  EXPECT_THROW(createFolders(root_ / "plain" / "sub", FileAccess::kOwnerOnly), CommandError);
}

TEST_F(AtomicFileTest, NoReplaceKeepsAFileThatAppearedMeanwhile) {
  const fs::path target = root_ / "identity.json";
  std::ofstream(target) << "theirs";
  // Losing to an existing file is reported as a result, not thrown, so a caller can go on with the
  // file that won.
  EXPECT_EQ(writeFileAtomically(target, "mine", FileAccess::kOwnerOnly, Placement::kNoReplace),
            WriteResult::kTargetExists);
  EXPECT_EQ(readText(target), "theirs");
  // The refused write must also clean up after itself: its temporary file would show up here as a
  // second name.
  EXPECT_EQ(namesIn(root_), std::vector<std::string>{"identity.json"});

  const fs::path fresh = root_ / "new.json";
  EXPECT_EQ(writeFileAtomically(fresh, "mine", FileAccess::kOwnerOnly, Placement::kNoReplace),
            WriteResult::kWritten);
  EXPECT_EQ(readText(fresh), "mine");
}

TEST_F(AtomicFileTest, FailuresLeaveTheOldFileAndNoTemporaryFile) {
  // The target is a folder that is not empty: the final move fails.
  fs::create_directories(root_ / "taken" / "inside");
  try {
    writeFileAtomically(root_ / "taken", "data", FileAccess::kUser);
    FAIL() << "no error";
  } catch (const CommandError& error) {
    // rfind with position 0 can only match at the start, so this checks that the message begins
    // with the prefix.
    EXPECT_EQ(std::string(error.what()).rfind(kPersistFailurePrefix, 0), 0u) << error.what();
  }
  EXPECT_EQ(namesIn(root_), std::vector<std::string>{"taken"});

  // No folder to put the temporary file in.
  EXPECT_THROW(writeFileAtomically(root_ / "missing" / "a.json", "{}", FileAccess::kOwnerOnly),
               CommandError);
  // The writer does not create missing parent folders; that is left to createFolders.
  EXPECT_FALSE(fs::exists(root_ / "missing"));
}

// The accepted form is ".tmp" and six letters or digits. The refused names are one character
// short, one too long, without the leading dot but of the right length, with a hyphen among the
// six, and an ordinary file name.
TEST(TemporaryFileName, HasTheHelpersForm) {
  EXPECT_TRUE(isTemporaryFileName(".tmpAb3xYz"));
  for (const char* name :
       {".tmpAb3xY", ".tmpAb3xYz1", "tmpAb3xYzz", ".tmpAb-xYz", "settings.json"}) {
    EXPECT_FALSE(isTemporaryFileName(name)) << name;
  }
}

// A writer killed at any moment leaves the old file whole or the new one whole, and whatever
// else it leaves behind has the temporary name, never the target's.
TEST_F(AtomicFileTest, AWriterKilledMidWriteLeavesTheOldFileIntact) {
  const fs::path target = root_ / "settings.json";
  const std::string oldText = "{\n  \"ui\": {\n    \"language\": \"hr\"\n  }\n}";
  writeFileAtomically(target, oldText, FileAccess::kOwnerOnly);

  int killedMidWrite = 0;
  // Whether the kill lands mid-write is a race, so there are up to five attempts, ending early
  // once two have left the old text in place.
  for (int attempt = 0; attempt < 5 && killedMidWrite < 2; ++attempt) {
    // 64 MiB takes long enough to write for the polling below to notice it. Each attempt uses its
    // own letter, so its bytes cannot be mistaken for those of an earlier one.
    const std::string newText(std::size_t{64} << 20, static_cast<char>('a' + attempt));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit on both paths, so it never runs the test framework's
    // remaining code or flushes stdio buffers copied from the parent.
    if (child == 0) {
      try {
        writeFileAtomically(target, newText, FileAccess::kOwnerOnly);
      } catch (...) {
        ::_exit(2);
      }
      ::_exit(0);
    }
    // Kill it as soon as its temporary file holds some of the new bytes.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool seen = false;
    while (!seen && std::chrono::steady_clock::now() < deadline) {
      for (const auto& entry : fs::directory_iterator(root_)) {
        // The temporary file may be renamed between the listing and the size query. file_size then
        // sets `ec` and returns the largest value, which would pass the "> 0" test by itself,
        // hence the check of `ec` after it.
        std::error_code ec;
        if (isTemporaryFileName(entry.path().filename().string()) &&
            fs::file_size(entry.path(), ec) > 0 && !ec) {
          seen = true;
        }
      }
      if (::waitpid(child, nullptr, WNOHANG) == child) break;  // finished first: try again
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);

    const std::string now = readText(target);
    if (now == oldText) {
      ++killedMidWrite;
    } else {
      ASSERT_EQ(now.size(), newText.size()) << "a partly written file took the target's name";
      ASSERT_EQ(now, newText);
      // The writer finished before the kill. The old text is put back so that the next attempt
      // starts from the same state.
      writeFileAtomically(target, oldText, FileAccess::kOwnerOnly);
    }
    for (const auto& name : namesIn(root_)) {
      EXPECT_TRUE(name == "settings.json" || isTemporaryFileName(name)) << name;
      // A leftover from this attempt would satisfy the next attempt's polling at once, and its
      // writer would be killed before writing anything.
      if (name != "settings.json") fs::remove(root_ / name);
    }
  }
  // Without this the test could pass with every writer finishing in time, having shown nothing
  // about interruption.
  EXPECT_GE(killedMidWrite, 1) << "the writer was never caught in the middle";
  EXPECT_EQ(readText(target), oldText);
}

}  // namespace
}  // namespace tavro::host
