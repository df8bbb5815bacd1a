// The text a cell shows for its calculated value and style (named number formats, the general
// rule for the rest), in the en-GB interface locale.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "tavro/model/json_value.hpp"
#include "tavro/number_format.hpp"
#include "tavro/value.hpp"

namespace tavro::ranges {

// Compiled formats are kept between calls: searches show thousands of cells with a few styles.
class DisplayText {
 public:
  std::string operator()(const Value& value, const model::JsonObject* style);

 private:
  const NumberFormat& compiled(const std::string& code);
  std::map<std::string, std::unique_ptr<NumberFormat>> formats_;
};

// The general rule: large and tiny magnitudes exponential, others to 12 significant digits.
std::string generalNumberText(double x);

}  // namespace tavro::ranges
