/*
 * Evaluates compiled formula trees to values. The entry points near the end fetch or receive a
 * tree, record it in tCompileOwner, open an EvalBudget and a root Scope, and call
 * Interpreter::eval, which checks frames, stack and steps before evalNode chooses the work by node
 * kind and recurses through eval. References travel as RangeRef for as long as possible:
 * evalKeepRef hands on a reference where eval would read the cell. A LAMBDA value carries its
 * defining scope and shared ownership of its tree, and invokeLambda runs the body in a new Scope.
 * Code that starts on another tree must swap tCompileOwner and put the old one back. finishValue
 * turns the final value into something a cell can hold.
 */
#include "formula/interpreter.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "formula/eval_budget.hpp"
#include "formula/parser.hpp"
#include "tavro/address.hpp"
#include "tavro/coerce.hpp"
#include "tavro/formula.hpp"
#include "tavro/text_case.hpp"

namespace tavro {

namespace {

// Owner of the tree being evaluated on this thread. evalLambda copies it into each LAMBDA it
// makes, so that the body's nodes stay valid for as long as the LAMBDA lives, even after the
// evaluation has ended.
thread_local std::shared_ptr<const void> tCompileOwner;

// Counts the open eval calls. The destructor takes the count back on each return path, so an early
// error return cannot leave frames_ too high.
struct FrameGuard {
  explicit FrameGuard(int& f) : f_(f) { ++f_; }
  ~FrameGuard() { --f_; }
  int& f_;
};

// Parentheses do not change which reference is meant: ((A1)) peels down to the Ref node of A1. The
// result points into the tree and copies nothing.
const Node& peelGroups(const Node& node) {
  const Node* n = &node;
  while (n->kind == NodeKind::Group) n = n->kids[0].get();
  return *n;
}

// Turns an overflow or an undefined result into an error: 1E308*10 is infinite and becomes
// "#NUM!".
Value numberResult(double d) {
  if (!std::isfinite(d)) return makeError(ErrorCode::Num);
  return d;
}

// Errors go ahead of conversions, the left one first: "x"+#N/A gives "#N/A", because both operands
// are tested for errors before the text is converted.
Value arithmetic(Op op, const Value& a, const Value& b) {
  if (isError(a)) return a;
  if (isError(b)) return b;
  NumberOrError x = toNumberOrError(a);
  if (!x.ok()) return *x.error;
  NumberOrError y = toNumberOrError(b);
  if (!y.ok()) return *y.error;
  switch (op) {
    case Op::Add:
      return numberResult(x.number + y.number);
    case Op::Sub:
      return numberResult(x.number - y.number);
    case Op::Mul:
      return numberResult(x.number * y.number);
    case Op::Div:
      if (y.number == 0) return makeError(ErrorCode::Div0);
      return numberResult(x.number / y.number);
    // Power. 0^-1 is infinite and (-8)^0.5 is not a number, so numberResult makes both "#NUM!".
    default:
      return numberResult(std::pow(x.number, y.number));
  }
}

Value comparison(Op op, const Value& a, const Value& b) {
  if (isError(a)) return a;
  if (isError(b)) return b;
  int c = compareValues(a, b);
  switch (op) {
    case Op::Eq:
      return c == 0;
    case Op::Ne:
      return c != 0;
    case Op::Lt:
      return c < 0;
    case Op::Gt:
      return c > 0;
    case Op::Le:
      return c <= 0;
    default:
      return c >= 0;
  }
}

// Longest text "&" may build, as for the text functions and the file formats; repeated
// doubling would otherwise exhaust memory.
constexpr size_t kMaxConcatLength = 32767;

// The limit counts UTF-16 units, not bytes: 20,000 characters of three bytes each are 60,000
// bytes, which triggers the count, but they pass with 20,000 units.
Value concatenate(const Value& a, const Value& b) {
  std::string out;
  appendText(out, a);
  appendText(out, b);
  // UTF-8 is never shorter than UTF-16, so short texts skip the count.
  if (out.size() > kMaxConcatLength && utf16Length(out) > kMaxConcatLength)
    return makeError(ErrorCode::Value);
  return out;
}

// The rule for one pair of single values. applyBinary hands it to elementwise, so arrays and
// ranges are not dealt with here.
Value applyScalarBinary(Op op, const Value& a, const Value& b) {
  switch (op) {
    case Op::Concat:
      return concatenate(a, b);
    case Op::Eq:
    case Op::Ne:
    case Op::Lt:
    case Op::Gt:
    case Op::Le:
    case Op::Ge:
      return comparison(op, a, b);
    default:
      return arithmetic(op, a, b);
  }
}

// Unary plus converts as well: the result is a number or the conversion's error, not the operand
// as it stood.
Value negateOrKeep(Op op, const Value& v) {
  NumberOrError n = toNumberOrError(v);
  if (!n.ok()) return *n.error;
  return op == Op::Neg ? Value(-n.number) : Value(n.number);
}

Value percentOf(const Value& v) {
  NumberOrError n = toNumberOrError(v);
  if (!n.ok()) return *n.error;
  return numberResult(n.number / 100);
}

}  // namespace

// One tree can serve many cells. The shift moves just the corners flagged as relative: with a
// shift of 2 rows, A1 becomes A3 while $A$1 stays. The result is not checked against the sheet's
// edges here; wholeRange does that for its own case.
RangeRef Interpreter::refOfNode(const Node& n) const {
  if (!n.rel) return n.ref;
  RangeRef r = n.ref;
  if (n.rel & kRelStartRow) r.start.row += shiftRow_;
  if (n.rel & kRelStartCol) r.start.col += shiftCol_;
  if (n.rel & kRelEndRow) r.end.row += shiftRow_;
  if (n.rel & kRelEndCol) r.end.col += shiftCol_;
  return r;
}

// Replaces the owner without saving the earlier one, unlike runCompiled and invokeLambda, which
// restore it.
void setCompileOwner(std::shared_ptr<const void> owner) {
  tCompileOwner = std::move(owner);
}

// The gate for recursion: subexpressions come back through here, so the limits hold for the whole
// tree. Nesting too deep gives "#NUM!", too much work "#CALC!".
Value Interpreter::eval(const Node& node, Scope& scope) {
  FrameGuard g(frames_);
  if (frames_ > kMaxEvalFrames) return makeError(ErrorCode::Num);
  // The first frame and every 16th: no 16 frames come near the margin left below 4 MB.
  if ((frames_ & 15) == 1 && evalStackTooDeep()) return makeError(ErrorCode::Num);
  // Once this fails, the exhausted flag makes each later step fail too, so the remaining
  // evaluation unwinds quickly. runCompiled reads the same flag at the end.
  if (!spendEvalStep()) return makeError(ErrorCode::Calc);
  return evalNode(node, scope);
}

// For places that need to know which cells are meant. A single cell comes back as a RangeRef
// without being read and without spending a step; other nodes go through eval, where ranges and
// OFFSET already give a RangeRef.
Value Interpreter::evalKeepRef(const Node& node, Scope& scope) {
  const Node& n = peelGroups(node);
  if (n.kind == NodeKind::Ref) return refOfNode(n);
  return eval(n, scope);
}

// Meant to be reached through eval; calling it directly would skip the frame, stack and step
// checks for that node.
Value Interpreter::evalNode(const Node& node, Scope& scope) {
  switch (node.kind) {
    case NodeKind::Literal:
      if (const double* d = std::get_if<double>(&node.value)) return *d;
      return node.value;
    case NodeKind::Failed:
      return makeError(ErrorCode::Value);
    case NodeKind::Omitted:
      return Omitted{};
    case NodeKind::Ref:
      if (node.keepRef) return refOfNode(node);
      // A Ref node is one cell, so shifting its start corner is enough and no RangeRef has to be
      // built for the read.
      if (node.rel)
        return scope.getCellValue(node.ref.start.row + (node.rel & kRelStartRow ? shiftRow_ : 0),
                                  node.ref.start.col + (node.rel & kRelStartCol ? shiftCol_ : 0),
                                  node.ref.sheetName());
      return scope.getCellValue(node.ref.start.row, node.ref.start.col, node.ref.sheetName());
    case NodeKind::Range:
      if (node.sheetMismatch) return makeError(ErrorCode::Ref);
      if (node.ref.whole) return wholeRange(node, scope);
      return refOfNode(node);
    case NodeKind::Structured:
      return scope.resolveStructuredReference(node.tableName, node.spec);
    case NodeKind::Name: {
      auto v = scope.resolveName(node.text);
      if (!v) return makeError(ErrorCode::Name);
      return std::move(*v);
    }
    case NodeKind::Group:
      if (node.keepRef) return evalKeepRef(node, scope);
      return eval(*node.kids[0], scope);
    case NodeKind::Unary:
      return applyUnary(node.op, eval(*node.kids[0], scope), scope);
    case NodeKind::Percent:
      return applyPercent(eval(*node.kids[0], scope), scope);
    case NodeKind::Binary:
      // These two work on the references themselves. In a chain their operands would be read as
      // cell values first.
      if (node.op == Op::Range || node.op == Op::Intersect) return evalReferenceOp(node, scope);
      return evalBinaryChain(node, scope);
    case NodeKind::Call:
      return evalCall(node, scope);
    case NodeKind::Special:
      return evalSpecial(node, scope);
  }
  return makeError(ErrorCode::Value);
}

// A reference to an empty cell reads 0 in general, but a comparison or a concatenation sees
// it as blank: for an empty A1, =A1="" is TRUE and =A1&"x" is "x" (and =A1=0 stays TRUE).
Value Interpreter::evalOperand(const Node& node, Op op, Scope& scope) {
  const bool blankAware = op == Op::Concat || op == Op::Eq || op == Op::Ne || op == Op::Lt ||
                          op == Op::Gt || op == Op::Le || op == Op::Ge;
  return blankAware ? evalBlankAware(node, scope) : eval(node, scope);
}

// Reads the cell the ordinary way and looks closer only when the answer is 0, which an empty cell
// and a stored 0 share. For an empty A1, the first read gives 0, the raw record shows no stored
// value, and the dense read supplies the blank.
Value Interpreter::evalBlankAware(const Node& node, Scope& scope) {
  if (node.kind != NodeKind::Ref || node.keepRef) return eval(node, scope);
  // Only a 0 can be an empty cell: anything else is the cell's value as it is.
  Value v = eval(node, scope);
  if (const double* d = std::get_if<double>(&v); !d || *d != 0) return v;
  RangeRef one = refOfNode(node);
  // Asks for exactly one cell, whatever the end corner holds.
  one.end = one.start;
  // A stored 0 (the usual case) needs no second reading.
  const RawCell raw = scope.getCellRaw(one.start.row, one.start.col, one.sheetName());
  if (raw.kind == RawCell::Kind::Record && !isBlank(raw.value)) return v;
  // This reading can fail or bring nothing back: its error is passed on, and with no values the 0
  // from the first reading stands.
  RangeRead read = scope.getDenseRangeValues(one, true);
  if (!read.ok()) return *read.error;
  if (read.values.empty()) return v;
  return std::move(read.values[0]);
}

// Left-associative chains are walked iteratively: a long sum of terms does not nest frames.
Value Interpreter::evalBinaryChain(const Node& node, Scope& scope) {
  // Power stays out of the walk below. Both operands are evaluated by recursion and with the plain
  // reading, where an empty cell counts as 0.
  if (node.op == Op::Pow) {
    Value a = eval(*node.kids[0], scope);
    Value b = eval(*node.kids[1], scope);
    return applyBinary(node.op, a, b, scope);
  }
  // Short chains, the common case, need no allocation.
  constexpr std::size_t kInline = 16;
  std::array<const Node*, kInline> inlineSpine;
  std::vector<const Node*> longSpine;
  std::size_t count = 0;
  const Node* n = &node;
  // Goes down the left operands and notes each operator, outermost first. For 1+2-3 the spine is
  // "-", "+" and n ends at the literal 1. A parenthesised part is a Group node, so it ends the
  // walk and is evaluated as an operand.
  while (n->kind == NodeKind::Binary && n->op != Op::Pow && n->op != Op::Range &&
         n->op != Op::Intersect) {
    if (count < kInline) {
      inlineSpine[count] = n;
    } else {
      // Happens once, at the 17th operator: the first 16 move over, and from then on longSpine
      // holds the whole spine.
      if (longSpine.empty()) longSpine.assign(inlineSpine.begin(), inlineSpine.end());
      longSpine.push_back(n);
    }
    ++count;
    n = n->kids[0].get();
  }
  // count is at least 1 here, since evalNode keeps ":" and " " away and power has returned above;
  // spine[count - 1] therefore exists.
  const Node* const* spine = count <= kInline ? inlineSpine.data() : longSpine.data();
  // The leftmost operand belongs to the innermost operator, so that operator decides whether an
  // empty cell is seen as blank.
  Value acc = evalOperand(*n, spine[count - 1]->op, scope);
  // Applies the operators from the innermost outwards: for 1+2-3, first 1+2 gives 3, then 3-3
  // gives 0.
  for (std::size_t i = count; i-- > 0;) {
    Value right = evalOperand(*spine[i]->kids[1], spine[i]->op, scope);
    const Op op = spine[i]->op;
    // Numbers meeting numbers, the usual case, need none of the general rules.
    double* x = std::get_if<double>(&acc);
    const double* y = std::get_if<double>(&right);
    // Division by zero is left to applyBinary, which makes the "#DIV/0!".
    if (x && y && (op == Op::Add || op == Op::Sub || op == Op::Mul || (op == Op::Div && *y != 0))) {
      const double r = op == Op::Add   ? *x + *y
                       : op == Op::Sub ? *x - *y
                       : op == Op::Mul ? *x * *y
                                       : *x / *y;
      // An overflow leaves acc unchanged and falls through to applyBinary, which repeats the sum
      // and returns "#NUM!".
      if (std::isfinite(r)) {
        *x = r;
        continue;
      }
    }
    acc = applyBinary(op, acc, right, scope);
  }
  return acc;
}

// Whole columns and rows are handed to usedPart rather than kept at full sheet size. The edge
// check comes first: A:A shifted one column to the left has column -1 and gives "#REF!".
Value Interpreter::wholeRange(const Node& node, Scope& scope) {
  RangeRef r = refOfNode(node);
  // A shifted copy of a whole range may leave the sheet.
  if (r.minRow() < 0 || r.minCol() < 0 || r.maxRow() >= kMaxRows || r.maxCol() >= kMaxCols)
    return makeError(ErrorCode::Ref);
  r.whole = node.ref.whole;
  return scope.usedPart(r);
}

// An error on the left ends it before the right operand is evaluated. An error on the right is
// passed on by referenceOperator.
Value Interpreter::evalReferenceOp(const Node& node, Scope& scope) {
  Value a = referenceOperand(*node.kids[0], scope);
  if (isError(a)) return a;
  return referenceOperator(node.op, a, referenceOperand(*node.kids[1], scope));
}

// An operand of ":" or " ": INDEX there stands for the cell (or line) it picks.
Value Interpreter::referenceOperand(const Node& node, Scope& scope) {
  const Node& n = peelGroups(node);
  if (n.kind == NodeKind::Call && n.text == "CHOOSE" && n.kids.size() >= 2) {
    // CHOOSE there stands for the reference it picks.
    NumberOrError at = toNumberOrError(scalarView(eval(*n.kids[0], scope), scope));
    if (!at.ok()) return *at.error;
    // Truncates, so 2.9 picks the second choice. Kid 0 is the index itself, which makes k directly
    // the position of the chosen kid: CHOOSE(2,A1,B1) takes kids[2], B1.
    const double k = std::trunc(at.number);
    if (k < 1 || k >= double(n.kids.size())) return makeError(ErrorCode::Value);
    // Just the chosen kid is evaluated, and as a reference.
    return evalKeepRef(*n.kids[size_t(k)], scope);
  }
  // An INDEX with an unusual number of arguments is evaluated like other calls.
  if (n.kind != NodeKind::Call || n.text != "INDEX" || n.kids.empty() || n.kids.size() > 3)
    return evalKeepRef(n, scope);
  Value source = evalKeepRef(*n.kids[0], scope);
  auto* ref = std::get_if<RangeRef>(&source);
  // An array as the source has no cells to refer to, so it is "#VALUE!" here.
  if (!ref) return isError(source) ? source : makeError(ErrorCode::Value);
  // Row and column picks counted from 1. The 0 that an omitted argument leaves stands for the full
  // extent in that direction.
  double at[2] = {0, 0};
  const size_t given = n.kids.size() - 1;
  for (size_t i = 0; i < given; ++i) {
    const Node& k = *n.kids[i + 1];
    if (k.kind == NodeKind::Omitted) continue;
    NumberOrError num = toNumberOrError(scalarView(eval(k, scope), scope));
    if (!num.ok()) return *num.error;
    at[i] = std::trunc(num.number);
  }
  // One number picks along a single row or column.
  if (given == 1 && ref->rows() == 1) std::swap(at[0], at[1]);
  // Checked while the picks are still doubles, so the casts to int32_t below stay in range.
  if (at[0] < 0 || at[1] < 0 || at[0] > double(ref->rows()) || at[1] > double(ref->cols()))
    return makeError(ErrorCode::Ref);
  RangeRef out = *ref;
  out.whole = 0;
  // The corners are put in order first, because a reference may have been written from its lower
  // right corner.
  out.start = {ref->minRow(), ref->minCol()};
  out.end = {ref->maxRow(), ref->maxCol()};
  // Counts from the top left corner. INDEX(B2:D5,3) has minRow 1, so the row becomes 1+3-1 = 3,
  // which is row 4; the column pick stays 0 and the result is B4:D4.
  if (at[0] > 0) out.start.row = out.end.row = ref->minRow() + int32_t(at[0]) - 1;
  if (at[1] > 0) out.start.col = out.end.col = ref->minCol() + int32_t(at[1]) - 1;
  return out;
}

// ":" spans the smallest rectangle holding both references; " " keeps their common cells.
Value referenceOperator(Op op, const Value& a, const Value& b) {
  if (isError(a)) return a;
  if (isError(b)) return b;
  auto* x = std::get_if<RangeRef>(&a);
  auto* y = std::get_if<RangeRef>(&b);
  if (!x || !y || x->isSpan() || y->isSpan()) return makeError(ErrorCode::Value);
  // Sheet names compare without regard to case. When one side names no sheet, it takes the
  // other's, as in Sheet1!A1:B5.
  if (x->hasSheet() && y->hasSheet() && toLowerText(x->sheetName()) != toLowerText(y->sheetName()))
    return makeError(ErrorCode::Ref);
  RangeRef out;
  out.sheet = x->hasSheet() ? x->sheet : y->sheet;
  if (op == Op::Range) {
    out.start = {std::min(x->minRow(), y->minRow()), std::min(x->minCol(), y->minCol())};
    out.end = {std::max(x->maxRow(), y->maxRow()), std::max(x->maxCol(), y->maxCol())};
    // The result stays whole in a direction only if both sides are: A:A with C:C does, A:A with C5
    // does not.
    out.whole = uint8_t(x->whole & y->whole);
    return out;
  }
  // The later start and the earlier end. B1:B9 and A3:D3 give a start of (2,1) and an end of
  // (2,1), the cell B3.
  out.start = {std::max(x->minRow(), y->minRow()), std::max(x->minCol(), y->minCol())};
  out.end = {std::min(x->maxRow(), y->maxRow()), std::min(x->maxCol(), y->maxCol())};
  // No common cell shows as a start past the end. The result is the text "#NULL!", not an Error
  // value; evalErrorType recognises it by its spelling.
  if (out.start.row > out.end.row || out.start.col > out.end.col) return std::string("#NULL!");
  return out;
}

// Shapes are the business of elementwise; this supplies just the rule for one pair. applyUnary and
// applyPercent do the same through mapElements.
Value Interpreter::applyBinary(Op op, const Value& a, const Value& b, Scope& scope) {
  return elementwise(a, b, scope,
                     [op](const Value& x, const Value& y) { return applyScalarBinary(op, x, y); });
}

Value Interpreter::applyUnary(Op op, const Value& a, Scope& scope) {
  return mapElements(a, scope, [op](const Value& x) { return negateOrKeep(op, x); });
}

Value Interpreter::applyPercent(const Value& a, Scope& scope) {
  return mapElements(a, scope, [](const Value& x) { return percentOf(x); });
}

// How files write the operators "@" (SINGLE) and "#" after a cell (ANCHORARRAY), when no
// function of that name is defined.
Value Interpreter::evalOperatorCall(const Node& node, Scope& scope) {
  if (node.kids.size() != 1 || node.kids[0]->kind == NodeKind::Omitted)
    return makeError(ErrorCode::Value);
  // Yields the spill area as a reference without reading it. The operand must itself be a
  // reference, and a cell with no spill area gives "#REF!".
  if (node.text == "ANCHORARRAY") {
    Value v = evalKeepRef(*node.kids[0], scope);
    if (isError(v)) return v;
    auto* ref = std::get_if<RangeRef>(&v);
    if (!ref) return makeError(ErrorCode::Value);
    auto area = scope.spillArea(*ref);
    if (!area) return makeError(ErrorCode::Ref);
    return *area;
  }
  // SINGLE: one value, a range giving the cell in the formula's own row or column.
  Value v = eval(*node.kids[0], scope);
  auto* r = std::get_if<RangeRef>(&v);
  if (!r) return scalarView(v, scope);
  if (r->isSpan()) return makeError(ErrorCode::Value);
  // A single cell is read wherever the formula stands; position matters only for larger ranges.
  if (r->rows() == 1 && r->cols() == 1)
    return scope.getCellValue(r->minRow(), r->minCol(), r->sheetName());
  auto here = scope.currentCell();
  if (!here) return makeError(ErrorCode::Value);
  // wholeRange may have cut A:A down to its used rows, and the formula's own row can lie outside
  // them. These flags let such a row or column through.
  const bool wholeColumn = r->whole & kWholeColumns, wholeRow = r->whole & kWholeRows;
  // In D5, @B1:B9 has here->row 4, within 0 to 8, and reads B5. In D20 the row 19 is outside,
  // neither branch fits, and the result is "#VALUE!".
  if (r->cols() == 1 && (wholeColumn || (here->row >= r->minRow() && here->row <= r->maxRow())))
    return scope.getCellValue(here->row, r->minCol(), r->sheetName());
  if (r->rows() == 1 && (wholeRow || (here->col >= r->minCol() && here->col <= r->maxCol())))
    return scope.getCellValue(r->minRow(), here->col, r->sheetName());
  return makeError(ErrorCode::Value);
}

Value Interpreter::evalCall(const Node& node, Scope& scope) {
  // A registered function of either name goes ahead of the operator meaning.
  if (!node.fn && (node.text == "SINGLE" || node.text == "ANCHORARRAY"))
    return evalOperatorCall(node, scope);
  // An invocation of the value its first kid gives (a LAMBDA), with the remaining kids.
  if (node.text.empty() && !node.kids.empty()) {
    // The callee comes first: if it is an error or not a LAMBDA, the arguments are not evaluated
    // at all.
    Value callee = eval(*node.kids[0], scope);
    if (isError(callee)) return callee;
    const auto* lambda = std::get_if<LambdaPtr>(&callee);
    if (!lambda) return makeError(ErrorCode::Value);
    std::vector<Value> args;
    args.reserve(node.kids.size() - 1);
    for (size_t i = 1; i < node.kids.size(); ++i)
      args.push_back(node.kids[i]->kind == NodeKind::Omitted ? Value(Omitted{})
                                                             : eval(*node.kids[i], scope));
    return invokeLambda(**lambda, args, scope);
  }
  std::vector<Value> args;
  args.reserve(node.kids.size());
  // An unregistered name has no flags, so its arguments are read the plain way.
  const uint32_t flags = node.fn ? node.fn->flags : 0;
  // Omitted arguments are kept as placeholders so that later ones hold their positions.
  // args.empty() is what identifies the first argument for kBlankFirstArgument.
  for (const auto& kid : node.kids) {
    const bool blankText =
        (flags & kBlankArguments) || ((flags & kBlankFirstArgument) && args.empty());
    if (kid->kind == NodeKind::Omitted)
      args.emplace_back(Omitted{});
    else if (kid->keepRef)
      args.push_back(evalKeepRef(*kid, scope));
    else if (blankText)
      args.push_back(evalBlankAware(*kid, scope));
    else
      args.push_back(eval(*kid, scope));
  }
  // A name bound to a LAMBDA goes ahead of the built-in of the same name; a name with another kind
  // of value does not hide it. This comes before omitted arguments turn blank, so the LAMBDA still
  // sees them as omitted.
  if (auto named = scope.resolveName(node.text)) {
    if (auto* l = std::get_if<LambdaPtr>(&*named)) return invokeLambda(**l, args, scope);
  }
  // Covers both an unknown name and a registered entry that has no implementation.
  if (!node.fn || !node.fn->fn) return makeError(ErrorCode::Name);
  if (!(node.fn->flags & kReceivesOmitted))
    for (Value& v : args)
      if (isOmitted(v)) v = Blank{};
  // Passing this interpreter lets callLambda continue on the same frame count, so a LAMBDA called
  // from a built-in stays under the same limit.
  CallContext call(node.text, args, scope, this);
  Value result = node.fn->fn(call);
  // Catches a built-in that returned an infinite number or NaN, so that each need not test its own
  // result.
  if (auto* d = std::get_if<double>(&result); d && !std::isfinite(*d))
    return makeError(ErrorCode::Num);
  return result;
}

// Too many arguments are an error, while missing ones are bound as Omitted. The body sees the
// names of the scope the LAMBDA was made in, not those of its caller.
Value Interpreter::invokeLambda(const Lambda& lambda, std::span<const Value> args, Scope& caller) {
  if (args.size() > lambda.params.size()) return makeError(ErrorCode::Value);
  // Depth goes up by one per call, from the deeper of the two scopes: with a caller at 5 and a
  // defining scope at 2, the body runs at 6. Recursion therefore reaches kMaxLambdaDepth whichever
  // way the scopes are linked.
  int depth = caller.depth();
  if (lambda.scope && lambda.scope->depth() > depth) depth = lambda.scope->depth();
  if (depth >= kMaxLambdaDepth) return makeError(ErrorCode::Num);
  const Node* body = lambda.compiled.get();
  std::shared_ptr<const void> owner = lambda.keepAlive;
  // Without a compiled body the stored text is parsed, and that new tree becomes the owner for
  // this call.
  if (!body) {
    auto compiled = compileCached(lambda.body);
    if (!compiled->root) return makeError(ErrorCode::Value);
    body = compiled->root.get();
    owner = compiled;
  }
  // A LAMBDA bound to a context reads cells there. One detached by finishValue has no base of its
  // own and reads through its caller's.
  EvalContext* base = lambda.scope && lambda.scope->base() ? lambda.scope->base() : caller.base();
  // Held by a shared_ptr because a LAMBDA made in the body keeps this scope through
  // weak_from_this.
  auto scope = std::make_shared<Scope>(base, lambda.scope, depth + 1);
  for (size_t i = 0; i < lambda.params.size(); ++i)
    scope->bind(lambda.params[i], i < args.size() ? args[i] : Value(Omitted{}));
  // LAMBDAs created while the body runs must keep the body's tree alive, not the caller's, so the
  // owner is swapped for the length of the call.
  std::shared_ptr<const void> saved = std::exchange(tCompileOwner, std::move(owner));
  Value result = eval(*body, *scope);
  tCompileOwner = std::move(saved);
  return result;
}

// These forms receive their arguments unevaluated: they skip some, need the reference instead of
// the value, or bind names first.
Value Interpreter::evalSpecial(const Node& node, Scope& scope) {
  switch (node.form) {
    case SpecialForm::If:
      return evalIf(node, scope);
    case SpecialForm::Let:
      return evalLet(node, scope);
    case SpecialForm::Lambda:
      return evalLambda(node, scope);
    case SpecialForm::Row:
      return evalRowColumn(node, scope, true);
    case SpecialForm::Column:
      return evalRowColumn(node, scope, false);
    case SpecialForm::Offset:
      return evalOffset(node, scope);
    case SpecialForm::Indirect:
      return evalIndirect(node, scope);
    case SpecialForm::ErrorType:
      return evalErrorType(node, scope);
    // The forms that ask about a cell: IsBlank, IsRef, IsFormula and FormulaText.
    default:
      return evalInspect(node, scope);
  }
}

Value Interpreter::evalIf(const Node& node, Scope& scope) {
  size_t n = node.kids.size();
  if (n < 2 || n > 3) return makeError(ErrorCode::Value);
  const Node& condNode = *node.kids[0];
  Value cond =
      condNode.kind == NodeKind::Omitted ? makeError(ErrorCode::Value) : eval(condNode, scope);
  // Only an array with more than one element picks element by element; a range or a one-element
  // array is reduced by scalarView.
  if (auto* arr = std::get_if<ArrayPtr>(&cond); arr && *arr && (*arr)->values.size() > 1)
    return evalIfOverArray(node, **arr, scope);
  Value t = truthy(scalarView(cond, scope));
  if (isError(t)) return t;
  bool held = std::get<bool>(t);
  size_t branch = held ? 1 : 2;
  // With no third argument a false condition is itself the result: IF(1>2,5) is FALSE.
  if (branch >= n || node.kids[branch]->kind == NodeKind::Omitted) return held;
  return eval(*node.kids[branch], scope);
}

// An array of conditions picks element by element; each branch is evaluated once, and only
// when some condition chooses it.
Value Interpreter::evalIfOverArray(const Node& node, const Array& cond, Scope& scope) {
  // Results of the two branches, filled at first use. An empty entry means that no condition has
  // chosen that branch yet.
  std::optional<Matrix> branches[2];
  const auto pick = [&](size_t branch, int32_t r, int32_t c, bool held) -> Value {
    if (branch >= node.kids.size() || node.kids[branch]->kind == NodeKind::Omitted) return held;
    std::optional<Matrix>& m = branches[branch - 1];
    if (!m) m = matrixView(eval(*node.kids[branch], scope), scope);
    if (m->error) return *m->error;
    // A branch with a single row or column is repeated along that direction, so a single value
    // serves each element. Otherwise positions must match: three rows of conditions against a
    // branch of two rows give "#N/A" where the third row picks it.
    const int32_t rr = m->rows == 1 ? 0 : r, cc = m->cols == 1 ? 0 : c;
    if (rr >= m->rows || cc >= m->cols) return makeError(ErrorCode::NA);
    return m->values[size_t(rr) * size_t(m->cols) + size_t(cc)];
  };
  std::vector<Value> out;
  out.reserve(cond.values.size());
  for (int32_t r = 0; r < cond.rows; ++r)
    for (int32_t c = 0; c < cond.cols; ++c) {
      Value t = truthy(cond.at(r, c));
      // An error in one condition fills just its own element; the others go on.
      if (isError(t)) {
        out.push_back(std::move(t));
        continue;
      }
      const bool held = std::get<bool>(t);
      out.push_back(pick(held ? 1 : 2, r, c, held));
    }
  return makeArray(cond.rows, cond.cols, std::move(out));
}

// The kids are name, value pairs followed by the result, so their number must be odd and at least
// 3. LET(x,2,y,x+1,x*y) binds x to 2, then y to 3 in a scope whose parent holds x, and ends with
// 6.
Value Interpreter::evalLet(const Node& node, Scope& scope) {
  size_t n = node.kids.size();
  if (n < 3 || n % 2 == 0 || node.namesInvalid) return makeError(ErrorCode::Value);
  // One scope per binding, so that a LAMBDA made in a value sees only the earlier bindings.
  std::shared_ptr<Scope> current;
  auto evalIn = [&](const Node& k) -> Value {
    if (k.kind == NodeKind::Omitted) return makeError(ErrorCode::Value);
    return eval(k, current ? *current : scope);
  };
  for (size_t i = 0; i + 1 < n; i += 2) {
    Value v = evalIn(*node.kids[i + 1]);
    std::shared_ptr<const Scope> parent = current;
    // For a root Scope on the stack this gives null, as no shared_ptr owns it. Nothing is lost by
    // that, since the roots made here have no bindings.
    if (!parent) parent = scope.weak_from_this().lock();
    // Keeps the depth of the surrounding scope, so LET does not use up the LAMBDA nesting limit.
    auto next = std::make_shared<Scope>(scope.base(), std::move(parent), scope.depth());
    // Names stand at the even kids, hence i / 2: kids 0 and 2 are names 0 and 1.
    next->bind(node.names[i / 2], std::move(v));
    current = std::move(next);
  }
  return evalIn(*node.kids[n - 1]);
}

// Evaluates nothing yet: the last kid is the body, and it is stored with its parameter names, text
// and defining scope.
Value Interpreter::evalLambda(const Node& node, Scope& scope) {
  if (node.kids.empty() || node.namesInvalid) return makeError(ErrorCode::Value);
  auto lambda = std::make_shared<Lambda>();
  lambda->params = node.names;
  lambda->body = node.argTexts.back();
  // The body pointer below shares ownership of the whole tree while pointing at one node inside
  // it. This holds only while tCompileOwner owns the tree that node belongs to.
  lambda->keepAlive = tCompileOwner;
  // A body that failed to parse is a Failed node: calling the LAMBDA gives "#VALUE!".
  lambda->compiled = std::shared_ptr<const Node>(tCompileOwner, node.kids.back().get());
  lambda->scope = scope.weak_from_this().lock();
  return LambdaPtr(std::move(lambda));
}

Value Interpreter::evalRowColumn(const Node& node, Scope& scope, bool row) {
  size_t n = node.kids.size();
  if (n > 1) return makeError(ErrorCode::Value);
  // Without an argument the formula's own cell counts, and 1 stands in when there is no such cell.
  if (n == 0 || node.kids[0]->kind == NodeKind::Omitted) {
    auto cell = scope.currentCell();
    if (!cell) return 1.0;
    return double((row ? cell->row : cell->col) + 1);
  }
  Value v = evalKeepRef(*node.kids[0], scope);
  auto* ref = std::get_if<RangeRef>(&v);
  // An error (INDIRECT of a bad text is "#REF!") is the result; so is a reference to a sheet
  // that does not exist.
  if (!ref) return isError(v) ? v : makeError(ErrorCode::Value);
  // The raw read serves only to find out whether the named sheet exists; its value is not used.
  if (!ref->sheetName().empty() &&
      scope.getCellRaw(ref->minRow(), ref->minCol(), ref->sheetName()).kind ==
          RawCell::Kind::UnknownSheet)
    return makeError(ErrorCode::Ref);
  // Positions are zero-based inside and counted from 1 in the result. ROW(B2:C4) has lo 1 and hi 3
  // and gives 2, 3, 4 down a column; COLUMN of the same range gives 2, 3 along a row.
  int32_t lo = row ? ref->minRow() : ref->minCol();
  int32_t hi = row ? ref->maxRow() : ref->maxCol();
  if (lo == hi) return double(lo + 1);
  std::vector<Value> values;
  for (int32_t i = lo; i <= hi; ++i) values.emplace_back(double(i + 1));
  int32_t count = hi - lo + 1;
  return row ? makeArray(count, 1, std::move(values)) : makeArray(1, count, std::move(values));
}

Value Interpreter::evalOffset(const Node& node, Scope& scope) {
  size_t n = node.kids.size();
  if (n < 3 || n > 5) return makeError(ErrorCode::Value);
  // The cells OFFSET will name depend on computed values and cannot be read off the formula, so
  // the evaluation is marked before any argument can fail.
  scope.markVolatile();
  Value refValue = node.kids[0]->kind == NodeKind::Omitted ? makeError(ErrorCode::Value)
                                                           : evalKeepRef(*node.kids[0], scope);
  auto* ref = std::get_if<RangeRef>(&refValue);
  if (!ref) return makeError(ErrorCode::Ref);
  // Row offset, column offset, height and width. The last two start from the size of the source
  // reference.
  double parts[4] = {0, 0, double(ref->rows()), double(ref->cols())};
  for (size_t i = 1; i < n; ++i) {
    const Node& k = *node.kids[i];
    // Height and width may be omitted or blank and then keep the source's size. An omitted row or
    // column offset is "#VALUE!".
    bool defaultable = i >= 3;
    if (defaultable && k.kind == NodeKind::Omitted) continue;
    Value v = k.kind == NodeKind::Omitted ? makeError(ErrorCode::Value) : eval(k, scope);
    Value s = scalarView(v, scope);
    if (defaultable && isBlank(s)) continue;
    NumberOrError num = toNumberOrError(s);
    if (!num.ok()) return *num.error;
    if (!std::isfinite(num.number)) return makeError(ErrorCode::Value);
    parts[i - 1] = std::trunc(num.number);
  }
  if (parts[2] < 1 || parts[3] < 1) return makeError(ErrorCode::Ref);
  // Worked out in doubles so that a huge offset cannot overflow, and cast only after the edge
  // check. OFFSET(A1,2,1,3) gives top 2, left 1, bottom 4 and right 1, which is B3:B5.
  double top = ref->minRow() + parts[0];
  double left = ref->minCol() + parts[1];
  double bottom = top + parts[2] - 1;
  double right = left + parts[3] - 1;
  if (top < 0 || left < 0 || bottom >= kMaxRows || right >= kMaxCols)
    return makeError(ErrorCode::Ref);
  RangeRef out;
  out.start = {int32_t(top), int32_t(left)};
  out.end = {int32_t(bottom), int32_t(right)};
  // The result stays on the source's sheet.
  out.sheet = ref->sheet;
  return out;
}

Value Interpreter::evalIndirect(const Node& node, Scope& scope) {
  size_t n = node.kids.size();
  if (n < 1 || n > 2) return makeError(ErrorCode::Value);
  scope.markVolatile();
  const Node& first = *node.kids[0];
  Value textValue =
      first.kind == NodeKind::Omitted ? makeError(ErrorCode::Value) : eval(first, scope);
  Value scalar = scalarView(textValue, scope);
  if (isError(scalar)) return scalar;
  bool a1 = true;
  if (n == 2 && node.kids[1]->kind != NodeKind::Omitted) {
    Value style = truthy(scalarView(eval(*node.kids[1], scope), scope));
    if (isError(style)) return style;
    a1 = std::get<bool>(style);
  }
  std::string text = toText(scalar);
  // A leading "[" is how a reference to another workbook begins; it gives "#REF!" without being
  // parsed.
  if (!text.empty() && text[0] == '[') return makeError(ErrorCode::Ref);
  if (a1) {
    // The text is parsed as a formula without its "=", so it may be more than a plain address. The
    // isRange test below then turns a result such as that of "1+1" into "#REF!".
    auto compiled = compileCached(text);
    if (!compiled->root) return makeError(ErrorCode::Ref);
    std::shared_ptr<const void> saved = tCompileOwner;
    // The text has a tree of its own, which must be the owner while its nodes are evaluated.
    tCompileOwner = compiled;
    Value v = evalKeepRef(*compiled->root, scope);
    tCompileOwner = saved;
    if (isRange(v)) return v;
    return makeError(ErrorCode::Ref);
  }
  // Relative parts count from the formula's cell, or from A1 when there is none.
  auto cell = scope.currentCell();
  auto ref = readR1C1(text, cell ? cell->row : 0, cell ? cell->col : 0);
  if (!ref) return makeError(ErrorCode::Ref);
  return *ref;
}

Value Interpreter::evalInspect(const Node& node, Scope& scope) {
  if (node.kids.size() != 1 || node.kids[0]->kind == NodeKind::Omitted)
    return makeError(ErrorCode::Value);
  SpecialForm form = node.form;
  Value v = evalKeepRef(*node.kids[0], scope);
  auto* ref = std::get_if<RangeRef>(&v);
  // A value that is no reference, an error included, is simply FALSE for ISBLANK and ISREF. The
  // two formula questions have no answer then and give "#VALUE!".
  if (!ref) {
    if (form == SpecialForm::IsBlank || form == SpecialForm::IsRef) return false;
    return makeError(ErrorCode::Value);
  }
  if (ref->isSpan()) {
    if (form == SpecialForm::IsRef) return false;
    return makeError(ErrorCode::Ref);
  }
  // Of a larger range, only the top left cell is looked at.
  int32_t row = ref->minRow(), col = ref->minCol();
  RawCell raw = scope.getCellRaw(row, col, ref->sheetName());
  if (raw.kind == RawCell::Kind::UnknownSheet) {
    if (form == SpecialForm::IsRef) return false;
    return makeError(ErrorCode::Ref);
  }
  if (form == SpecialForm::IsRef) return true;
  // Uses the formula in the raw record if there is one and asks the context otherwise. An empty
  // string stands for no formula.
  auto formulaText = [&]() -> std::string {
    if (raw.kind == RawCell::Kind::Record && !raw.formula.empty()) return raw.formula;
    auto f = scope.getCellFormula(row, col, ref->sheetName());
    return f ? *f : std::string();
  };
  if (form == SpecialForm::IsFormula) {
    std::string f = formulaText();
    return !f.empty() && f[0] == '=';
  }
  if (form == SpecialForm::FormulaText) {
    std::string f = formulaText();
    // Longer formula text, counted in UTF-16 units, gives "#N/A", as does a cell without a
    // formula.
    if (!f.empty() && f[0] == '=' && utf16Length(f) <= 8192) return f;
    return makeError(ErrorCode::NA);
  }
  // ISBLANK
  switch (raw.kind) {
    case RawCell::Kind::NoRecord:
      return true;
    case RawCell::Kind::Record: {
      // With a raw record, a formula is not blank even when its result is the empty text, whereas
      // a stored empty text without a formula is.
      if (!raw.formula.empty()) return false;
      if (isBlank(raw.value)) return true;
      auto* s = std::get_if<std::string>(&raw.value);
      return s && s->empty();
    }
    // There is no raw record to consult here, so the cell's value alone decides.
    default: {
      Value cellValue = scope.getCellValue(row, col, ref->sheetName());
      if (isBlank(cellValue)) return true;
      auto* s = std::get_if<std::string>(&cellValue);
      return s && s->empty();
    }
  }
}

Value Interpreter::evalErrorType(const Node& node, Scope& scope) {
  if (node.kids.size() != 1 || node.kids[0]->kind == NodeKind::Omitted)
    return makeError(ErrorCode::Value);
  const Node& arg = *node.kids[0];
  // A text written in the formula, such as "#REF!" in quotes, is not an error even if it is
  // spelled like one.
  if (arg.kind == NodeKind::Literal && isText(arg.value)) return makeError(ErrorCode::NA);
  Value v = evalKeepRef(arg, scope);
  if (auto* ref = std::get_if<RangeRef>(&v); ref && !ref->isSpan()) {
    RawCell raw = scope.getCellRaw(ref->minRow(), ref->minCol(), ref->sheetName());
    // The same rule for cells: a stored text without a formula that merely looks like an error
    // gives "#N/A". A formula's result goes on to the match below.
    if (raw.kind == RawCell::Kind::Record && raw.formula.empty()) {
      if (auto* s = std::get_if<std::string>(&raw.value); s && looksLikeError(*s))
        return makeError(ErrorCode::NA);
    }
  }
  Value s = scalarView(v, scope);
  // Errors arrive as Error values or as texts such as the "#NULL!" from referenceOperator, so both
  // are matched by spelling. The view may point into s, which has to outlive the loop.
  std::string_view text;
  if (auto* e = std::get_if<Error>(&s))
    text = errorCodeText(e->code);
  else if (auto* t = std::get_if<std::string>(&s))
    text = *t;
  static constexpr std::pair<std::string_view, double> kTypes[] = {
      {"#NULL!", 1}, {"#DIV/0!", 2}, {"#VALUE!", 3}, {"#REF!", 4},
      {"#NAME?", 5}, {"#NUM!", 6},   {"#N/A", 7},    {"#GETTING_DATA", 8}};
  for (const auto& [name, code] : kTypes)
    if (text == name) return code;
  return makeError(ErrorCode::NA);
}

// ---- R1C1 ----

std::optional<RangeRef> readR1C1(std::string_view input, int32_t baseRow, int32_t baseCol) {
  // Produces zero-based corners, or nothing if any part of the text does not fit the notation.
  std::string_view s = trimText(input);
  RangeRef out;
  // Sheet qualifier.
  size_t bang = std::string_view::npos;
  if (!s.empty() && s[0] == '\'') {
    std::string name;
    size_t j = 1;
    bool closed = false;
    while (j < s.size()) {
      // Inside quotes two quote marks stand for one: 'It''s'!R1C1 names the sheet It's. A single
      // one closes the name and must be followed by "!".
      if (s[j] == '\'') {
        if (j + 1 < s.size() && s[j + 1] == '\'') {
          name += '\'';
          j += 2;
          continue;
        }
        closed = true;
        break;
      }
      name += s[j++];
    }
    if (!closed || j + 1 >= s.size() || s[j + 1] != '!') return std::nullopt;
    out.sheet = std::make_shared<const std::string>(name);
    // Drops the closing quote and the "!" as well.
    s.remove_prefix(j + 2);
  } else if ((bang = s.find('!')) != std::string_view::npos) {
    std::string_view name = s.substr(0, bang);
    if (name.empty()) return std::nullopt;
    // An unquoted sheet name may hold just ASCII letters, digits, "_" and "."; anything else needs
    // the quoted form.
    for (char c : name)
      if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '_' || c == '.'))
        return std::nullopt;
    out.sheet = std::make_shared<const std::string>(name);
    s.remove_prefix(bang + 1);
  }
  // Reads a row and then a column, which share the position i. Both must be present and use up the
  // part, so "R1" and "R1C1x" are refused.
  auto readPart = [&](std::string_view part, CellPoint& p) -> bool {
    size_t i = 0;
    auto readAxis = [&](char letter, int32_t base, int64_t limit, int32_t& result) -> bool {
      // Adding 32 gives the lower-case letter, so r1c1 is read too.
      if (i >= part.size() || (part[i] != letter && part[i] != letter + 32)) return false;
      ++i;
      // A bare letter means the base itself: RC is the formula's own cell.
      int64_t value = base;
      if (i < part.size() && part[i] == '[') {
        size_t close = part.find(']', i);
        if (close == std::string_view::npos) return false;
        std::string_view num = part.substr(i + 1, close - i - 1);
        size_t k = 0;
        bool neg = false;
        if (k < num.size() && (num[k] == '-' || num[k] == '+')) neg = num[k++] == '-';
        // Refuses empty brackets and more than 8 digits, so the sum below cannot overflow.
        if (k >= num.size() || num.size() - k > 8) return false;
        int64_t off = 0;
        for (; k < num.size(); ++k) {
          if (num[k] < '0' || num[k] > '9') return false;
          off = off * 10 + (num[k] - '0');
        }
        // With a base row of 4, R[-2] gives 2, which is row 3.
        value = base + (neg ? -off : off);
        i = close + 1;
      } else if (i < part.size() && part[i] >= '0' && part[i] <= '9') {
        int64_t v = 0;
        size_t start = i;
        // Stops after 9 digits. A tenth stays unread and makes the part fail at the next letter or
        // at the end.
        while (i < part.size() && part[i] >= '0' && part[i] <= '9' && i - start < 9)
          v = v * 10 + (part[i++] - '0');
        // R5 becomes 4. R0 becomes -1, which the range check below refuses.
        value = v - 1;
      }
      if (value < 0 || value >= limit) return false;
      result = int32_t(value);
      return true;
    };
    if (!readAxis('R', baseRow, kMaxRows, p.row)) return false;
    if (!readAxis('C', baseCol, kMaxCols, p.col)) return false;
    return i == part.size();
  };
  size_t colon = s.find(':');
  if (colon == std::string_view::npos) {
    if (!readPart(s, out.start)) return std::nullopt;
    out.end = out.start;
    return out;
  }
  if (s.find(':', colon + 1) != std::string_view::npos) return std::nullopt;
  // The corners stay in the order written, so start may lie below end; code that needs the order
  // uses minRow and its siblings. A sheet name is accepted only before the first corner.
  if (!readPart(s.substr(0, colon), out.start) || !readPart(s.substr(colon + 1), out.end))
    return std::nullopt;
  return out;
}

