/*
 * Turns the command line into settings, then turns the chosen path into a sorted list of workbooks
 * plus the folder their labels are cut from. The caller runs the two steps in that order, passing
 * on the root the first one stored. Both print their own messages, so the caller has only to
 * return the code it is handed.
 */
#include "corpus_files.hpp"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <system_error>

namespace corpus {
namespace {

void printUsage(std::FILE* to, const char* program) {
  std::fprintf(to,
               "usage: %s [--mismatches] PATH\n"
               "  PATH          a folder of .xlsx files saved by Excel (searched recursively),\n"
               "                or one such file\n"
               "  --mismatches  list every formula whose result differs from Excel's\n"
               "  --help        print this text\n",
               program);
}

}  // namespace

std::optional<int> parseArguments(int argc, char** argv, Arguments& out) {
  bool haveRoot = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Arguments are taken from left to right: "--help" after an unknown option is not reached, and
    // the result is 2.
    if (arg == "--help" || arg == "-h") {
      printUsage(stdout, argv[0]);
      return 0;
    }
    if (arg == "--mismatches") {
      out.showMismatches = true;
    } else if (arg.starts_with("-") || haveRoot) {
      std::fprintf(stderr, "%s: unexpected argument '%s'\n", argv[0], argv[i]);
      printUsage(stderr, argv[0]);
      return 2;
    } else {
      out.root = std::filesystem::path(arg);
      haveRoot = true;
    }
  }
  if (!haveRoot) {
    printUsage(stderr, argv[0]);
    return 2;
  }
  return std::nullopt;
}

std::optional<int> findFiles(const char* program, const std::filesystem::path& root, Files& out) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status rootStatus = fs::status(root, ec);
  if (ec || !fs::exists(rootStatus)) {
    std::fprintf(stderr, "%s: %s: no such file or folder\n", program, root.c_str());
    return 2;
  }
  if (fs::is_regular_file(rootStatus)) {
    if (root.extension() != ".xlsx") {
      std::fprintf(stderr, "%s: %s: not an .xlsx file\n", program, root.c_str());
      return 2;
    }
    // For "data/a.xlsx" the base is "data", which makes the label plain "a.xlsx".
    out.base = root.parent_path();
    out.paths.push_back(root);
    return std::nullopt;
  }
  if (!fs::is_directory(rootStatus)) {
    std::fprintf(stderr, "%s: %s: not a folder or a regular file\n", program, root.c_str());
    return 2;
  }
  out.base = root;
  fs::recursive_directory_iterator walk(root, fs::directory_options::skip_permission_denied, ec);
  // A failing increment sets ec, so the check after the loop can tell a broken walk from a
  // finished one.
  for (; !ec && walk != fs::recursive_directory_iterator(); walk.increment(ec)) {
    if (walk->path().extension() != ".xlsx") continue;
    // Kept apart from ec, so a dangling link is counted as skipped and does not end the walk.
    std::error_code statusError;
    const fs::file_status status = walk->status(statusError);
    if (!statusError && fs::is_regular_file(status))
      out.paths.push_back(walk->path());
    else
      ++out.skipped;
  }
  if (ec) {
    std::fprintf(stderr, "%s: %s: %s\n", program, root.c_str(), ec.message().c_str());
    return 1;
  }
  // Directory order is unspecified; sorting keeps the report's rows in the same order between
  // runs.
  std::sort(out.paths.begin(), out.paths.end());
  return std::nullopt;
}

}  // namespace corpus
