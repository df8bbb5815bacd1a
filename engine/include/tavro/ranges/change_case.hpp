// Change Case over the selected ranges: lower case, upper case, or each word capitalised, for
// every stored text value (formulas and numbers stay as they are).
#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "tavro/described.hpp"
#include "tavro/model/range.hpp"
#include "tavro/model/workbook_model.hpp"
#include "tavro/outcome.hpp"

namespace tavro::ranges {

struct ChangeCaseRequest {
  std::string sheet;
  std::vector<model::Range> ranges;
  std::string mode;  // "lower", "upper" or "words"
};

struct ChangeCaseResult {
  long long cells = 0;  // texts that changed
};

inline constexpr long long kMaxChangeCaseCells = 100000;
inline constexpr std::string_view kChangeCaseTooMany =
    "Change Case is limited to 100,000 cells per operation.";

// Lower-cases the text and upper-cases each letter that starts it or follows a character that
// is neither a letter nor a digit.
std::string capitalizeEachWord(std::string_view text);

Outcome<ChangeCaseResult> changeCase(model::WorkbookModel& model, const ChangeCaseRequest& request);

}  // namespace tavro::ranges

namespace tavro {

template <>
struct Described<ranges::ChangeCaseRequest> {
  using R = ranges::ChangeCaseRequest;
  static constexpr auto fields = std::make_tuple(
      field("sheet", &R::sheet), field("ranges", &R::ranges), field("mode", &R::mode));
};

template <>
struct Described<ranges::ChangeCaseResult> {
  using R = ranges::ChangeCaseResult;
  static constexpr auto fields = std::make_tuple(field("cells", &R::cells));
};

}  // namespace tavro
