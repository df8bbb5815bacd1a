// The grid formats every visible number through a compiled format code.
#include <benchmark/benchmark.h>

#include "tavro/number_format.hpp"

namespace {

void formatWith(benchmark::State& state, const char* code) {
  // The code is compiled once, before the loop, so only the formatting is timed.
  tavro::NumberFormat format(code);
  double value = 1234.5678;
  for (auto _ : state) {
    auto out = format.format(value);
    benchmark::DoNotOptimize(out);
    // A new number each time: 1234.5678, 1235.8178 and so on. They stay positive, so the bracketed
    // section of the grouped format is never used.
    value += 1.25;
  }
}

void BM_FormatGroupedDecimals(benchmark::State& s) { formatWith(s, "#,##0.00;(#,##0.00)"); }
void BM_FormatDateTime(benchmark::State& s) { formatWith(s, "dd.mm.yyyy hh:mm:ss"); }
void BM_FormatScientific(benchmark::State& s) { formatWith(s, "0.00E+00"); }
void BM_CompileAndFormat(benchmark::State& state) {
  // Passes the code as text on each call instead of reusing a NumberFormat.
  for (auto _ : state) benchmark::DoNotOptimize(tavro::formatNumber(1234.5678, "#,##0.00 \"kg\""));
}

}  // namespace

BENCHMARK(BM_FormatGroupedDecimals);
BENCHMARK(BM_FormatDateTime);
BENCHMARK(BM_FormatScientific);
BENCHMARK(BM_CompileAndFormat);
