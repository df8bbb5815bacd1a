// Texts made from values: DOLLAR and FIXED (rounded numbers with thousands groups),
// VALUETOTEXT and ARRAYTOTEXT (a value or an array written out, concise or as an array
// constant). Numbers use "." as decimal point and "," for groups, as TEXT does.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "functions/families.hpp"

namespace tavro {

namespace {

Value valueError() {
  return makeError(ErrorCode::Value);
}

// Digits of a non-negative number with exactly `decimals` decimals (0 or more), groups optional.
std::string fixedDigits(double magnitude, int decimals, bool groups) {
  std::vector<char> buffer(size_t(std::fmax(0, std::log10(std::fmax(1, magnitude)))) +
                           size_t(decimals) + 8);
  std::snprintf(buffer.data(), buffer.size(), "%.*f", decimals, magnitude);
  std::string digits(buffer.data());
  if (!groups) return digits;
  size_t point = digits.find('.');
  size_t intEnd = point == std::string::npos ? digits.size() : point;
  std::string out;
  for (size_t i = 0; i < intEnd; ++i) {
    if (i > 0 && (intEnd - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  out += digits.substr(intEnd);
  return out;
}

// The rounded number and the decimals to show, from (number, decimals = 2).
struct Rounded {
  double value = 0;
  int decimals = 0;
  std::optional<Value> error;
};

Rounded roundArgs(CallContext& call) {
  NumberOrError n = call.number(0);
  if (!n.ok()) return {0, 0, *n.error};
  NumberOrError d = call.number(1, 2);
  if (!d.ok()) return {0, 0, *d.error};
  double places = std::trunc(d.number);
  if (places > 127) return {0, 0, valueError()};
  Value r = roundDecimal(n.number, places);
  if (isError(r)) return {0, 0, r};
  return {std::get<double>(r), int(std::fmax(0, places)), std::nullopt};
}

// DOLLAR (number, decimals = 2): currency text, negative amounts in parentheses.
Value dollarFn(CallContext& call) {
  Rounded r = roundArgs(call);
  if (r.error) return *r.error;
  std::string text = "$" + fixedDigits(std::fabs(r.value), r.decimals, true);
  return r.value < 0 ? "(" + text + ")" : text;
}

// FIXED (number, decimals = 2, no_commas = FALSE)
Value fixedFn(CallContext& call) {
  Rounded r = roundArgs(call);
  if (r.error) return *r.error;
  bool noCommas = false;
  if (call.present(2)) {
    Value v = truthy(call.scalar(2));
    if (isError(v)) return v;
    noCommas = std::get<bool>(v);
  }
  std::string text = fixedDigits(std::fabs(r.value), r.decimals, !noCommas);
  return r.value < 0 ? "-" + text : text;
}

// Format 0 (concise) or 1 (strict: texts quoted, as in an array constant).
std::optional<bool> readStrict(CallContext& call, size_t i, Value& error) {
  NumberOrError f = call.number(i, 0);
  if (!f.ok()) {
    error = *f.error;
    return std::nullopt;
  }
  if (f.number != 0 && f.number != 1) {
    error = valueError();
    return std::nullopt;
  }
  return f.number == 1;
}

void appendValue(std::string& out, const Value& v, bool strict) {
  if (strict && isText(v) && !isError(v)) {
    out += '"';
    for (char c : std::get<std::string>(v)) {
      if (c == '"') out += '"';
      out += c;
    }
    out += '"';
    return;
  }
  appendText(out, v);
}

// VALUETOTEXT (value, format = 0)
Value valuetotextFn(CallContext& call) {
  if (call.count() < 1 || call.count() > 2) return valueError();
  Value error;
  auto strict = readStrict(call, 1, error);
  if (!strict) return error;
  std::string out;
  appendValue(out, call.scalar(0), *strict);
  return out;
}

// ARRAYTOTEXT (array, format = 0): concise joins every value with ", "; strict writes an array
// constant with "," between columns and ";" between rows.
Value arraytotextFn(CallContext& call) {
  if (call.count() < 1 || call.count() > 2) return valueError();
  Value error;
  auto strict = readStrict(call, 1, error);
  if (!strict) return error;
  Matrix m = call.matrix(0, true);
  if (m.error) return *m.error;
  std::string out = *strict ? "{" : "";
  for (int32_t r = 0; r < m.rows; ++r) {
    for (int32_t c = 0; c < m.cols; ++c) {
      if (r > 0 || c > 0) out += !*strict ? ", " : c == 0 ? ";" : ",";
      appendValue(out, m.at(r, c), *strict);
    }
    if (out.size() > 32767) return valueError();
  }
  if (*strict) out += '}';
  return out;
}

}  // namespace

void registerTextValueFunctions(FunctionRegistry& r) {
  r.add("DOLLAR", dollarFn);
  r.add("FIXED", fixedFn);
  r.add("VALUETOTEXT", valuetotextFn, kBlankFirstArgument);
  r.add("ARRAYTOTEXT", arraytotextFn);
}

}  // namespace tavro
