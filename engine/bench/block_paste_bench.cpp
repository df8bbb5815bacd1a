// Pasting a copied block of 1000 x 100 cells, 99,000 of them formulas, through the bulk block
// write (target: well under a second per paste), and copying the same block.
#include <benchmark/benchmark.h>

#include <string>

#include "tavro/address.hpp"
#include "tavro/calc/calculation_engine.hpp"
#include "tavro/model/workbook_model.hpp"
#include "tavro/ranges/block_paste.hpp"

namespace {

using tavro::model::JsonValue;
using tavro::model::Range;
using tavro::model::WorkbookModel;

constexpr int kRows = 1000;
constexpr int kCols = 100;

// Column A holds numbers; every other cell adds its left neighbour to an absolute cell.
void fillBlock(WorkbookModel& m, const std::string& sheet) {
  for (int r = 0; r < kRows; ++r) {
    m.setRaw(sheet, r, 0, JsonValue(r));
    for (int c = 1; c < kCols; ++c)
      m.setRaw(sheet, r, c, JsonValue("=" + tavro::cellRef(r, c - 1) + "+$A$1"));
  }
}

void BM_PasteBlock1000x100Formulas(benchmark::State& state) {
  WorkbookModel m;
  tavro::calc::CalculationEngine engine(&m);
  const std::string sheet = m.sheetIds()[0];
  fillBlock(m, sheet);
  auto block =
      tavro::ranges::copyBlock(m, engine, {sheet, Range{0, kRows - 1, 0, kCols - 1}, false});
  const auto mode = static_cast<tavro::ranges::PasteMode>(state.range(0));
  int at = kRows;
  for (auto _ : state) {
    auto pasted = tavro::ranges::pasteBlock(m, engine, {*block.value, sheet, at, 0, mode});
    benchmark::DoNotOptimize(pasted);
    if (!pasted.ok()) state.SkipWithError(pasted.refusal.c_str());
    at += kRows;
  }
  state.counters["cells"] = static_cast<double>(kRows) * kCols;
}
BENCHMARK(BM_PasteBlock1000x100Formulas)
    ->Arg(static_cast<int>(tavro::ranges::PasteMode::All))
    ->Arg(static_cast<int>(tavro::ranges::PasteMode::Transpose))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_CopyBlock1000x100Formulas(benchmark::State& state) {
  WorkbookModel m;
  tavro::calc::CalculationEngine engine(&m);
  const std::string sheet = m.sheetIds()[0];
  fillBlock(m, sheet);
  for (auto _ : state) {
    auto block =
        tavro::ranges::copyBlock(m, engine, {sheet, Range{0, kRows - 1, 0, kCols - 1}, false});
    benchmark::DoNotOptimize(block);
  }
}
BENCHMARK(BM_CopyBlock1000x100Formulas)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
