// Lookup and reference functions as formula tables, run once scanning and once through the
// cached range indexes, which must agree; the cache drops an index when its cells change.
#include <gtest/gtest.h>

#include <random>
#include <unordered_map>

#include "function_table.hpp"
#include "functions/lookup_equality.hpp"
#include "tavro/lookup_index.hpp"

using namespace tavro;
using namespace tavro::testing;

namespace {

// Checks lookup functions against one shared table of expectations, then the index structures
// behind them. fill lays out the cells and lookupCases runs the table, first on a plain MapContext
// and then twice on a CachedContext, which offers a LookupIndexCache to the evaluator. Later tests
// change a cell and report it to the cache, compare EqualityIndex with a map built alongside its
// keys, and fix the order in which a full cache lets entries go.
Value na() { return err(ErrorCode::NA); }
Value bad() { return err(ErrorCode::Value); }
Value ref() { return err(ErrorCode::Ref); }

// Owns its cache, so stored indexes live as long as the context and are not shared between tests.
// The override is what hands the cache to evaluation when the context is passed on as a MapContext
// reference.
class CachedContext : public MapContext {
 public:
  LookupIndexCache cache;
  LookupIndexCache* lookupIndexCache() override { return &cache; }
};

// A1:A5 keys 1, 3, 5, "b", TRUE with B1:B5 10..50; D1:D3 "x","Y","z"; E1:E3 1, 3, 2;
// G1:G5 5,4,3,2,1 descending; H1:H3 with a "#N/A" text; J1:L2 a horizontal table.
void fill(MapContext& ctx) {
  // Numbers, a text and a logical share the column, so the range chosen matters: an approximate
  // VLOOKUP of 4 gives 20 on A1:B3 but 50, the row of TRUE, on A1:B5. An exact lookup of TRUE
  // stops at the key 1 and gives 10.
  fillColumn(ctx, "A", 1, {1.0, 3.0, 5.0, txt("b"), true});
  fillColumn(ctx, "B", 1, {10.0, 20.0, 30.0, 40.0, 50.0});
  fillColumn(ctx, "D", 1, {txt("x"), txt("Y"), txt("z")});
  // Deliberately unsorted. An approximate lookup of 2.5 must still settle on 2 in the third row,
  // the largest key not above it, and so return "e2".
  fillColumn(ctx, "E", 1, {1.0, 3.0, 2.0});
  fillColumn(ctx, "F", 1, {txt("e1"), txt("e3"), txt("e2")});
  // Descending keys for MATCH type -1 and search mode -2. For 3.5, the next smaller key is 3 at
  // position 3 and the next larger is 4 at position 2.
  fillColumn(ctx, "G", 1, {5.0, 4.0, 3.0, 2.0, 1.0});
  // The text "#N/A" makes VLOOKUP and MATCH return "#N/A" even for 5, which stands before it,
  // whereas XLOOKUP still finds 5 and LOOKUP of 6 gives 5.
  fillColumn(ctx, "H", 1, {5.0, txt("#N/A"), 7.0});
  ctx.set("J1", txt("a"));
  ctx.set("K1", txt("b"));
  ctx.set("L1", txt("c"));
  ctx.set("J2", 1.0);
  ctx.set("K2", 2.0);
  ctx.set("L2", 3.0);
  // The blank M2 is both key and result: XLOOKUP with an empty or "" key finds it, XLOOKUP
  // returning it gives 0, and INDEX gives an empty text.
  ctx.set("M1", 1.0);  // M2 is blank
  ctx.set("M3", txt("5"));
  // The repeated 3 tells the search directions apart: searching from the end must report position
  // 3, not 1.
  fillColumn(ctx, "Y", 1, {3.0, 1.0, 3.0});
  // The plain "a" comes first, so an unescaped "*" would match at position 1. The escaped "~*" has
  // to pass over it and find the literal star at position 2.
  fillColumn(ctx, "Z", 1, {txt("a"), txt("*")});
}

// Takes the base type by reference so that one table serves both contexts; a row added here is
// checked with and without the cache. Text and number keys are not treated alike everywhere:
// VLOOKUP of "3" finds the number 3, but XLOOKUP of "1" finds nothing.
void lookupCases(MapContext& ctx) {
  runCases(ctx, {
      // VLOOKUP / HLOOKUP
      {"=VLOOKUP(3,A1:B5,2,FALSE)", 20.0}, {"=VLOOKUP(\"B\",A1:B5,2,FALSE)", 40.0},
      {"=VLOOKUP(4,A1:B5,2,FALSE)", na()}, {"=VLOOKUP(4,A1:B3,2)", 20.0}, {"=VLOOKUP(4,A1:B5,2)", 50.0}, {"=VLOOKUP(0,A1:B3,2)", na()},
      {"=VLOOKUP(2.5,E1:F3,2)", txt("e2")}, {"=VLOOKUP(3,A1:B5,3,FALSE)", ref()}, {"=VLOOKUP(3,A1:B5,0)", ref()},
      {"=VLOOKUP(\"3\",A1:B5,2,FALSE)", 20.0}, {"=VLOOKUP(TRUE,A1:B5,2,FALSE)", 10.0},
      {"=VLOOKUP(5,H1:H3,1,FALSE)", na()}, {"=VLOOKUP(1/0,A1:B5,2)", err(ErrorCode::Div0)},
      {"=VLOOKUP(3,3,1)", na()}, {"=HLOOKUP(3,\"Nothing\",1)", bad()},
      {"=VLOOKUP(1,M1:M3,1,FALSE)", 1.0}, {"=VLOOKUP(2,M1:M3,1)", 1.0},
      {"=HLOOKUP(\"B\",J1:L2,2,FALSE)", 2.0}, {"=HLOOKUP(\"bb\",J1:L2,2)", 2.0}, {"=HLOOKUP(\"a\",J1:L2,3)", ref()},
      // MATCH / XMATCH
      {"=MATCH(5,A1:A5,0)", 3.0}, {"=MATCH(\"Y\",D1:D3,0)", 2.0}, {"=MATCH(4,A1:A3)", 2.0},
      {"=MATCH(4,G1:G5,-1)", 2.0}, {"=MATCH(5,H1:H3,0)", na()}, {"=MATCH(9,A1:A3,2)", bad()},
      {"=MATCH(0,A1:A3)", na()}, {"=MATCH(\"5\",M1:M3,0)", 3.0},
      {"=XMATCH(3.5,G1:G5,-1,-2)", 3.0}, {"=XMATCH(3.5,G1:G5,1,-2)", 2.0}, {"=XMATCH(4,A1:A3,1)", 3.0},
      {"=XMATCH(4,A1:A3,-1)", 2.0}, {"=XMATCH(4,A1:A3)", na()}, {"=XMATCH(\"?\",D1:D3,2)", 1.0},
      {"=XMATCH(\"y*\",D1:D3,2)", 2.0}, {"=XMATCH(3,A1:A3,0,2)", 2.0}, {"=XMATCH(3,A1:A5,0,2)", na()},
      {"=XMATCH(3,A1:A3,4)", bad()}, {"=XMATCH(2,{1,2;3,4})", bad()},
      // Match mode 3: a regular expression found in the key's text.
      {"=XMATCH(\"^[A-Z][a-z]+y$\",{\"Spain\",\"Germany\",\"Italy\"},3)", 2.0},
      {"=XMATCH(\"[A-Z][a-z]+y\",{\"Spain\",\"Germany\",\"Italy\"},3,-1)", 3.0},
      {"=XMATCH(\"x\",{\"a\",\"b\"},3)", na()}, {"=XMATCH(42,{\"42\"},3)", na()},
      {"=XMATCH(\"(\",{\"a\"},3)", bad()}, {"=XMATCH(\"a\",{\"a\"},3,2)", bad()}, {"=XMATCH(3,Y1:Y3,0,-1)", 3.0}, {"=XMATCH(\"~*\",Z1:Z2,2)", 2.0},
      // INDEX, LOOKUP, CHOOSE
      {"=INDEX(A1:B5,2,2)", 20.0}, {"=INDEX(A1:B5,6,1)", ref()}, {"=SUM(INDEX(A1:B5,0,2))", 150.0},
      {"=SUM(INDEX(A1:B5,2,0))", 23.0}, {"=INDEX(A1:B5,-1,1)", bad()}, {"=INDEX(A1:B5,1,1,2)", ref()},
      {"=INDEX({1,2,3;4,5,6},0,2)", arr(2, 1, {2.0, 5.0})},
      {"=INDEX(H1:H3,1)", na()}, {"=INDEX(M1:M2,2)", txt("")}, {"=INDEX(SEQUENCE(2,2),2,1)", 3.0},
      // One row: the single index is the column (Excel's documented form).
      {"=INDEX({5,6,7},3)", 7.0}, {"=INDEX({5,6,7},1,3)", 7.0}, {"=INDEX({5,6,7},4)", ref()}, {"=INDEX({5,6,7},2,1)", ref()},
      {"=LOOKUP(4,A1:A3,B1:B3)", 20.0}, {"=LOOKUP(2.5,E1:E3)", 2.0}, {"=LOOKUP(0,A1:A3)", na()},
      {"=LOOKUP(6,H1:H3)", 5.0}, {"=LOOKUP(1,A1:A3,B1:B2)", na()},
      {"=CHOOSE(2,\"a\",\"b\")", txt("b")}, {"=CHOOSE(3,\"a\",\"b\")", bad()}, {"=CHOOSE(0,\"a\")", bad()},
      {"=SUM(CHOOSE(1.9,B1:B2))", 30.0}, {"=SUM(CHOOSE(2,B1:B2,B1:B3))", 60.0},
      {"=LOOKUP(\"b\",{\"a\",\"b\",\"c\";1,2,3})", 2.0}, {"=LOOKUP(3,{1,10;3,30;5,50})", 30.0},
      // XLOOKUP
      {"=XLOOKUP(\"Y\",D1:D3,E1:E3)", 3.0}, {"=XLOOKUP(\"y\",D1:D3,E1:F3)", arr(1, 2, {3.0, txt("e3")})},
      {"=XLOOKUP(4,A1:A3,B1:B3,,-1)", 20.0}, {"=XLOOKUP(4,A1:A3,B1:B3,,1)", 30.0},
      {"=XLOOKUP(9,A1:A3,B1:B3)", na()}, {"=XLOOKUP(9,A1:A3,B1:B3,\"none\")", txt("none")},
      {"=XLOOKUP(1,M1:M3,M1:M3)", 1.0}, {"=XLOOKUP(,M1:M3,E1:E3)", 3.0}, {"=XLOOKUP(\"\",M1:M3,E1:E3)", 3.0},
      {"=XLOOKUP(1,E1:E3,M1:M3,,0)", 1.0}, {"=XLOOKUP(2,E1:E3,M1:M3)", txt("5")}, {"=XLOOKUP(3,E1:E3,M1:M3)", 0.0},
      {"=XLOOKUP(\"B\",J1:L1,J2:L2)", 2.0}, {"=XLOOKUP(\"b\",J1:L1,J1:L2)", arr(2, 1, {txt("b"), 2.0})},
      {"=XLOOKUP(\"e*\",F1:F3,E1:E3,,2)", 1.0}, {"=XLOOKUP(\"e*\",F1:F3,E1:E3,,2,-1)", 2.0},
      {"=XLOOKUP(3,G1:G5,B1:B5,,0,-2)", 30.0}, {"=XLOOKUP(3.5,G1:G5,B1:B5,,-1,-2)", 30.0},
      {"=XLOOKUP(3,A1:A3,B1:B3,,0,2)", 20.0},
      {"=XLOOKUP(\"a*\",{\"ab\",\"b\"},{1,2},,2,2)", bad()},
      // Equal keys: an ascending search finds the first, a descending one the last (Excel).
      {"=XLOOKUP(5,{1,5,5,5,9},{\"a\",\"b\",\"c\",\"d\",\"e\"},,0,2)", txt("b")},
      {"=XLOOKUP(5,{9,5,5,5,1},{\"a\",\"b\",\"c\",\"d\",\"e\"},,0,-2)", txt("d")},
      {"=XLOOKUP(6,{1,5,5,5,9},{\"a\",\"b\",\"c\",\"d\",\"e\"},,-1,2)", txt("d")},
      {"=XLOOKUP(4,{1,5,5,5,9},{\"a\",\"b\",\"c\",\"d\",\"e\"},,1,2)", txt("b")},
      {"=XLOOKUP(4,{9,5,5,5,1},{\"a\",\"b\",\"c\",\"d\",\"e\"},,1,-2)", txt("d")}, {"=XLOOKUP(1,A1:B3,B1:B3)", bad()}, {"=XLOOKUP(1,A1:A3,B1:B2)", bad()},
      {"=XLOOKUP(1,A1:A3,B1:B3,,3)", bad()}, {"=XLOOKUP(1,A1:A3)", bad()}, {"=XLOOKUP(\"1\",A1:A3,B1:B3)", na()},
      {"=XLOOKUP(5,H1:H3,E1:E3)", 1.0},
      // ADDRESS, ROWS, COLUMNS
      {"=ADDRESS(2,3)", txt("$C$2")}, {"=ADDRESS(2,3,2)", txt("C$2")}, {"=ADDRESS(2,3,3)", txt("$C2")},
      {"=ADDRESS(2,3,4)", txt("C2")}, {"=ADDRESS(2,3,1,FALSE)", txt("R2C3")}, {"=ADDRESS(2,3,4,FALSE)", txt("R[2]C[3]")},
      {"=ADDRESS(1,1,1,TRUE,\"My Sheet\")", txt("'My Sheet'!$A$1")}, {"=ADDRESS(0,1)", bad()},
      {"=ADDRESS(1,16385)", bad()}, {"=ADDRESS(1,1,5)", bad()},
      {"=ROWS(A1:C7)", 7.0}, {"=COLUMNS(A1:C7)", 3.0}, {"=ROWS(SEQUENCE(3,2))", 3.0}, {"=COLUMNS(5)", 1.0},
  });
}

}  // namespace

