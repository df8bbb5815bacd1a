/*
 * Runs goal seek, the solver and scenario reads against copies of a workbook, so the model passed
 * in is not written to. Each entry point copies its request, resolves the cell references in it,
 * and refuses bad input before any trial starts. The numeric routines see plain functions of
 * doubles; behind them a trial writes the input cells and reads the result cells back. A search
 * that finds no answer is still a finished outcome with its reason, while a refusal means the
 * request itself could not be used.
 */
#include "tavro/analysis/what_if.hpp"

#include <cmath>

#include "analysis/trial_results.hpp"

namespace tavro::analysis {
namespace {

std::optional<double> finite(double v) { return std::isfinite(v) ? std::optional<double>(v) : std::nullopt; }

constexpr const char* kBadCell = kBadCellText;
constexpr const char* kNotNumber = "Input cells must contain numbers or be empty.";

// A start value: the cell's number, 0 when it is empty, nothing for any other value.
std::optional<double> startValue(CellTrials& trials, const CellRef& cell) {
  const Value v = trials.value(cell);
  if (isBlank(v)) return 0.0;
  if (const double* d = std::get_if<double>(&v)) return finite(*d);
  return std::nullopt;
}

// Writes a point into the variable cells, skipping the ones already holding their value, so
// a trial that moves one variable recalculates only what depends on that one.
struct PointWriter {
  CellTrials& trials;
  const std::vector<CellRef>& cells;
  // Last value put into each variable cell, seeded with the start values. An empty cell that
  // starts at 0 therefore stays empty until a trial moves it away from 0.
  std::vector<double> written;

  void write(std::span<const double> x) {
    for (std::size_t i = 0; i < cells.size() && i < x.size(); ++i) {
      // The comparison is exact, so even the smallest step is written.
      if (i < written.size() && written[i] == x[i]) continue;
      trials.writeNumber(cells[i], x[i]);
      if (i < written.size()) written[i] = x[i];
    }
  }
};

// The match is case-sensitive, and an unknown word gives nothing so that the caller can refuse it.
std::optional<SolveMode> modeOf(std::string_view text) {
  if (text == "min") return SolveMode::Min;
  if (text == "max") return SolveMode::Max;
  if (text == "value") return SolveMode::Value;
  return std::nullopt;
}

// Unlike the mode, an unknown type is not refused: it counts as continuous.
VariableType variableTypeOf(std::string_view text) {
  if (text == "integer" || text == "int") return VariableType::Integer;
  if (text == "binary" || text == "bin") return VariableType::Binary;
  return VariableType::Continuous;
}

// The solver's functions over one copy of the workbook.
struct CellModel {
  // The writer refers to this member and to the variables in spec, so the object has to stay where
  // it was built and spec has to outlive it.
  CellTrials trials;
  const SolveCells& spec;
  PointWriter writer;

  CellModel(const model::WorkbookModel& model, const SolveCells& s, std::vector<double> start)
      : trials(model), spec(s), writer{trials, s.variables, std::move(start)} {}

