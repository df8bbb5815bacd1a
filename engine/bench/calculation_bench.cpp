// The calculation engine on four workloads: a 100,000-link chain, a 2000 x 50 grid reading
// left and above, 5,000 VLOOKUP over 5,000 rows and 500 SUMIFS over 50,000 rows. "Full"
// computes every formula with a new engine; "Change" edits one input and reads every
// formula again, so only what the change reaches is recomputed. Formulas are read as one
// rectangle, as the editor reads; "ChangeEachCell" reads them one call per cell.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <optional>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "calc_workloads.hpp"
#include "tavro/calc/calculation_engine.hpp"
#include "tavro/model/workbook_model.hpp"

namespace {

using namespace tavro;

bench::Workload workload(int which) {
  switch (which) {
    case 0:
      return bench::chainWorkload(100000);
    case 1:
      return bench::gridWorkload(2000, 50);
    case 2:
      return bench::vlookupWorkload(5000, 5000);
    default:
      return bench::sumifsWorkload(500, 50000);
  }
}

#ifdef __GLIBC__
// Each full run frees a whole engine; glibc would hand those pages back and the next run fault
// them in again, which a program keeping its engine never does. Fixing one threshold stops
// glibc adjusting the other, so large blocks are kept on the heap too, where it would put them.
const int kKeepFreedMemory =
    mallopt(M_TRIM_THRESHOLD, 1 << 30) + mallopt(M_MMAP_THRESHOLD, 32 << 20);
#endif

// The formulas of every workload fill one rectangle, read in one call as the editor reads a
// visible area.
model::Range formulaRect(const bench::Workload& w) {
  model::Range r{w.formulas.front().first, w.formulas.front().first, w.formulas.front().second,
                 w.formulas.front().second};
  for (auto [row, col] : w.formulas) {
    r.minRow = std::min(r.minRow, row);
    r.maxRow = std::max(r.maxRow, row);
    r.minCol = std::min(r.minCol, col);
    r.maxCol = std::max(r.maxCol, col);
  }
  return r;
}

void readAll(calc::CalculationEngine& engine, const bench::Workload& w) {
  benchmark::DoNotOptimize(engine.evaluateRange("s1", formulaRect(w)));
}

// One public read per formula cell.
void readEach(calc::CalculationEngine& engine, const bench::Workload& w) {
  for (auto [r, c] : w.formulas) benchmark::DoNotOptimize(engine.evaluateCell("s1", r, c));
}

void BM_Full(benchmark::State& state) {
  const bench::Workload w = workload(int(state.range(0)));
  model::WorkbookModel wb;
  if (!wb.load(w.document).ok) state.SkipWithError("workload did not load");
  // A new engine each time, so compiling and recording dependencies are measured too.
  std::optional<calc::CalculationEngine> engine;
  for (auto _ : state) {
    state.PauseTiming();
    engine.reset();
    state.ResumeTiming();
    engine.emplace(&wb);
    readAll(*engine, w);
  }
  state.SetLabel(w.name);
}

template <void (*Read)(calc::CalculationEngine&, const bench::Workload&)>
void changeAndRead(benchmark::State& state) {
  const bench::Workload w = workload(int(state.range(0)));
  model::WorkbookModel wb;
  if (!wb.load(w.document).ok) state.SkipWithError("workload did not load");
  calc::CalculationEngine engine(&wb);
  Read(engine, w);
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    wb.setRaw("s1", w.changeRow, w.changeCol, model::JsonValue(flip ? w.changeA : w.changeB));
    engine.invalidateCell("s1", w.changeRow, w.changeCol);
    Read(engine, w);
  }
  const calc::CalcStats stats = engine.getStats();
  state.counters["directEdges"] = double(stats.directEdges);
  state.counters["rangeEdges"] = double(stats.rangeEdges);
  state.SetLabel(w.name);
}

void BM_Change(benchmark::State& state) {
  changeAndRead<readAll>(state);
}
void BM_ChangeEachCell(benchmark::State& state) {
  changeAndRead<readEach>(state);
}

BENCHMARK(BM_Full)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Change)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChangeEachCell)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
