// The formula engine for the editor: JavaScript values and the callback form of the evaluation
// context are converted at this boundary; everything else is the C++ core.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cmath>
#include <deque>
#include <unordered_map>

#include "tavro/address.hpp"
#include "tavro/coerce.hpp"
#include "tavro/formula.hpp"
#include "tavro/raw_input.hpp"

using emscripten::val;

namespace {

using namespace tavro;

// LAMBDA values handed to JavaScript keep a handle, so that a value that comes back (a defined
// name holding a LAMBDA) keeps its captured locals. The oldest handles are dropped first.
class LambdaHandles {
 public:
  // Ids start at 1 and are not reused. Each call stores a new entry, even for a lambda that is
  // already held under another id.
  int put(const LambdaPtr& l) {
    int id = ++next_;
    byId_[id] = l;
    order_.push_back(id);
    // The check runs after the insertion, so the 4097th put drops id 1 and the table settles at
    // 4096 entries. Both containers must lose the same id here, or order_ would name entries that
    // byId_ no longer has.
    if (order_.size() > 4096) {
      byId_.erase(order_.front());
      order_.pop_front();
    }
    return id;
  }
  // Returns null for a dropped or unknown id. fromJs relies on this to fall back to rebuilding the
  // lambda from its parameters and body.
  LambdaPtr get(int id) const {
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second;
  }

