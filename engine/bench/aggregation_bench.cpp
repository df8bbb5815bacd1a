// SUM, SUMIFS and COUNTIFS over 100,000-cell columns. Each benchmark reports seconds per cell
// ("per_cell"); the formula is compiled once and cached, so the time is evaluation only. The
// "Prepared" variants run in a context with a range cache, as formulas in a workbook do: the
// ranges are prepared by the first evaluation and reused by the following ones.
//
// BM_SumIfsBook runs 500 SUMIFS over 50,000 rows in the calculation engine: a full calculation
// with a new engine, then one changed cell of the criteria range, then one of the summed range,
// each followed by reading every formula.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <vector>

#include "calc_workloads.hpp"
#include "tavro/calc/calculation_engine.hpp"
#include "tavro/formula.hpp"
#include "tavro/lookup_index.hpp"
#include "tavro/model/workbook_model.hpp"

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
  LookupIndexCache* lookupIndexCache() override { return cached_ ? &cache_ : nullptr; }
  bool cached_ = false;

 private:
  RangeRead read(const RangeRef& range) {
    RangeRead out;
    out.values.reserve(size_t(range.cellCount()));
    for (int32_t r = range.minRow(); r <= range.maxRow(); ++r)
      for (int32_t c = range.minCol(); c <= range.maxCol(); ++c)
        out.values.push_back(getCellValue(r, c, {}));
    return out;
  }
  std::vector<Value> columns_[3];
  LookupIndexCache cache_;
};

void runFormula(benchmark::State& state, const char* formula, int64_t cellsRead,
                bool prepared = false) {
  ColumnContext ctx;
  ctx.cached_ = prepared;
  Value check = evaluateFormula(formula, ctx);
  if (!isNumber(check)) state.SkipWithError("formula did not give a number");
  for (auto _ : state) benchmark::DoNotOptimize(evaluateFormula(formula, ctx));
  state.counters["per_cell"] =
      benchmark::Counter(double(cellsRead), benchmark::Counter::kIsIterationInvariantRate |
                                                benchmark::Counter::kInvert);
}

void BM_Sum(benchmark::State& state) {
  runFormula(state, "=SUM(A1:A100000)", kRows);
}
void BM_SumIfs(benchmark::State& state) {
  runFormula(state, "=SUMIFS(C1:C100000,A1:A100000,\">=500\",B1:B100000,\"b*\")",
             3 * int64_t(kRows));
}
void BM_CountIfs(benchmark::State& state) {
  runFormula(state, "=COUNTIFS(A1:A100000,\"<250\",B1:B100000,\"apple\")", 2 * int64_t(kRows));
}
void BM_CountIfsNumber(benchmark::State& state) {
  runFormula(state, "=COUNTIFS(A1:A100000,7)", kRows);
}
void BM_SumIfsPrepared(benchmark::State& state) {
  runFormula(state, "=SUMIFS(C1:C100000,A1:A100000,\">=500\",B1:B100000,\"b*\")",
             3 * int64_t(kRows), true);
}
void BM_CountIfsPrepared(benchmark::State& state) {
  runFormula(state, "=COUNTIFS(A1:A100000,\"<250\",B1:B100000,\"apple\")", 2 * int64_t(kRows),
             true);
}
void BM_CountIfsNumberPrepared(benchmark::State& state) {
  runFormula(state, "=COUNTIFS(A1:A100000,7)", kRows, true);
}

// 0: full calculation; 1: a changed criteria cell; 2: a changed summed cell.
void BM_SumIfsBook(benchmark::State& state) {
  const bench::Workload w = bench::sumifsWorkload(500, 50000);
  model::WorkbookModel wb;
  if (!wb.load(w.document).ok) state.SkipWithError("workload did not load");
  const model::Range formulas{0, 499, 5, 5};
  const int mode = int(state.range(0));
  std::optional<calc::CalculationEngine> engine;
  engine.emplace(&wb);
  benchmark::DoNotOptimize(engine->evaluateRange("s1", formulas));
  // A7 holds category 6, read by formulas 6, 106, ...; B8 holds an amount of category 7.
  const int row = mode == 1 ? 6 : 7, col = mode == 1 ? 0 : 1;
  bool flip = false;
  for (auto _ : state) {
    if (mode == 0) {
      state.PauseTiming();
      engine.reset();
      state.ResumeTiming();
      engine.emplace(&wb);
    } else {
      flip = !flip;
      wb.setRaw("s1", row, col, model::JsonValue(flip ? 3.0 : 6.0));
    }
    benchmark::DoNotOptimize(engine->evaluateRange("s1", formulas));
  }
  const char* labels[] = {"full", "criteria cell changed", "summed cell changed"};
  state.SetLabel(labels[mode]);
}

}  // namespace

BENCHMARK(BM_Sum)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SumIfs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountIfs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountIfsNumber)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SumIfsPrepared)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountIfsPrepared)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountIfsNumberPrepared)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SumIfsBook)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
