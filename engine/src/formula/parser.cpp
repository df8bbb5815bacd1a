/*
 * Turns formula text into a tree of nodes by recursive descent: each precedence level is a method
 * that calls the next tighter one and joins the results. The methods share one look-ahead token,
 * and a failure travels up as a null node while the first message is kept. In the compiling modes
 * the arguments of special forms are cut out as raw text and parsed by nested parsers that carry
 * on the same depth count, so one bad argument does not spoil the whole formula. Two entry points
 * wrap the result: one marks which reference parts move with the cell, the other caches trees per
 * thread by text.
 */
#include "formula/parser.hpp"

#include <cmath>
#include <unordered_map>

#include "tavro/address.hpp"
#include "tavro/coerce.hpp"
#include "tavro/eval_context.hpp"
#include "tavro/formula.hpp"
#include "tavro/text_case.hpp"

namespace tavro {

namespace {

// Folds ASCII letters only; other bytes, such as those of UTF-8 sequences, pass through unchanged.
std::string upperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = char(c - 32);
  return out;
}

std::string_view trimBlanks(std::string_view s) {
  while (!s.empty() && isBlankChar(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlankChar(s.back())) s.remove_suffix(1);
  return s;
}

// The last line is a catch-all: a name not listed comes back as ErrorType. Call this only for
// names that isSpecialForm accepts, and add a line here when a new special form is added there.
SpecialForm formOf(std::string_view name) {
  if (name == "IF") return SpecialForm::If;
  if (name == "LET") return SpecialForm::Let;
  if (name == "LAMBDA") return SpecialForm::Lambda;
  if (name == "ROW") return SpecialForm::Row;
  if (name == "COLUMN") return SpecialForm::Column;
  if (name == "OFFSET") return SpecialForm::Offset;
  if (name == "INDIRECT") return SpecialForm::Indirect;
  if (name == "ISBLANK") return SpecialForm::IsBlank;
  if (name == "ISFORMULA") return SpecialForm::IsFormula;
  if (name == "FORMULATEXT") return SpecialForm::FormulaText;
  if (name == "ISREF") return SpecialForm::IsRef;
  return SpecialForm::ErrorType;
}

std::unique_ptr<Node> makeNode(NodeKind kind) {
  auto n = std::make_unique<Node>();
  n->kind = kind;
  return n;
}

// Sheet names are compared without regard to case, so Data!A1:DATA!B2 counts as one sheet.
bool sameSheet(const std::string& a, const std::string& b) {
  return toLowerText(a) == toLowerText(b);
}

Value errorLiteral(const std::string& text) {
  if (auto code = errorCodeFromText(text)) return makeError(*code);
  return text;  // #NULL! and #GETTING_DATA: error-shaped texts
}

// Contract of the parse methods: on entry cur_ is the first token not yet used, on success it is
// the first token after the parsed part. A null result means failure, and callers pass it up at
// once without reading further.
class Parser {
 public:
  // `depth` is the nesting already used by an enclosing parser, so splitting arguments into nested
  // parsers does not reset the limit.
  Parser(std::string_view src, ParseMode mode, int depth)
      : tz_(src), src_(src), mode_(mode), depth_(depth) {}

  ParseOutcome run() {
    ParseOutcome out;
    advance();
    auto node = parseComparison();
    // A complete expression must use up the text. In "1 2" the tree for 1 is ready but a token is
    // left, so the tree is dropped and the formula fails.
    if (node && cur_.kind != Tok::Eof) node = fail("Unexpected token " + cur_.text);
    if (!node) {
      out.error = error_.empty() ? "Unexpected token " : error_;
      return out;
    }
    out.node = std::move(node);
    return out;
  }

 private:
  // Counts one nesting level for the life of a scope, so that early returns also give the level
  // back.
  struct DepthGuard {
    explicit DepthGuard(Parser& p) : p_(p) { ++p_.depth_; }
    ~DepthGuard() { --p_.depth_; }
    Parser& p_;
  };

  void advance() {
    // Must run before next() overwrites cur_; the tests for blanks between tokens compare the new
    // token's start with this end.
    lastEnd_ = cur_.end;
    tz_.next(cur_);
  }
  std::unique_ptr<Node> fail(std::string message) {
    // The first message wins: it comes from the innermost failure, and later calls on the way out
    // cannot replace it.
    if (error_.empty()) error_ = std::move(message);
    return nullptr;
  }
  bool tooDeep() const { return depth_ > kMaxFormulaNesting; }
  bool isOp(std::string_view op) const { return cur_.kind == Tok::Op && cur_.text == op; }

  std::unique_ptr<Node> binary(Op op, std::unique_ptr<Node> l, std::unique_ptr<Node> r) {
    auto n = makeNode(NodeKind::Binary);
    n->op = op;
    n->kids.reserve(2);
    n->kids.push_back(std::move(l));
    n->kids.push_back(std::move(r));
    return n;
  }

  std::unique_ptr<Node> parseComparison() {
    // Parentheses and ordinary call arguments re-enter the grammar here, so counting a level at
    // this point bounds their recursion. Operators in a chain are handled by loops and add no
    // level.
    DepthGuard g(*this);
    if (tooDeep()) return fail("Formula is nested too deeply");
    // Comparisons group from the left: 1<2=TRUE is read as (1<2)=TRUE.
    auto left = parseConcat();
    while (left && cur_.kind == Tok::Op) {
      Op op;
      const std::string& t = cur_.text;
      if (t == "=")
        op = Op::Eq;
      else if (t == "<>")
        op = Op::Ne;
      else if (t == "<")
        op = Op::Lt;
      else if (t == ">")
        op = Op::Gt;
      else if (t == "<=")
        op = Op::Le;
      else if (t == ">=")
        op = Op::Ge;
      else
        break;
      // `t` refers to the text inside cur_, so the operator has to be settled before this call
      // replaces the token.
      advance();
      auto right = parseConcat();
      if (!right) return nullptr;
      left = binary(op, std::move(left), std::move(right));
    }
    return left;
  }

  std::unique_ptr<Node> parseConcat() {
    auto left = parseAdditive();
    while (left && isOp("&")) {
      advance();
      auto right = parseAdditive();
      if (!right) return nullptr;
      left = binary(Op::Concat, std::move(left), std::move(right));
    }
    return left;
  }

  std::unique_ptr<Node> parseAdditive() {
    auto left = parseMultiplicative();
    while (left && (isOp("+") || isOp("-"))) {
      // The operator is read before advance() for the same reason as in parseComparison. The loop
      // groups from the left: 10-3-2 becomes (10-3)-2, which is 5.
      Op op = cur_.text == "+" ? Op::Add : Op::Sub;
      advance();
      auto right = parseMultiplicative();
      if (!right) return nullptr;
      left = binary(op, std::move(left), std::move(right));
    }
    return left;
  }

  std::unique_ptr<Node> parseMultiplicative() {
    auto left = parsePower();
    while (left && (isOp("*") || isOp("/"))) {
      Op op = cur_.text == "*" ? Op::Mul : Op::Div;
      advance();
      auto right = parsePower();
      if (!right) return nullptr;
      left = binary(op, std::move(left), std::move(right));
    }
    return left;
  }

  std::unique_ptr<Node> parsePower() {
    // The base is a signed operand, so a leading minus binds tighter than "^": -2^2 is (-2)^2,
    // which gives 4.
    auto base = parseUnary();
    if (!base || !isOp("^")) return base;
    advance();
    DepthGuard g(*this);
    if (tooDeep()) return fail("Formula is nested too deeply");
    // Recursing on the right makes powers group from the right: 2^3^2 is 2^(3^2), or 512. The
    // exponent may carry its own sign, as in 2^-1. The depth guard is taken only here, because a
    // formula without "^" does not recurse at this level.
    auto exponent = parsePower();
    if (!exponent) return nullptr;
    return binary(Op::Pow, std::move(base), std::move(exponent));
  }

  std::unique_ptr<Node> parseUnary() {
    if (isOp("+") || isOp("-")) {
      DepthGuard g(*this);
      if (tooDeep()) return fail("Formula is nested too deeply");
      Op op = cur_.text == "+" ? Op::Plus : Op::Neg;
      advance();
      // Signs nest one node each, so --A1 gives Neg over Neg. The percent signs are consumed
      // inside the innermost call, which makes -50% the negative of 50%.
      auto arg = parseUnary();
      if (!arg) return nullptr;
      auto n = makeNode(NodeKind::Unary);
      n->op = op;
      n->kids.push_back(std::move(arg));
      return n;
    }
    auto node = parseReferenceOps();
    int percents = 0;
    while (node && isOp("%")) {
      // Percent signs are gathered by a loop, yet each one adds a tree level: 50%% is Percent over
      // Percent over 50. They are therefore counted against the nesting limit by hand.
      if (depth_ + ++percents > kMaxFormulaNesting) return fail("Formula is nested too deeply");
      advance();
      auto n = makeNode(NodeKind::Percent);
      n->kids.push_back(std::move(node));
      node = std::move(n);
    }
    return node;
  }

  std::unique_ptr<Node> parsePrimary() {
    switch (cur_.kind) {
      case Tok::Number: {
        auto n = makeNode(NodeKind::Literal);
        n->text = cur_.text;
        // A number too large for a double is kept as a #NUM! literal, so the formula still parses
        // and the error appears as a value.
        if (std::isfinite(cur_.number))
          n->value = cur_.number;
        else
          n->value = makeError(ErrorCode::Num);
        advance();
        return n;
      }
      case Tok::String: {
        auto n = makeNode(NodeKind::Literal);
        n->value = cur_.text;
        advance();
        return n;
      }
      case Tok::Ref:
        return parseReference();
      case Tok::Area:
        return parseArea();
      case Tok::ErrorLit: {
        auto n = makeNode(NodeKind::Literal);
        n->value = errorLiteral(cur_.text);
        advance();
        return n;
      }
      case Tok::LBrace:
        return parseArrayConstant();
      case Tok::Structured: {
        auto n = makeNode(NodeKind::Structured);
        n->text = cur_.text;
        n->tableName = cur_.tableName;
        n->spec = cur_.spec;
        advance();
        return n;
      }
      case Tok::Ident: {
        // The name is copied out first because advance() overwrites cur_. The next token then
        // decides the meaning: with "(" it is a call, even for TRUE or FALSE, otherwise a logical
        // or a name.
        std::string name = cur_.text;
        advance();
        if (cur_.kind == Tok::LParen) {
          auto call = parseCall(std::move(name));
          // A call followed at once by "(" calls the value it gives: LAMBDA(x, x+1)(5).
          while (call && cur_.kind == Tok::LParen && cur_.begin == lastEnd_)
            call = parseInvocation(std::move(call));
          return call;
        }
        if (name == "TRUE" || name == "FALSE") {
          auto n = makeNode(NodeKind::Literal);
          n->value = name == "TRUE";
          return n;
        }
        auto n = makeNode(NodeKind::Name);
        n->text = std::move(name);
        return n;
      }
      case Tok::LParen: {
        advance();
        auto inner = parseComparison();
        if (!inner) return nullptr;
        if (cur_.kind != Tok::RParen) return fail("Expected )");
        advance();
        // Parentheses stay in the tree as a Group node. referenceLike accepts a Group whatever it
        // holds, so whether its content is a reference is not settled while parsing.
        auto n = makeNode(NodeKind::Group);
        n->kids.push_back(std::move(inner));
        return n;
      }
      case Tok::Invalid:
        return fail("Invalid token " + cur_.text);
      default:
        return fail("Unexpected token " + cur_.text);
    }
  }

  std::unique_ptr<Node> parseArea() {
    auto n = makeNode(NodeKind::Range);
    n->ref.start = cur_.cell;
    n->ref.end = cur_.cellEnd;
    n->ref.sheet = cur_.sheet;
    n->ref.whole = cur_.whole;
    n->text = cur_.text;
    if (mode_ == ParseMode::Shared) {
      // Only the written axis can follow the cell; rows of A:A (columns of 1:1) stay whole.
      const std::string_view t = cur_.text;
      // The search starts at the last "!", so a colon inside a sheet span, as in
      // Sheet1:Sheet3!A:C, is not taken for the one between the two columns.
      const size_t colon = t.find(':', t.rfind('!') == std::string_view::npos ? 0 : t.rfind('!'));
      const bool firstRel = t[t.rfind('!') == std::string_view::npos ? 0 : t.rfind('!') + 1] != '$';
      const bool secondRel = colon + 1 < t.size() && t[colon + 1] != '$';
      // For $A:C the first part is fixed and the second relative, which leaves just kRelEndCol
      // set.
      if (cur_.whole == kWholeColumns)
        n->rel = uint8_t((firstRel ? kRelStartCol : 0) | (secondRel ? kRelEndCol : 0));
      else
        n->rel = uint8_t((firstRel ? kRelStartRow : 0) | (secondRel ? kRelEndRow : 0));
    }
    advance();
    return n;
  }

  // {1,2;3,4}: rows separated by ";", items by ","; items are numbers (with signs), texts,
  // logicals and error literals.
  std::unique_ptr<Node> parseArrayConstant() {
    advance();  // "{"
    std::vector<Value> values;
    int32_t cols = 0, rows = 0, inRow = 0;
    for (;;) {
      // Signs multiply: --3 gives 3 and -+3 gives -3. A sign is accepted only before a number, so
      // {-"a"} fails.
      int sign = 1;
      bool signed_ = false;
      while (isOp("-") || isOp("+")) {
        if (cur_.text == "-") sign = -sign;
        signed_ = true;
        advance();
      }
      if (cur_.kind == Tok::Number) {
        values.emplace_back(sign * cur_.number);
        if (!std::isfinite(cur_.number)) values.back() = makeError(ErrorCode::Num);
      } else if (signed_) {
        return fail("Unexpected token " + cur_.text);
      } else if (cur_.kind == Tok::String) {
        values.emplace_back(cur_.text);
      } else if (cur_.kind == Tok::Ident && (cur_.text == "TRUE" || cur_.text == "FALSE")) {
        values.emplace_back(cur_.text == "TRUE");
      } else if (cur_.kind == Tok::ErrorLit) {
        values.push_back(errorLiteral(cur_.text));
      } else if (cur_.kind == Tok::Invalid) {
        return fail("Invalid token " + cur_.text);
      } else {
        return fail("Unexpected token " + cur_.text);
      }
      ++inRow;
      // Checked after each item, so an oversized constant is refused while it is being read, not
      // after all of it has been stored.
      if (values.size() > size_t(kMaxRangeCells)) return fail("Array constant is too large");
      advance();
      if (cur_.kind == Tok::Comma) {
        advance();
        continue;
      }
      if (cur_.kind != Tok::Semicolon && cur_.kind != Tok::RBrace) return fail("Expected }");
      // The first row fixes the width and later rows must match it: {1,2;3} fails because its
      // second row has 1 item instead of 2. An empty constant {} never gets here, since an item is
      // required first.
      if (rows == 0)
        cols = inRow;
      else if (inRow != cols)
        return fail("Array constant rows differ in length");
      ++rows;
      inRow = 0;
      const bool done = cur_.kind == Tok::RBrace;
      advance();
      if (done) break;
    }
    auto n = makeNode(NodeKind::Literal);
    // Values were appended row by row, and the row check guarantees exactly rows * cols of them.
    n->value = makeArray(rows, cols, std::move(values));
    return n;
  }

  std::unique_ptr<Node> parseReference() {
    Token first = std::move(cur_);
    advance();
    if (cur_.kind != Tok::Colon) return singleReference(first);
    // A second plain reference makes a range here; anything else is the range operator.
    const size_t afterColon = tz_.position();
    Token colon = std::move(cur_);
    advance();
    if (cur_.kind != Tok::Ref) {
      // Steps back to the state just after the first reference: tokenizer, current token and
      // lastEnd_ must all be restored together. For A1:INDEX(B1:B9,3) this returns A1 with the
      // colon current, and parseRangeOps then builds the range operator.
      tz_.seek(afterColon);
      cur_ = std::move(colon);
      lastEnd_ = first.end;
      return singleReference(first);
    }
    Token second = std::move(cur_);
    advance();
    auto n = makeNode(NodeKind::Range);
    n->ref.start = first.cell;
    n->ref.end = second.cell;
    // A sheet written on either side serves for the whole range; the first one wins when both are
    // given.
    n->ref.sheet = first.sheet ? first.sheet : second.sheet;
    // Two different sheets do not fail the parse; the node is only flagged, and in Tree mode not
    // even that.
    if (mode_ != ParseMode::Tree && first.sheet && second.sheet &&
        !sameSheet(*first.sheet, *second.sheet))
      n->sheetMismatch = true;
    n->text = first.text + ":" + second.text;
    if (mode_ == ParseMode::Shared)
      n->rel = uint8_t(relativeParts(first.text) | (relativeParts(second.text) << 2));
    return n;
  }

  std::unique_ptr<Node> singleReference(const Token& first) {
    // A colon in the sheet name means a span of sheets, so even one written cell covers several
    // cells and becomes a Range.
    bool span = first.sheet && first.sheet->find(':') != std::string::npos;
    auto n = makeNode(span ? NodeKind::Range : NodeKind::Ref);
    n->ref.start = n->ref.end = first.cell;
    n->ref.sheet = first.sheet;
    n->text = first.text;
    if (mode_ == ParseMode::Shared) {
      const uint8_t m = relativeParts(first.text);
      // Both corners are the same written cell, so they get the same flags.
      n->rel = uint8_t(m | (m << 2));
    }
    return n;
  }

  // Whether a node can stand for a reference, so that ":" and " " may join it.
  static bool referenceLike(const Node& n) {
    // Judged by the node's shape alone: names and calls may turn out to give plain values, which
    // only evaluation can tell. Literals and arithmetic are refused here.
    switch (n.kind) {
      case NodeKind::Ref:
      case NodeKind::Range:
      case NodeKind::Name:
      case NodeKind::Call:
      case NodeKind::Special:
      case NodeKind::Group:
      case NodeKind::Structured:
        return true;
      case NodeKind::Binary:
        return n.op == Op::Range || n.op == Op::Intersect;
      default:
        return false;
    }
  }
  bool startsReference() const {
    return cur_.kind == Tok::Ref || cur_.kind == Tok::Area || cur_.kind == Tok::Ident ||
           cur_.kind == Tok::LParen || cur_.kind == Tok::Structured;
  }

  // Reference operators bind tighter than any other: ":" first, then the space between two
  // references (their intersection).
  std::unique_ptr<Node> parseReferenceOps() {
    auto node = parseRangeOps();
    // A gap before the next token is what makes an intersection: A1:C3 B2:D4 becomes Intersect
    // over two ranges. Without blanks the loop ends and the leftover token is reported by a
    // caller.
    while (node && startsReference() && cur_.begin > lastEnd_ && referenceLike(*node)) {
      auto right = parseRangeOps();
      if (!right) return nullptr;
      if (!referenceLike(*right)) return fail("Unexpected token");
      node = binary(Op::Intersect, std::move(node), std::move(right));
    }
    return node;
  }

  std::unique_ptr<Node> parseRangeOps() {
    auto node = parsePrimary();
    // Plain A1:B2 was already joined by parseReference, so a colon seen here has something else
    // beside it, such as a call or a third reference. Repeated colons group from the left.
    while (node && cur_.kind == Tok::Colon) {
      if (!referenceLike(*node)) return fail("Unexpected token :");
      advance();
      auto right = parsePrimary();
      if (!right) return nullptr;
      if (!referenceLike(*right)) return fail("Expected ref");
      node = binary(Op::Range, std::move(node), std::move(right));
    }
    return node;
  }

  std::unique_ptr<Node> parseCall(std::string name) {
    const FunctionRegistry& reg = FunctionRegistry::instance();
    // Special forms need their arguments as text: LET and LAMBDA names must not be parsed as
    // expressions, and the texts are stored in the node. In Tree mode they are ordinary calls.
    if (mode_ != ParseMode::Tree && isSpecialForm(name)) {
      std::vector<std::string_view> texts;
      size_t after = 0;
      if (!cutRawArguments(src_, cur_.end, texts, after)) return fail("Unclosed function call");
      tz_.seek(after);
      // The tokenizer has jumped past the closing parenthesis while cur_ is still the "(". Setting
      // its end makes advance() record the right lastEnd_; otherwise LAMBDA(x,x+1)(5) would seem
      // to have a gap before "(5)" and not be invoked.
      cur_.end = after;
      advance();
      return buildSpecial(name, texts);
    }
    // Reference-preserving calls keep their arguments' references.
    const bool keepRefs = mode_ != ParseMode::Tree && isReferencePreserving(name);
    auto n = makeNode(NodeKind::Call);
    n->text = std::move(name);
    n->fn = reg.find(n->text);
    n->kids.reserve(4);
    return parseArguments(std::move(n), keepRefs);
  }

  // The argument list after "(" into the kids of `n`; an empty position is the omitted marker.
  std::unique_ptr<Node> parseArguments(std::unique_ptr<Node> n, bool keepRefs) {
    advance();  // "("
    // F() has no kids at all, while F(,) has two omitted ones and F(1,) has the literal followed
    // by an omitted one.
    if (cur_.kind == Tok::RParen) {
      advance();
      return n;
    }
    for (;;) {
      if (cur_.kind == Tok::Comma || cur_.kind == Tok::RParen) {
        n->kids.push_back(makeNode(NodeKind::Omitted));
      } else {
        auto arg = parseComparison();
        if (!arg) return nullptr;
        arg->keepRef = keepRefs;
        n->kids.push_back(std::move(arg));
      }
      if (cur_.kind == Tok::Comma) {
        advance();
        continue;
      }
      if (cur_.kind == Tok::RParen) {
        advance();
        return n;
      }
      if (cur_.kind == Tok::Eof) return fail("Expected )");
      return fail("Unexpected token " + cur_.text);
    }
  }

  // An invocation: a call node without a name whose first kid gives the function.
  std::unique_ptr<Node> parseInvocation(std::unique_ptr<Node> callee) {
    auto n = makeNode(NodeKind::Call);
    // The callee is kid 0, so the real arguments begin at kid 1.
    n->kids.push_back(std::move(callee));
    return parseArguments(std::move(n), false);
  }

  std::unique_ptr<Node> compileArgument(std::string_view text) {
    if (text.empty()) return makeNode(NodeKind::Omitted);
    // A nested parser with its own tokenizer and error text, starting at the current depth.
    ParseOutcome sub = parseFormulaText(text, mode_, depth_);
    if (sub.node) return std::move(sub.node);
    // A faulty argument becomes a node holding #VALUE! and the message, so IF(TRUE,1,2+) still
    // compiles and the fault stays in its third kid.
    auto failed = makeNode(NodeKind::Failed);
    failed->value = makeError(ErrorCode::Value);
    failed->text = sub.error;
    return failed;
  }

  std::unique_ptr<Node> buildSpecial(const std::string& name,
                                     const std::vector<std::string_view>& texts) {
    auto n = makeNode(NodeKind::Special);
    n->text = name;
    n->form = formOf(name);
    // Copies are stored, because the views point into the source text, which need not live as long
    // as the tree.
    for (std::string_view t : texts) n->argTexts.emplace_back(t);
    size_t count = texts.size();
    if (n->form == SpecialForm::Let) {
      for (size_t i = 0; i < count; ++i) {
        // Names stand at even positions, except that the last argument is always an expression.
        // LET(x,1,x+1) has the name X, and its kids are omitted, 1 and x+1. The placeholder keeps
        // each kid at the index of its argument, so name k belongs to kid 2k and its value to kid
        // 2k+1.
        bool isName = i + 1 < count && i % 2 == 0;
        if (isName) {
          std::string upper = upperAscii(texts[i]);
          if (!isValidLocalName(upper)) n->namesInvalid = true;
          n->names.push_back(std::move(upper));
          n->kids.push_back(makeNode(NodeKind::Omitted));
        } else {
          n->kids.push_back(compileArgument(texts[i]));
        }
      }
      return n;
    }
    if (n->form == SpecialForm::Lambda) {
      if (count == 0) return n;
      // Everything but the last argument is a parameter, and at most 253 are allowed. Violations
      // only set namesInvalid; the parse itself goes on.
      if (count - 1 > 253) n->namesInvalid = true;
      for (size_t i = 0; i + 1 < count; ++i) {
        std::string upper = upperAscii(texts[i]);
        if (!isValidLocalName(upper)) n->namesInvalid = true;
        // Names are compared after folding, so LAMBDA(x,X,x+X) is flagged as having a duplicate.
        for (const auto& prior : n->names)
          if (prior == upper) n->namesInvalid = true;
        n->names.push_back(std::move(upper));
        n->kids.push_back(makeNode(NodeKind::Omitted));
      }
      // LAMBDA(x,) has a parameter but no body. It is flagged, and the kid added below is an
      // omitted marker.
      if (texts.back().empty()) n->namesInvalid = true;
      n->kids.push_back(compileArgument(texts.back()));
      return n;
    }
    for (std::string_view t : texts) n->kids.push_back(compileArgument(t));
    return n;
  }

  Tokenizer tz_;
  std::string_view src_;
  ParseMode mode_;
  int depth_;
  Token cur_;
  size_t lastEnd_ = 0;  // where the token before cur_ ended: a gap before cur_ means blanks
  std::string error_;
};

}  // namespace

bool isValidLocalName(std::string_view name) {
  if (name.empty()) return false;
  char c0 = name[0];
  if (!((c0 >= 'A' && c0 <= 'Z') || (c0 >= 'a' && c0 <= 'z') || c0 == '_')) return false;
  for (char c : name.substr(1))
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
          c == '.'))
      return false;
  // A name that reads as a cell reference, such as A1, is refused, since the body could not tell
  // it from the cell.
  return !parseCellRef(name).has_value();
}