TEST(LookupFunctions, Scanning) {
  MapContext ctx;
  fill(ctx);
  lookupCases(ctx);
}

TEST(LookupFunctions, CachedIndexesGiveTheSameResults) {
  CachedContext ctx;
  fill(ctx);
  lookupCases(ctx);
  lookupCases(ctx);  // every case again, now from stored indexes
  // Without this check the test would also pass if the cache were never filled and both runs had
  // simply scanned.
  EXPECT_GT(ctx.cache.size(), 0u);
}

TEST(LookupFunctions, ChangedCellDropsTheIndex) {
  CachedContext ctx;
  fill(ctx);
  runCases(ctx, {{"=VLOOKUP(3,A1:B5,2,FALSE)", 20.0}, {"=XLOOKUP(3,A1:A5,B1:B5)", 20.0}, {"=MATCH(3,A1:A5,0)", 2.0}});
  // Taken after the three lookups have stored their indexes and before the change, so that the
  // drop can be measured.
  size_t before = ctx.cache.size();
  ctx.set("A2", 7.0);
  // Row and column count from 0 here, so (1, 0) is A2. The report follows the write and comes
  // before the next lookup; an index kept from before would still find 3 and miss 7. The
  // lower-case sheet name must reach the same entries.
  ctx.cache.cellChanged("sheet1", 1, 0);  // A2
  EXPECT_LT(ctx.cache.size(), before);
  runCases(ctx, {{"=VLOOKUP(3,A1:B5,2,FALSE)", na()}, {"=XLOOKUP(7,A1:A5,B1:B5)", 20.0}, {"=MATCH(7,A1:A5,0)", 2.0}});
  ctx.set("C1", 1.0);
  ctx.cache.cellChanged("Sheet1", 0, 2);  // outside every cached range
  runCases(ctx, {{"=MATCH(7,A1:A5,0)", 2.0}});
}

