// Inserting and deleting rows in a sheet of 100,000 formulas (target: under 100 ms per edit),
// and the cost of rewriting one formula text.
#include <benchmark/benchmark.h>

#include <string>

#include "tavro/model/workbook_model.hpp"
#include "tavro/reference_rewrite.hpp"

namespace {

using tavro::model::JsonValue;
using tavro::model::WorkbookModel;

// Sets the rows filled, the insertion point (half of it, row 50000) and the reported counter
// together.
constexpr int kFormulas = 100000;

// Column A holds numbers, column B formulas reading their row and a running range.
void fillSheet(WorkbookModel& m, const std::string& sheet) {
  for (int r = 0; r < kFormulas; ++r) {
    m.setRaw(sheet, r, 0, JsonValue(r));
    const std::string row = std::to_string(r + 1);
    // The text counts rows from one and setRaw from zero: r = 4 writes "=A5*2+SUM($A$1:A5)". The
    // fixed start and growing end make every row's range reach back to the first row.
    m.setRaw(sheet, r, 1, JsonValue("=A" + row + "*2+SUM($A$1:A" + row + ")"));
  }
}

void BM_InsertRowsIn100kFormulas(benchmark::State& state) {
  WorkbookModel m;
  const std::string sheet = m.sheetIds()[0];
  fillSheet(m, sheet);
  for (auto _ : state) {
    benchmark::DoNotOptimize(m.insertRows(sheet, kFormulas / 2, 3));
    // The opposite edit runs with the timer stopped, so the next pass meets the same row count and
    // only the insert is measured.
    state.PauseTiming();
    m.deleteRows(sheet, kFormulas / 2, 3);
    state.ResumeTiming();
  }
  state.counters["formulas"] = kFormulas;
}
BENCHMARK(BM_InsertRowsIn100kFormulas)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DeleteRowsIn100kFormulas(benchmark::State& state) {
  WorkbookModel m;
  const std::string sheet = m.sheetIds()[0];
  fillSheet(m, sheet);
  for (auto _ : state) {
    // Row 10 is near the top, so almost all the formulas lie below the edit and move.
    benchmark::DoNotOptimize(m.deleteRows(sheet, 10, 3));
    state.PauseTiming();
    m.insertRows(sheet, 10, 3);
    state.ResumeTiming();
  }
  state.counters["formulas"] = kFormulas;
}
BENCHMARK(BM_DeleteRowsIn100kFormulas)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RewriteOneFormulaForStructure(benchmark::State& state) {
  tavro::StructureRewriteOptions options;
  options.targetSheetName = "Sheet1";
  options.formulaSheetName = "Sheet1";
  // Other!B7 names a sheet other than the target, while the remaining references belong to the
  // edited one.
  const std::string formula = "=A50001*2+SUM($A$1:A50001)+Other!B7";
  for (auto _ : state)
    benchmark::DoNotOptimize(
        tavro::rewriteForStructure(formula, tavro::LineAxis::Row, 100, 3, false, options));
}
BENCHMARK(BM_RewriteOneFormulaForStructure);

}  // namespace
