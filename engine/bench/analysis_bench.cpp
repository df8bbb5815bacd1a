// The what-if tools over workbooks of formulas, each run as the editor runs it: one call over a
// copy of the model, every trial recalculating only what depends on the changed inputs.
//  - goal seek with 100,000 formulas in the workbook (the set cell needs one of them; and the
//    hard case where all 100,000 depend on the changing cell and the set cell sums them);
//  - the nonlinear solver with 16 variables over 1,000 formulas, 1,600 iterations at most;
//  - a two-input data table of 100 x 100 over a chain of 1,000 formulas, on one thread (as the
//    WebAssembly build runs it) and on as many as the machine gives (at most 8).
#include <benchmark/benchmark.h>

#include <string>

#include "tavro/address.hpp"
#include "tavro/analysis/what_if.hpp"
#include "tavro/model/workbook_model.hpp"

namespace {

using namespace tavro;
using namespace tavro::analysis;

std::string ref(int row, int col) { return cellRef(row, col); }

void BM_GoalSeek100kFormulas(benchmark::State& state) {
  const bool allDependent = state.range(0) != 0;
  model::WorkbookModel model;
  const std::string sheet = model.activeSheetId();
  model.setRaw(sheet, 0, 0, model::JsonValue(1.0));
  for (int r = 0; r < 100000; ++r) {
    model.setRaw(sheet, r, 1, model::JsonValue(double(r % 97)));
    const std::string f = allDependent ? "=$A$1*" + ref(r, 1) + "+1" : "=" + ref(r, 1) + "*2+1";
    model.setRaw(sheet, r, 2, model::JsonValue(f));
  }
  model.setRaw(sheet, 0, 3, model::JsonValue(allDependent ? std::string("=SUM(C1:C100000)") : std::string("=A1*A1+C1")));
  GoalSeekCells spec{sheet, CellRef{sheet, 0, 3}, 5e6, CellRef{sheet, 0, 0}, {}, {}};
  int iterations = 0;
  bool ok = true;
  for (auto _ : state) {
    const auto found = goalSeekCells(model, spec);
    ok = ok && found.ok() && found.value->success;
    iterations = found.ok() ? found.value->iterations : -1;
  }
  state.counters["iterations"] = iterations;
  state.counters["success"] = ok ? 1 : 0;
}
BENCHMARK(BM_GoalSeek100kFormulas)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Nonlinear16Variables1000Formulas(benchmark::State& state) {
  model::WorkbookModel model;
  const std::string sheet = model.activeSheetId();
  SolveCells spec;
  spec.sheet = sheet;
  for (int v = 0; v < 16; ++v) {
    model.setRaw(sheet, v, 0, model::JsonValue(0.0));
    spec.variables.push_back(CellRef{sheet, v, 0});
  }
  // Each formula reads one variable; the objective is their sum, a bowl with its floor at
  // A(k) = the mean of the targets of its formulas.
  for (int r = 0; r < 1000; ++r) {
    const int v = r % 16;
    model.setRaw(sheet, r, 1, model::JsonValue("=(" + ref(v, 0) + "-" + std::to_string(r % 10) + ")^2"));
  }
  model.setRaw(sheet, 0, 2, model::JsonValue(std::string("=SUM(B1:B1000)")));
  spec.objective = CellRef{sheet, 0, 2};
  spec.mode = "min";
  spec.method = "nonlinear";
  spec.tolerance = 1e-6;
  spec.maxIterations = 1600;
  int iterations = 0;
  bool ok = true;
  for (auto _ : state) {
    const auto found = solveCells(model, spec);
    ok = ok && found.ok() && found.value->success;
    iterations = found.ok() ? found.value->iterations : -1;
  }
  state.counters["iterations"] = iterations;
  state.counters["success"] = ok ? 1 : 0;
}
BENCHMARK(BM_Nonlinear16Variables1000Formulas)->Unit(benchmark::kMillisecond);

void BM_DataTable100x100Over1000Formulas(benchmark::State& state) {
  model::WorkbookModel model;
  const std::string sheet = model.activeSheetId();
  model.setRaw(sheet, 0, 0, model::JsonValue(1.0));
  model.setRaw(sheet, 1, 0, model::JsonValue(1.0));
  model.setRaw(sheet, 0, 1, model::JsonValue(std::string("=A1+A2")));
  for (int r = 1; r < 1000; ++r)
    model.setRaw(sheet, r, 1, model::JsonValue("=" + ref(r - 1, 1) + "*1.0001+$A$1"));
  DataTableCells spec;
  spec.sheet = sheet;
  spec.rowInput = CellRef{sheet, 0, 0};
  spec.colInput = CellRef{sheet, 1, 0};
  for (int i = 0; i < 100; ++i) {
    spec.rowValues.emplace_back(double(i));
    spec.colValues.emplace_back(double(i) / 10);
  }
  spec.formulas = {CellRef{sheet, 999, 1}};
  const auto threads = static_cast<std::size_t>(state.range(0));
  bool ok = true;
  for (auto _ : state) {
    const auto found = dataTableCellsOn(model, spec, threads);
    ok = ok && found.ok() && found.value->success;
  }
  state.counters["success"] = ok ? 1 : 0;
}
// Argument: the thread limit (0: one per processor, at most 8).
BENCHMARK(BM_DataTable100x100Over1000Formulas)
    ->Arg(1)
    ->Arg(4)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
