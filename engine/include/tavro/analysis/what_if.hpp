// The what-if tools over a workbook: goal seek, the solver and data tables, each running every
// trial on a copy of the model (CellTrials) in one call, so nothing crosses into the editor per
// trial. They return what was found; writing an accepted answer is the editor's own command.
#pragma once

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "tavro/analysis/cell_trials.hpp"
#include "tavro/analysis/goal_seek.hpp"
#include "tavro/analysis/solver.hpp"
#include "tavro/described.hpp"
#include "tavro/model/json_value.hpp"
#include "tavro/model/range.hpp"
#include "tavro/model/workbook_model.hpp"
#include "tavro/outcome.hpp"

namespace tavro::analysis {

struct GoalSeekCells {
  std::string sheet;
  CellRef setCell;
  double target = 0;
  CellRef changingCell;
  std::optional<double> tolerance;
  std::optional<double> maxIterations;
};

struct GoalSeekFound {
  bool success = false;
  std::string reason;
  int iterations = 0;
  double value = 0;
  std::optional<double> objective;
  std::optional<double> error;
};

struct SolverConstraintCells {
  CellRef lhs;
  std::string relation;  // "<=", ">=" or "="
  std::optional<double> rhs;
  std::optional<CellRef> rhsCell;
};

struct SolveCells {
  std::string sheet;
  CellRef objective;
  std::vector<CellRef> variables;
  std::string mode = "min";  // "min", "max" or "value"
  double target = 0;
  std::string method = "nonlinear";
  bool nonNegative = false;
  std::vector<std::string> variableTypes;  // "continuous", "integer", "binary"
  std::vector<SolverConstraintCells> constraints;
  std::optional<double> tolerance;
  std::optional<double> maxIterations;
  std::optional<double> maxNodes;
  bool sensitivity = true;
};

struct SolveFound {
  bool success = false;
  std::string reason;
  std::string detail;
  std::string method;
  int iterations = 0;
  std::vector<double> initial;
  std::vector<double> values;
  std::optional<double> objective;
  std::optional<double> violation;
  std::optional<int> nodes;
  std::optional<bool> optimal;
  std::vector<VerifiedConstraint> verifiedConstraints;
  std::optional<double> relaxationObjective;
  std::optional<Sensitivity> sensitivity;
};

// With both inputs, one formula over every column value × row value; with a row input, each
// formula down the first column over the row's values; with a column input, each formula along
// the first row over the column's values. The result area is cleared on the copy first.
struct DataTableCells {
  std::string sheet;
  std::optional<CellRef> rowInput;
  std::optional<CellRef> colInput;
  std::vector<model::JsonValue> rowValues;
  std::vector<model::JsonValue> colValues;
  std::vector<CellRef> formulas;
  std::optional<model::Range> resultArea;
};

struct DataTableFound {
  bool success = false;
  // "non-scalar" when a result is not one number, text or logical; "validation" when a "stop"
  // rule refuses a result in the result area (checked with the inputs as they are).
  std::string reason;
  std::vector<std::vector<model::JsonValue>> rows;
};

// Results of formula cells with some inputs changed (a scenario's values, null clearing a cell),
// as each displays: a number, a logical, a text, or an error's text.
struct InputValue {
  CellRef cell;
  model::JsonValue value;
};

struct ValuesWithInputs {
  std::string sheet;
  std::vector<InputValue> inputs;
  std::vector<CellRef> results;
};

struct ValuesFound {
  std::vector<model::JsonValue> values;
  // False when a "stop" data-validation rule refuses one of the inputs.
  bool inputsPass = true;
};

inline constexpr std::size_t kMaxDataTableCells = 1000 * 1000;
inline constexpr std::size_t kMaxTrialCells = 10000;

Outcome<GoalSeekFound> goalSeekCells(const model::WorkbookModel& model, const GoalSeekCells& spec);
Outcome<SolveFound> solveCells(const model::WorkbookModel& model, const SolveCells& spec);
Outcome<DataTableFound> dataTableCells(const model::WorkbookModel& model, const DataTableCells& spec);
// The same on at most `maxThreads` threads (0: one per processor, at most 8); one without
// threads in the WebAssembly build.
Outcome<DataTableFound> dataTableCellsOn(const model::WorkbookModel& model,
                                         const DataTableCells& spec, std::size_t maxThreads);
Outcome<ValuesFound> valuesWithInputs(const model::WorkbookModel& model, const ValuesWithInputs& spec);

}  // namespace tavro::analysis