// Exact lookups of numbers find the first position of each number; texts of numbers still meet
// numbers' texts (made only when a text is looked up).
TEST(EqualityIndex, FindsFirstPositions) {
  // The fixed seed gives the same keys on each run, so a failure can be repeated.
  std::mt19937 rng(3);
  std::vector<Value> keys;
  std::unordered_map<double, long> first;
  for (uint32_t i = 0; i < 3000; ++i) {
    // Keys are quarters from -112.5 to 112.25, which a double holds exactly, so equality is
    // reliable. Only 900 values are possible for 3000 keys, which guarantees duplicates. The cast
    // to int comes before the subtraction, keeping it signed.
    const double d = double(int(rng() % 900) - 450) / 4;
    keys.emplace_back(d);
    // try_emplace leaves an existing entry alone, so the map keeps the first position of a
    // repeated number, the answer the index must give.
    first.try_emplace(d == 0 ? 0.0 : d, long(i));
  }
  keys.emplace_back(std::string("Text"));
  keys.emplace_back(true);
  auto index = lookup::EqualityIndex::build(keys, std::nullopt);
  // Probes run from -125 to 125, past both ends of the keys, so misses, expected as -1, are
  // covered as well as hits.
  for (int probe = -500; probe <= 500; ++probe) {
    const double d = double(probe) / 4;
    auto it = first.find(d);
    EXPECT_EQ(index->findFirst(d), it == first.end() ? -1 : it->second) << d;
  }
  // Negative zero equals zero but has a different bit pattern; it must lead to the same position.
  EXPECT_EQ(index->findFirst(-0.0), first.count(0.0) ? first[0.0] : -1);
  // The numbers fill positions 0 to 2999, so the text sits at 3000 and the logical at 3001. Texts
  // match regardless of case, and "true" finds the logical.
  EXPECT_EQ(index->findFirst(std::string("TEXT")), 3000);
  EXPECT_EQ(index->findFirst(std::string("true")), 3001);
  EXPECT_EQ(index->findFirst(std::string("12.5")), first.count(12.5) ? first[12.5] : -1);
}

TEST(LookupIndexCache, KeepsTheMostRecentlyUsed) {
  LookupIndexCache cache(2);
  // Keys made here differ only in the row, which is enough to make them separate entries.
  auto key = [](int32_t row) { return LookupIndexCache::Key{"s", row, row, 0, 0, 1}; };
  cache.store(key(1), std::make_shared<int>(1));
  cache.store(key(2), std::make_shared<int>(2));
  // This lookup is also a step of the test: it makes key 1 the more recently used, so storing a
  // third entry in a cache of two pushes out key 2 instead.
  EXPECT_NE(cache.find(key(1)), nullptr);
  cache.store(key(3), std::make_shared<int>(3));
  EXPECT_EQ(cache.find(key(2)), nullptr);
  EXPECT_NE(cache.find(key(1)), nullptr);
  // The entries were stored under "s", so clearing them through "S" shows that sheet names are
  // compared without regard to case.
  cache.sheetChanged("S");
  EXPECT_EQ(cache.size(), 0u);
}
