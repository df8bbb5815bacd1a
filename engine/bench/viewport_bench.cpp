// The grid's read of one visible rectangle (60 rows x 25 columns of formatted numbers and
// formulas) on the grid workload: once calculated, and with every formula in it dirty.
#include <benchmark/benchmark.h>

#include "calc_workloads.hpp"
#include "tavro/calc/calculation_engine.hpp"
#include "tavro/model/workbook_model.hpp"
#include "tavro/view/viewport.hpp"

namespace {

using namespace tavro;

// Rows 1000..1059, columns A..Y: input numbers in A, formulas elsewhere.
constexpr model::Range kVisible{1000, 1059, 0, 24};

struct Sheet {
  bench::Workload w = bench::gridWorkload(2000, 50);
  model::WorkbookModel wb;
  bool ok = false;

  Sheet() {
    ok = wb.load(w.document).ok;
    const auto style = [&](int minCol, int maxCol, model::JsonObject patch) {
      ok = ok && wb.applyStyle("s1", {kVisible.minRow, kVisible.maxRow, minCol, maxCol}, patch)
                     .failure.empty();
    };
    style(0, 24, model::makeObject({{"numFormat", "number"}, {"decimals", 2}}));
    style(10, 14, model::makeObject({{"numFormat", "percent"}}));
    style(20, 24, model::makeObject({{"numFormat", "date"}}));
  }
};

// The grid's reader, frame after frame.
void BM_ViewportCalculated(benchmark::State& state) {
  Sheet s;
  if (!s.ok) state.SkipWithError("workload did not load");
  calc::CalculationEngine engine(&s.wb);
  view::ViewportReader reader;
  benchmark::DoNotOptimize(reader.read(engine, "s1", kVisible));
  for (auto _ : state) benchmark::DoNotOptimize(reader.read(engine, "s1", kVisible));
  state.SetItemsProcessed(state.iterations() * kVisible.cellCount());
}
BENCHMARK(BM_ViewportCalculated)->Unit(benchmark::kMicrosecond);

// A one-off read: every number formatted again.
void BM_ViewportCalculatedFresh(benchmark::State& state) {
  Sheet s;
  if (!s.ok) state.SkipWithError("workload did not load");
  calc::CalculationEngine engine(&s.wb);
  benchmark::DoNotOptimize(view::readViewport(engine, "s1", kVisible));
  for (auto _ : state) benchmark::DoNotOptimize(view::readViewport(engine, "s1", kVisible));
  state.SetItemsProcessed(state.iterations() * kVisible.cellCount());
}
BENCHMARK(BM_ViewportCalculatedFresh)->Unit(benchmark::kMicrosecond);

// Every formula of the rectangle forgets its value (its inputs above and left stay cached):
// the read recalculates 1,440 formulas.
void BM_ViewportAllDirty(benchmark::State& state) {
  Sheet s;
  if (!s.ok) state.SkipWithError("workload did not load");
  calc::CalculationEngine engine(&s.wb);
  view::ViewportReader reader;
  benchmark::DoNotOptimize(reader.read(engine, "s1", kVisible));
  for (auto _ : state) {
    state.PauseTiming();
    engine.invalidateRange("s1", kVisible, {.formulaChanged = false});
    state.ResumeTiming();
    benchmark::DoNotOptimize(reader.read(engine, "s1", kVisible));
  }
  state.SetItemsProcessed(state.iterations() * kVisible.cellCount());
}
BENCHMARK(BM_ViewportAllDirty)->Unit(benchmark::kMicrosecond);

}  // namespace
