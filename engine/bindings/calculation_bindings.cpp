// The calculation engine for the editor: one engine per workbook model handle. Cell values
// cross as JavaScript scalars (errors as their texts, blanks as null); records as objects.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine_access.hpp"
#include "model_access.hpp"
#include "tavro/calc/calculation_engine.hpp"
#include "tavro/coerce.hpp"
#include "tavro/model/range.hpp"

using emscripten::val;

namespace {

using tavro::Value;
using tavro::calc::CalculationEngine;
using tavro::model::Range;

// JavaScript's typeof also answers "object" for null, so null is ruled out first. Arrays pass this
// test too.
bool isObject(const val& v) {
  return !v.isNull() && !v.isUndefined() && v.typeOf().as<std::string>() == "object";
}

// Accepts a whole number from 0 up to the largest int and turns everything else into -1: 3 stays
// 3, while 2.5, -4 and NaN give -1. The methods of CalcHandle hand that -1 on to the engine as the
// row or column instead of failing here.
int index(double d) {
  if (!std::isfinite(d) || d != std::trunc(d) || d < 0 || d > std::numeric_limits<int>::max())
    return -1;
  // The cast comes after the range test because converting a double that does not fit an int is
  // undefined in C++.
  return static_cast<int>(d);
}

val scalarToJs(const Value& v) {
  if (auto* d = std::get_if<double>(&v)) return val(*d);
  if (auto* b = std::get_if<bool>(&v)) return val(*b);
  if (auto* s = std::get_if<std::string>(&v)) return val(*s);
  if (auto* e = std::get_if<tavro::Error>(&v))
    return val(std::string(tavro::errorCodeText(e->code)));
  if (tavro::isBlank(v)) return val::null();
  // Reached by a value that is no number, boolean, text, error or blank, such as an array, which
  // crosses as its text form.
  return val(tavro::toText(v));
}

val rangeToJs(const Range& r) {
  val o = val::object();
  o.set("minRow", r.minRow);
  o.set("maxRow", r.maxRow);
  o.set("minCol", r.minCol);
  o.set("maxCol", r.maxCol);
  return o;
}

// Both ends are inclusive, so minRow 2 with maxRow 2 is one row. A reversed rectangle is rejected,
// not swapped.
std::optional<Range> rangeFromJs(const val& v) {
  if (!isObject(v)) return std::nullopt;
  const auto field = [&](const char* name) {
    // A missing field or one that is not a number becomes -1, so the single test below catches
    // absent, fractional, negative and reversed bounds alike.
    return index(v[name].isNumber() ? v[name].as<double>() : -1);
  };
  Range r{field("minRow"), field("maxRow"), field("minCol"), field("maxCol")};
  if (r.minRow < 0 || r.maxRow < r.minRow || r.minCol < 0 || r.maxCol < r.minCol)
    return std::nullopt;
  return r;
}

tavro::calc::InvalidateOptions optionsFromJs(const val& v) {
  tavro::calc::InvalidateOptions o;
  // Only a literal false changes the option. A missing field, null or 0 leaves the default of the
  // options struct in place.
  if (isObject(v) && v["formulaChanged"].isFalse()) o.formulaChanged = false;
  return o;
}

val cellToJs(const tavro::calc::CellAddress& c) {
  val o = val::object();
  o.set("sheet", c.sheet);
  o.set("row", c.row);
  o.set("col", c.col);
  return o;
}

// A batch read is one visible rectangle or a range, not a sheet: refuse beyond this.
constexpr std::int64_t kMaxBatchCells = 1 << 20;

// Owns its engine by value, so the cached results and counters live as long as this handle. Its
// methods only convert arguments and results; an absent optional from the engine becomes null in
// JavaScript.
class CalcHandle {
 public:
  explicit CalcHandle(val model) : engine_(workbookModelOf(model)) {}

