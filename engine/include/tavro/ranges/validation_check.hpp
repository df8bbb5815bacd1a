// An input checked against the data-validation rule of its cell, and the items of list rules.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "tavro/calc/calculation_engine.hpp"
#include "tavro/described.hpp"
#include "tavro/model/json_value.hpp"
#include "tavro/model/workbook_model.hpp"
#include "tavro/outcome.hpp"

namespace tavro::ranges {

inline constexpr std::string_view kDefaultAlertTitle = "Error alert";
inline constexpr std::size_t kMaxListItems = 500;
inline constexpr long long kMaxListSourceCells = 200000;

enum class AlertStyle { Stop, Warning, Information };

struct ValidationQuery {
  std::string sheet;
  int row = 0;
  int col = 0;
  model::JsonValue input;  // the text as typed (a number or logical is taken as typed)
  // The interface language's decimal sign ("." or ","): list items and a typed text that are
  // both numbers compare as numbers, so "1,5" typed with a decimal comma matches "1.5".
  std::optional<std::string> decimal = std::nullopt;
};

struct ValidationVerdict {
  bool allowed = true;
  bool hasRule = false;
  std::string ruleId;
  // For a refused input: the alert the rule asks for. Stop refuses; warning and information
  // accept after the notice. showAlert false means the rule asks for no notice.
  AlertStyle style = AlertStyle::Stop;
  bool showAlert = true;
  std::string title;
  std::string message;
};

struct CellQuery {
  std::string sheet;
  int row = 0;
  int col = 0;
};

struct ListItems {
  bool isList = false;  // the cell has a list rule
  bool showDropdown = false;
  std::vector<std::string> items;
};

struct SourceQuery {
  std::string sheet;
  std::string source;  // a list source as typed: literal items or "=" and a range
};

struct SourceItems {
  bool resolved = false;  // literal items, or a range that names an existing sheet
  bool isRange = false;
  double cells = 0;  // cells of a range source
  std::vector<std::string> items;
};

// The items a list source gives, for the dialog's preview.
Outcome<SourceItems> validationSourceItems(const model::WorkbookModel& model,
                                           calc::CalculationEngine& engine,
                                           const SourceQuery& query);

// The rule that applies at a cell (the latest covering it, round-trip-only rules ignored).
const model::JsonValue* validationRuleAt(const model::Sheet& sheet, int row, int col);
// The items of a list rule, from its literal values or its source range (displayed texts).
std::vector<std::string> listItems(const model::WorkbookModel& model,
                                   calc::CalculationEngine& engine, std::string_view sheetId,
                                   const model::JsonValue& rule);
// Whether a rule accepts the input at the cell (no alert texts).
bool inputPasses(const model::WorkbookModel& model, calc::CalculationEngine& engine,
                 std::string_view sheetId, int row, int col, const model::JsonValue& rule,
                 const model::JsonValue& input, char decimal = '.');
// Whether a typed text is one of a list's items: the same text, or the same number where both
// read as numbers (the typed text with the given decimal sign).
bool listAccepts(const std::vector<std::string>& items, std::string_view typed, char decimal);
// The verdict on a refused input by this rule.
ValidationVerdict refusalOf(const model::JsonValue& rule);

Outcome<ValidationVerdict> checkValidation(const model::WorkbookModel& model,
                                           calc::CalculationEngine& engine,
                                           const ValidationQuery& query);
Outcome<ListItems> validationListItems(const model::WorkbookModel& model,
                                       calc::CalculationEngine& engine, const CellQuery& query);

}  // namespace tavro::ranges

namespace tavro {

template <>
struct EnumNames<ranges::AlertStyle> {
  using S = ranges::AlertStyle;
  static constexpr std::array names{std::pair{S::Stop, std::string_view("stop")},
                                    std::pair{S::Warning, std::string_view("warning")},
                                    std::pair{S::Information, std::string_view("information")}};
};

template <>
struct Described<ranges::ValidationQuery> {
  using Q = ranges::ValidationQuery;
  static constexpr auto fields =
      std::make_tuple(field("sheet", &Q::sheet), field("row", &Q::row), field("col", &Q::col),
                      field("input", &Q::input), field("decimal", &Q::decimal));
};

template <>
struct Described<ranges::ValidationVerdict> {
  using V = ranges::ValidationVerdict;
  static constexpr auto fields = std::make_tuple(
      field("allowed", &V::allowed), field("hasRule", &V::hasRule), field("ruleId", &V::ruleId),
      field("style", &V::style), field("showAlert", &V::showAlert), field("title", &V::title),
      field("message", &V::message));
};

template <>
struct Described<ranges::CellQuery> {
  using Q = ranges::CellQuery;
  static constexpr auto fields =
      std::make_tuple(field("sheet", &Q::sheet), field("row", &Q::row), field("col", &Q::col));
};

template <>
struct Described<ranges::SourceQuery> {
  using Q = ranges::SourceQuery;
  static constexpr auto fields =
      std::make_tuple(field("sheet", &Q::sheet), field("source", &Q::source));
};

template <>
struct Described<ranges::SourceItems> {
  using S = ranges::SourceItems;
  static constexpr auto fields =
      std::make_tuple(field("resolved", &S::resolved), field("isRange", &S::isRange),
                      field("cells", &S::cells), field("items", &S::items));
};

template <>
struct Described<ranges::ListItems> {
  using L = ranges::ListItems;
  static constexpr auto fields =
      std::make_tuple(field("isList", &L::isList), field("showDropdown", &L::showDropdown),
                      field("items", &L::items));
};

}  // namespace tavro
