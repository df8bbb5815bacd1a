// Step-by-step evaluation for the editor's formula evaluation tool. The formula is parsed into
// a syntax tree (every call ordinary) and walked node by node, recording steps.
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "formula/eval_budget.hpp"
#include "formula/interpreter.hpp"
#include "formula/parser.hpp"
#include "tavro/address.hpp"
#include "tavro/coerce.hpp"
#include "tavro/formula.hpp"

namespace tavro {

namespace {

using AstPtr = std::shared_ptr<const AstNode>;

// These strings are what printAst and TraceEvaluator compare against, so a changed spelling here
// must be changed there too. Kinds without a case of their own are shown as "omitted".
const char* typeName(NodeKind k) {
  switch (k) {
    case NodeKind::Literal:
      return "literal";
    case NodeKind::Ref:
      return "ref";
    case NodeKind::Range:
      return "range";
    case NodeKind::Structured:
      return "structured";
    case NodeKind::Name:
      return "name";
    case NodeKind::Group:
      return "group";
    case NodeKind::Unary:
      return "unary";
    case NodeKind::Percent:
      return "percent";
    case NodeKind::Binary:
      return "binary";
    case NodeKind::Call:
      return "call";
    default:
      return "omitted";
  }
}

// Converts without recursion, so that long operator chains cannot exhaust the stack.
AstPtr toAst(const Node& root) {
  auto top = std::make_shared<AstNode>();
  // Each entry pairs a source node with the empty copy to fill. The raw pointers stay valid
  // because every copy is owned by its parent's children, and the root by `top`.
  std::vector<std::pair<const Node*, AstNode*>> work{{&root, top.get()}};
  while (!work.empty()) {
    auto [n, a] = work.back();
    work.pop_back();
    a->type = typeName(n->kind);
    a->value = n->value;
    if (n->kind == NodeKind::Unary || n->kind == NodeKind::Binary)
      a->op = std::string(opText(n->op));
    if (n->kind == NodeKind::Ref || n->kind == NodeKind::Range || n->kind == NodeKind::Structured)
      a->text = n->text;
    if (n->kind == NodeKind::Name || n->kind == NodeKind::Call) a->name = n->text;
    a->tableName = n->tableName;
    a->spec = n->spec;
    a->start = n->ref.start;
    a->end = n->ref.end;
    a->sheetName = std::string(n->ref.sheetName());
    a->hasSheet = n->ref.hasSheet();
    a->whole = n->ref.whole;
    // Children are attached in source order here, so operands and arguments keep their places
    // although the work list is taken from its end.
    for (const auto& kid : n->kids) {
      auto child = std::make_shared<AstNode>();
      work.emplace_back(kid.get(), child.get());
      a->children.push_back(child);
    }
  }
  return top;
}

RangeRef rangeOf(const AstNode& n) {
  RangeRef r;
  r.start = n.start;
  // A single-cell reference takes its end from its start, so the result always covers just that
  // cell.
  r.end = n.type == "ref" ? n.start : n.end;
  if (n.hasSheet) r.sheet = std::make_shared<const std::string>(n.sheetName);
  r.whole = n.whole;
  return r;
}

// Uses the smallest and largest row and column, so a range written B2:A1 is shown as A1:B2, and a
// single cell is shown without a colon.
std::string address(const RangeRef& r) {
  std::string out;
  if (r.hasSheet()) out = formulaSheetToken(r.sheetName()) + "!";
  out += cellRef(r.minRow(), r.minCol());
  if (r.rows() > 1 || r.cols() > 1) out += ":" + cellRef(r.maxRow(), r.maxCol());
  return out;
}

// Quotes inside are doubled, as formula text needs: a"b becomes "a""b".
std::string quoteText(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

void printLiteral(const Value& v, std::string& out) {
  if (isText(v))
    out += quoteText(std::get<std::string>(v));
  else if (isBool(v))
    out += std::get<bool>(v) ? "TRUE" : "FALSE";
  else if (isError(v))
    out += errorText(v);
  else if (auto* a = std::get_if<ArrayPtr>(&v)) {
    out += "{";
    for (int32_t r = 0; r < (*a)->rows; ++r)
      for (int32_t c = 0; c < (*a)->cols; ++c) {
        // The first element gets no separator, a later column gets a comma, and column 0 of a
        // later row gets a semicolon. A 2 by 2 array prints as {1,2;3,4}.
        if (r || c) out += c ? "," : ";";
        printLiteral((*a)->at(r, c), out);
      }
    out += "}";
  } else
    appendText(out, v);
}

bool isReferenceOp(const AstNode& n) {
  return n.type == "binary" && (n.op == ":" || n.op == " ");
}

// The output is parsed again by compileCached and kept as the body of lambdas, so it must stay
// valid formula text. No parentheses are added for precedence, because written ones survive as
// group nodes. An omitted argument prints nothing, which keeps the gap in F(1,,2).
void printAst(const AstNode& node, std::string& out) {
  // Left operands of operator chains are printed by walking down the spine.
  if (node.type == "binary") {
    std::vector<const AstNode*> spine;
    const AstNode* n = &node;
    while (n->type == "binary") {
      spine.push_back(n);
      n = n->children[0].get();
    }
    printAst(*n, out);
    // The spine was collected from the outermost operator inwards, so it is read backwards. For
    // 1-2+3 it holds + then -; 1 is printed first, then -2, then +3.
    for (auto it = spine.rbegin(); it != spine.rend(); ++it) {
      out += (*it)->op;
      printAst(*(*it)->children[1], out);
    }
    return;
  }
  if (node.type == "literal") {
    printLiteral(node.value, out);
  } else if (node.type == "ref" || node.type == "range" || node.type == "structured") {
    out += node.text;
  } else if (node.type == "name") {
    out += node.name;
  } else if (node.type == "group") {
    out += "(";
    printAst(*node.children[0], out);
    out += ")";
  } else if (node.type == "unary") {
    out += node.op;
    printAst(*node.children[0], out);
  } else if (node.type == "percent") {
    printAst(*node.children[0], out);
    out += "%";
  } else if (node.type == "call") {
    out += node.name + "(";
    for (size_t i = 0; i < node.children.size(); ++i) {
      if (i) out += ",";
      printAst(*node.children[i], out);
    }
    out += ")";
  }
}

// evalCall hands calls with these names whole to the main evaluator. If their arguments were
// evaluated first, ROW(A1) would get the value of A1 and lose its address. Their arguments
// therefore record no steps of their own.
bool isInspectingForm(std::string_view name) {
  return name == "ROW" || name == "COLUMN" || name == "OFFSET" || name == "INDIRECT" ||
         name == "ISBLANK" || name == "ISFORMULA" || name == "FORMULATEXT" || name == "ISREF" ||
         name == "ERROR.TYPE";
}

// Stack the step-by-step evaluator may use below its first frame. Its frames are several times
// the main evaluator's (texts of every step), so counting frames alone does not keep a deep
// LAMBDA recursion inside the 4 MB stack of the WebAssembly build; natively the deepest
// formula the main evaluator accepts needs about 1.5 MB here.
constexpr std::uintptr_t kMaxTraceStackBytes = std::uintptr_t{2} << 20;

// How far the stack has grown since `base` (stacks grow downwards on every target we build).
std::uintptr_t stackUsedSince(std::uintptr_t base) {
  // The address of a local marks the present depth of the stack. When it is not below `base` the
  // result is 0, since the unsigned subtraction would otherwise wrap to a huge number.
  char here = 0;
  const auto now = reinterpret_cast<std::uintptr_t>(&here);
  return base > now ? base - now : 0;
}

// Walks the tree recursively through eval() and leaves operators and functions to interp_. A step
// is added once its result is known, so operands and arguments come before the operation using
// them: =A1+1 records the reference and then the operator. One object serves one trace, since
// steps and bodies_ are not reset.
class TraceEvaluator {
 public:
  TraceEvaluator(int maxSteps, std::uintptr_t stackBase)
      : maxSteps_(maxSteps), stackBase_(stackBase) {}

  // Recursion goes through here so that depth and work are checked at every level. Being too deep
  // gives a Num error and a spent budget a Calc error; both are ordinary values, so callers carry
  // on and unwind normally. A node refused for depth spends no budget.
  Value eval(const AstNode& node, Scope& scope) {
    ++frames_;
    const bool tooDeep =
        frames_ > kMaxEvalFrames || stackUsedSince(stackBase_) > kMaxTraceStackBytes;
    Value v = tooDeep            ? makeError(ErrorCode::Num)
              : !spendEvalStep() ? makeError(ErrorCode::Calc)
                                 : evalNode(node, scope);
    --frames_;
    return v;
  }

  // Whether another step is kept. Callers ask before building a step's texts: a runaway
  // formula takes millions of steps after the last one kept.
  bool recording() {
    if (int(steps.size()) < maxSteps_) return true;
    truncated = true;
    return false;
  }

  void step(std::string kind, std::string expression, const Value& result, Scope& scope) {
    // Tested again for callers that pass a short text without asking. It must come before
    // traceDisplay, which may read a whole range of cells.
    if (!recording()) return;
    steps.push_back(TraceStep{std::move(kind), std::move(expression), traceDisplay(result, scope)});
  }

  std::vector<TraceStep> steps;
  bool truncated = false;

 private:
  Value evalNode(const AstNode& node, Scope& scope) {
    const std::string& t = node.type;
    if (t == "literal") return node.value;
    if (t == "omitted") return Omitted{};
    // Parentheses add no step; only what is inside them does.
    if (t == "group") return eval(*node.children[0], scope);
    if (t == "ref") {
      RangeRef r = rangeOf(node);
      Value v = scope.getCellValue(r.start.row, r.start.col, r.sheetName());
      if (recording()) step("reference", address(r), v, scope);
      return v;
    }
    if (t == "range") {
      RangeRef r = rangeOf(node);
      // A whole column or row is cut to its used part, so both the step and later readers work on
      // that smaller range.
      if (r.whole) r = scope.usedPart(r);
      if (recording()) step("range", address(r), r, scope);
      // The range itself is returned, not its values; the operator or function that receives it
      // does the reading.
      return r;
    }
    if (isReferenceOp(node)) {
      // Evaluated as one step by the main evaluator, which reads INDEX as a reference here.
      std::string text = astFormulaText(node);
      // The node is printed back to text because the main evaluator runs compiled trees, not
      // AstNode. A text that does not compile gives a Value error.
      auto compiled = compileCached(text);
      Value v = compiled->root ? interp_.eval(*compiled->root, scope) : makeError(ErrorCode::Value);
      step("operator", text, v, scope);
      return v;
    }
    if (t == "structured") {
      Value v = scope.resolveStructuredReference(node.tableName, node.spec);
      step("structured", node.text, v, scope);
      return v;
    }
    if (t == "name") {
      auto v = scope.resolveName(node.name);
      // An unknown name becomes a Name error value, and the step is still recorded, so the trace
      // shows where the error began.
      Value out = v ? *v : makeError(ErrorCode::Name);
      step("name", node.name, out, scope);
      return out;
    }
    if (t == "unary" || t == "percent") {
      Value arg = eval(*node.children[0], scope);
      Value v = t == "unary" ? interp_.applyUnary(node.op == "-" ? Op::Neg : Op::Plus, arg, scope)
                             : interp_.applyPercent(arg, scope);
      if (recording()) {
        std::string shown = traceDisplay(arg, scope);
        step("operator", t == "unary" ? node.op + shown : shown + "%", v, scope);
      }
      return v;
    }
    if (t == "binary") return evalBinary(node, scope);
    return evalCall(node, scope);
  }

  // Anything not listed counts as >=, so a new binary operator needs its own line here. The
  // reference operators never arrive, because evalNode and the spine loop in evalBinary filter
  // them out.
  static Op opOf(const std::string& s) {
    if (s == "+") return Op::Add;
    if (s == "-") return Op::Sub;
    if (s == "*") return Op::Mul;
    if (s == "/") return Op::Div;
    if (s == "^") return Op::Pow;
    if (s == "&") return Op::Concat;
    if (s == "=") return Op::Eq;
    if (s == "<>") return Op::Ne;
    if (s == "<") return Op::Lt;
    if (s == ">") return Op::Gt;
    if (s == "<=") return Op::Le;
    return Op::Ge;
  }

  Value evalBinary(const AstNode& node, Scope& scope) {
    // "^" nests to the right; other operators form left chains, walked without recursion.
    std::vector<const AstNode*> spine;
    const AstNode* n = &node;
    if (node.op == "^") {
      spine.push_back(n);
      n = n->children[0].get();
    } else {
      // The walk stops at ^ and at reference operators, which need their own handling; the eval()
      // below gives it to them.
      while (n->type == "binary" && n->op != "^" && !isReferenceOp(*n)) {
        spine.push_back(n);
        n = n->children[0].get();
      }
    }
    Value acc = eval(*n, scope);
    // Runs from the innermost operator outwards. For 10-4-3, acc starts at 10, becomes 6 and then
    // 3, and the steps read "10 - 4" and "6 - 3".
    for (auto it = spine.rbegin(); it != spine.rend(); ++it) {
      Value right = eval(*(*it)->children[1], scope);
      Value v = interp_.applyBinary(opOf((*it)->op), acc, right, scope);
      if (recording())
        step("operator",
             traceDisplay(acc, scope) + " " + (*it)->op + " " + traceDisplay(right, scope), v,
             scope);
      // acc is replaced only after the step is recorded, because the step's text shows the old
      // left operand.
      acc = std::move(v);
    }
    return acc;
  }

  Value evalCall(const AstNode& node, Scope& scope) {
    const std::string& name = node.name;
    size_t n = node.children.size();
    // IF, LAMBDA and LET come before the general path, which evaluates every argument: they choose
    // what is evaluated, and in which scope.
    if (name == "IF") {
      if (n < 2 || n > 3) {
        Value v = makeError(ErrorCode::Value);
        step("function", "IF", v, scope);
        return v;
      }
      Value cond = eval(*node.children[0], scope);
      Value t = truthy(scalarView(cond, scope));
      // A condition that is an error, or cannot be read as true or false, becomes the result, and
      // neither branch is evaluated.
      if (isError(t)) {
        if (recording()) step("function", "IF(" + traceDisplay(cond, scope) + ")", t, scope);
        return t;
      }
      bool held = std::get<bool>(t);
      size_t branch = held ? 1 : 2;
      // A missing or empty branch yields the condition itself: IF(FALSE,5) has n = 2 and branch =
      // 2, so the result is FALSE. Only the chosen branch is evaluated, which is what lets a
      // recursive LAMBDA end.
      Value v = branch >= n || node.children[branch]->type == "omitted"
                    ? Value(held)
                    : eval(*node.children[branch], scope);
      if (recording())
        step("function",
             "IF(" + traceDisplay(cond, scope) + ", " + (held ? "true branch" : "false branch") +
                 ")",
             v, scope);
      return v;
    }
    if (name == "LAMBDA") {
      std::vector<std::string> params;
      // The last argument is the body and those before it are parameters, at most 253. No
      // parameters at all is allowed, but an empty body is not.
      bool ok = n >= 1 && n - 1 <= 253 && node.children.back()->type != "omitted";
      for (size_t i = 0; ok && i + 1 < n; ++i) {
        const AstNode& p = *node.children[i];
        if (p.type != "name" || !isValidLocalName(p.name)) ok = false;
        // A repeated parameter name makes the whole LAMBDA a Value error, since the second binding
        // would be ambiguous.
        for (const auto& q : params) ok = ok && q != p.name;
        if (ok) params.push_back(p.name);
      }
      if (!ok) {
        Value v = makeError(ErrorCode::Value);
        step("lambda", "LAMBDA", v, scope);
        return v;
      }
      auto lambda = std::make_shared<Lambda>();
      lambda->params = params;
      lambda->body = astFormulaText(*node.children.back());
      // The root scope lives on the stack and has no shared owner, so lock() gives null there. A
      // lambda made at top level thus has no scope, and invoke() then takes its base from the
      // caller.
      lambda->scope = scope.weak_from_this().lock();
      std::string shown = "LAMBDA(";
      for (size_t i = 0; i < params.size(); ++i) shown += (i ? "," : "") + params[i];
      shown += ")";
      LambdaPtr ptr = lambda;
      // Keeping the tree beside the body text lets invoke() walk the body and record its steps.
      bodies_[ptr.get()] = node.children.back();
      step("lambda", shown, ptr, scope);
      return ptr;
    }
    if (name == "LET") {
      // Name and value pairs plus a final expression make the count odd, with three as the
      // minimum.
      if (n < 3 || n % 2 == 0) {
        Value v = makeError(ErrorCode::Value);
        step("function", "LET", v, scope);
        return v;
      }
      std::shared_ptr<Scope> current;
      // Each value is evaluated where the earlier names are already bound. In LET(a,2,b,a*3,a+b),
      // a is 2, b becomes 6 and the last argument gives 8.
      for (size_t i = 0; i + 1 < n; i += 2) {
        const AstNode& nameNode = *node.children[i];
        if (nameNode.type != "name" || !isValidLocalName(nameNode.name)) {
          Value v = makeError(ErrorCode::Value);
          step("function", "LET", v, scope);
          return v;
        }
        Value v = eval(*node.children[i + 1], current ? *current : scope);
        if (recording())
          step("binding", nameNode.name + " = " + astFormulaText(*node.children[i + 1]), v, scope);
        std::shared_ptr<const Scope> parent = current;
        if (!parent) parent = scope.weak_from_this().lock();
        // Every binding gets a scope of its own, so a lambda made in a later value captures only
        // the names before it. The depth stays the same, because it counts lambda calls and LET is
        // not one.
        auto next = std::make_shared<Scope>(scope.base(), std::move(parent), scope.depth());
        next->bind(nameNode.name, std::move(v));
        current = std::move(next);
      }
      // `current` is set by now: with at least three arguments the loop has run once or more.
      Value v = eval(*node.children[n - 1], *current);
      step("function", "LET", v, scope);
      return v;
    }
    if (isInspectingForm(name)) {
      std::string text = astFormulaText(node);
      auto compiled = compileCached(text);
      Value v = compiled->root ? interp_.eval(*compiled->root, scope) : makeError(ErrorCode::Value);
      step("function", text, v, scope);
      return v;
    }
    // For these functions a single-cell reference is passed as a reference, without a "reference"
    // step. Parentheses are peeled off first, so (A1) is treated like A1. Ranges need no such
    // care, because eval() already returns them as references.
    bool keep = isReferencePreserving(name);
    std::vector<Value> args;
    for (const auto& kid : node.children) {
      const AstNode* k = kid.get();
      if (keep)
        while (k->type == "group") k = k->children[0].get();
      if (k->type == "omitted")
        args.emplace_back(Omitted{});
      else if (keep && k->type == "ref")
        args.emplace_back(rangeOf(*k));
      else
        args.push_back(eval(*k, scope));
    }
    // Built before the call, while omitted arguments can still be told from blanks. If it stays
    // empty here, step() below refuses too, since the number of steps never shrinks.
    std::string shown;
    if (recording()) {
      shown = name + "(";
      for (size_t i = 0; i < args.size(); ++i)
        shown += (i ? ", " : "") + traceDisplay(args[i], scope);
      shown += ")";
    }
    Value v;
    // Names in scope are looked up before the registry, so a lambda bound by LET wins over a
    // built-in function with the same name.
    auto named = scope.resolveName(name);
    if (named && isLambda(*named)) {
      v = invoke(*std::get<LambdaPtr>(*named), args, scope);
    } else {
      const FunctionInfo* fn = FunctionRegistry::instance().find(name);
      // Functions marked special cannot be called with ready values; without a branch above to
      // handle them they give a Name error.
      if (!fn || !fn->fn || fn->special) {
        v = makeError(ErrorCode::Name);
      } else {
        // Only functions that ask for it see that an argument was omitted; the others get a blank
        // in its place.
        if (!(fn->flags & kReceivesOmitted))
          for (Value& a : args)
            if (isOmitted(a)) a = Blank{};
        CallContext call(name, args, scope, &interp_);
        v = fn->fn(call);
        // An infinite or not-a-number result is turned into a Num error here, before it can reach
        // the step or the caller.
        if (auto* d = std::get_if<double>(&v); d && !std::isfinite(*d))
          v = makeError(ErrorCode::Num);
      }
    }
    step("function", shown, v, scope);
    return v;
  }

  Value invoke(const Lambda& lambda, std::span<const Value> args, Scope& caller) {
    auto body = bodies_.find(&lambda);
    // A lambda that evalCall did not make has no tree here. The main evaluator runs it, so only
    // the call itself appears as a step.
    if (body == bodies_.end()) return interp_.invokeLambda(lambda, args, caller);
    if (args.size() > lambda.params.size()) return makeError(ErrorCode::Value);
    int depth = caller.depth();
    // The new depth is one more than the larger of the caller's and the defining scope's: with 3
    // and 1 the body runs at depth 4. Endless recursion thus reaches the limit and gives a Num
    // error.
    if (lambda.scope && lambda.scope->depth() > depth) depth = lambda.scope->depth();
    if (depth >= kMaxLambdaDepth) return makeError(ErrorCode::Num);
    EvalContext* base = lambda.scope && lambda.scope->base() ? lambda.scope->base() : caller.base();
    // The parent is the scope where the lambda was made, not the caller's, so free names in the
    // body keep the meaning they had there.
    auto scope = std::make_shared<Scope>(base, lambda.scope, depth + 1);
    // Missing trailing arguments are bound as Omitted, so their names still resolve inside the
    // body.
    for (size_t i = 0; i < lambda.params.size(); ++i)
      scope->bind(lambda.params[i], i < args.size() ? args[i] : Value(Omitted{}));
    return eval(*body->second, *scope);
  }

  int maxSteps_;
  std::uintptr_t stackBase_;
  int frames_ = 0;
  Interpreter interp_;
  std::unordered_map<const Lambda*, AstPtr> bodies_;
};

}  // namespace

// Takes the tree apart with a work list, because destroying a long operator chain through nested
// destructors could exhaust the stack. Children with another owner are left alone; a tree still
// held in bodies_, for example, must stay whole.
AstNode::~AstNode() {
  std::vector<std::shared_ptr<const AstNode>> work;
  for (auto& c : children)
    if (c && c.use_count() == 1) work.push_back(std::move(c));
  while (!work.empty()) {
    std::shared_ptr<const AstNode> n = std::move(work.back());
    work.pop_back();
    auto& kids = const_cast<AstNode&>(*n).children;  // sole owner: safe to detach
    for (auto& c : kids)
      if (c && c.use_count() == 1) work.push_back(std::move(c));
  }
}

std::string astFormulaText(const AstNode& node) {
  std::string out;
  printAst(node, out);
  return out;
}

std::string traceDisplay(const Value& v, EvalContext& ctx) {
  if (isOmitted(v)) return "<omitted>";
  if (isError(v)) return std::string(errorText(v));
  if (auto* l = std::get_if<LambdaPtr>(&v)) {
    std::string out = "LAMBDA(";
    for (size_t i = 0; i < (*l)->params.size(); ++i) out += (i ? "," : "") + (*l)->params[i];
    return out + ")";
  }
  if (isRange(v) || isArray(v)) {
    std::vector<Value> values;
    std::string suffix;
    if (auto* r = std::get_if<RangeRef>(&v)) {
      // Showing a range reads its cells through the context. If the read fails, the error is shown
      // with the address, so the reader still sees which range was meant.
      RangeRead read = ctx.getDenseRangeValues(*r, false);
      if (!read.ok()) return std::string(errorText(*read.error)) + "  [" + address(*r) + "]";
      values = std::move(read.values);
      suffix = "[" + address(*r) + "]";
    } else {
      const auto& a = std::get<ArrayPtr>(v);
      values = a->values;
      suffix = "[" + std::to_string(a->rows) + "\xC3\x97" + std::to_string(a->cols) + "]";
    }
    std::string out = "{";
    // At most twelve values are shown, and a mark is added when there are more. They run in one
    // flat list without row separators; the suffix gives the address or the size.
    for (size_t i = 0; i < values.size() && i < 12; ++i)
      out += (i ? "," : "") + traceDisplay(values[i], ctx);
    if (values.size() > 12) out += ",\xE2\x80\xA6";
    return out + "}  " + suffix;
  }
  if (auto* s = std::get_if<std::string>(&v)) return quoteText(*s);
  if (auto* b = std::get_if<bool>(&v)) return *b ? "TRUE" : "FALSE";
  // A blank is shown as 0, the number it counts as in arithmetic.
  if (isBlank(v)) return "0";
  return toText(v);
}

TraceResult evaluateFormulaTrace(std::string_view formula, EvalContext& ctx, int maxSteps) {
  TraceResult out;
  // Text that does not start with "=" is its own result, with no tree and no steps.
  if (formula.empty() || formula[0] != '=') {
    out.result = std::string(formula);
    return out;
  }
  // The caller's limit is brought into 16 to 2000: 5 becomes 16 and 5000 becomes 2000.
  if (maxSteps < 16) maxSteps = 16;
  if (maxSteps > 2000) maxSteps = 2000;
  ParseOutcome parsed = parseFormulaText(formula.substr(1), ParseMode::Tree);
  if (!parsed.node) {
    out.result = makeError(ErrorCode::Value);
    out.steps.push_back(TraceStep{"error", "Formula", "#VALUE!"});
    return out;
  }
  out.ast = toAst(*parsed.node);
  // toAst has copied all it needs, so the parse tree is freed before evaluation and the two are
  // not held together.
  parsed.node.reset();
  // Its address is the zero point for the stack limit, so it has to stand in this frame, above all
  // frames of the walk.
  char stackBase = 0;
  TraceEvaluator tracer(maxSteps, reinterpret_cast<std::uintptr_t>(&stackBase));
  Scope root(&ctx, nullptr, 0);
  // The budget is not handed to the tracer, so it must exist before eval() starts and last until
  // exhausted() is read.
  EvalBudget budget(kMaxTraceSteps);
  Value v = tracer.eval(*out.ast, root);
  // Overrides whatever came back, because a function inside the formula may have replaced the Calc
  // error with an ordinary value.
  if (budget.exhausted()) v = makeError(ErrorCode::Calc);
  // A formula that ends in a range shows the value of the range's start cell.
  if (auto* r = std::get_if<RangeRef>(&v))
    v = ctx.getCellValue(r->start.row, r->start.col, r->sheetName());
  if (isLambda(v)) v = makeError(ErrorCode::Calc);
  // This step counts against the limit too, so a truncated trace may end without it; out.result
  // holds the value in either case.
  tracer.step("result", "Result", v, root);
  out.result = v;
  out.steps = std::move(tracer.steps);
  out.truncated = tracer.truncated;
  return out;
}

}  // namespace tavro