namespace tavro {

template <>
struct Described<analysis::CellRef> {
  static constexpr auto fields =
      std::make_tuple(field("sheet", &analysis::CellRef::sheet), field("row", &analysis::CellRef::row),
                      field("col", &analysis::CellRef::col));
};

template <>
struct Described<analysis::GoalSeekCells> {
  using S = analysis::GoalSeekCells;
  static constexpr auto fields =
      std::make_tuple(field("sheet", &S::sheet), field("setCell", &S::setCell), field("target", &S::target),
                      field("changingCell", &S::changingCell), field("tolerance", &S::tolerance),
                      field("maxIterations", &S::maxIterations));
};

template <>
struct Described<analysis::GoalSeekFound> {
  using S = analysis::GoalSeekFound;
  static constexpr auto fields =
      std::make_tuple(field("success", &S::success), field("reason", &S::reason), field("iterations", &S::iterations),
                      field("value", &S::value), field("objective", &S::objective), field("error", &S::error));
};

template <>
struct Described<analysis::SolverConstraintCells> {
  using S = analysis::SolverConstraintCells;
  static constexpr auto fields = std::make_tuple(field("lhs", &S::lhs), field("relation", &S::relation),
                                                 field("rhs", &S::rhs), field("rhsCell", &S::rhsCell));
};

template <>
struct Described<analysis::SolveCells> {
  using S = analysis::SolveCells;
  static constexpr auto fields = std::make_tuple(
      field("sheet", &S::sheet), field("objective", &S::objective), field("variables", &S::variables),
      field("mode", &S::mode), field("target", &S::target), field("method", &S::method),
      field("nonNegative", &S::nonNegative), field("variableTypes", &S::variableTypes),
      field("constraints", &S::constraints), field("tolerance", &S::tolerance),
      field("maxIterations", &S::maxIterations), field("maxNodes", &S::maxNodes),
      field("sensitivity", &S::sensitivity));
};

template <>
struct EnumNames<analysis::Relation> {
  static constexpr std::array names{std::pair{analysis::Relation::LessEqual, std::string_view("<=")},
                                    std::pair{analysis::Relation::GreaterEqual, std::string_view(">=")},
                                    std::pair{analysis::Relation::Equal, std::string_view("=")},
                                    std::pair{analysis::Relation::Invalid, std::string_view("invalid")}};
};

template <>
struct Described<analysis::VerifiedConstraint> {
  static constexpr auto fields = std::make_tuple(field("lhs", &analysis::VerifiedConstraint::lhs),
                                                 field("rhs", &analysis::VerifiedConstraint::rhs));
};

template <>
struct Described<analysis::VariableSensitivity> {
  using S = analysis::VariableSensitivity;
  static constexpr auto fields = std::make_tuple(
      field("index", &S::index), field("finalValue", &S::finalValue),
      field("objectiveCoefficient", &S::objectiveCoefficient), field("reducedCost", &S::reducedCost),
      field("lowerBound", &S::lowerBound), field("upperBound", &S::upperBound));
};

template <>
struct Described<analysis::ConstraintSensitivity> {
  using S = analysis::ConstraintSensitivity;
  static constexpr auto fields = std::make_tuple(
      field("index", &S::index), field("relation", &S::relation), field("rhs", &S::rhs),
      field("finalGap", &S::finalGap), field("slack", &S::slack), field("binding", &S::binding),
      field("shadowPrice", &S::shadowPrice));
};

template <>
struct Described<analysis::Sensitivity> {
  using S = analysis::Sensitivity;
  static constexpr auto fields = std::make_tuple(field("method", &S::method), field("variables", &S::variables),
                                                 field("constraints", &S::constraints));
};

template <>
struct Described<analysis::SolveFound> {
  using S = analysis::SolveFound;
  static constexpr auto fields = std::make_tuple(
      field("success", &S::success), field("reason", &S::reason), field("detail", &S::detail),
      field("method", &S::method), field("iterations", &S::iterations), field("initial", &S::initial),
      field("values", &S::values), field("objective", &S::objective), field("violation", &S::violation),
      field("nodes", &S::nodes), field("optimal", &S::optimal),
      field("verifiedConstraints", &S::verifiedConstraints),
      field("relaxationObjective", &S::relaxationObjective), field("sensitivity", &S::sensitivity));
};

template <>
struct Described<analysis::DataTableCells> {
  using S = analysis::DataTableCells;
  static constexpr auto fields = std::make_tuple(
      field("sheet", &S::sheet), field("rowInput", &S::rowInput), field("colInput", &S::colInput),
      field("rowValues", &S::rowValues), field("colValues", &S::colValues), field("formulas", &S::formulas),
      field("resultArea", &S::resultArea));
};

template <>
struct Described<analysis::DataTableFound> {
  using S = analysis::DataTableFound;
  static constexpr auto fields =
      std::make_tuple(field("success", &S::success), field("reason", &S::reason), field("rows", &S::rows));
};

template <>
struct Described<analysis::InputValue> {
  static constexpr auto fields =
      std::make_tuple(field("cell", &analysis::InputValue::cell), field("value", &analysis::InputValue::value));
};

template <>
struct Described<analysis::ValuesWithInputs> {
  using S = analysis::ValuesWithInputs;
  static constexpr auto fields =
      std::make_tuple(field("sheet", &S::sheet), field("inputs", &S::inputs), field("results", &S::results));
};

template <>
struct Described<analysis::ValuesFound> {
  static constexpr auto fields =
      std::make_tuple(field("values", &analysis::ValuesFound::values),
                      field("inputsPass", &analysis::ValuesFound::inputsPass));
};

}  // namespace tavro
