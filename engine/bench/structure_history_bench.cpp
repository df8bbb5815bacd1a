// History of structural edits on a 1000 x 1000 sheet of numbers: inserting a row in the middle,
// undoing and redoing it by restoring snapshots (with an engine following the model), and the
// cell storage that 100 such snapshots hold beyond the workbook itself.
#include <benchmark/benchmark.h>

#include <unordered_set>
#include <vector>

#include "tavro/calc/calculation_engine.hpp"
#include "tavro/model/workbook_model.hpp"

namespace {

using tavro::model::WorkbookModel;
using tavro::model::WorkbookSnapshot;

constexpr int kSide = 1000;

WorkbookModel& squareSheet() {
  static WorkbookModel model;
  static const bool filled = [] {
    const std::string s = model.activeSheetId();
    for (int r = 0; r < kSide; ++r)
      for (int c = 0; c < kSide; ++c) model.setRaw(s, r, c, static_cast<double>(r * kSide + c));
    return true;
  }();
  (void)filled;
  return model;
}

std::size_t cellBytes(const WorkbookSnapshot& snap, std::unordered_set<const void*>& seen) {
  std::size_t bytes = 0;
  for (const auto& sheet : snap.state.sheets) bytes += sheet->cells.addStorage(seen);
  return bytes;
}

void BM_InsertRowMidSheet(benchmark::State& state) {
  WorkbookModel& m = squareSheet();
  const std::string s = m.activeSheetId();
  const WorkbookSnapshot start = m.snapshot();
  for (auto _ : state) {
    benchmark::DoNotOptimize(m.insertRows(s, kSide / 2, 1));
    state.PauseTiming();
    m.restore(start);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_InsertRowMidSheet)->Unit(benchmark::kMillisecond);

// Undo and redo of a mid-sheet row insert: restore the snapshot before, then the one after; the
// engine reads one cell after each, so it follows what the restore recorded.
void BM_UndoRedoInsertedRow(benchmark::State& state) {
  WorkbookModel& m = squareSheet();
  const std::string s = m.activeSheetId();
  const WorkbookSnapshot before = m.snapshot();
  m.insertRows(s, kSide / 2, 1);
  const WorkbookSnapshot after = m.snapshot();
  tavro::calc::CalculationEngine engine(&m);
  for (auto _ : state) {
    m.restore(before);
    benchmark::DoNotOptimize(engine.evaluateCell(s, kSide / 2, 0));
    m.restore(after);
    benchmark::DoNotOptimize(engine.evaluateCell(s, kSide / 2 + 1, 0));
  }
  m.restore(before);
  state.counters["steps"] =
      benchmark::Counter(2.0 * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UndoRedoInsertedRow)->Unit(benchmark::kMillisecond);

// 100 mid-sheet row inserts, each leaving a snapshot as a history entry does: the cell storage
// they hold beyond the workbook's own, against the workbook's.
void BM_HundredInsertSnapshotsMemory(benchmark::State& state) {
  WorkbookModel& m = squareSheet();
  const std::string s = m.activeSheetId();
  const WorkbookSnapshot start = m.snapshot();
  double added = 0, base = 0;
  for (auto _ : state) {
    std::vector<WorkbookSnapshot> history;
    for (int i = 0; i < 100; ++i) {
      m.insertRows(s, kSide / 2, 1);
      history.push_back(m.snapshot());
    }
    std::unordered_set<const void*> seen;
    base = static_cast<double>(cellBytes(start, seen));
    std::size_t extra = 0;
    for (const WorkbookSnapshot& snap : history) extra += cellBytes(snap, seen);
    added = static_cast<double>(extra);
    state.PauseTiming();
    m.restore(start);
    state.ResumeTiming();
  }
  state.counters["workbook_MB"] = base / 1048576.0;
  state.counters["added_MB"] = added / 1048576.0;
  state.counters["added_pct"] = 100.0 * added / base;
}
BENCHMARK(BM_HundredInsertSnapshotsMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
