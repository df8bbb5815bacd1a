#pragma once
// Entry points of the formula engine. Formulas are compiled once per text (cached) and the
// compiled tree is evaluated against an EvalContext.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tavro/eval_context.hpp"
#include "tavro/value.hpp"

namespace tavro {

// Nesting of parentheses, operators and calls deeper than this fails to parse ("#VALUE!").
inline constexpr int kMaxFormulaNesting = 200;
// LAMBDA calls nested this deep give "#NUM!".
inline constexpr int kMaxLambdaDepth = 250;

// A text without "=" is returned unchanged (as text). Parse failures give "#VALUE!"; a final
// range gives its start cell's value; a final LAMBDA gives "#CALC!".
Value evaluateFormula(std::string_view formula, EvalContext& ctx);
// As evaluateFormula, for a formula that fills a fixed area (an array formula of older
// workbooks): a final reference gives the array of its values.
Value evaluateArrayFormula(std::string_view formula, EvalContext& ctx);
// The same, but a final LAMBDA value is returned (detached from ctx: when it is called later
// its body reads cells through the calling context, unless bindLambdaContext gave it one).
Value evaluateFormulaValue(std::string_view formula, EvalContext& ctx);
// Gives a LAMBDA value a context that outlives the evaluation it was made in.
Value bindLambdaContext(const Value& lambda, std::shared_ptr<EvalContext> ctx);

// True when the formula (starting with "=") mentions the name as an identifier.
bool referencesDefinedName(std::string_view formula, std::string_view name);

// Syntax tree of the step-by-step trace.
struct AstNode {
  std::string
      type;  // literal, ref, range, structured, name, group, unary, percent, binary, call, omitted
  Value value;                  // literal
  std::string op;               // unary, binary
  std::string text;             // ref, range, structured: the token text
  std::string name;             // name, call
  std::string tableName, spec;  // structured
  CellPoint start, end;         // ref (start), range
  std::string sheetName;        // ref, range: as written, empty when unqualified
  bool hasSheet = false;
  uint8_t whole = 0;                                     // range: written as whole columns or rows
  std::vector<std::shared_ptr<const AstNode>> children;  // group child, unary/percent arg,
                                                         // binary left and right, call args
  AstNode() = default;
  AstNode(const AstNode&) = default;
  AstNode& operator=(const AstNode&) = default;
  ~AstNode();  // iterative, so that long operator chains cannot exhaust the stack
};

struct TraceStep {
  std::string kind;
  std::string expression;
  std::string result;
};

struct TraceResult {
  Value result;
  std::vector<TraceStep> steps;
  std::shared_ptr<const AstNode> ast;  // null when the formula has no "=" or fails to parse
  bool truncated = false;
};

TraceResult evaluateFormulaTrace(std::string_view formula, EvalContext& ctx, int maxSteps = 500);
// Prints a syntax tree back as formula text (without "=").
std::string astFormulaText(const AstNode& node);

// Display text of a value in the trace.
std::string traceDisplay(const Value& v, EvalContext& ctx);

}  // namespace tavro