 private:
  int next_ = 0;
  std::unordered_map<int, LambdaPtr> byId_;
  std::deque<int> order_;
};

// One table for the whole module, created on first use. It must outlive a single evaluation,
// because a lambda returned by one call may come back in the arguments of a later one.
LambdaHandles& handles() {
  static LambdaHandles h;
  return h;
}

bool isFunction(const val& v) { return v.typeOf().as<std::string>() == "function"; }
// A missing, undefined or null field counts as false, so the tag tests in fromJs work on plain
// objects that carry none of the tags.
bool truthyField(const val& obj, const char* name) {
  val f = obj[name];
  return !f.isUndefined() && !f.isNull() && f.as<bool>();
}

// A missing point gives a default CellPoint instead of failing. Fractions are cut by the cast, so
// row 3.7 becomes 3.
CellPoint pointFromJs(const val& p) {
  CellPoint c;
  if (p.isUndefined() || p.isNull()) return c;
  c.row = int32_t(p["row"].as<double>());
  c.col = int32_t(p["col"].as<double>());
  return c;
}

// Sorts by JavaScript type first and then by tag field, where the first truthy tag wins. Text
// stays text here, even when it spells an error such as "#REF!".
Value fromJs(const val& v) {
  std::string type = v.typeOf().as<std::string>();
  if (type == "number") return v.as<double>();
  if (type == "boolean") return v.as<bool>();
  if (type == "string") return v.as<std::string>();
  // typeof null is "object", so null needs its own test. Undefined, functions and other types
  // without a counterpart also end up Blank.
  if (type != "object" || v.isNull()) return Blank{};
  if (truthyField(v, "__omitted")) return Omitted{};
  if (truthyField(v, "__range")) {
    RangeRef r;
    val start = v["start"], end = v["end"];
    r.start = pointFromJs(start);
    // A range without an end is a single cell: start {row 2, col 1} alone gives 2,1 to 2,1.
    r.end = end.isUndefined() || end.isNull() ? r.start : pointFromJs(end);
    val sheet = start["sheetName"];
    // The sheet name is taken from the start point, and from the end point only when the start has
    // none. Without a string in either place r.sheet stays unset.
    if (sheet.isUndefined() || sheet.isNull()) sheet = end.isUndefined() || end.isNull() ? val::undefined() : end["sheetName"];
    if (sheet.typeOf().as<std::string>() == "string")
      r.sheet = std::make_shared<const std::string>(sheet.as<std::string>());
    return r;
  }
  if (truthyField(v, "__array")) {
    int32_t rows = int32_t(v["rows"].as<double>());
    int32_t cols = int32_t(v["cols"].as<double>());
    val values = v["values"];
    std::vector<Value> out;
    int32_t n = values["length"].as<int32_t>();
    out.reserve(size_t(n));
    for (int32_t i = 0; i < n; ++i) out.push_back(fromJs(values[i]));
    return makeArray(rows, cols, std::move(out));
  }
  if (truthyField(v, "__lambda")) {
    val handle = v["__handle"];
    // The kept lambda is preferred because it still has its captured locals. The rebuilt one below
    // knows only its parameter names and body text.
    if (handle.typeOf().as<std::string>() == "number")
      if (LambdaPtr kept = handles().get(handle.as<int>())) return kept;
    auto l = std::make_shared<Lambda>();
    val params = v["params"];
    int32_t n = params["length"].as<int32_t>();
    for (int32_t i = 0; i < n; ++i) l->params.push_back(params[i].as<std::string>());
    l->body = v["body"].as<std::string>();
    return LambdaPtr(std::move(l));
  }
  // An object with none of the known tags is treated as an empty cell, not as an error.
  return Blank{};
}

// Takes the sheet from the range, since a CellPoint has none. The field is left out when the range
// names no sheet, which fromJs reads back as "no sheet".
val pointToJs(CellPoint p, const RangeRef& r) {
  val o = val::object();
  o.set("row", p.row);
  o.set("col", p.col);
  if (r.hasSheet()) o.set("sheetName", std::string(r.sheetName()));
  return o;
}

// Declared ahead because arrayToJs and toJs call each other for array elements.
val toJs(const Value& v, const val& ctx);

val arrayToJs(const Array& a, const val& ctx) {
  val o = val::object();
  o.set("__array", true);
  o.set("rows", a.rows);
  o.set("cols", a.cols);
  val values = val::array();
  for (size_t i = 0; i < a.values.size(); ++i) values.set(i, toJs(a.values[i], ctx));
  o.set("values", values);
  return o;
}

// The case numbers are the positions of the alternatives in Value, so a change to their order must
// be repeated here. The default branch writes the omitted-argument marker.
val toJs(const Value& v, const val& ctx) {
  switch (v.index()) {
    case 0: return val::null();
    case 1: return val(std::get<double>(v));
    case 2: return val(std::get<bool>(v));
    case 3: return val(std::get<std::string>(v));
    // Errors cross as their text, so JavaScript sees a string and can test it with valueIsError.
    case 4: return val(std::string(errorCodeText(std::get<Error>(v).code)));
    case 5: {
      const auto& r = std::get<RangeRef>(v);
      val o = val::object();
      o.set("__range", true);
      o.set("start", pointToJs(r.start, r));
      o.set("end", pointToJs(r.end, r));
      return o;
    }
    case 6: return arrayToJs(*std::get<ArrayPtr>(v), ctx);
    case 7: {
      const auto& l = std::get<LambdaPtr>(v);
      val o = val::object();
      o.set("__lambda", true);
      val params = val::array();
      for (size_t i = 0; i < l->params.size(); ++i) params.set(i, l->params[i]);
      o.set("params", params);
      o.set("body", l->body);
      o.set("context", ctx);
      // Each conversion takes a new handle, so returning the same lambda twice uses two of the
      // 4096 places. An array of lambdas takes one for each element.
      o.set("__handle", handles().put(l));
      return o;
    }
    default: {
      val o = val::object();
      o.set("__omitted", true);
      return o;
    }
  }
}

// The callback form of the evaluation context; every field is optional.
class JsContext final : public EvalContext {
 public:
  // Looks up the callbacks once and remembers which exist. A callback added to the object after
  // construction is not noticed, and a null context is replaced by an empty object so that the
  // lookups below work.
  explicit JsContext(val ctx) : ctx_(std::move(ctx)) {
    if (ctx_.isUndefined() || ctx_.isNull()) ctx_ = val::object();
    val row = ctx_["currentRow"], col = ctx_["currentCol"];
    // The position is set only when both numbers are present; one alone leaves currentCell()
    // empty.
    if (row.typeOf().as<std::string>() == "number" && col.typeOf().as<std::string>() == "number")
      here_ = CellPoint{int32_t(row.as<double>()), int32_t(col.as<double>())};
    val sheet = ctx_["currentSheetName"];
    if (sheet.typeOf().as<std::string>() == "string") sheet_ = sheet.as<std::string>();
    hasValue_ = isFunction(ctx_["getCellValue"]);
    hasRaw_ = isFunction(ctx_["getCellRaw"]);
    hasFormula_ = isFunction(ctx_["getCellFormula"]);
    hasSparse_ = isFunction(ctx_["getRangeValues"]);
    hasDense_ = isFunction(ctx_["getDenseRangeValues"]);
    hasVisibility_ = isFunction(ctx_["getRowVisibility"]);
    hasVolatile_ = isFunction(ctx_["markVolatile"]);
    hasNames_ = isFunction(ctx_["resolveName"]);
    hasStructured_ = isFunction(ctx_["resolveStructuredReference"]);
    hasNow_ = isFunction(ctx_["now"]);
  }

