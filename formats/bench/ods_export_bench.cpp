// The whole ODS export of a million-cell workbook, as `tavro-calc convert` runs it: every
// formula's result, the package parts and the zipped file.
#include <benchmark/benchmark.h>

#include "million_cell_workbook.hpp"
#include "tavro/formats/ods_export.hpp"

namespace {

void BM_OdsFileMillionCells(benchmark::State& state) {
  const auto& wb = tavro::bench::millionCells();
  std::size_t size = 0;
  for (auto _ : state) {
    auto exported = tavro::formats::exportOds(wb);
    if (!exported.ok) state.SkipWithError(exported.error.c_str());
    size = exported.bytes.size();
    benchmark::DoNotOptimize(size);
  }
  state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_OdsFileMillionCells)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