  void setWorkbook(val model) { engine_.setWorkbook(workbookModelOf(model)); }
  val evaluateCell(std::string sheet, double row, double col) {
    return scalarToJs(engine_.evaluateCell(sheet, index(row), index(col)));
  }
  // The values row by row, packed so that numbers cross without one call each:
  // {kinds: Uint8Array, numbers: Float64Array, texts: string[]} where a kind is 0 for a number
  // (in numbers), 1 true, 2 false, 3 a text or an error's text (the next of texts), 4 empty.
  // Null for an unknown sheet, a bad rectangle or one over kMaxBatchCells.
  val evaluateRange(std::string sheet, val range) {
    auto r = rangeFromJs(range);
    // The size is tested before the engine runs, so an oversized request costs no calculation. The
    // limit is 1,048,576 cells: 1024 x 1024 passes, and 1024 x 1025 is refused.
    if (!r || r->cellCount() > kMaxBatchCells) return val::null();
    const std::vector<Value> values = engine_.evaluateRange(sheet, *r);
    // A rectangle that passed the checks has at least one cell, so an empty list can only mean
    // that the engine gave no answer.
    if (values.empty()) return val::null();
    // Every cell starts as empty, which is why the loop has no branch for blanks. Cells that are
    // not numbers keep 0.0 in numbers, so a reader has to look at the kind first.
    std::vector<std::uint8_t> kinds(values.size(), 4);
    std::vector<double> numbers(values.size(), 0.0);
    val texts = val::array();
    unsigned textCount = 0;
    // The values 5, TRUE, "x" and blank give kinds 0, 1, 3, 4, numbers 5, 0, 0, 0 and texts ["x"].
    // kinds and numbers are indexed by cell, but texts is not: the reader keeps its own counter
    // and advances it at each kind 3.
    for (std::size_t i = 0; i < values.size(); ++i) {
      const Value& v = values[i];
      if (auto* d = std::get_if<double>(&v)) {
        kinds[i] = 0;
        numbers[i] = *d;
      } else if (auto* b = std::get_if<bool>(&v)) {
        kinds[i] = *b ? 1 : 2;
      } else if (!tavro::isBlank(v)) {
        kinds[i] = 3;
        texts.set(textCount++, scalarToJs(v));
      }
    }
    val out = val::object();
    // The memory view only points into the WebAssembly heap. Constructing a new typed array from
    // it copies the bytes to JavaScript, which is needed because both vectors are freed on return
    // and heap growth can detach a view.
    out.set("kinds", val::global("Uint8Array")
                         .new_(val(emscripten::typed_memory_view(kinds.size(), kinds.data()))));
    out.set("numbers",
            val::global("Float64Array")
                .new_(val(emscripten::typed_memory_view(numbers.size(), numbers.data()))));
    out.set("texts", texts);
    return out;
  }
  double invalidateCell(std::string sheet, double row, double col, val options) {
    // The result goes out as a double so that it arrives as an ordinary JavaScript number.
    return double(engine_.invalidateCell(sheet, index(row), index(col), optionsFromJs(options)));
  }
  double invalidateRange(std::string sheet, val range, val options) {
    auto r = rangeFromJs(range);
    // A malformed rectangle gives 0 without calling the engine, so nothing is invalidated.
    return r ? double(engine_.invalidateRange(sheet, *r, optionsFromJs(options))) : 0;
  }
  double invalidateAll() { return double(engine_.invalidateAll()); }
  void ensureDynamicSpills(std::string sheet) { engine_.ensureDynamicSpills(sheet); }
  val spillInfoAt(std::string sheet, double row, double col) {
    auto info = engine_.spillInfoAt(sheet, index(row), index(col));
    if (!info) return val::null();
    val o = val::object();
    o.set("anchorKey", info->anchorKey);
    o.set("rowOffset", info->rowOffset);
    o.set("colOffset", info->colOffset);
    o.set("anchorRow", info->anchorRow);
    o.set("anchorCol", info->anchorCol);
    o.set("rows", info->rows);
    o.set("cols", info->cols);
    o.set("value", scalarToJs(info->value));
    o.set("range", rangeToJs(info->range));
    return o;
  }
  val spillRangeForAnchor(std::string sheet, double row, double col) {
    auto r = engine_.spillRangeForAnchor(sheet, index(row), index(col));
    return r ? rangeToJs(*r) : val::null();
  }
  val precedentsForFormula(std::string sheet, double row, double col) {
    const tavro::calc::Precedents p = engine_.precedentsForFormula(sheet, index(row), index(col));
    val direct = val::array();
    for (std::size_t i = 0; i < p.direct.size(); ++i) direct.set(i, cellToJs(p.direct[i]));
    val ranges = val::array();
    for (std::size_t i = 0; i < p.ranges.size(); ++i) {
      val o = val::object();
      o.set("sheet", p.ranges[i].sheet);
      o.set("range", rangeToJs(p.ranges[i].range));
      ranges.set(i, o);
    }
    val o = val::object();
    o.set("direct", direct);
    o.set("ranges", ranges);
    return o;
  }
  val dependentsForCell(std::string sheet, double row, double col) {
    val out = val::array();
    const auto deps = engine_.dependentsForCell(sheet, index(row), index(col));
    for (std::size_t i = 0; i < deps.size(); ++i) out.set(i, cellToJs(deps[i]));
    return out;
  }
  val buildDependencyGraph(val limit) {
    // A limit that is not a number, such as undefined, means no limit. A negative one becomes 0,
    // and 2.7 is cut to 2.
    const long long n = limit.isNumber() ? static_cast<long long>(std::max(0.0, limit.as<double>()))
                                         : std::numeric_limits<long long>::max();
    const tavro::calc::GraphBuild g = engine_.buildDependencyGraph(n);
    val o = val::object();
    o.set("count", double(g.count));
    o.set("truncated", g.truncated);
    return o;
  }
  val traceFormula(std::string sheet, double row, double col, val options) {
    int maxSteps = 500;
    if (isObject(options) && options["maxSteps"].isNumber()) {
      const double m = options["maxSteps"].as<double>();
      // The step limit is held between 16 and 2000: 5 becomes 16 and 99.9 becomes 99. NaN and
      // infinities are tested before clamping and fall back to 500.
      maxSteps = std::isfinite(m) ? int(std::clamp(m, 16.0, 2000.0)) : 500;
    }
    auto t = engine_.traceFormula(sheet, index(row), index(col), maxSteps);
    if (!t) return val::null();
    val steps = val::array();
    for (std::size_t i = 0; i < t->trace.steps.size(); ++i) {
      val s = val::object();
      s.set("kind", t->trace.steps[i].kind);
      s.set("expression", t->trace.steps[i].expression);
      s.set("result", t->trace.steps[i].result);
      steps.set(i, s);
    }
    val o = val::object();
    // An array result would cross as one text through scalarToJs, so the value shown by the cell
    // takes its place. The cell's value is also sent separately below, for comparison with the
    // traced result.
    o.set("result",
          scalarToJs(std::holds_alternative<tavro::ArrayPtr>(t->trace.result) ? t->cellValue
                                                                              : t->trace.result));
    o.set("steps", steps);
    o.set("truncated", t->trace.truncated);
    o.set("cellValue", scalarToJs(t->cellValue));
    return o;
  }
  val resolveSheet(std::string current, std::string name) {
    auto id = engine_.resolveSheet(current, name);
    return id ? val(*id) : val::null();
  }
  val resolveSheetSpan(std::string current, std::string name) {
    const auto ids = engine_.resolveSheetSpan(current, name);
    // An empty span becomes null, so JavaScript tests for failure here just as it does with
    // resolveSheet.
    if (ids.empty()) return val::null();
    val out = val::array();
    for (std::size_t i = 0; i < ids.size(); ++i) out.set(i, ids[i]);
    return out;
  }
  val getStats() const {
    const tavro::calc::CalcStats s = engine_.getStats();
    val o = val::object();
    o.set("evaluations", double(s.evaluations));
    o.set("cacheHits", double(s.cacheHits));
    o.set("invalidations", double(s.invalidations));
    o.set("fullResets", double(s.fullResets));
    o.set("cachedFormulas", double(s.cachedFormulas));
    o.set("formulaNodes", double(s.formulaNodes));
    o.set("volatileFormulas", double(s.volatileFormulas));
    o.set("spills", double(s.spills));
    o.set("directEdges", double(s.directEdges));
    o.set("rangeEdges", double(s.rangeEdges));
    return o;
  }
  void resetStats() { engine_.resetStats(); }
  // Not registered with JavaScript; it lets calculationEngineOf reach the engine inside a handle.
  // The reference is valid only while the handle exists.
  CalculationEngine& engine() { return engine_; }
  val decodeKey(std::string key) {
    auto c = engine_.decodeKey(key);
    return c ? cellToJs(*c) : val::null();
  }

