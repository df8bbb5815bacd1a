#pragma once
// Formulas copied from one another differ only in their relative references. Such formulas get
// the same key here, so one compiled tree can serve all of them.

#include <optional>
#include <string>
#include <string_view>

namespace tavro {

// The key of a formula text (without its "=") at a cell: the text with every reference
// replaced by its absolute parts and its offsets from the cell. Nothing when the formula must
// keep a tree of its own (it makes LAMBDA values, which may run later from another cell).
std::optional<std::string> sharedFormKey(std::string_view text, int row, int col);
// The same key found through the tokenizer, for any text (plain formulas take a quicker path).
std::optional<std::string> sharedFormKeyByTokens(std::string_view text, int row, int col);

struct Node;
// Which cells evaluating a tree reads, whatever the values it meets.
enum class ReadSet {
  // Always the same cells: every reference is to one cell and is read as it is, with no
  // branching, names, tables, or functions given whole ranges or references.
  Fixed,
  // As Fixed, but functions are also given written ranges: they read within what they read
  // before, or stop early and read less (a lookup reads its answer inside its table).
  Bounded,
  // Anything else: branches, references made or kept by functions, names, tables.
  Varying,
};
ReadSet readSetOf(const Node& root);

}  // namespace tavro
