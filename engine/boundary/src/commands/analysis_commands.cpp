// The what-if tools: goal seek, the solver and data tables, each one call over a copy of the
// workbook.
#include "tavro/analysis/what_if.hpp"
#include "tavro/boundary/command_table.hpp"

TAVRO_COMMAND(goalSeekCells, tavro::analysis::goalSeekCells);
TAVRO_COMMAND(solveCells, tavro::analysis::solveCells);
TAVRO_COMMAND(dataTableCells, tavro::analysis::dataTableCells);
TAVRO_COMMAND(valuesWithInputs, tavro::analysis::valuesWithInputs);

#include "tavro/document/records.hpp"

namespace tavro::analysis {
namespace {

struct SolverModelRecord {
  std::string sheet;
  model::JsonValue solverModel;
};

// Saved when the solver succeeds, normalised as a loaded file's would be.
bool setSolverModel(model::WorkbookModel& model, const SolverModelRecord& record) {
  const model::JsonValue normalized = document::normalizeSolverModel(&record.solverModel);
  return model.setSolverModel(record.sheet, normalized);
}

}  // namespace
}  // namespace tavro::analysis

template <>
struct tavro::Described<tavro::analysis::SolverModelRecord> {
  static constexpr auto fields = std::make_tuple(field("sheet", &analysis::SolverModelRecord::sheet),
                                                 field("solverModel", &analysis::SolverModelRecord::solverModel));
};

TAVRO_COMMAND(setSolverModel, tavro::analysis::setSolverModel);
