#pragma once
// A dense reading of one argument that borrows an array's values instead of copying them, so
// that pairing functions walk large arguments without a copy per element.

#include <optional>
#include <span>
#include <vector>

#include "tavro/coerce.hpp"
#include "tavro/functions.hpp"

namespace tavro {

class DenseArg {
 public:
  DenseArg(const Value& v, EvalContext& ctx, bool distinguishBlank = false) {
    if (auto* a = std::get_if<ArrayPtr>(&v)) {
      array_ = *a;
    } else if (auto* r = std::get_if<RangeRef>(&v)) {
      RangeRead read = ctx.getDenseRangeValues(*r, distinguishBlank);
      if (!read.ok()) error_ = std::move(read.error);
      else owned_ = std::move(read.values);
    } else {
      single_ = v;
      hasSingle_ = true;
    }
  }
  DenseArg(const DenseArg&) = delete;
  DenseArg& operator=(const DenseArg&) = delete;
  DenseArg(DenseArg&&) = default;
  DenseArg& operator=(DenseArg&&) = default;

  // The range could not be read ("#REF!" for an unknown sheet, "#VALUE!" when too large).
  const std::optional<Value>& readError() const { return error_; }
  std::span<const Value> values() const {
    if (array_) return array_->values;
    if (hasSingle_) return {&single_, 1};
    return owned_;
  }
  size_t size() const { return values().size(); }
  // The read failure, else the first error element in row-major order.
  const Value* firstError() const {
    if (error_) return &*error_;
    for (const Value& v : values())
      if (isError(v)) return &v;
    return nullptr;
  }

 private:
  ArrayPtr array_;
  std::vector<Value> owned_;
  Value single_;
  bool hasSingle_ = false;
  std::optional<Value> error_;
};

}  // namespace tavro
