// Page splitting of a 100,000-row sheet (target: under 200 ms per split). "Fitted" is the
// worst case: 19 px rows fitted to 200 pages tall, so the scale search cuts all rows 24 times;
// "Refused" is the default layout, which passes 200 pages and is refused.
#include <benchmark/benchmark.h>

#include <string>

#include "tavro/model/json_text.hpp"
#include "tavro/model/workbook_model.hpp"
#include "tavro/ranges/print_pages.hpp"

namespace {

using tavro::model::JsonValue;
using tavro::model::WorkbookModel;

constexpr int kRows = 100000;

void fill(WorkbookModel& m, const std::string& sheet, double rowHeight) {
  for (int r = 0; r < kRows; ++r) {
    m.setRaw(sheet, r, 0, JsonValue(r));
    if (rowHeight > 0) m.setRowHeight(sheet, r, JsonValue(rowHeight));
  }
}

void split(benchmark::State& state, double rowHeight, const std::string& layout, bool expectOk) {
  WorkbookModel m;
  const std::string sheet = m.sheetIds()[0];
  fill(m, sheet, rowHeight);
  long long round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // A fresh scale each round, so no answer comes from the cache.
    auto patch = tavro::model::parseJson(layout);
    patch->asObject().set("scale", JsonValue(10 + static_cast<double>(round++ % 390)));
    m.setPageLayout(sheet, *patch);
    state.ResumeTiming();
    auto out = tavro::ranges::printPages(m, {sheet});
    benchmark::DoNotOptimize(out);
    if (out.ok() != expectOk)
      state.SkipWithError(out.ok() ? "split unexpectedly" : out.refusal.c_str());
  }
}

void BM_PrintPages100kRowsFitted(benchmark::State& state) {
  split(state, 19, R"({"fitToPage":true,"fitToWidth":0,"fitToHeight":200})", true);
}
BENCHMARK(BM_PrintPages100kRowsFitted)->Unit(benchmark::kMillisecond);

void BM_PrintPages100kRowsRefused(benchmark::State& state) {
  split(state, 0, "{}", false);
}
BENCHMARK(BM_PrintPages100kRowsRefused)->Unit(benchmark::kMillisecond);

}  // namespace
