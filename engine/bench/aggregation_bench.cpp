// SUM, SUMIFS and COUNTIFS over 100,000-cell columns. Each benchmark reports seconds per cell
// ("per_cell"); the formula is compiled once and cached, so the time is evaluation only.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "tavro/formula.hpp"

namespace {

using namespace tavro;

constexpr int32_t kRows = 100000;

// Three dense columns held in flat vectors: A numbers, B short texts, C numbers.
class ColumnContext : public EvalContext {
 public:
  ColumnContext() {
    const char* fruits[] = {"apple", "banana", "cherry", "damson"};
    for (int32_t r = 0; r < kRows; ++r) {
      columns_[0].push_back(double(r % 1000));
      columns_[1].push_back(std::string(fruits[r % 4]));
      columns_[2].push_back(double(r % 7) * 1.5);
    }
  }
  Value getCellValue(int32_t row, int32_t col, std::string_view) override {
    if (col < 3 && row < kRows) return columns_[size_t(col)][size_t(row)];
    return Blank{};
  }
  RangeRead getRangeValues(const RangeRef& range, bool) override { return read(range); }
  RangeRead getDenseRangeValues(const RangeRef& range, bool) override { return read(range); }

 private:
  RangeRead read(const RangeRef& range) {
    RangeRead out;
    out.values.reserve(size_t(range.cellCount()));
    for (int32_t r = range.minRow(); r <= range.maxRow(); ++r)
      for (int32_t c = range.minCol(); c <= range.maxCol(); ++c) out.values.push_back(getCellValue(r, c, {}));
    return out;
  }
  std::vector<Value> columns_[3];
};

void runFormula(benchmark::State& state, const char* formula, int64_t cellsRead) {
  ColumnContext ctx;
  Value check = evaluateFormula(formula, ctx);
  if (!isNumber(check)) state.SkipWithError("formula did not give a number");
  for (auto _ : state) benchmark::DoNotOptimize(evaluateFormula(formula, ctx));
  state.counters["per_cell"] = benchmark::Counter(double(cellsRead), benchmark::Counter::kIsIterationInvariantRate |
                                                                          benchmark::Counter::kInvert);
}

void BM_Sum(benchmark::State& state) { runFormula(state, "=SUM(A1:A100000)", kRows); }
void BM_SumIfs(benchmark::State& state) {
  runFormula(state, "=SUMIFS(C1:C100000,A1:A100000,\">=500\",B1:B100000,\"b*\")", 3 * int64_t(kRows));
}
void BM_CountIfs(benchmark::State& state) {
  runFormula(state, "=COUNTIFS(A1:A100000,\"<250\",B1:B100000,\"apple\")", 2 * int64_t(kRows));
}
void BM_CountIfsNumber(benchmark::State& state) { runFormula(state, "=COUNTIFS(A1:A100000,7)", kRows); }

}  // namespace

BENCHMARK(BM_Sum)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SumIfs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountIfs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountIfsNumber)->Unit(benchmark::kMillisecond);
