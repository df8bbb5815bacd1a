// Worst cases of the statistics families: long discrete sums, inverse searches, the largest
// matrices and a full-size LINEST.
#include <benchmark/benchmark.h>

#include <string>

#include "tavro/formula.hpp"

namespace {

// A context whose cells hold row + col (enough to feed range arguments).
class GridContext : public tavro::EvalContext {
 public:
  tavro::Value getCellValue(int32_t row, int32_t col, std::string_view) override { return double(row % 97 + col); }
};

void evalLoop(benchmark::State& state, const char* formula) {
  GridContext ctx;
  for (auto _ : state) benchmark::DoNotOptimize(tavro::evaluateFormula(formula, ctx));
}

void BM_HypgeomLongSum(benchmark::State& s) { evalLoop(s, "=HYPGEOM.DIST(4000000,10000000,40000000,100000000,TRUE)"); }
void BM_NegbinomLongSum(benchmark::State& s) { evalLoop(s, "=NEGBINOM.DIST(1E9,5E8,0.3,TRUE)"); }
void BM_BinomInvLarge(benchmark::State& s) { evalLoop(s, "=BINOM.INV(1E12,0.3,0.5)"); }
void BM_TInv(benchmark::State& s) { evalLoop(s, "=T.INV(0.975,7)"); }
void BM_ChisqInvRt(benchmark::State& s) { evalLoop(s, "=CHISQ.INV.RT(0.01,1000)"); }
void BM_Minverse200(benchmark::State& s) { evalLoop(s, "=MINVERSE(MUNIT(200)+A1:GR200)"); }
void BM_Linest50(benchmark::State& s) { evalLoop(s, "=LINEST(A1:A3000,B1:AY3000,TRUE,TRUE)"); }
void BM_VarS(benchmark::State& s) { evalLoop(s, "=VAR.S(A1:A200000)"); }

BENCHMARK(BM_HypgeomLongSum);
BENCHMARK(BM_NegbinomLongSum);
BENCHMARK(BM_BinomInvLarge);
BENCHMARK(BM_TInv);
BENCHMARK(BM_ChisqInvRt);
BENCHMARK(BM_Minverse200);
BENCHMARK(BM_Linest50);
BENCHMARK(BM_VarS);

}  // namespace