  // The functions capture this object, so they may be called only while it lives. Binding another
  // CellModel to the same options replaces them.
  void bind(SolverOptions& o) {
    o.evaluateObjective = [this](std::span<const double> x) {
      writer.write(x);
      return trials.number(spec.objective);
    };
    o.evaluateConstraints = [this](std::span<const double> x) {
      // The point is written here as well because nothing fixes which function is called first; at
      // an unchanged point the writer skips every cell.
      writer.write(x);
      std::vector<ConstraintValue> sides;
      sides.reserve(spec.constraints.size());
      for (const SolverConstraintCells& c : spec.constraints) {
        ConstraintValue side{trials.number(c.lhs), std::nullopt};
        // Without a right-hand cell this side stays empty, and the constant goes to the solver in
        // its ConstraintSpec.
        if (c.rhsCell) side.rhs = trials.number(*c.rhsCell);
        sides.push_back(side);
      }
      return sides;
    };
  }
};

}  // namespace

// Seeks on one trial copy: each evaluation writes the changing cell and reads the set cell back,
// so the search meets the formulas through this one function.
Outcome<GoalSeekFound> goalSeekCells(const model::WorkbookModel& model, const GoalSeekCells& given) {
  GoalSeekCells spec = given;
  if (!placeCell(model, spec.sheet, spec.setCell) ||
      !placeCell(model, spec.sheet, spec.changingCell))
    return Outcome<GoalSeekFound>::refused(kBadCell);
  CellTrials trials(model);
  // Read before the first trial overwrites the cell.
  const std::optional<double> start = startValue(trials, spec.changingCell);
  if (!start) return Outcome<GoalSeekFound>::refused(kNotNumber);
  GoalSeekOptions options;
  options.target = spec.target;
  options.initial = *start;
  options.tolerance = spec.tolerance.value_or(1e-7);
  options.maxIterations = spec.maxIterations.value_or(120);
  options.evaluate = [&](double x) {
    trials.writeNumber(spec.changingCell, x);
    return trials.number(spec.setCell);
  };
  const GoalSeekResult r = goalSeek(options);
  return Outcome<GoalSeekFound>::done(
      GoalSeekFound{r.success, r.reason, r.iterations, r.value, finite(r.objective), finite(r.error)});
}

Outcome<SolveFound> solveCells(const model::WorkbookModel& model, const SolveCells& given) {
  // A local copy, because placeCell fills in missing sheet ids. Both cell models below refer to
  // it.
  SolveCells spec = given;
  if (!placeCell(model, spec.sheet, spec.objective)) return Outcome<SolveFound>::refused(kBadCell);
  for (CellRef& v : spec.variables)
    if (!placeCell(model, spec.sheet, v)) return Outcome<SolveFound>::refused(kBadCell);
  for (SolverConstraintCells& c : spec.constraints) {
    if (!placeCell(model, spec.sheet, c.lhs)) return Outcome<SolveFound>::refused(kBadCell);
    if (c.rhsCell && !placeCell(model, spec.sheet, *c.rhsCell))
      return Outcome<SolveFound>::refused(kBadCell);
  }
  const std::optional<SolveMode> mode = modeOf(spec.mode);
  if (!mode) return Outcome<SolveFound>::refused("mode: expected one of \"min\", \"max\", \"value\"");

  std::vector<double> initial;
  {
    // The block ends this copy's life before the search makes its own.
    CellTrials reader(model);
    for (const CellRef& v : spec.variables) {
      const std::optional<double> start = startValue(reader, v);
      if (!start) return Outcome<SolveFound>::refused(kNotNumber);
      initial.push_back(*start);
    }
  }

  SolverOptions options;
  options.method = spec.method;
  options.initial = initial;
  options.mode = *mode;
  options.target = spec.target;
  options.tolerance = spec.tolerance;
  options.maxIterations = spec.maxIterations;
  if (spec.maxNodes) options.maxNodes = *spec.maxNodes;
  options.nonNegative = spec.nonNegative;
  options.sensitivity = spec.sensitivity;
  for (const std::string& type : spec.variableTypes) options.variableTypes.push_back(variableTypeOf(type));
  for (const SolverConstraintCells& c : spec.constraints)
    options.constraints.push_back(ConstraintSpec{relationOf(c.relation), c.rhs});

  CellModel search(model, spec, initial);
  search.bind(options);
  SolverResult r = solve(options);
  if (r.success) {
    // Checked once more on a fresh copy with a fresh cache, so no stale cached value decides.
    CellModel fresh(model, spec, initial);
    // From here the options call the fresh copy, so the check does not touch the search's cells.
    // They must not be evaluated after this block, where that copy ends.
    fresh.bind(options);
    r = verifySolution(options, r);
  }

  SolveFound found;
  found.success = r.success;
  found.reason = r.reason;
  found.detail = r.detail;
  found.method = r.method;
  found.iterations = r.iterations;
  found.initial = std::move(initial);
  found.values = r.values;
  found.objective = finite(r.objective);
  found.violation = r.violation ? finite(*r.violation) : std::nullopt;
  found.nodes = r.nodes;
  found.optimal = r.optimal;
  found.verifiedConstraints = r.verifiedConstraints;
  found.relaxationObjective = r.relaxationObjective ? finite(*r.relaxationObjective) : std::nullopt;
  found.sensitivity = r.sensitivity;
  return Outcome<SolveFound>::done(std::move(found));
}

Outcome<ValuesFound> valuesWithInputs(const model::WorkbookModel& model, const ValuesWithInputs& given) {
  ValuesWithInputs spec = given;
  // Checked before the workbook is copied, so an oversized request costs next to nothing.
  if (spec.inputs.size() > kMaxTrialCells || spec.results.size() > kMaxTrialCells)
    return Outcome<ValuesFound>::refused("Too many cells at once.");
  for (InputValue& input : spec.inputs) {
    if (!placeCell(model, spec.sheet, input.cell)) return Outcome<ValuesFound>::refused(kBadCell);
    if (input.value.isArray() || input.value.isObject()) return Outcome<ValuesFound>::refused("A cell input must be a single value.");
  }
  for (CellRef& cell : spec.results)
    if (!placeCell(model, spec.sheet, cell)) return Outcome<ValuesFound>::refused(kBadCell);
  CellTrials trials(model);
  // All inputs go in before any rule or result is read, since a rule's formula may look at another
  // input.
  for (const InputValue& input : spec.inputs) trials.write(input.cell, input.value);
  ValuesFound found;
  // Each input judged as typed with all of them in place, as applying the scenario writes them.
  for (const InputValue& input : spec.inputs)
    if (stopRuleRefuses(trials, input.cell, input.value)) found.inputsPass = false;
  found.values.reserve(spec.results.size());
  for (const CellRef& cell : spec.results) {
    const Value v = trials.value(cell);
    // An error shows as its code text; a larger array has no scalar and shows as null.
    if (const Error* e = std::get_if<Error>(&v))
      found.values.emplace_back(std::string(errorCodeText(e->code)));
    else
      found.values.push_back(scalarOf(v).value_or(model::JsonValue(nullptr)));
  }
  return Outcome<ValuesFound>::done(std::move(found));
}

}  // namespace tavro::analysis
