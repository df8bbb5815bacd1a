/*
 * Forks a child per file and carries its figures back through a pipe. The parent reads until the
 * pipe closes, then collects the exit status and accepts the text only from a child that exited
 * with 0. The pipe descriptor doubles as the mark that tells a child from the parent.
 */
#include "file_isolation.hpp"

#include <errno.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace corpus {
namespace {

int tChildPipe = -1;  // the write end, in a child

}  // namespace

unsigned secondsPerFile() {
  const char* text = std::getenv("TAVRO_CORPUS_FILE_SECONDS");
  if (text == nullptr) return 600;
  char* end = nullptr;
  const unsigned long value = std::strtoul(text, &end, 10);
  // The whole text must be a number from 1 to 86399; "60s" and "0" both give 600.
  return end != text && *end == '\0' && value > 0 && value < 86400 ? unsigned(value) : 600;
}

std::optional<ChildOutcome> forkForFile(unsigned secondsPerFile) {
  int fds[2];
  if (::pipe(fds) != 0) return ChildOutcome{{}, "no pipe for its report"};
  // Output still buffered at the fork would be copied into the child and printed twice.
  std::fflush(stdout);
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return ChildOutcome{{}, "no process for its report"};
  }
  if (child == 0) {
    ::close(fds[0]);
    tChildPipe = fds[1];
    ::alarm(secondsPerFile);
    return std::nullopt;
  }
  ::close(fds[1]);
  ChildOutcome outcome;
  char buffer[65536];
  // Reads to the end before waiting: a child with more text than the pipe holds would otherwise
  // block in write while the parent waits for it.
  for (;;) {
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    outcome.totals.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  const bool clean = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (clean && !outcome.totals.empty()) return outcome;
  outcome.totals.clear();
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM)
    outcome.failure = "stopped after " + std::to_string(secondsPerFile) + " s";
  else if (WIFSIGNALED(status))
    outcome.failure = "aborted (signal " + std::to_string(WTERMSIG(status)) + ")";
  else
    outcome.failure = "ended without its figures (exit " + std::to_string(WEXITSTATUS(status)) + ")";
  return outcome;
}

bool inFileChild() { return tChildPipe >= 0; }

void finishFileChild(const std::string& totals) {
  // Needed because _exit does not flush stdio buffers.
  std::fflush(stdout);
  std::size_t sent = 0;
  while (sent < totals.size()) {
    const ssize_t n = ::write(tChildPipe, totals.data() + sent, totals.size() - sent);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ::_exit(3);
    sent += static_cast<std::size_t>(n);
  }
  ::_exit(0);
}

}  // namespace corpus