// `start` is the position just after the opening parenthesis. On success `after` is just past the
// matching ")" and the pieces are trimmed views into `src`, valid as long as that text. On false
// `args` may hold pieces already cut and must not be used.
bool cutRawArguments(std::string_view src, size_t start, std::vector<std::string_view>& args,
                     size_t& after) {
  int depth = 0;
  int brackets = 0;
  int braces = 0;  // inside an array constant a "," separates items, not arguments
  size_t argStart = start;
  size_t i = start;
  auto push = [&](size_t end) { args.push_back(trimBlanks(src.substr(argStart, end - argStart))); };
  while (i < src.size()) {
    char c = src[i];
    // Inside square brackets nothing but brackets is looked at, so commas, quotes and parentheses
    // in a column name do not split the argument.
    if (brackets > 0) {
      if (c == '[')
        ++brackets;
      else if (c == ']')
        --brackets;
      ++i;
      continue;
    }
    if (c == '"' || c == '\'') {
      size_t j = i + 1;
      while (j < src.size()) {
        if (src[j] == c) {
          // A doubled quote stands for one quote inside the text and does not end it. A quote that
          // is never closed runs to the end of the source, so the function returns false.
          if (j + 1 < src.size() && src[j + 1] == c) {
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
      i = j < src.size() ? j + 1 : j;
      continue;
    }
    if (c == '[')
      ++brackets;
    else if (c == ']') {
      // never below zero
    } else if (c == '{')
      ++braces;
    else if (c == '}') {
      if (braces > 0) --braces;
    } else if (c == '(')
      ++depth;
    else if (c == ')') {
      // At depth 0 this parenthesis closes the call itself; inner calls have raised the depth, so
      // their ")" only lowers it again.
      if (depth == 0) {
        push(i);
        after = i + 1;
        // One empty piece means "()", which is no arguments. For "(,)" there are two pieces and
        // both stay, as omitted arguments.
        if (args.size() == 1 && args[0].empty()) args.clear();
        return true;
      }
      --depth;
    } else if (c == ',' && depth == 0 && braces == 0) {
      push(i);
      argStart = i + 1;
    }
    ++i;
  }
  return false;
}

ParseOutcome parseFormulaText(std::string_view text, ParseMode mode, int depth) {
  Parser p(text, mode, depth);
  return p.run();
}

// Gives the start flags of a single cell text: A1 sets both, $A1 only the row, A$1 only the column
// and $A$1 none. The sheet part is skipped first, so a "$" in a sheet name has no effect.
uint8_t relativeParts(std::string_view refText) {
  const size_t bang = refText.rfind('!');
  std::string_view cell = bang == std::string_view::npos ? refText : refText.substr(bang + 1);
  uint8_t rel = kRelStartRow | kRelStartCol;
  size_t i = 0;
  if (i < cell.size() && cell[i] == '$') {
    rel &= uint8_t(~kRelStartCol);
    ++i;
  }
  while (i < cell.size() && cell[i] != '$' && !(cell[i] >= '0' && cell[i] <= '9')) ++i;
  if (i < cell.size() && cell[i] == '$') rel &= uint8_t(~kRelStartRow);
  return rel;
}

// Nothing is cached here, so a caller that wants to reuse the tree must keep the pointer. A failed
// parse still gives an object, with a null root and the message in `error`.
std::shared_ptr<const CompiledFormula> compileShared(std::string_view text) {
  auto compiled = std::make_shared<CompiledFormula>();
  ParseOutcome out = parseFormulaText(text, ParseMode::Shared);
  compiled->root = std::move(out.node);
  compiled->error = std::move(out.error);
  return compiled;
}

std::shared_ptr<const CompiledFormula> compileCached(std::string_view text) {
  // Compiled trees are kept per text; the cache is dropped whole when it grows too large.
  static thread_local std::unordered_map<std::string, std::shared_ptr<const CompiledFormula>> cache;
  constexpr size_t kMaxCached = 20000;
  auto it = cache.find(std::string(text));
  // Failed parses are stored as well, so a faulty text is not parsed again on each request.
  if (it != cache.end()) return it->second;
  // Clearing drops only the cache's own references; trees that callers still hold stay alive
  // through their shared pointers.
  if (cache.size() >= kMaxCached) cache.clear();
  auto compiled = std::make_shared<CompiledFormula>();
  ParseOutcome out = parseFormulaText(text, ParseMode::Compile);
  compiled->root = std::move(out.node);
  compiled->error = std::move(out.error);
  std::shared_ptr<const CompiledFormula> result = compiled;
  cache.emplace(std::string(text), result);
  return result;
}

}  // namespace tavro
