#pragma once
// Evaluates compiled formula trees.

#include <span>

#include "formula/ast.hpp"
#include "formula/scope.hpp"

namespace tavro {

// Evaluation frames nested deeper than this give "#NUM!" instead of exhausting the stack
// (LAMBDA recursion normally stops earlier, at kMaxLambdaDepth).
inline constexpr int kMaxEvalFrames = 4000;

class Interpreter {
 public:
  Value eval(const Node& node, Scope& scope);
  // A single reference (inside any parentheses) as a one-cell range, else the plain value.
  Value evalKeepRef(const Node& node, Scope& scope);
  Value invokeLambda(const Lambda& lambda, std::span<const Value> args, Scope& caller);
  Value applyBinary(Op op, const Value& a, const Value& b, Scope& scope);
  Value applyUnary(Op op, const Value& a, Scope& scope);
  Value applyPercent(const Value& a, Scope& scope);
  // How far the cell being evaluated is from the cell a shared tree was compiled at.
  void setShift(int32_t rows, int32_t cols) {
    shiftRow_ = rows;
    shiftCol_ = cols;
  }

 private:
  Value evalNode(const Node& node, Scope& scope);
  Value evalBinaryChain(const Node& node, Scope& scope);
  // An operand of operator `op`: a comparison or a concatenation sees an empty cell as blank.
  Value evalOperand(const Node& node, Op op, Scope& scope);
  // A cell reference read with an empty cell as blank; other nodes evaluated as usual.
  Value evalBlankAware(const Node& node, Scope& scope);
  Value evalReferenceOp(const Node& node, Scope& scope);
  Value referenceOperand(const Node& node, Scope& scope);
  Value wholeRange(const Node& node, Scope& scope);
  Value evalCall(const Node& node, Scope& scope);
  Value evalOperatorCall(const Node& node, Scope& scope);
  Value evalSpecial(const Node& node, Scope& scope);
  Value evalIf(const Node& node, Scope& scope);
  Value evalIfOverArray(const Node& node, const Array& cond, Scope& scope);
  Value evalLet(const Node& node, Scope& scope);
  Value evalLambda(const Node& node, Scope& scope);
  Value evalRowColumn(const Node& node, Scope& scope, bool row);
  Value evalOffset(const Node& node, Scope& scope);
  Value evalIndirect(const Node& node, Scope& scope);
  Value evalInspect(const Node& node, Scope& scope);
  Value evalErrorType(const Node& node, Scope& scope);

  RangeRef refOfNode(const Node& n) const;

  int frames_ = 0;
  int32_t shiftRow_ = 0, shiftCol_ = 0;
};

// The reference operators ":" (Op::Range) and " " (Op::Intersect) over two evaluated operands.
Value referenceOperator(Op op, const Value& a, const Value& b);

struct CompiledFormula;
// Evaluates a tree compiled in Shared mode for a cell `shiftRow`/`shiftCol` away from the cell
// it was compiled at; the result is final, as evaluateFormula's.
Value evaluateShared(const std::shared_ptr<const CompiledFormula>& compiled, EvalContext& ctx,
                     int32_t shiftRow, int32_t shiftCol);

// Reads an R1C1 reference text relative to a cell; nothing when it is not one.
std::optional<RangeRef> readR1C1(std::string_view text, int32_t baseRow, int32_t baseCol);

// The keep-alive owner of a compiled tree is passed along so that LAMBDA values can hold it.
void setCompileOwner(std::shared_ptr<const void> owner);

}  // namespace tavro