  const val& object() const { return ctx_; }

  std::optional<CellPoint> currentCell() const override { return here_; }
  std::string_view currentSheetName() const override { return sheet_; }

  // Without a callback each cell reads as the number 0, not as blank.
  Value getCellValue(int32_t row, int32_t col, std::string_view sheet) override {
    if (!hasValue_) return 0.0;
    return fromJs(ctx_.call<val>("getCellValue", row, col, sheetArg(sheet)));
  }
  // Maps the callback's answer to a kind: null or undefined is NoRecord, the text "#REF!" is
  // UnknownSheet, any other text is Unavailable, and the rest is read as a record with fields v
  // and f. Without a callback the default RawCell is returned.
  RawCell getCellRaw(int32_t row, int32_t col, std::string_view sheet) override {
    RawCell raw;
    if (!hasRaw_) return raw;
    val r = ctx_.call<val>("getCellRaw", row, col, sheetArg(sheet));
    if (r.isUndefined() || r.isNull()) {
      raw.kind = RawCell::Kind::NoRecord;
    } else if (r.typeOf().as<std::string>() == "string") {
      raw.kind = r.as<std::string>() == "#REF!" ? RawCell::Kind::UnknownSheet : RawCell::Kind::Unavailable;
    } else {
      raw.kind = RawCell::Kind::Record;
      raw.value = fromJs(r["v"]);
      val f = r["f"];
      if (f.typeOf().as<std::string>() == "string") raw.formula = f.as<std::string>();
    }
    return raw;
  }
  std::optional<std::string> getCellFormula(int32_t row, int32_t col, std::string_view sheet) override {
    if (!hasFormula_) return std::nullopt;
    val f = ctx_.call<val>("getCellFormula", row, col, sheetArg(sheet));
    if (f.typeOf().as<std::string>() != "string") return std::nullopt;
    return f.as<std::string>();
  }
  // Without the callback the base class does the reading. The sheet goes over twice, inside both
  // points and as an argument of its own.
  RangeRead getRangeValues(const RangeRef& range, bool preserveEmptyText) override {
    if (!hasSparse_) return EvalContext::getRangeValues(range, preserveEmptyText);
    val options = val::object();
    options.set("preserveEmptyText", preserveEmptyText);
    return readList(ctx_.call<val>("getRangeValues", pointToJs(range.start, range), pointToJs(range.end, range),
                                   sheetArg(range.sheetName()), options));
  }
  RangeRead getDenseRangeValues(const RangeRef& range, bool distinguishBlank) override {
    if (!hasDense_) return EvalContext::getDenseRangeValues(range, distinguishBlank);
    val options = val::object();
    options.set("distinguishBlank", distinguishBlank);
    RangeRead read = readList(ctx_.call<val>("getDenseRangeValues", pointToJs(range.start, range),
                                             pointToJs(range.end, range), sheetArg(range.sheetName()), options));
    // Callers that do not ask for the distinction get empty text in place of Blank, whatever the
    // callback returned. The positions in the list stay unchanged.
    if (!distinguishBlank)
      for (Value& v : read.values)
        if (isBlank(v)) v = std::string();
    return read;
  }
  RowVisibility getRowVisibility(int32_t row, std::string_view sheet) override {
    RowVisibility out;
    if (!hasVisibility_) return out;
    val r = ctx_.call<val>("getRowVisibility", row, sheetArg(sheet));
    if (r.isUndefined() || r.isNull()) return out;
    out.hidden = truthyField(r, "hidden");
    out.filtered = truthyField(r, "filtered");
    return out;
  }
  void markVolatile() override {
    if (hasVolatile_) ctx_.call<void>("markVolatile");
  }
  // The context object itself is passed as the second argument, so the callback can work with it.
  // Null or undefined means the name is not resolved, which differs from a name that resolves to a
  // value.
  std::optional<Value> resolveName(std::string_view upperName) override {
    if (!hasNames_) return std::nullopt;
    val r = ctx_.call<val>("resolveName", std::string(upperName), ctx_);
    if (r.isUndefined() || r.isNull()) return std::nullopt;
    return fromJs(r);
  }
  // Here an unanswered lookup is a #REF! error value, because the return type has no way to say
  // "not found".
  Value resolveStructuredReference(std::string_view tableName, std::string_view spec) override {
    if (!hasStructured_) return makeError(ErrorCode::Ref);
    val r = ctx_.call<val>("resolveStructuredReference", std::string(tableName), std::string(spec));
    if (r.isUndefined() || r.isNull()) return makeError(ErrorCode::Ref);
    return fromJs(r);
  }
  ClockReading now() override {
    val date = val::global("Date");
    val stamp = hasNow_ ? ctx_.call<val>("now") : date.new_();
    // The callback may return a Date or a number of milliseconds. A number is wrapped in a Date so
    // that both methods called below exist.
    if (stamp.typeOf().as<std::string>() == "number") stamp = date.new_(stamp);
    ClockReading reading;
    reading.epochMillis = stamp.call<double>("getTime");
    // getTimezoneOffset counts minutes from local time to UTC, so it is negative east of
    // Greenwich. At UTC+2 it gives -120, and the reading holds 120.
    reading.utcOffsetMinutes = -stamp.call<double>("getTimezoneOffset");
    return reading;
  }

