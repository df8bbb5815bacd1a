// Puts the model back as it was, modified time included, unless the operation that made it
// says it succeeded: a pivot refused half-way (a second pivot of a refresh blocked, an output
// that does not fit after the record was added) leaves nothing behind.
#pragma once

#include "tavro/model/workbook_model.hpp"

namespace tavro::pivot {

class Rollback {
 public:
  explicit Rollback(model::WorkbookModel& model) : model_(model), before_(model.snapshot()) {}
  Rollback(const Rollback&) = delete;
  Rollback& operator=(const Rollback&) = delete;
  ~Rollback() {
    if (!kept_) model_.restore(before_);
  }
  template <class T>
  T keep(T result) {
    kept_ = result.ok();
    return result;
  }

 private:
  model::WorkbookModel& model_;
  model::WorkbookSnapshot before_;
  bool kept_ = false;
};

}  // namespace tavro::pivot