 private:
  CalculationEngine engine_;
};

// Needs no handle, because the key is built by a static function of the engine. A bad row or
// column is encoded as -1, not refused.
std::string calcKey(std::string sheet, double row, double col) {
  return CalculationEngine::key(sheet, index(row), index(col));
}

}  // namespace

// Gives other C++ code the engine behind a JavaScript handle, or nullptr for null and undefined.
// The handle keeps ownership: the caller must not delete the pointer, nor keep it after JavaScript
// has deleted the handle.
tavro::calc::CalculationEngine* calculationEngineOf(const val& handle) {
  if (handle.isNull() || handle.isUndefined()) return nullptr;
  return &handle.as<CalcHandle*>(emscripten::allow_raw_pointers())->engine();
}

// The quoted names are what JavaScript calls, so renaming a C++ method leaves callers working as
// long as its string stays. Objects made through the constructor live on the C++ heap and stay
// there until JavaScript calls delete() on them.
EMSCRIPTEN_BINDINGS(tavro_calculation_engine) {
  using emscripten::class_;
  class_<CalcHandle>("CalculationEngineHandle")
      .constructor<val>()
      .function("setWorkbook", &CalcHandle::setWorkbook)
      .function("evaluateCell", &CalcHandle::evaluateCell)
      .function("evaluateRange", &CalcHandle::evaluateRange)
      .function("invalidateCell", &CalcHandle::invalidateCell)
      .function("invalidateRange", &CalcHandle::invalidateRange)
      .function("invalidateAll", &CalcHandle::invalidateAll)
      .function("ensureDynamicSpills", &CalcHandle::ensureDynamicSpills)
      .function("spillInfoAt", &CalcHandle::spillInfoAt)
      .function("spillRangeForAnchor", &CalcHandle::spillRangeForAnchor)
      .function("precedentsForFormula", &CalcHandle::precedentsForFormula)
      .function("dependentsForCell", &CalcHandle::dependentsForCell)
      .function("buildDependencyGraph", &CalcHandle::buildDependencyGraph)
      .function("traceFormula", &CalcHandle::traceFormula)
      .function("resolveSheet", &CalcHandle::resolveSheet)
      .function("resolveSheetSpan", &CalcHandle::resolveSheetSpan)
      .function("getStats", &CalcHandle::getStats)
      .function("resetStats", &CalcHandle::resetStats)
      .function("decodeKey", &CalcHandle::decodeKey);
  emscripten::function("calculationKey", &calcKey);
}
