// A Pivot Table over 1,000,000 source rows with two row fields (10 regions x 100 products) and
// one value field (target: under 1 s), computed and written into cells; and one page of a
// slicer's values over those rows.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "tavro/calc/calculation_engine.hpp"
#include "tavro/model/workbook_model.hpp"
#include "tavro/pivot/pivot_table.hpp"

namespace {

using tavro::model::JsonValue;
using tavro::model::WorkbookModel;

constexpr int kRows = 1000000;

void fillSales(WorkbookModel& m, const std::string& sheet) {
  std::mt19937 random(11);
  std::uniform_int_distribution<int> region(0, 9), product(0, 99);
  std::uniform_real_distribution<double> sales(0, 1000);
  m.setRaw(sheet, 0, 0, JsonValue("Region"));
  m.setRaw(sheet, 0, 1, JsonValue("Product"));
  m.setRaw(sheet, 0, 2, JsonValue("Sales"));
  for (int r = 1; r <= kRows; ++r) {
    m.setRaw(sheet, r, 0, JsonValue("Region " + std::to_string(region(random))));
    m.setRaw(sheet, r, 1, JsonValue("Product " + std::to_string(product(random))));
    m.setRaw(sheet, r, 2, JsonValue(sales(random)));
  }
}

void BM_PivotMillionRowsTwoRowFields(benchmark::State& state) {
  WorkbookModel m;
  const std::string sheet = m.sheetIds()[0];
  fillSales(m, sheet);
  tavro::calc::CalculationEngine engine(&m);
  tavro::pivot::PivotApplyRequest request;
  request.sheet = sheet;
  request.sourceRange = {0, kRows, 0, 2};
  request.destination = tavro::model::Range{0, 0, 5, 5};
  request.layout = {{0, 1}, {}, {{2, "sum"}}, {}, true};
  auto made = tavro::pivot::applyPivot(m, engine, request);
  if (!made.ok()) {
    state.SkipWithError(made.refusal.c_str());
    return;
  }
  for (auto _ : state) {
    auto refreshed = tavro::pivot::refreshPivots(m, engine, {sheet, {made.value->id}});
    benchmark::DoNotOptimize(refreshed);
  }
  state.counters["outputRows"] = made.value->outputRange.maxRow + 1;
}
BENCHMARK(BM_PivotMillionRowsTwoRowFields)->Unit(benchmark::kMillisecond)->Iterations(3);

// The largest summary the sheet holds: every source row its own group, 1,000,000 output rows.
void BM_PivotMillionDistinctRows(benchmark::State& state) {
  WorkbookModel m;
  const std::string sheet = m.sheetIds()[0];
  m.setRaw(sheet, 0, 0, JsonValue("Code"));
  m.setRaw(sheet, 0, 1, JsonValue("Amount"));
  for (int r = 1; r <= kRows; ++r) {
    m.setRaw(sheet, r, 0, JsonValue("C" + std::to_string(r)));
    m.setRaw(sheet, r, 1, JsonValue(static_cast<double>(r % 977)));
  }
  tavro::calc::CalculationEngine engine(&m);
  tavro::pivot::PivotApplyRequest request;
  request.sheet = m.addSheet("Summary");
  request.sourceSheetId = sheet;
  request.sourceRange = {0, kRows, 0, 1};
  request.destination = tavro::model::Range{0, 0, 0, 0};
  request.layout = {{0}, {}, {{1, "sum"}}, {}, true};
  auto made = tavro::pivot::applyPivot(m, engine, request);
  if (!made.ok()) {
    state.SkipWithError(made.refusal.c_str());
    return;
  }
  for (auto _ : state) {
    auto refreshed = tavro::pivot::refreshPivots(m, engine, {request.sheet, {made.value->id}});
    benchmark::DoNotOptimize(refreshed);
  }
  state.counters["outputRows"] = made.value->outputRange.maxRow + 1;
}
BENCHMARK(BM_PivotMillionDistinctRows)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_SlicerPageOverMillionRows(benchmark::State& state) {
  WorkbookModel m;
  const std::string sheet = m.sheetIds()[0];
  fillSales(m, sheet);
  tavro::calc::CalculationEngine engine(&m);
  tavro::pivot::PivotApplyRequest request;
  request.sheet = sheet;
  request.sourceRange = {0, kRows, 0, 2};
  request.destination = tavro::model::Range{0, 0, 5, 5};
  request.layout = {{0}, {}, {{2, "sum"}}, {}, true};
  auto made = tavro::pivot::applyPivot(m, engine, request);
  if (!made.ok()) {
    state.SkipWithError(made.refusal.c_str());
    return;
  }
  for (auto _ : state) {
    auto page =
        tavro::pivot::pivotItems(m, engine, {sheet, made.value->id, std::nullopt, 1, "", 0, 1000});
    benchmark::DoNotOptimize(page);
  }
}
BENCHMARK(BM_SlicerPageOverMillionRows)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
