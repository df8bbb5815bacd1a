#pragma once
// Recursive-descent parser. In compile mode special forms and reference-preserving calls cut
// their argument texts raw and compile each; in tree mode (the trace) every call is ordinary.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formula/ast.hpp"
#include "formula/tokenizer.hpp"

namespace tavro {

struct ParseOutcome {
  std::unique_ptr<Node> node;  // null on failure
  std::string error;           // the failure message
};

// Shared compiles as Compile does and also marks which reference coordinates are relative, so
// that one tree serves every cell whose formula differs only by where it was copied.
enum class ParseMode : uint8_t { Compile, Tree, Shared };

// Parses a whole text (a formula without its "=").
ParseOutcome parseFormulaText(std::string_view text, ParseMode mode, int depth = 0);

// Cuts the raw argument texts of a call whose "(" ends just before `start`. Returns false when
// the text ends first; `after` is the position after the closing ")".
bool cutRawArguments(std::string_view src, size_t start, std::vector<std::string_view>& args,
                     size_t& after);

// A LET name or LAMBDA parameter: letter or "_" then letters, digits, "_" or ".", and not a
// cell reference.
bool isValidLocalName(std::string_view upperName);

// Parses and caches compiled formulas by text.
struct CompiledFormula {
  std::unique_ptr<Node> root;  // null when the text fails to parse
  std::string error;
};
std::shared_ptr<const CompiledFormula> compileCached(std::string_view text);
// Compiles in Shared mode, uncached: the caller keeps the tree with the cell it was compiled at.
std::shared_ptr<const CompiledFormula> compileShared(std::string_view text);

// Which coordinates of one reference token ("B$2", "Sheet1!$A3") are relative: kRelStartRow
// and kRelStartCol bits.
uint8_t relativeParts(std::string_view refText);

}  // namespace tavro
