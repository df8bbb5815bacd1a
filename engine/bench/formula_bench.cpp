// Parse and evaluate throughput of the formula engine over a mix of arithmetic, references and
// calls. Reported as formulas per second.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "formula/parser.hpp"
#include "tavro/formula.hpp"

namespace {

class GridContext : public tavro::EvalContext {
 public:
  // The value follows from the position alone and the sheet name is ignored, so results stay
  // predictable: A1 is row 0, column 0 and gives 0, B2 gives 8, C3 gives 16, and =A1+B2*C3 comes
  // to 128.
  tavro::Value getCellValue(int32_t row, int32_t col, std::string_view) override { return double(row * 7 + col); }
  tavro::RangeRead getRangeValues(const tavro::RangeRef& r, bool) override {
    tavro::RangeRead out;
    // Values go out row by row: A1:C3 yields 0, 1, 2, 7, 8, 9, 14, 15, 16, whose average is 8. The
    // unnamed flag can be ignored because this grid has no blank cells.
    for (int32_t i = r.minRow(); i <= r.maxRow(); ++i)
      for (int32_t j = r.minCol(); j <= r.maxCol(); ++j) out.values.emplace_back(double(i * 7 + j));
    return out;
  }
};

const std::vector<std::string>& formulaMix() {
  static const std::vector<std::string> mix = {
      "=1+2*3-4/5",
      "=(1.5+2.25)^2-10%",
      "=A1+B2*C3",
      "=Sheet2!A1-$B$7&\"x\"",
      "=SUM(A1:A10)",
      "=IF(A1>5,B1*2,C1/3)",
      "=LET(x,A1*2,y,x+3,x*y)",
      "=AVERAGE(A1:C3)+COUNT(B1:B5,1,2)",
      "=IF(AND(A1>0,B1<10),\"yes\",\"no\")",
      "=ROW(A5)+COLUMN(C1)*2",
  };
  return mix;
}

void BM_ParseFormulas(benchmark::State& state) {
  const auto& mix = formulaMix();
  for (auto _ : state) {
    for (const auto& f : mix) {
      // The parser is given the text without its leading "=". The view copies nothing and stays
      // valid because the strings in the mix are static.
      auto out = tavro::parseFormulaText(std::string_view(f).substr(1), tavro::ParseMode::Compile);
      benchmark::DoNotOptimize(out.node);
    }
  }
  state.counters["formulas/s"] =
      benchmark::Counter(double(state.iterations() * mix.size()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ParseFormulas);

void BM_EvaluateCompiled(benchmark::State& state) {
  const auto& mix = formulaMix();
  GridContext ctx;
  for (auto _ : state) {
    // The texts repeat on every pass and keep their "=", so after the first pass the compile cache
    // can supply the parsed form.
    for (const auto& f : mix) benchmark::DoNotOptimize(tavro::evaluateFormula(f, ctx));
  }
  state.counters["formulas/s"] =
      benchmark::Counter(double(state.iterations() * mix.size()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EvaluateCompiled);

void BM_ParseAndEvaluateFresh(benchmark::State& state) {
  // Distinct texts every time, so that nothing comes from the compile cache.
  GridContext ctx;
  int64_t n = 0;
  for (auto _ : state) {
    // The counter outlives the iterations, so the texts run "*0", "*1", "*2" and so on. Building
    // the string is part of the measured time, and one formula per iteration is why the rate has
    // no mix size in it.
    std::string f = "=A1+B2*" + std::to_string(n++) + "+SUM(A1:A4)";
    benchmark::DoNotOptimize(tavro::evaluateFormula(f, ctx));
  }
  state.counters["formulas/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ParseAndEvaluateFresh);

}  // namespace
