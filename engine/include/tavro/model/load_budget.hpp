// The text a workbook may bring into its cells when it is opened: texts and formula texts are
// counted as they are copied into cells (a text used by many cells counts for each), and past
// the budget the workbook is refused rather than filling memory. File imports and documents
// share the budget and the refusal.
#pragma once

#include <cstddef>
#include <string_view>

#include "tavro/model/json_value.hpp"

namespace tavro::model {

inline constexpr std::size_t kMaxLoadTextBytes = std::size_t{128} << 20;
inline constexpr std::string_view kLoadMemoryMessage =
    "The workbook is too large to open: its texts and formulas would take more than 128 MB.";

class LoadTextBudget {
 public:
  explicit LoadTextBudget(std::size_t limit = kMaxLoadTextBytes) : left_(limit) {}

  // False once the bytes counted so far pass the budget (and from then on).
  bool spend(std::size_t bytes) {
    if (passed_ || bytes > left_) {
      passed_ = true;
      return false;
    }
    left_ -= bytes;
    return true;
  }
  // A cell record's value text and formula text.
  bool spendCell(const JsonValue& record) {
    std::size_t bytes = 0;
    if (const JsonValue* v = record.get("v"); v && v->isString()) bytes += v->asString().size();
    if (const JsonValue* f = record.get("f"); f && f->isString()) bytes += f->asString().size();
    return spend(bytes);
  }
  [[nodiscard]] bool passed() const { return passed_; }

 private:
  std::size_t left_;
  bool passed_ = false;
};

}  // namespace tavro::model
