#pragma once
// Numerical helpers shared by the function families.

#include <cmath>
#include <optional>
#include <span>
#include <vector>

#include "tavro/coerce.hpp"
#include "tavro/functions.hpp"
#include "tavro/value.hpp"

namespace tavro {

// Compensated (Neumaier) summation.
class NeumaierSum {
 public:
  void add(double term) {
    double t = total_ + term;
    if (std::fabs(total_) >= std::fabs(term)) correction_ += (total_ - t) + term;
    else correction_ += (term - t) + total_;
    total_ = t;
  }
  double result() const { return total_ + correction_; }

 private:
  double total_ = 0;
  double correction_ = 0;
};

inline double compensatedSum(std::span<const double> values) {
  NeumaierSum s;
  for (double v : values) s.add(v);
  return s.result();
}

// The stable mean: "#DIV/0!" when empty, "#NUM!" when not finite.
inline Value stableMean(std::span<const double> values) {
  if (values.empty()) return makeError(ErrorCode::Div0);
  double n = double(values.size());
  double first = values[0];
  NeumaierSum diffs;
  bool finite = true;
  for (double v : values) {
    double d = v - first;
    if (!std::isfinite(d)) {
      finite = false;
      break;
    }
    diffs.add(d);
  }
  double mean;
  if (finite) {
    mean = first + diffs.result() / n;
  } else {
    NeumaierSum parts;
    for (double v : values) parts.add(v / n);
    mean = parts.result();
  }
  if (!std::isfinite(mean)) return makeError(ErrorCode::Num);
  return mean;
}

// A number-list element: finite numbers, and texts that read as plain numerals (an empty or
// blank text does not). Blanks, logicals and other texts give nothing.
inline std::optional<double> numberListElement(const Value& v) {
  if (auto* d = std::get_if<double>(&v)) {
    if (std::isfinite(*d)) return *d;
    return std::nullopt;
  }
  if (auto* s = std::get_if<std::string>(&v)) {
    std::string_view t = trimText(*s);
    if (t.empty()) return std::nullopt;
    return readNumeral(t);
  }
  return std::nullopt;
}

// The number list of arguments [first, count): the flattened sparse readings; the first
// error met is returned, otherwise nothing and `out` holds the numbers in order.
inline std::optional<Value> readNumberList(CallContext& call, std::vector<double>& out, size_t first = 0) {
  for (size_t i = first; i < call.count(); ++i) {
    RangeRead read = call.sparse(i);
    if (!read.ok()) return *read.error;
    for (const Value& v : read.values) {
      if (isError(v)) return v;
      if (auto n = numberListElement(v)) out.push_back(*n);
    }
  }
  return std::nullopt;
}

}  // namespace tavro
