// Building the ODS package parts (content, styles, meta, manifest) of a large workbook: the
// calculation of every formula's cached result and the XML text, without the zipping.
#include <benchmark/benchmark.h>

#include <string>

#include "million_cell_workbook.hpp"
#include "tavro/boundary/command_table.hpp"
#include "tavro/calc/calculation_engine.hpp"
#include "tavro/document/csv_export.hpp"
#include "tavro/document/ods_export.hpp"
#include "tavro/model/workbook_model.hpp"

namespace {

using tavro::bench::millionCells;

void BM_OdsPartsMillionCells(benchmark::State& state) {
  const auto& wb = millionCells();
  for (auto _ : state) {
    tavro::calc::CalculationEngine engine(&wb);
    auto built = tavro::document::buildOdsParts(wb, engine);
    if (!built.ok) state.SkipWithError(built.error.c_str());
    benchmark::DoNotOptimize(built.parts[1].bytes.size());
  }
}
BENCHMARK(BM_OdsPartsMillionCells)->Unit(benchmark::kMillisecond)->Iterations(2);

// The same through the page's path: the named operation, with its answer as JSON text.
void BM_OdsCommandMillionCells(benchmark::State& state) {
  auto& wb = millionCells();
  for (auto _ : state) {
    tavro::calc::CalculationEngine engine(&wb);
    tavro::boundary::CommandTarget target{&wb, &engine};
    const std::string answer = tavro::boundary::runCommand(target, "exportOdsParts", "{}");
    if (answer.rfind(R"({"ok":true)", 0) != 0) state.SkipWithError("the export was refused");
    benchmark::DoNotOptimize(answer.size());
  }
}
BENCHMARK(BM_OdsCommandMillionCells)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_CsvSheet250kCells(benchmark::State& state) {
  const auto& wb = millionCells();
  for (auto _ : state) {
    tavro::calc::CalculationEngine engine(&wb);
    auto text = tavro::document::exportSheetCsv(wb, engine, wb.sheets()[0]->id, {});
    benchmark::DoNotOptimize(text->size());
  }
}
BENCHMARK(BM_CsvSheet250kCells)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
