// Range operations on a million rows: sorting 1,000,000 rows x 3 columns by one key (target:
// under 1 s), finding a text among 1,000,000 cells (target: under 100 ms), and evaluating a
// filter over a million rows.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "tavro/calc/calculation_engine.hpp"
#include "tavro/model/json_text.hpp"
#include "tavro/model/workbook_model.hpp"
#include "tavro/ranges/filter_rows.hpp"
#include "tavro/ranges/find_replace.hpp"
#include "tavro/ranges/sort_range.hpp"

namespace {

using tavro::model::JsonValue;
using tavro::model::WorkbookModel;

// The find benchmark with labels reaches this many cells with two columns over half as many rows;
// the others use it as a row count.
constexpr int kRows = 1000000;

// Column A random numbers (the key), B a label, C a number.
void fillRows(WorkbookModel& m, const std::string& sheet, int rows) {
  // The fixed seed gives every fill the same sequence of keys, so runs sort and filter identical
  // data.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> number(0, 1e6);
  for (int r = 0; r < rows; ++r) {
    m.setRaw(sheet, r, 0, JsonValue(number(random)));
    // The labels repeat every 5,000 rows, so a full fill holds each one 200 times.
    m.setRaw(sheet, r, 1, JsonValue("item " + std::to_string(r % 5000)));
    m.setRaw(sheet, r, 2, JsonValue(r));
  }
}

void BM_SortMillionRowsByOneKey(benchmark::State& state) {
  WorkbookModel m;
  const std::string sheet = m.sheetIds()[0];
  fillRows(m, sheet, kRows);
  // Sorting rewrites the model, so the unsorted state is kept here and put back after each round;
  // otherwise later rounds would sort rows already in order.
  const auto unsorted = m.snapshot();
  tavro::calc::CalculationEngine engine(&m);
  tavro::ranges::SortRequest request;
  request.sheet = sheet;
  request.range = {0, kRows - 1, 0, 2};
  request.levels = {tavro::ranges::SortLevel{std::nullopt, 0, false}};
  request.maxCells = 0;
  for (auto _ : state) {
    auto out = tavro::ranges::sortRange(m, engine, request);
    benchmark::DoNotOptimize(out);
    state.PauseTiming();
    if (!out.ok()) state.SkipWithError(out.refusal.c_str());
    m.restore(unsorted);
    // The restore swaps the cells under the engine, so its calculated values are dropped as well,
    // outside the measured time.
    engine.invalidateAll();
    state.ResumeTiming();
  }
  state.counters["rows"] = kRows;
}
// The fixed count keeps the library from calling the function again with larger counts, which
// would repeat the million-row fill each time.
BENCHMARK(BM_SortMillionRowsByOneKey)->Unit(benchmark::kMillisecond)->Iterations(3);

// The bulk row permutation alone (a reversal), without reading keys.
void BM_PermuteMillionRows(benchmark::State& state) {
  WorkbookModel m;
  const std::string sheet = m.sheetIds()[0];
  fillRows(m, sheet, kRows);
  std::vector<int> order(kRows);
  // Entry 0 becomes 999999 and entry 999999 becomes 0. A reversal is its own inverse, so it means
  // the same whether entries name source or target rows.
  for (int i = 0; i < kRows; ++i) order[static_cast<std::size_t>(i)] = kRows - 1 - i;
  // Nothing is restored between rounds: each one reverses the previous result, which moves the
  // same number of rows.
  for (auto _ : state) benchmark::DoNotOptimize(m.permuteRows(sheet, {0, kRows - 1, 0, 2}, order));
}
BENCHMARK(BM_PermuteMillionRows)->Unit(benchmark::kMillisecond)->Iterations(3);

// A million cells: labels and numbers; the text occurs in a few of them.
void BM_FindAllInMillionCells(benchmark::State& state) {
  WorkbookModel m;
  const std::string sheet = m.sheetIds()[0];
  // Two cells in each of 500,000 rows make the million; each of the 20,000 labels occurs 25 times.
  for (int r = 0; r < kRows / 2; ++r) {
    m.setRaw(sheet, r, 0, JsonValue("label " + std::to_string(r % 20000)));
    m.setRaw(sheet, r, 1, JsonValue(r * 1.5));
  }
  // This replaces "label 3456", as 123456 % 20000 is 3456, so the cell count stays a million. The
  // capital N means the single expected match depends on the search ignoring case by default.
  m.setRaw(sheet, 123456, 0, JsonValue("the Needle here"));
  tavro::calc::CalculationEngine engine(&m);
  tavro::ranges::FindAllRequest request;
  request.options.text = "needle";
  request.options.sheet = sheet;
  for (auto _ : state) {
    auto out = tavro::ranges::findAll(m, engine, request);
    // The value is read only after the answer is known to be ok.
    if (!out.ok() || out.value->total != 1) state.SkipWithError("wrong matches");
    benchmark::DoNotOptimize(out);
  }
  state.counters["cells"] = kRows;
}
BENCHMARK(BM_FindAllInMillionCells)->Unit(benchmark::kMillisecond);

// Every text distinct: no judgement is shared.
void BM_FindAllInMillionDistinctTexts(benchmark::State& state) {
  WorkbookModel m;
  const std::string sheet = m.sheetIds()[0];
  for (int r = 0; r < kRows; ++r) m.setRaw(sheet, r, 0, JsonValue("Row text " + std::to_string(r)));
  tavro::calc::CalculationEngine engine(&m);
  tavro::ranges::FindAllRequest request;
  // Matches row 99999 and rows 999990 to 999999, eleven texts in all.
  request.options.text = "text 99999";
  request.options.sheet = sheet;
  for (auto _ : state) benchmark::DoNotOptimize(tavro::ranges::findAll(m, engine, request));
  state.counters["cells"] = kRows;
}
BENCHMARK(BM_FindAllInMillionDistinctTexts)->Unit(benchmark::kMillisecond);

void BM_FilterMillionRows(benchmark::State& state) {
  WorkbookModel m;
  const std::string sheet = m.sheetIds()[0];
  fillRows(m, sheet, kRows);
  // Column A is drawn evenly from 0 to 1,000,000, so about half of its numbers exceed 500,000.
  m.setAutoFilter(sheet, {0, kRows - 1, 0, 2},
                  *tavro::model::parseJson(
                      R"({"0":{"type":"condition","operator":"greater","value":500000}})"));
  tavro::calc::CalculationEngine engine(&m);
  for (auto _ : state)
    benchmark::DoNotOptimize(
        tavro::ranges::applyFilters(m, engine, {sheet, std::nullopt, std::nullopt, std::nullopt}));
  state.counters["rows"] = kRows;
}
BENCHMARK(BM_FilterMillionRows)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
