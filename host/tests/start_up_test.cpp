/*
 * Checks which command-line argument is chosen as the workbook to open, and how a task runs on a
 * thread with a requested stack size. The launch tests share a fixture that builds a fresh
 * directory of small files, turns names into full paths and passes them to findLaunchFile behind a
 * program path. The remaining tests need no files: they call hasWorkbookExtension and runWithStack
 * directly.
 */
#include <gtest/gtest.h>
#include <pthread.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "tavro/host/large_stack.hpp"
#include "tavro/host/launch_file.hpp"

namespace tavro::host {
namespace {
namespace fs = std::filesystem;

class LaunchFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random suffix keeps concurrent runs from sharing a directory that TearDown deletes.
    root_ = fs::temp_directory_path() / ("tavro-launch-" + std::to_string(std::random_device{}()));
    fs::create_directories(root_ / "folder.ods");
    for (const char* name : {"report.XLSX", "marks.ods", "book.tcalc", "notes.txt"}) {
      std::ofstream(root_ / name) << "x";
    }
    fs::create_symlink(root_ / "marks.ods", root_ / "link.ods");
  }
  void TearDown() override { fs::remove_all(root_); }

  std::optional<fs::path> launch(const std::vector<std::string>& names) const {
    std::vector<std::string> paths = {"/usr/bin/tavro-calculate"};
    // An empty name stays an empty argument; joining it to root_ would pass the directory instead.
    for (const auto& name : names) paths.push_back(name.empty() ? "" : (root_ / name).string());
    std::vector<const char*> argv;
    // These pointers borrow from paths, so it must be fully built first: a later push_back could
    // reallocate and leave them dangling.
    for (const auto& path : paths) argv.push_back(path.c_str());
    return findLaunchFile(argv);
  }

  fs::path root_;
};

TEST_F(LaunchFileTest, TheFirstExistingWorkbookIsTheLaunchFile) {
  struct Case {
    std::vector<std::string> arguments;
    const char* chosen;  // nullptr: none
  };
  // Order decides among usable arguments: with missing.ods, marks.ods, book.tcalc, the first does
  // not exist, so marks.ods wins. A directory is refused despite its .ods name, and a link is
  // returned under its own path, not its target's.
  const Case cases[] = {
      {{"report.XLSX"}, "report.XLSX"},
      {{"book.tcalc", "marks.ods"}, "book.tcalc"},
      {{"missing.ods", "marks.ods", "book.tcalc"}, "marks.ods"},
      {{"folder.ods"}, nullptr},
      {{"missing.xlsx"}, nullptr},
      {{"notes.txt", ""}, nullptr},
      {{"link.ods"}, "link.ods"},
      {{}, nullptr},
  };
  for (const auto& c : cases) {
    const auto found = launch(c.arguments);
    if (c.chosen == nullptr) {
      EXPECT_FALSE(found.has_value()) << c.arguments.size() << " " << found.value_or("");
    } else {
      EXPECT_EQ(found, root_ / c.chosen);
    }
  }
}

TEST_F(LaunchFileTest, TheProgramsOwnPathIsNeverALaunchFile) {
  const std::string self = (root_ / "marks.ods").string();
  const std::vector<const char*> argv = {self.c_str()};
  EXPECT_FALSE(findLaunchFile(argv).has_value());
}

TEST_F(LaunchFileTest, ARelativePathIsMadeAbsolute) {
  const fs::path before = fs::current_path();
  fs::current_path(root_);
  const std::vector<const char*> argv = {"tavro-calculate", "marks.ods"};
  const auto found = findLaunchFile(argv);
  // The working directory is process-wide, so it is restored before the check and before TearDown
  // removes root_.
  fs::current_path(before);
  EXPECT_EQ(found, root_ / "marks.ods");
}

TEST(WorkbookExtension, IgnoresCase) {
  for (const char* name : {"a.ods", "a.ODS", "a.XlSx", "a.tcalc", "dir/a.b.TCALC"}) {
    EXPECT_TRUE(hasWorkbookExtension(name)) << name;
  }
  for (const char* name : {"a.csv", "a.ods.bak", "ods", ".ods.", "a.xls"}) {
    EXPECT_FALSE(hasWorkbookExtension(name)) << name;
  }
}

TEST(StartupStack, TheTaskRunsOnAThreadWithTheAskedStack) {
  std::size_t stack = 0;
  const bool ran = runWithStack(kStartupStackBytes, [&stack] {
    pthread_attr_t attributes;
    // A failed ASSERT returns only from this lambda; stack then stays 0 and the size check below
    // fails too.
    ASSERT_EQ(pthread_getattr_np(pthread_self(), &attributes), 0);
    pthread_attr_getstacksize(&attributes, &stack);
    pthread_attr_destroy(&attributes);
  });
  EXPECT_TRUE(ran);
  // 8 << 20 is 8388608 bytes, or 8 MiB.
  EXPECT_GE(stack, std::size_t{8} << 20);
}

TEST(StartupStack, WhatTheTaskThrowsComesBack) {
  EXPECT_THROW(runWithStack(kStartupStackBytes, [] { throw std::runtime_error("no site"); }),
               std::runtime_error);
}

TEST(StartupStack, AThreadThatCannotBeMadeIsReportedAndTheTaskNotRun) {
  bool ran = false;
  // More stack than the address space holds.
  EXPECT_FALSE(runWithStack(std::size_t{1} << 62, [&ran] { ran = true; }));
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace tavro::host
