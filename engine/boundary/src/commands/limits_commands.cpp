// The core's limits and defaults, so that the editor's copies of them can be checked against
// the one source.
#include "tavro/boundary/command_table.hpp"

namespace tavro::model {
namespace {

// The member initialisers copy the core's constants, so a default-made record is already the full
// answer.
struct CoreLimits {
  int maxRows = MAX_ROWS;
  int maxCols = MAX_COLS;
  double defaultColWidth = DEFAULT_COL_WIDTH;
  double defaultRowHeight = DEFAULT_ROW_HEIGHT;
  double maxRowHeight = MAX_ROW_HEIGHT;
  int maxScenarios = MAX_SCENARIOS;
  int maxScenarioInputs = MAX_SCENARIO_INPUTS;
  int maxScenarioName = MAX_SCENARIO_NAME;
  int maxScenarioValue = MAX_SCENARIO_VALUE;
  // Every number leaves as a double in JSON, which holds whole numbers exactly up to 2^53.
  long long maxStyledCells = kMaxStyledCells;
  std::size_t maxDefinedNames = kMaxDefinedNames;
};

// Both parameters go unused; they are there because a command must take a model and an argument
// record.
CoreLimits coreLimits(const WorkbookModel&, const NoArgs&) {
  return CoreLimits{};
}

}  // namespace
}  // namespace tavro::model

template <>
struct tavro::Described<tavro::model::CoreLimits> {
  using L = model::CoreLimits;
  // A new limit needs an entry here as well as a member above. A member without an entry still
  // compiles but is missing from the reply.
  static constexpr auto fields = std::make_tuple(
      field("maxRows", &L::maxRows), field("maxCols", &L::maxCols),
      field("defaultColWidth", &L::defaultColWidth),
      field("defaultRowHeight", &L::defaultRowHeight), field("maxRowHeight", &L::maxRowHeight),
      field("maxScenarios", &L::maxScenarios), field("maxScenarioInputs", &L::maxScenarioInputs),
      field("maxScenarioName", &L::maxScenarioName),
      field("maxScenarioValue", &L::maxScenarioValue), field("maxStyledCells", &L::maxStyledCells),
      field("maxDefinedNames", &L::maxDefinedNames));
};

TAVRO_COMMAND(coreLimits, tavro::model::coreLimits);
