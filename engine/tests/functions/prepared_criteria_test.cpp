// Conditional aggregation over prepared ranges (a context with a cache, ranges of 64 cells or
// more) must give exactly what the position-by-position scan gives: every criterion form over
// columns mixing numbers, numeric texts, logicals, blanks, empty and blank-looking texts,
// letters in several cases and non-ASCII texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "function_table.hpp"
#include "tavro/lookup_index.hpp"

using namespace tavro;
using namespace tavro::testing;

namespace {

class CachedContext : public MapContext {
 public:
  LookupIndexCache cache;
  LookupIndexCache* lookupIndexCache() override { return &cache; }
};

constexpr int kRows = 96;

// A row's value in the tested column A: a cycle through awkward values (Blank leaves the cell
// empty).
Value mixed(int r) {
  const std::vector<Value> kinds = {
      1.0,           2.5,          -3.0,         0.0,          100.0,        txt("5"),
      txt(" 7 "),    txt("1e3"),   true,         false,        Blank{},      txt(""),
      txt("  "),     txt("Apple"), txt("apple"), txt("APPLE"), txt("Äpfel"), txt("äpfel"),
      txt("b"),      txt("<5"),    txt("a*b"),   txt("true"),  5.0,          1000.0,
      txt("banana"), txt("0"),     txt("?"),     7.0,          txt("-3"),    txt("zz"),
  };
  return kinds[size_t(r) % kinds.size()];
}

template <class Ctx>
void fill(Ctx& ctx) {
  for (int r = 0; r < kRows; ++r) {
    const std::string row = std::to_string(r + 1);
    if (Value v = mixed(r); !isBlank(v)) ctx.set("A" + row, v);
    if (Value v = mixed(r * 7 + 3); !isBlank(v)) ctx.set("C" + row, v);
    // B: the values added, numbers mostly, with texts, logicals and gaps.
    if (r % 11 == 4)
      ctx.set("B" + row, txt("12"));
    else if (r % 13 == 5)
      ctx.set("B" + row, true);
    else if (r % 17 != 6)
      ctx.set("B" + row, double(r * 3 % 41) - 10.5);
  }
  ctx.set("E1", 5.0);
  ctx.set("E2", txt("apple"));  // E3 stays empty: a blank criterion
}

const char* const kCriteria[] = {
    "5",         "\"5\"",      "0",           "\"0\"",       "TRUE",    "FALSE",  "\"true\"",
    "\"\"",      "\"=\"",      "\"<>\"",      "\"<5\"",      "\"<=5\"", "\">5\"", "\">=2.5\"",
    "\"<>5\"",   "\"=apple\"", "\"<>apple\"", "\">b\"",      "\"<b\"",  "\"a*\"", "\"*PLE\"",
    "\"?pple\"", "\"ä*\"",     "\"ÄPFEL\"",   "\" 7\"",      "\"1e3\"", "1000",   "\"<1e3\"",
    "\">=\"",    "\"=0\"",     "E3",          "\"  \"",      "\"<a\"",  "\">\"",  "\"*\"",
    "\"?\"",     "\"<-3\"",    "\">-3\"",     "-3",          "E1",      "E2",     "\"<>0\"",
    "\"<=\"",    "\"a?b\"",    "\"<TRUE\"",   "\">=false\"", "\"= 5\"", "\"<z\"",
};

std::vector<std::string> formulasFor(const std::string& c) {
  return {
      "=COUNTIF(A1:A96," + c + ")",
      "=SUMIF(A1:A96," + c + ",B1:B96)",
      "=SUMIF(A1:A96," + c + ")",
      "=SUMIF(A1:A96," + c + ",B11:B90)",
      "=AVERAGEIF(A1:A96," + c + ",B1:B96)",
      "=AVERAGEIF(A1:A96," + c + ")",
      "=COUNTIFS(A1:A96," + c + ",C1:C96,\"<>apple\")",
      "=COUNTIFS(C1:C96," + c + ",A1:A96," + c + ")",
      "=SUMIFS(B1:B96,A1:A96," + c + ")",
      "=SUMIFS(B1:B96,A1:A96," + c + ",C1:C96,\">0\")",
      "=AVERAGEIFS(B1:B96,C1:C96," + c + ")",
      "=MAXIFS(B1:B96,A1:A96," + c + ")",
      "=MINIFS(B1:B96,A1:A96," + c + ",C1:C96,\"<>\")",
      "=MAXIFS(A1:A96,C1:C96," + c + ")",
  };
}

TEST(PreparedCriteria, AgreeWithTheScan) {
  MapContext scan;
  CachedContext prepared;
  fill(scan);
  fill(prepared);
  int compared = 0;
  for (const char* c : kCriteria)
    for (const std::string& f : formulasFor(c)) {
      const Value want = scan.eval(f);
      // Twice: once preparing the ranges, once reusing them.
      for (int round = 0; round < 2; ++round) {
        const Value got = prepared.eval(f);
        EXPECT_TRUE(sameValue(got, want))
            << f << " gave " << showValue(got) << ", the scan " << showValue(want);
      }
      ++compared;
    }
  // The prepared path was taken.
  EXPECT_GT(prepared.cache.size(), 0u);
  EXPECT_EQ(compared, int(std::size(kCriteria) * formulasFor("1").size()));
}

TEST(PreparedCriteria, ErrorsAndShapesAsTheScan) {
  MapContext scan;
  CachedContext prepared;
  fill(scan);
  fill(prepared);
  for (MapContext* ctx : {&scan, static_cast<MapContext*>(&prepared)}) {
    ctx->set("B40", err(ErrorCode::Div0));
    for (int r = 1; r <= kRows; ++r) ctx->set("D" + std::to_string(r), double(r));
    ctx->set("D70", err(ErrorCode::NA));
  }
  const char* const formulas[] = {
      // The first error in argument order is the result.
      "=SUMIFS(B1:B96,D1:D96,\">0\")",
      "=SUMIFS(C1:C96,D1:D96,\">0\",B1:B96,1)",
      "=COUNTIF(D1:D96,1)",
      "=SUMIF(A1:A96,\">0\",B1:B96)",
      "=SUMIF(A1:A96,\">0\",B41:B96)",
      "=COUNTIFS(A1:A96,1/0,D1:D96,1)",
      "=COUNTIFS(A1:A96,1,D1:D96,1/0)",
      "=MAXIFS(B41:B96,A41:A96,\"<>\")",
      // Lengths that differ.
      "=SUMIFS(B1:B96,A1:A95,1)",
      "=COUNTIFS(A1:A96,1,C1:C80,1)",
      "=MINIFS(B41:B96,A1:A96,1)",
      "=AVERAGEIFS(B41:B96,A41:A96,\"z*\")",
      // Other sheets, and ranges of several columns paired row by row.
      "=COUNTIF(Nope!A1:A96,1)",
      "=COUNTIF(Sheet2!A1:A96,\"\")",
      "=COUNTIF(A1:C40,\"a*\")",
      "=SUMIF(A1:B40,\">0\",C41:D80)",
  };
  for (const char* f : formulas) {
    const Value want = scan.eval(f);
    const Value got = prepared.eval(f);
    EXPECT_TRUE(sameValue(got, want))
        << f << " gave " << showValue(got) << ", the scan " << showValue(want);
  }
}

}  // namespace
