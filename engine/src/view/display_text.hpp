// What a cell shows for a number: the style's named number format (numFormat, decimals and the
// currency keys) turned into a format the core's number formatter runs.
#pragma once

#include <memory>
#include <string>

#include "tavro/model/json_value.hpp"
#include "tavro/number_format.hpp"

namespace tavro::view {

// The currency symbol and its side as a style names them; nothing when it names no currency.
struct CurrencyStyle {
  std::string symbol;
  bool before = false;
};
std::optional<CurrencyStyle> currencyOf(const model::JsonObject& style);
// The style's decimals: an integer 0..10, else 2.
int decimalsOf(const model::JsonObject* style);

// A style's display rule, compiled once and applied to any number of values.
class NumberDisplay {
 public:
  // Null: no style (general).
  explicit NumberDisplay(const model::JsonObject* style);
  // Appends the text of a finite number.
  void append(std::string& out, double value) const;

 private:
  enum class Mode { General, Plain, Boolean, Code, Currency, Accounting };
  Mode mode_ = Mode::General;
  std::unique_ptr<NumberFormat> format_;
  std::string symbol_;  // empty: the locale's euro format
  bool before_ = false;
};

// The general rule: exponential with up to six decimals for magnitudes of 1e11 and more or
// below 1e-7, otherwise rounded to 12 significant digits in shortest form.
void appendGeneralNumber(std::string& out, double value);

}  // namespace tavro::view
