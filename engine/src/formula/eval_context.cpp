/*
 * Supplies the fallback behaviour of an evaluation context: single cells read as 0, names are
 * unknown and structured references give "#REF!". The two range readers are built on getCellValue,
 * so a context that overrides just that method gets working ranges too.
 */
#include "tavro/eval_context.hpp"

#include <chrono>
#include <ctime>

namespace tavro {

Value EvalContext::getCellValue(int32_t, int32_t, std::string_view) { return 0.0; }

RawCell EvalContext::getCellRaw(int32_t, int32_t, std::string_view) { return {}; }

std::optional<std::string> EvalContext::getCellFormula(int32_t, int32_t, std::string_view) {
  return std::nullopt;
}

// Skipped cells leave no gap, so positions in the result do not map back to cells; use
// getDenseRangeValues where position matters.
RangeRead EvalContext::getRangeValues(const RangeRef& range, bool preserveEmptyText) {
  RangeRead out;
  if (range.cellCount() > kMaxRangeCells) {
    out.error = makeError(ErrorCode::Value);
    return out;
  }
  for (int32_t r = range.minRow(); r <= range.maxRow(); ++r)
    for (int32_t c = range.minCol(); c <= range.maxCol(); ++c) {
      Value v = getCellValue(r, c, range.sheetName());
      if (isBlank(v)) continue;
      if (auto* s = std::get_if<std::string>(&v); s && s->empty() && !preserveEmptyText) continue;
      out.values.push_back(std::move(v));
    }
  return out;
}

// Yields one value per cell in row-major order, with blanks turned into empty text unless the
// caller wants to tell them apart.
RangeRead EvalContext::getDenseRangeValues(const RangeRef& range, bool distinguishBlank) {
  RangeRead out;
  if (range.cellCount() > kMaxRangeCells) {
    out.error = makeError(ErrorCode::Value);
    return out;
  }
  // The size check above bounds this allocation.
  out.values.reserve(size_t(range.cellCount()));
  for (int32_t r = range.minRow(); r <= range.maxRow(); ++r)
    for (int32_t c = range.minCol(); c <= range.maxCol(); ++c) {
      Value v = getCellValue(r, c, range.sheetName());
      if (isBlank(v) && !distinguishBlank) v = std::string();
      out.values.push_back(std::move(v));
    }
  return out;
}

RowVisibility EvalContext::getRowVisibility(int32_t, std::string_view) { return {}; }

std::optional<Value> EvalContext::resolveName(std::string_view) { return std::nullopt; }

Value EvalContext::resolveStructuredReference(std::string_view, std::string_view) {
  return makeError(ErrorCode::Ref);
}

ClockReading EvalContext::now() {
  using namespace std::chrono;
  ClockReading reading;
  reading.epochMillis = double(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
  // localtime_r needs whole seconds. tm_gmtoff is in seconds east of UTC, so 19800 becomes 330
  // minutes.
  std::time_t t = std::time_t(reading.epochMillis / 1000);
  std::tm local{};
  if (localtime_r(&t, &local)) reading.utcOffsetMinutes = double(local.tm_gmtoff) / 60.0;
  return reading;
}

}  // namespace tavro