// ---- What built-ins use to call LAMBDA values ----

Value CallContext::callLambda(const Value& v, std::span<const Value> args) {
  auto* l = std::get_if<LambdaPtr>(&v);
  if (!l || !*l) return makeError(ErrorCode::Value);
  // Used only when the call came without an interpreter; its frame count then starts at 0.
  Interpreter local;
  Interpreter& interp = interp_ ? *interp_ : local;
  Value result;
  // Handing on the existing Scope carries the LAMBDA depth along, so recursion through MAP and the
  // like still meets its limit. A plain context gets a root scope at depth 0.
  if (auto* scope = dynamic_cast<Scope*>(&ctx_)) {
    result = interp.invokeLambda(**l, args, *scope);
  } else {
    Scope root(&ctx_, nullptr, 0);
    result = interp.invokeLambda(**l, args, root);
  }
  // MAP, MAKEARRAY, SCAN and the like keep every result: their texts count.
  if (!spendEvalText(result)) return makeError(ErrorCode::Calc);
  return result;
}

// ---- Entry points ----

namespace {

// Kept out of line: inlined, gcc 12 reports the moved variant as maybe uninitialised.
// A result as a cell shows it, changed in place.
[[gnu::noinline]] void finishValue(Value& v, EvalContext& ctx, bool keepLambda,
                                   bool rangeAsArray = false) {
  // A range becomes an array when the caller asked for one; otherwise scalarView reduces it to a
  // single value.
  if (auto* r = std::get_if<RangeRef>(&v)) {
    if (rangeAsArray && !r->isSpan()) {
      Matrix m = matrixView(v, ctx, false);
      if (m.error)
        v = *m.error;
      else
        v = makeArray(m.rows, m.cols, std::move(m.values));
      return;
    }
    Value read = scalarView(v, ctx);
    v = std::move(read);
    return;
  }
  if (auto* l = std::get_if<LambdaPtr>(&v)) {
    // A cell cannot show a LAMBDA, so unless the caller wants the function itself the result is
    // "#CALC!".
    if (!keepLambda) {
      v = makeError(ErrorCode::Calc);
      return;
    }
    // Detach from this evaluation's context: a later call reads through its caller's context.
    auto copy = std::make_shared<Lambda>(**l);
    // The wrapper scope has no base but keeps the old scope as its parent, so the captured names
    // remain reachable. bindLambdaContext takes the wrapper off again.
    int depth = copy->scope ? copy->scope->depth() : 0;
    copy->scope = std::make_shared<Scope>(nullptr, copy->scope, depth);
    v = LambdaPtr(std::move(copy));
  }
}

Value runCompiled(const std::shared_ptr<const CompiledFormula>& compiled, EvalContext& ctx,
                  bool keepLambda, int32_t shiftRow, int32_t shiftCol, bool rangeAsArray = false) {
  if (!compiled->root) return makeError(ErrorCode::Value);
  // Saved because reading a cell can start another evaluation on this thread while this one waits;
  // the inner run must leave the outer owner as it was.
  std::shared_ptr<const void> saved = tCompileOwner;
  tCompileOwner = compiled;
  Scope root(&ctx, nullptr, 0);
  Interpreter interp;
  interp.setShift(shiftRow, shiftCol);
  // Opened before eval so that the steps count against it, and alive until the return, so reading
  // the final range falls under the same budget.
  EvalBudget budget;
  Value v = interp.eval(*compiled->root, root);
  tCompileOwner = saved;
  // Whatever caught the error on the way up (IFERROR, ISERROR), an unfinished evaluation has
  // no result.
  if (budget.exhausted()) return makeError(ErrorCode::Calc);
  finishValue(v, ctx, keepLambda, rangeAsArray);
  return v;
}

// Text without a leading "=" is not a formula and comes back unchanged, as text.
Value evaluate(std::string_view formula, EvalContext& ctx, bool keepLambda) {
  if (formula.empty() || formula[0] != '=') return std::string(formula);
  return runCompiled(compileCached(formula.substr(1)), ctx, keepLambda, 0, 0);
}

}  // namespace

