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

struct Node;
// True when evaluating the tree reads the same cells whatever the values it meets: every
// reference is to one cell and is read as it is, with no branching, names, tables, or
// functions given whole ranges or references (which may stop early or pick cells by value).
bool readsAreFixed(const Node& root);

}  // namespace tavro
