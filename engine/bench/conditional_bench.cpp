// Conditional formats in the grid's reads: 100,000 cells (20,000 rows x 5 columns) under 20
// rules of every kind. A tile read with the statistics kept, the first read that builds them
// all, and an edit inside a ranked range followed by the read of the visible rows.
#include <benchmark/benchmark.h>

#include <string>

#include "tavro/calc/calculation_engine.hpp"
#include "tavro/model/workbook_model.hpp"
#include "tavro/view/viewport.hpp"

namespace {

using namespace tavro;

constexpr int kRows = 20000;

std::string column(int c) {
  return R"({"minRow":0,"maxRow":)" + std::to_string(kRows - 1) + R"(,"minCol":)" +
         std::to_string(c) + R"(,"maxCol":)" + std::to_string(c) + "}";
}

std::string document() {
  std::string cells;
  unsigned seed = 7;
  const auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % 100000;
  };
  const char* words[] = {"alpha", "beta", "xray", "abc", "delta", "gamma", "kappa"};
  for (int r = 0; r < kRows; ++r) {
    const std::string row = "[" + std::to_string(r) + ",";
    cells += row + "0,{\"v\":" + std::to_string(next() / 100.0) + "}],";
    cells += row + "1,{\"v\":" + std::to_string(r % 1000) + "}],";
    cells += row + "2,{\"v\":" + std::to_string(next() % 1000) + "}],";
    cells += row + "3,{\"v\":" + std::to_string(int(next() % 1000) - 500) + "}],";
    cells += row + "4,{\"v\":\"" + words[r % 7] + std::to_string(r % 50) + "\"}],";
  }
  cells.pop_back();
  const std::string all =
      R"({"minRow":0,"maxRow":)" + std::to_string(kRows - 1) + R"(,"minCol":0,"maxCol":4})";
  const auto rule = [](const std::string& fields, const std::string& range) {
    return "{" + fields + R"(,"range":)" + range + "},";
  };
  std::string rules;
  rules +=
      rule(R"j("type":"top","value":"10","style":{"fillColor":"#ffc7ce","bold":true})j", column(0));
  rules += rule(R"j("type":"bottom","value":"10","style":{"fillColor":"#c6efce"})j", column(0));
  rules += rule(R"j("type":"aboveAverage","style":{"textColor":"#1f4e79"})j", column(0));
  rules += rule(R"j("type":"dataBar")j", column(0));
  rules += rule(R"j("type":"duplicate","style":{"italic":true})j", column(1));
  rules += rule(R"j("type":"unique","style":{"fillColor":"#ffeb9c"})j", column(1));
  rules += rule(R"j("type":"colorScale")j", column(1));
  rules += rule(R"j("type":"greater","value":"900","style":{"fillColor":"#f4cccc"})j", column(2));
  rules += rule(R"j("type":"between","value":"100","value2":"200","style":{})j", column(2));
  rules += rule(R"j("type":"iconSet","visual":{"iconSet":"arrows5"})j", column(2));
  rules += rule(R"j("type":"formula","value":"=D1>C1","style":{"bold":true})j", column(3));
  rules += rule(R"j("type":"formula","value":"=MOD(ROW(),7)=0","style":{})j", column(3));
  rules += rule(R"j("type":"colorScale","visual":{"minColor":"#ffffff","maxColor":"#4f81bd"})j",
                column(3));
  rules += rule(R"j("type":"iconSet","visual":{"iconSet":"ratings5"})j", column(3));
  rules += rule(R"j("type":"contains","value":"a","style":{})j", column(4));
  rules += rule(R"j("type":"beginsWith","value":"x","style":{})j", column(4));
  rules += rule(R"j("type":"equal","value":"abc3","style":{"bold":true})j", column(4));
  rules += rule(R"j("type":"duplicate","style":{"italic":true})j", column(4));
  rules += rule(R"j("type":"formula","value":"=ISNUMBER(A1)","style":{})j", all);
  rules += rule(R"j("type":"nonblank","style":{})j", all);
  rules.pop_back();
  return R"({"sheets":[{"id":"s1","name":"Sheet1","cells":[)" + cells +
         R"(],"conditionalFormats":[)" + rules + "]}]}";
}

// The workbook, its engine and a reader that has read the first tile (statistics built).
struct Sheet {
  model::WorkbookModel wb;
  calc::CalculationEngine engine{&wb};
  view::ViewportReader reader;
  explicit Sheet(benchmark::State& state) {
    const auto loaded = wb.load(document());
    if (!loaded.ok) {
      state.SkipWithError(loaded.failure.c_str());
      return;
    }
    engine.setWorkbook(&wb);
    benchmark::DoNotOptimize(reader.read(engine, "s1", {0, 39, 0, 31}));
  }
};

// Tiles of 32 x 32 down the sheet, each read once per pass, the statistics already kept.
void BM_ConditionalTileRead(benchmark::State& state) {
  Sheet s(state);
  int tile = 0;
  for (auto _ : state) {
    const int row = (tile++ % (kRows / 32)) * 32;
    benchmark::DoNotOptimize(s.reader.read(s.engine, "s1", {row, row + 31, 0, 31}));
  }
  state.SetItemsProcessed(state.iterations() * 32 * 5);
}
BENCHMARK(BM_ConditionalTileRead)->Unit(benchmark::kMicrosecond);

// A new reader: every rule's statistics are built for the first tile.
void BM_ConditionalFirstRead(benchmark::State& state) {
  Sheet s(state);
  for (auto _ : state) {
    view::ViewportReader reader;
    benchmark::DoNotOptimize(reader.read(s.engine, "s1", {0, 31, 0, 31}));
  }
}
BENCHMARK(BM_ConditionalFirstRead)->Unit(benchmark::kMillisecond);

// A1 changes (inside the top/bottom/average/bar range), then the visible 40 rows are read.
void BM_ConditionalEditInRankedRange(benchmark::State& state) {
  Sheet s(state);
  int i = 0;
  for (auto _ : state) {
    s.wb.setRaw("s1", 0, 0, model::JsonValue(double(i++ % 2 ? 5000 : 1)));
    s.engine.invalidateCell("s1", 0, 0);
    benchmark::DoNotOptimize(s.reader.read(s.engine, "s1", {0, 39, 0, 31}));
  }
  state.counters["statistics"] = double(s.reader.conditionalStatsBuilt());
}
BENCHMARK(BM_ConditionalEditInRankedRange)->Unit(benchmark::kMillisecond);

}  // namespace
