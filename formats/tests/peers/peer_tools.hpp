#pragma once
// Running the independent spreadsheet programs that read our files in tests, and reading the
// comma-separated text they write.

#include <optional>
#include <string>
#include <vector>

namespace tavro::formats::testing {

// The full path of a program found on PATH.
std::optional<std::string> findProgram(const std::string& name);

// Runs the program with the arguments as given (no shell) and returns its exit status, or -1
// when it could not be started or did not exit normally.
int runProgram(const std::vector<std::string>& argv);

using CsvRows = std::vector<std::vector<std::string>>;

// Quoted fields, doubled quotes and line breaks inside quotes; CRLF or LF line ends.
CsvRows parseCsv(const std::string& text);

std::optional<std::string> readTextFile(const std::string& path);

}  // namespace tavro::formats::testing
