// A Pivot Table over 1,000,000 source rows with two row fields (10 regions x 100 products) and
// one value field (target: under 1 s), computed and written into cells; the largest summary a
// sheet holds (a million groups); and one page of a slicer's values over a million rows.
#include <benchmark/benchmark.h>

#include <optional>
#include <random>
#include <string>

#include "tavro/calc/calculation_engine.hpp"
#include "tavro/model/workbook_model.hpp"
#include "tavro/pivot/pivot_table.hpp"

namespace {

using tavro::model::JsonValue;
using tavro::model::WorkbookModel;
namespace pivot = tavro::pivot;

constexpr int kRows = 1000000;

// Region, Product, Sales.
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

// Code (every row its own), Amount.
void fillCodes(WorkbookModel& m, const std::string& sheet) {
  m.setRaw(sheet, 0, 0, JsonValue("Code"));
  m.setRaw(sheet, 0, 1, JsonValue("Amount"));
  for (int r = 1; r <= kRows; ++r) {
    m.setRaw(sheet, r, 0, JsonValue("C" + std::to_string(r)));
    m.setRaw(sheet, r, 1, JsonValue(static_cast<double>(r % 977)));
  }
}

// A workbook with its source filled and one pivot over it on `target` (the source sheet when
// empty), ready for the measured loop.
struct PivotBook {
  WorkbookModel m;
  std::string source = m.sheetIds()[0];
  std::string sheet;
  tavro::calc::CalculationEngine engine{&m};
  std::optional<pivot::PivotApplyResult> made;

  PivotBook(void (*fill)(WorkbookModel&, const std::string&), int fields,
            const pivot::PivotLayout& layout, bool ownSheet) {
    fill(m, source);
    sheet = ownSheet ? m.addSheet("Summary") : source;
    pivot::PivotApplyRequest request;
    request.sheet = sheet;
    request.sourceSheetId = source;
    request.sourceRange = {0, kRows, 0, fields - 1};
    request.destination =
        tavro::model::Range{0, 0, ownSheet ? 0 : fields + 2, ownSheet ? 0 : fields + 2};
    request.layout = layout;
    auto answer = pivot::applyPivot(m, engine, request);
    if (answer.ok())
      made = *answer.value;
    else
      refusal = answer.refusal;
  }
  std::string refusal;
};

void refreshLoop(benchmark::State& state, PivotBook& book) {
  if (!book.made) {
    state.SkipWithError(book.refusal.c_str());
    return;
  }
  for (auto _ : state) {
    auto refreshed = pivot::refreshPivots(book.m, book.engine, {book.sheet, {book.made->id}});
    benchmark::DoNotOptimize(refreshed);
  }
  state.counters["outputRows"] = book.made->outputRange.maxRow + 1;
}

void BM_PivotMillionRowsTwoRowFields(benchmark::State& state) {
  PivotBook book(fillSales, 3, {{0, 1}, {}, {{2, "sum"}}, {}, true}, false);
  refreshLoop(state, book);
}
BENCHMARK(BM_PivotMillionRowsTwoRowFields)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PivotMillionDistinctRows(benchmark::State& state) {
  PivotBook book(fillCodes, 2, {{0}, {}, {{1, "sum"}}, {}, true}, true);
  refreshLoop(state, book);
}
BENCHMARK(BM_PivotMillionDistinctRows)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_SlicerPageOverMillionRows(benchmark::State& state) {
  PivotBook book(fillSales, 3, {{0}, {}, {{2, "sum"}}, {}, true}, false);
  if (!book.made) {
    state.SkipWithError(book.refusal.c_str());
    return;
  }
  for (auto _ : state) {
    auto page = pivot::pivotItems(book.m, book.engine,
                                  {book.sheet, book.made->id, std::nullopt, 1, "", 0, 1000});
    benchmark::DoNotOptimize(page);
  }
}
BENCHMARK(BM_SlicerPageOverMillionRows)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
