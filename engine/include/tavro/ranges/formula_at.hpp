// A formula evaluated as if it stood in a given cell, without storing it: conditional-format
// rules, custom validation formulas and previews.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <tuple>

#include "tavro/calc/calculation_engine.hpp"
#include "tavro/described.hpp"
#include "tavro/model/json_value.hpp"
#include "tavro/model/workbook_model.hpp"
#include "tavro/outcome.hpp"
#include "tavro/value.hpp"

namespace tavro::ranges {

enum class ResultKind { Blank, Number, Text, Logical, Error };

struct FormulaAtRequest {
  std::string sheet;
  int row = 0;
  int col = 0;
  std::string formula;  // "=" is added when missing
  // Where the formula was written (a rule range's top-left): relative references are shifted
  // from there to (row, col) first. Unset: the formula is written for (row, col).
  std::optional<int> fromRow;
  std::optional<int> fromCol;
};

struct FormulaResult {
  ResultKind kind = ResultKind::Blank;
  double number = 0;
  std::string text;  // the text, or the error's text
  bool logical = false;
  int rows = 1;  // an array result gives its top-left value and its size
  int cols = 1;
  bool isTrue = false;  // counts as true for a rule: TRUE, non-zero, or a text not "FALSE"/"0"
};

// A value as a rule reads it.
FormulaResult describeValue(const Value& value);
// True, a non-zero finite number, or a non-blank text other than "FALSE" or "0"; never an error.
bool countsAsTrue(const Value& value);

// The formula evaluated at (row, col); when `candidate` is given, reading that cell yields it.
Value evaluateFormulaAt(calc::CalculationEngine& engine, std::string_view sheetId, int row, int col,
                        std::string_view formula, const Value* candidate = nullptr);

Outcome<FormulaResult> formulaAt(const model::WorkbookModel& model, calc::CalculationEngine& engine,
                                 const FormulaAtRequest& request);

}  // namespace tavro::ranges

namespace tavro {

template <>
struct EnumNames<ranges::ResultKind> {
  using K = ranges::ResultKind;
  static constexpr std::array names{std::pair{K::Blank, std::string_view("blank")},
                                    std::pair{K::Number, std::string_view("number")},
                                    std::pair{K::Text, std::string_view("text")},
                                    std::pair{K::Logical, std::string_view("logical")},
                                    std::pair{K::Error, std::string_view("error")}};
};

template <>
struct Described<ranges::FormulaAtRequest> {
  using R = ranges::FormulaAtRequest;
  static constexpr auto fields = std::make_tuple(
      field("sheet", &R::sheet), field("row", &R::row), field("col", &R::col),
      field("formula", &R::formula), field("fromRow", &R::fromRow), field("fromCol", &R::fromCol));
};

template <>
struct Described<ranges::FormulaResult> {
  using R = ranges::FormulaResult;
  static constexpr auto fields =
      std::make_tuple(field("kind", &R::kind), field("number", &R::number), field("text", &R::text),
                      field("logical", &R::logical), field("rows", &R::rows),
                      field("cols", &R::cols), field("isTrue", &R::isTrue));
};

}  // namespace tavro
