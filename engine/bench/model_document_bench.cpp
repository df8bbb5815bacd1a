// Load and serialise time of a 1M-cell document, bytes per cell, and the cost of snapshot and
// restore after a one-cell change.
#include <benchmark/benchmark.h>

#include <string>

#include "tavro/model/json_text.hpp"
#include "tavro/model/workbook_model.hpp"

namespace {

using tavro::model::JsonObject;
using tavro::model::JsonValue;
using tavro::model::WorkbookModel;

constexpr int kRows = 100000;
constexpr int kCols = 10;

const std::string& millionCellDocument() {
  // Built on the first call and kept for the rest of the process, so the benchmarks here share one
  // text.
  static const std::string text = [] {
    std::string cells;
    // An estimate of 24 bytes per cell that avoids most regrowth; the string still grows if the
    // text is longer.
    cells.reserve(kRows * kCols * 24);
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c) {
        if (!cells.empty()) cells += ',';
        // std::to_string writes six decimals, so row 1, column 2 becomes [1,2,{"v":2.500000}].
        cells += "[" + std::to_string(r) + "," + std::to_string(c) + ",{\"v\":" +
                 std::to_string(r * 0.5 + c) + "}]";
      }
    return R"({"sheets":[{"id":"s","name":"Data","cells":[)" + cells + "]}]}";
  }();
  return text;
}

void BM_LoadMillionCells(benchmark::State& state) {
  const std::string& text = millionCellDocument();
  for (auto _ : state) {
    // A fresh model per iteration means each load starts from nothing; constructing and destroying
    // the model are timed as well.
    WorkbookModel m;
    benchmark::DoNotOptimize(m.load(text).ok);
  }
  state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_LoadMillionCells)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_SerializeMillionCells(benchmark::State& state) {
  WorkbookModel m;
  m.load(millionCellDocument());
  for (auto _ : state) benchmark::DoNotOptimize(m.serialize(false).size());
}
BENCHMARK(BM_SerializeMillionCells)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BytesPerNumericCell(benchmark::State& state) {
  for (auto _ : state) {
    WorkbookModel m;
    m.load(millionCellDocument());
    const auto* sheet = m.activeSheet();
    // Block payload: 24-byte cells, bitmaps and index entries.
    const double blocks = static_cast<double>(sheet->cells.blockCount());
    // Computed from counts and type sizes, not from measured allocations. The cost per block is
    // spread over its cells, so sparsely filled blocks would raise the result. Memory that a cell
    // might own elsewhere is not counted, which suits a sheet of plain numbers.
    const double bytes = static_cast<double>(sheet->cells.size()) * sizeof(tavro::model::Cell) +
                         blocks * (sizeof(tavro::model::CellStore::Block) + 16 + 64);
    // This counter is the result to read; the reported time is mainly that of the load.
    state.counters["bytes_per_cell"] = bytes / static_cast<double>(sheet->cells.size());
  }
}
BENCHMARK(BM_BytesPerNumericCell)->Unit(benchmark::kMillisecond)->Iterations(1);

WorkbookModel& loadedModel() {
  // One model serves the snapshot, restore and compare benchmarks, which saves loading a million
  // cells for each. Edits left by one are seen by the next, so those that need a baseline take
  // their own snapshot first.
  static WorkbookModel m = [] {
    WorkbookModel w;
    w.load(millionCellDocument());
    return w;
  }();
  return m;
}

void BM_SnapshotAfterOneCellChange(benchmark::State& state) {
  WorkbookModel& m = loadedModel();
  const std::string id = m.activeSheetId();
  double v = 0;
  for (auto _ : state) {
    // The value goes 1, 2, 3 and so on, so each snapshot follows a real change. The write is timed
    // together with the snapshot.
    m.setCellObject(id, 5000, 3, tavro::model::makeObject({{"v", v += 1}}));
    auto snap = m.snapshot();
    benchmark::DoNotOptimize(snap.state.sheets.size());
  }
}
BENCHMARK(BM_SnapshotAfterOneCellChange)->Unit(benchmark::kMicrosecond);

void BM_RestoreAfterOneCellChange(benchmark::State& state) {
  WorkbookModel& m = loadedModel();
  const std::string id = m.activeSheetId();
  const auto before = m.snapshot();
  double v = 0;
  for (auto _ : state) {
    // The edit is kept out of the timing. It must come before each restore, because otherwise the
    // second iteration would restore a model that already matches the snapshot.
    state.PauseTiming();
    m.setCellObject(id, 7000, 4, tavro::model::makeObject({{"v", v += 1}}));
    state.ResumeTiming();
    benchmark::DoNotOptimize(m.restore(before));
  }
}
BENCHMARK(BM_RestoreAfterOneCellChange)->Unit(benchmark::kMicrosecond);

void BM_CompareSnapshotsAfterOneCellChange(benchmark::State& state) {
  WorkbookModel& m = loadedModel();
  const std::string id = m.activeSheetId();
  const auto before = m.snapshot();
  // The loaded value here is 9000 * 0.5 + 4 = 4504, so -1 makes the two snapshots differ in
  // exactly one cell.
  m.setCellObject(id, 9000, 4, tavro::model::makeObject({{"v", -1}}));
  const auto after = m.snapshot();
  for (auto _ : state) benchmark::DoNotOptimize(WorkbookModel::sameContent(before, after));
  // Puts the shared model back, since the library may run this function again and other benchmarks
  // use the same model.
  m.restore(before);
}
BENCHMARK(BM_CompareSnapshotsAfterOneCellChange)->Unit(benchmark::kMicrosecond);

}  // namespace
