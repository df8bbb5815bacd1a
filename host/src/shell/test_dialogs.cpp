/*
 * Plays the user's part in file dialogs from a script file named by an environment variable. The
 * dialog functions built here keep their own copy of that file's name, and both open and save go
 * through one helper that takes the first line off the file, so their answers come from a single
 * shared sequence.
 */
#include "test_dialogs.hpp"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

namespace tavro::host::shell {
namespace fs = std::filesystem;

namespace {

// Held over the whole read and rewrite, so two dialogs on different threads cannot take the same
// line.
std::mutex answering;

std::optional<fs::path> nextAnswer(const std::string& file, const char* dialog) {
  const std::lock_guard lock(answering);
  std::ifstream in(file);
  std::stringstream all;
  all << in.rdbuf();
  in.close();
  std::string text = all.str();
  const auto end = text.find('\n');
  std::string line = text.substr(0, end);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // With "a\nb\n" the break is at 1: the answer is "a" and "b\n" is written back. Without a break
  // the whole text was the answer and the file is left empty.
  std::ofstream(file, std::ios::trunc) << (end == std::string::npos ? "" : text.substr(end + 1));
  std::fprintf(stderr, "tavro-calculate: test %s dialog answered %s\n", dialog,
               line.empty() ? "(nothing: cancel)" : line.c_str());
  if (line.empty() || line == "cancel") return std::nullopt;
  return fs::path(line);
}

}  // namespace

std::optional<std::string> testDialogAnswers() {
  const char* file = std::getenv("TAVRO_TEST_DIALOGS");
  if (file == nullptr || *file == '\0') return std::nullopt;
  return std::string(file);
}

files::OpenDialog testOpenDialog(std::string answers) {
  return [answers]() { return nextAnswer(answers, "open"); };
}

files::SaveDialog testSaveDialog(std::string answers) {
  return [answers](const files::SaveDialogRequest& request) {
    std::fprintf(stderr, "tavro-calculate: test save dialog for %s (%s)\n",
                 request.suggestedName.c_str(), request.filterName.c_str());
    return nextAnswer(answers, "save");
  };
}

}  // namespace tavro::host::shell