// Evaluates one tree on behalf of another cell; the shift is what refOfNode adds to relative
// corners.
Value evaluateShared(const std::shared_ptr<const CompiledFormula>& compiled, EvalContext& ctx,
                     int32_t shiftRow, int32_t shiftCol) {
  return runCompiled(compiled, ctx, false, shiftRow, shiftCol);
}

Value evaluateFormula(std::string_view formula, EvalContext& ctx) {
  return evaluate(formula, ctx, false);
}
// Differs from evaluateFormula in the last step: a resulting range is kept as an array.
Value evaluateArrayFormula(std::string_view formula, EvalContext& ctx) {
  if (formula.empty() || formula[0] != '=') return std::string(formula);
  return runCompiled(compileCached(formula.substr(1)), ctx, false, 0, 0, true);
}
// Keeps a LAMBDA result, detached from this context, so that it can be called later.
Value evaluateFormulaValue(std::string_view formula, EvalContext& ctx) {
  return evaluate(formula, ctx, true);
}

// Gives a LAMBDA a context of its own to read cells through. Works on a copy, so other holders of
// the value see no change; a value that is no LAMBDA is returned as it is.
Value bindLambdaContext(const Value& v, std::shared_ptr<EvalContext> ctx) {
  auto* l = std::get_if<LambdaPtr>(&v);
  if (!l || !*l) return v;
  auto copy = std::make_shared<Lambda>(**l);
  std::shared_ptr<const Scope> parent = copy->scope;
  int depth = parent ? parent->depth() : 0;
  // Skip a detached wrapper (no base, no bindings).
  if (parent && !parent->base() && parent->bindings().empty()) parent = parent->parent();
  auto scope = std::make_shared<Scope>(ctx.get(), parent, depth);
  // The scope takes ownership, so the context lives as long as the LAMBDA. The raw pointer has to
  // be taken above, before ctx is moved from.
  scope->own(std::move(ctx));
  copy->scope = std::move(scope);
  return LambdaPtr(std::move(copy));
}

// Compares whole identifier tokens, so TAX is not found in TAXRATE. Tokens alone cannot tell a
// defined name from a LET variable of the same spelling, so either one counts.
bool referencesDefinedName(std::string_view formula, std::string_view name) {
  if (formula.empty() || formula[0] != '=') return false;
  // Token text is compared in upper case. Just ASCII letters are raised here; other characters
  // stay as given.
  std::string upper(name);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = char(c - 32);
  Tokenizer tz(formula.substr(1));
  for (;;) {
    Token t = tz.next();
    if (t.kind == Tok::Eof) return false;
    if (t.kind == Tok::Ident && t.text == upper) return true;
  }
}

}  // namespace tavro
