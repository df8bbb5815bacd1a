// 10,000 exact VLOOKUP and XLOOKUP calls into a 10,000-row table: with the range index kept in
// the context's cache, and without it (every call scans the table).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "tavro/eval_context.hpp"
#include "tavro/formula.hpp"
#include "tavro/lookup_index.hpp"

namespace {

using namespace tavro;

constexpr int32_t kRows = 10000;

// Column A: keys "K0".."K9999" (text) ; column B: numbers; D1: the key being looked up.
class TableContext : public EvalContext {
 public:
  // Both columns are built before timing starts, so the lookups do not pay for making the strings.
  // Row r holds "K" + r and 2r, so K5838 leads to 11676.
  explicit TableContext(bool cached) : cached_(cached) {
    for (int32_t r = 0; r < kRows; ++r) {
      keys_.push_back(Value(std::string("K") + std::to_string(r)));
      results_.push_back(Value(double(r) * 2));
    }
  }
  // Public so that the loop can change D1 between calls. D1 lies outside A1:B10000, so changing it
  // never alters the table that an index was built from.
  Value probe = std::string("K0");

  Value getCellValue(int32_t row, int32_t col, std::string_view) override {
    // D1 is answered before the column cases, and the row bound is checked before the vectors are
    // indexed. Cells outside the table and D1 read as blank.
    if (col == 3 && row == 0) return probe;
    if (row >= kRows) return Blank{};
    if (col == 0) return keys_[size_t(row)];
    if (col == 1) return results_[size_t(row)];
    return Blank{};
  }
  // Fills one flat vector row by row, so A1:B10000 becomes 20,000 values with key and result
  // alternating.
  RangeRead getDenseRangeValues(const RangeRef& range, bool distinguishBlank) override {
    RangeRead out;
    out.values.reserve(size_t(range.cellCount()));
    for (int32_t r = range.minRow(); r <= range.maxRow(); ++r)
      for (int32_t c = range.minCol(); c <= range.maxCol(); ++c) {
        Value v = getCellValue(r, c, {});
        // A caller that does not tell blanks apart gets empty text in their place.
        if (isBlank(v) && !distinguishBlank) v = std::string();
        out.values.push_back(std::move(v));
      }
    return out;
  }
  // The cache belongs to the context, which runLookups creates once per run, so an index can serve
  // later lookups and iterations. The keys never change after construction, so it cannot go stale.
  LookupIndexCache* lookupIndexCache() override { return cached_ ? &cache_ : nullptr; }

 private:
  bool cached_;
  LookupIndexCache cache_;
  std::vector<Value> keys_, results_;
};

void runLookups(benchmark::State& state, const char* formula, bool cached) {
  TableContext ctx(cached);
  int lookups = cached ? 10000 : 200;  // the uncached variant is far slower; fewer calls per run
  for (auto _ : state) {
    double sum = 0;
    for (int i = 0; i < lookups; ++i) {
      // The lower-case "k" makes a match depend on case-insensitive comparison with "K...". Since
      // 7919 and 10000 share no factor, 10,000 lookups hit each key once in scattered order: i = 2
      // asks for k5838.
      ctx.probe = std::string("k") + std::to_string((i * 7919) % kRows);
      Value v = evaluateFormula(formula, ctx);
      // std::get throws if the formula returned anything but a number, so a failed lookup cannot
      // slip into the sum.
      sum += std::get<double>(v);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["lookups"] = lookups;
  // The rate is millions of lookups per second, and inverting it gives microseconds per lookup:
  // 10,000 lookups in 0.02 s are 0.5 million per second, or 2 us each.
  state.counters["us_per_lookup"] = benchmark::Counter(double(lookups) * double(state.iterations()) / 1e6,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Vlookup10kCached(benchmark::State& s) { runLookups(s, "=VLOOKUP(D1,A1:B10000,2,FALSE)", true); }
void BM_Xlookup10kCached(benchmark::State& s) { runLookups(s, "=XLOOKUP(D1,A1:A10000,B1:B10000)", true); }
void BM_Vlookup200Uncached(benchmark::State& s) { runLookups(s, "=VLOOKUP(D1,A1:B10000,2,FALSE)", false); }
void BM_Xlookup200Uncached(benchmark::State& s) { runLookups(s, "=XLOOKUP(D1,A1:A10000,B1:B10000)", false); }

BENCHMARK(BM_Vlookup10kCached)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Xlookup10kCached)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Vlookup200Uncached)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Xlookup200Uncached)->Unit(benchmark::kMillisecond);

}  // namespace
