// What recording changes costs: restore's difference on a 1M-cell sheet with one block
// changed, single-cell writes with their records, and an engine that follows those writes.
#include <benchmark/benchmark.h>

#include "tavro/calc/calculation_engine.hpp"
#include "tavro/model/json_text.hpp"
#include "tavro/model/workbook_model.hpp"

namespace {

using tavro::model::JsonValue;
using tavro::model::WorkbookModel;

constexpr int kRows = 100000;
constexpr int kCols = 10;

// One sheet of 1M numbers, written through the model.
WorkbookModel& millionCells() {
  static WorkbookModel model;
  static const bool filled = [] {
    const std::string s = model.activeSheetId();
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c)
        model.setCellObject(s, r, c, tavro::model::makeObject({{"v", r * 0.5 + c}}));
    return true;
  }();
  (void)filled;
  return model;
}

// Undo of a one-cell change: the model reports the difference, one block.
void BM_RestoreDifferenceMillionCells(benchmark::State& state) {
  WorkbookModel& m = millionCells();
  const std::string s = m.activeSheetId();
  const auto before = m.snapshot();
  std::size_t cells = 0;
  for (auto _ : state) {
    state.PauseTiming();
    m.setRaw(s, 5000, 3, 1.0);
    const auto from = m.revision();
    state.ResumeTiming();
    m.restore(before);
    cells = m.changesSince(from).cells.size();
    benchmark::DoNotOptimize(cells);
  }
  state.counters["records"] = static_cast<double>(cells);
}
BENCHMARK(BM_RestoreDifferenceMillionCells)->Unit(benchmark::kMicrosecond);

// Typing numbers down a column: each write records its cell (joined with its neighbour).
void BM_SingleCellWrites(benchmark::State& state) {
  WorkbookModel m;
  const std::string s = m.activeSheetId();
  int row = 0;
  for (auto _ : state) {
    m.setRaw(s, row % 20000, (row / 20000) % 50, static_cast<double>(row));
    ++row;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SingleCellWrites);

// Scattered writes: no two neighbours, so every write is a record of its own.
void BM_ScatteredCellWrites(benchmark::State& state) {
  WorkbookModel m;
  const std::string s = m.activeSheetId();
  int i = 0;
  for (auto _ : state) {
    m.setRaw(s, (i * 7919) % 20000, (i * 31) % 50, static_cast<double>(i));
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScatteredCellWrites);

// A write followed by a read of a formula that depends on it: the engine applies the change.
void BM_WriteThenFollowedRead(benchmark::State& state) {
  WorkbookModel m;
  const std::string s = m.activeSheetId();
  for (int r = 0; r < 1000; ++r) m.setRaw(s, r, 0, static_cast<double>(r));
  m.setRaw(s, 0, 1, JsonValue(std::string("=SUM(A1:A1000)")));
  tavro::calc::CalculationEngine engine(&m);
  int i = 0;
  for (auto _ : state) {
    m.setRaw(s, i % 1000, 0, static_cast<double>(i));
    benchmark::DoNotOptimize(engine.evaluateCell(s, 0, 1));
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteThenFollowedRead);

}  // namespace
