// Whether a defined name is still referred to: by a cell formula, another name, a conditional
// format, a validation bound or a calculated table column, on any sheet where that name is the
// one a formula sees.
#pragma once

#include <string>
#include <tuple>

#include "tavro/described.hpp"
#include "tavro/model/workbook_model.hpp"

namespace tavro::ranges {

struct NameUseRequest {
  std::string id;  // the defined name's id
};

struct NameUse {
  bool inUse = false;
};

NameUse definedNameInUse(const model::WorkbookModel& model, const NameUseRequest& request);

}  // namespace tavro::ranges

namespace tavro {

template <>
struct Described<ranges::NameUseRequest> {
  using R = ranges::NameUseRequest;
  static constexpr auto fields = std::make_tuple(field("id", &R::id));
};

template <>
struct Described<ranges::NameUse> {
  using R = ranges::NameUse;
  static constexpr auto fields = std::make_tuple(field("inUse", &R::inUse));
};

}  // namespace tavro
