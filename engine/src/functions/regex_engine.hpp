#pragma once
// A small backtracking regular-expression engine with groups, named groups, classes, anchors,
// lookaround, lazy quantifiers and back-references. It runs the same natively and in
// WebAssembly, uses an explicit stack instead of recursion, and stops with `Budget` when a
// match takes more steps than it was given.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::regex {

struct Program;

enum class Status { Match, NoMatch, Budget };

struct Match {
  size_t start = 0, end = 0;                 // code-point positions in the text
  std::vector<long> groups;                  // start, end per group (-1 when unmatched)
};

class Regex {
 public:
  // Compiles a pattern; ok() is false for invalid syntax or a program that would be too large.
  Regex(std::u32string_view pattern, bool ignoreCase);
  ~Regex();
  Regex(Regex&&) noexcept;
  bool ok() const { return program_ != nullptr; }
  size_t groupCount() const;
  // The number of the named group, or -1.
  long groupNumber(std::u32string_view name) const;

  // Searches text from position `from`; `steps` is the budget left, reduced by the work done.
  Status search(std::u32string_view text, size_t from, Match& out, long& steps) const;

 private:
  std::unique_ptr<Program> program_;
};

// Lower-case mapping used for case-insensitive matching.
char32_t foldCase(char32_t c);

}  // namespace tavro::regex
