// The corpus report's command line and the files it reads: a folder searched for regular .xlsx
// files (anything else named so is skipped: a FIFO would block the read), or one such file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace corpus {

struct Arguments {
  bool showMismatches = false;
  std::filesystem::path root;
};

// Nothing when the report should run; else the exit code, after printing the usage or the error
// (0 for --help, 2 for a usage error).
std::optional<int> parseArguments(int argc, char** argv, Arguments& out);

struct Files {
  std::vector<std::filesystem::path> paths;  // sorted
  std::filesystem::path base;                // labels are relative to it
  int skipped = 0;                           // entries named .xlsx that are no regular files
};

// Nothing when `out` holds the files; else the exit code, after printing the error.
std::optional<int> findFiles(const char* program, const std::filesystem::path& root, Files& out);

}  // namespace corpus
