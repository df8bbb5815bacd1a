// Runs the report of each file in a child process, so that a file that aborts, crashes or runs
// past its time loses only its own figures. The child goes on with the caller's code for that
// one file, then sends the running totals back as text and ends; the parent takes them over.
#pragma once

#include <optional>
#include <string>

namespace corpus {

struct ChildOutcome {
  std::string totals;   // what the child sent; empty when it sent nothing
  std::string failure;  // why it ended without sending, when it did
};

// 600, or TAVRO_CORPUS_FILE_SECONDS when it names a positive whole number (tests shorten it).
unsigned secondsPerFile();

// In the parent: waits for the child and answers what it sent. In the child: nothing (the caller
// goes on with the file). A fork that fails answers the failure.
std::optional<ChildOutcome> forkForFile(unsigned secondsPerFile);
// True in a child made by forkForFile.
bool inFileChild();
// Sends the totals to the parent and ends the child.
[[noreturn]] void finishFileChild(const std::string& totals);

}  // namespace corpus