 private:
  static val sheetArg(std::string_view sheet) { return sheet.empty() ? val::null() : val(std::string(sheet)); }
  // Anything but an array is taken as the reason the read failed. If that value is not an error it
  // is replaced by the Value error, so a failed read has error set and values empty.
  static RangeRead readList(const val& list) {
    RangeRead out;
    if (!val::global("Array").call<bool>("isArray", list)) {
      out.error = fromJs(list);
      if (!isError(*out.error)) out.error = makeError(ErrorCode::Value);
      return out;
    }
    int32_t n = list["length"].as<int32_t>();
    out.values.reserve(size_t(n));
    for (int32_t i = 0; i < n; ++i) out.values.push_back(fromJs(list[i]));
    return out;
  }

  val ctx_;
  std::optional<CellPoint> here_;
  std::string sheet_;
  bool hasValue_, hasRaw_, hasFormula_, hasSparse_, hasDense_, hasVisibility_, hasVolatile_, hasNames_,
      hasStructured_, hasNow_;
};

// keepLambda chooses which of the two core entry points runs. The result is converted with
// ctx.object(), because context has been moved from by then.
val evaluateJs(std::string formula, val context, bool keepLambda) {
  JsContext ctx(std::move(context));
  Value v = keepLambda ? evaluateFormulaValue(formula, ctx) : evaluateFormula(formula, ctx);
  return toJs(v, ctx.object());
}

// Builds the syntax tree object without recursion (operator chains can be long).
val astToJs(const AstNode& root) {
  val top = val::object();
  // Each entry pairs a node with the empty object that is to receive its fields. A val refers to a
  // JavaScript object, so the object can be attached to its parent first and filled in later.
  std::vector<std::pair<const AstNode*, val>> work;
  work.emplace_back(&root, top);
  while (!work.empty()) {
    // Both parts are copied out before pop_back, since the entry is gone afterwards and pushing
    // children may move the vector's storage.
    const AstNode* n = work.back().first;
    val o = work.back().second;
    work.pop_back();
    o.set("type", n->type);
    const std::string& t = n->type;
    // Attaches an empty object under the field and queues the node. The node must have a child at
    // that index: one for group, unary and percent, two for binary.
    auto child = [&](const char* field, size_t i) {
      val c = val::object();
      o.set(field, c);
      work.emplace_back(n->children[i].get(), c);
    };
    if (t == "literal") {
      o.set("value", toJs(n->value, val::undefined()));
    } else if (t == "ref") {
      val ref = val::object();
      ref.set("row", n->start.row);
      ref.set("col", n->start.col);
      if (n->hasSheet) ref.set("sheetName", n->sheetName);
      o.set("ref", ref);
      o.set("text", n->text);
    } else if (t == "range") {
      RangeRef r;
      if (n->hasSheet) r.sheet = std::make_shared<const std::string>(n->sheetName);
      o.set("start", pointToJs(n->start, r));
      o.set("end", pointToJs(n->end, r));
      o.set("text", n->text);
    } else if (t == "structured") {
      o.set("tableName", n->tableName);
      o.set("spec", n->spec);
      o.set("text", n->text);
    } else if (t == "name") {
      o.set("name", n->name);
    } else if (t == "group") {
      child("child", 0);
    } else if (t == "unary") {
      o.set("op", n->op);
      child("arg", 0);
    } else if (t == "percent") {
      child("arg", 0);
    } else if (t == "binary") {
      o.set("op", n->op);
      child("left", 0);
      child("right", 1);
    } else if (t == "call") {
      o.set("name", n->name);
      val args = val::array();
      // The stack handles the last argument first, but each object already sits at its own index,
      // so the argument order is kept.
      for (size_t i = 0; i < n->children.size(); ++i) {
        val c = val::object();
        args.set(i, c);
        work.emplace_back(n->children[i].get(), c);
      }
      o.set("args", args);
    }
  }
  return top;
}

val traceJs(std::string formula, val context, val options) {
  JsContext ctx(std::move(context));
  int maxSteps = 500;
  if (!options.isUndefined() && !options.isNull()) {
    val m = options["maxSteps"];
    if (m.typeOf().as<std::string>() == "number") {
      double d = m.as<double>();
      // The limits are applied before the cast, so it cannot overflow: 5000 gives 2000, 3 gives 16
      // and 99.7 gives 99. NaN and infinities leave the default of 500.
      if (std::isfinite(d)) maxSteps = d > 2000 ? 2000 : d < 16 ? 16 : int(d);
    }
  }
  TraceResult r = evaluateFormulaTrace(formula, ctx, maxSteps);
  val out = val::object();
  out.set("result", toJs(r.result, ctx.object()));
  val steps = val::array();
  for (size_t i = 0; i < r.steps.size(); ++i) {
    val s = val::object();
    s.set("kind", r.steps[i].kind);
    s.set("expression", r.steps[i].expression);
    s.set("result", r.steps[i].result);
    steps.set(i, s);
  }
  out.set("steps", steps);
  out.set("ast", r.ast ? astToJs(*r.ast) : val::null());
  out.set("truncated", r.truncated);
  return out;
}

// NaN, infinities and fractions such as 2.5 give empty text. The test comes first because the cast
// to an integer needs a finite value.
std::string indexToColLettersJs(double index) {
  if (!std::isfinite(index) || index != std::trunc(index)) return {};
  return indexToColLetters(int64_t(index));
}

val parseCellRefJs(std::string text) {
  auto p = parseCellRef(text);
  if (!p) return val::null();
  val o = val::object();
  o.set("row", p->row);
  o.set("col", p->col);
  return o;
}

// Rows count from 0 here and from 1 in the text, so row 4 is written as 5. Empty letters mean the
// column has no name, and the whole reference is then empty.
std::string cellRefJs(double row, double col) {
  if (!std::isfinite(row) || !std::isfinite(col) || col != std::trunc(col)) return {};
  std::string letters = indexToColLetters(int64_t(col));
  if (letters.empty()) return {};
  return letters + numberToText(row + 1);
}

int colLettersToIndexJs(std::string letters) { return colLettersToIndex(letters); }

// The undefined context passed by these helpers matters only for a lambda result, where toJs would
// store it.
val toNumberJs(val v) { return toJs(toNumber(fromJs(v)), val::undefined()); }
val truthyJs(val v) { return toJs(truthy(fromJs(v)), val::undefined()); }
std::string toTextJs(val v) { return toText(fromJs(v)); }
bool isErrorJs(val v) { return v.typeOf().as<std::string>() == "string" && looksLikeError(v.as<std::string>()); }
val roundDecimalJs(double value, double places) { return toJs(roundDecimal(value, places), val::undefined()); }

bool referencesDefinedNameJs(std::string formula, std::string name) { return referencesDefinedName(formula, name); }

// Null marks text that could not be read, which keeps it apart from a parsed 0.
val optionalNumber(std::optional<double> n) { return n ? val(*n) : val::null(); }
val parseDateInputJs(std::string text) { return optionalNumber(parseDateInput(text)); }
val parseFlexibleNumberJs(std::string text) { return optionalNumber(parseFlexibleNumber(text)); }

// Returns null both for input that clears the cell and for types other than text, number and
// boolean. Otherwise the answer has either f for a formula or v for a value, not both.
val parseRawInputJs(val raw) {
  std::string type = raw.typeOf().as<std::string>();
  if (type != "string" && type != "number" && type != "boolean") return val::null();
  RawInput in = parseRawInput(fromJs(raw));
  if (in.kind == RawInput::Kind::Clear) return val::null();
  val o = val::object();
  if (in.kind == RawInput::Kind::Formula) {
    o.set("f", in.formula);
    return o;
  }
  o.set("v", toJs(in.value, val::undefined()));
  if (!in.inferredNumFormat.empty()) o.set("inferredNumFormat", std::string(in.inferredNumFormat));
  return o;
}

}  // namespace

// The strings are the names JavaScript calls. The C++ functions can be renamed freely, but a
// changed string breaks its callers.
EMSCRIPTEN_BINDINGS(tavro_formula_engine) {
  emscripten::function("formulaEvaluate", &evaluateJs);
  emscripten::function("formulaTrace", &traceJs);
  emscripten::function("formulaReferencesDefinedName", &referencesDefinedNameJs);
  emscripten::function("formulaIndexToColLetters", &indexToColLettersJs);
  emscripten::function("formulaColLettersToIndex", &colLettersToIndexJs);
  emscripten::function("formulaParseCellRef", &parseCellRefJs);
  emscripten::function("formulaCellRef", &cellRefJs);
  emscripten::function("valueIsError", &isErrorJs);
  emscripten::function("valueToNumber", &toNumberJs);
  emscripten::function("valueTruthy", &truthyJs);
  emscripten::function("valueToText", &toTextJs);
  emscripten::function("valueRoundDecimal", &roundDecimalJs);
  emscripten::function("inputParseRaw", &parseRawInputJs);
  emscripten::function("inputParseDate", &parseDateInputJs);
  emscripten::function("inputParseFlexibleNumber", &parseFlexibleNumberJs);
}
