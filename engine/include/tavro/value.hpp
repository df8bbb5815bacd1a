#pragma once
// Values that flow through the formula engine and the calculation engine.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tavro {

inline constexpr int32_t kMaxRows = 1048576;
inline constexpr int32_t kMaxCols = 16384;

// The error values the engine produces itself. Any text of error shape also counts as an
// error wherever errors are tested (see isError in coerce.hpp); such texts stay texts.
enum class ErrorCode : uint8_t { Div0, Value, Ref, Name, Cycle, Num, NA, Calc, Spill };

std::string_view errorCodeText(ErrorCode code);
// The code of one of the nine engine error texts, if it is one.
std::optional<ErrorCode> errorCodeFromText(std::string_view text);

struct Blank {
  bool operator==(const Blank&) const = default;
};

// The marker of an empty argument position and of an unsupplied LAMBDA parameter.
struct Omitted {
  bool operator==(const Omitted&) const = default;
};

struct Error {
  ErrorCode code;
  bool operator==(const Error&) const = default;
};

struct CellPoint {
  int32_t row = 0;
  int32_t col = 0;
  bool operator==(const CellPoint&) const = default;
};

// A reference to a rectangle. The two points keep the order they were written in; consumers
// take minimum and maximum per axis. The sheet name is as written in the formula (null for the
// formula's own sheet) and may be a span "First:Last" for a reference across sheets.
struct RangeRef {
  CellPoint start;
  CellPoint end;
  std::shared_ptr<const std::string> sheet;
  // Written as whole columns (A:A) or whole rows (1:1). Such a range may have been cut to the
  // sheet's used cells; in a single-value place it reads the cell in the formula's own row
  // (column).
  uint8_t whole = 0;

  std::string_view sheetName() const {
    return sheet ? std::string_view(*sheet) : std::string_view();
  }
  bool hasSheet() const { return sheet != nullptr; }
  bool isSpan() const { return sheet && sheet->find(':') != std::string::npos; }
  int32_t minRow() const { return start.row < end.row ? start.row : end.row; }
  int32_t maxRow() const { return start.row < end.row ? end.row : start.row; }
  int32_t minCol() const { return start.col < end.col ? start.col : end.col; }
  int32_t maxCol() const { return start.col < end.col ? end.col : start.col; }
  int64_t rows() const { return int64_t(maxRow()) - minRow() + 1; }
  int64_t cols() const { return int64_t(maxCol()) - minCol() + 1; }
  int64_t cellCount() const { return rows() * cols(); }

  bool operator==(const RangeRef& o) const {
    return start == o.start && end == o.end && sheetName() == o.sheetName() &&
           hasSheet() == o.hasSheet();
  }
};

inline constexpr uint8_t kWholeColumns = 1, kWholeRows = 2;

struct Array;
struct Lambda;
using ArrayPtr = std::shared_ptr<const Array>;
using LambdaPtr = std::shared_ptr<const Lambda>;

// Numbers are unboxed; arrays and LAMBDA values are shared and immutable.
using Value =
    std::variant<Blank, double, bool, std::string, Error, RangeRef, ArrayPtr, LambdaPtr, Omitted>;

struct Array {
  int32_t rows = 0;
  int32_t cols = 0;
  std::vector<Value> values;  // row-major, rows * cols elements

  const Value& at(int32_t r, int32_t c) const {
    return values[size_t(r) * size_t(cols) + size_t(c)];
  }
};

// Array elements that may exist at once (all arrays alive in the process): a LAMBDA recursing
// over a 60,000-element array holds one per level, which ran to 2 GB. Past it, "#CALC!".
inline constexpr int64_t kMaxLiveArrayCells = int64_t{8} << 20;

// Builds an array value; the list is cut or padded with the empty text to rows * cols. Gives
// "#CALC!" instead when the array would pass kMaxLiveArrayCells.
Value makeArray(int32_t rows, int32_t cols, std::vector<Value> values);
// Elements of the arrays alive now.
int64_t liveArrayCells();

class Scope;
struct Node;

// A LAMBDA value: upper-case parameter names, the body text (without "="), the compiled body
// and the scope it was made in.
struct Lambda {
  std::vector<std::string> params;
  std::string body;
  std::shared_ptr<const Node> compiled;   // null when the body is compiled on first call
  std::shared_ptr<const Scope> scope;     // defining scope; null means the caller's context
  std::shared_ptr<const void> keepAlive;  // owner of the compiled body
};

inline Value makeError(ErrorCode code) {
  return Error{code};
}

inline bool isBlank(const Value& v) {
  return std::holds_alternative<Blank>(v);
}
inline bool isNumber(const Value& v) {
  return std::holds_alternative<double>(v);
}
inline bool isBool(const Value& v) {
  return std::holds_alternative<bool>(v);
}
inline bool isText(const Value& v) {
  return std::holds_alternative<std::string>(v);
}
inline bool isRange(const Value& v) {
  return std::holds_alternative<RangeRef>(v);
}
inline bool isArray(const Value& v) {
  return std::holds_alternative<ArrayPtr>(v);
}
inline bool isLambda(const Value& v) {
  return std::holds_alternative<LambdaPtr>(v);
}
inline bool isOmitted(const Value& v) {
  return std::holds_alternative<Omitted>(v);
}

// Deep equality (arrays by content, LAMBDA values by identity); error values equal texts of
// the same error text. For tests and caches.
bool sameValue(const Value& a, const Value& b);

}  // namespace tavro
