#pragma once
// The compiled form of a formula: a tree whose special forms and LAMBDA bodies are compiled too.

#include <memory>
#include <string>
#include <vector>

#include "tavro/functions.hpp"
#include "tavro/value.hpp"

namespace tavro {

enum class NodeKind : uint8_t {
  Literal,
  Ref,
  Range,
  Structured,
  Name,
  Group,
  Unary,
  Percent,
  Binary,
  Call,
  Omitted,
  Special,  // a special form with its compiled argument texts
  Failed,   // text that failed to parse: "#VALUE!" when evaluated
};

enum class Op : uint8_t {
  Add,
  Sub,
  Mul,
  Div,
  Pow,
  Concat,
  Eq,
  Ne,
  Lt,
  Gt,
  Le,
  Ge,
  Neg,
  Plus,
  Range,      // ":" between references that are not both plain cell references
  Intersect,  // " " between references
};

// Bits of Node::rel.
inline constexpr uint8_t kRelStartRow = 1, kRelStartCol = 2, kRelEndRow = 4, kRelEndCol = 8;

enum class SpecialForm : uint8_t {
  If,
  Let,
  Lambda,
  Row,
  Column,
  Offset,
  Indirect,
  IsBlank,
  IsFormula,
  FormulaText,
  IsRef,
  ErrorType
};

struct Node {
  NodeKind kind = NodeKind::Literal;
  Op op = Op::Add;
  SpecialForm form = SpecialForm::If;
  bool keepRef = false;         // argument of a reference-preserving call
  bool sheetMismatch = false;   // range whose two ends name different sheets
  bool namesInvalid = false;    // LET names / LAMBDA parameters that break the rules
  uint8_t rel = 0;              // Ref, Range of a shared form: coordinates that follow the cell
  Value value;                  // Literal
  RangeRef ref;                 // Ref (start), Range
  std::string text;             // token text; Name and Call: the upper-case name
  std::string tableName, spec;  // Structured
  const FunctionInfo* fn = nullptr;  // Call: the built-in, null for unknown names
  std::vector<std::unique_ptr<Node>> kids;
  std::vector<std::string> argTexts;  // Special: the raw argument texts
  std::vector<std::string> names;     // Special LET names / LAMBDA parameters (upper case)

  Node() = default;
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
  ~Node();  // iterative, so that long operator chains cannot exhaust the stack
};

std::string_view opText(Op op);

}  // namespace tavro
