/*
 * Exercises conditional formatting at two levels. The pure functions come first: a rule is parsed
 * from JSON, statistics are built from a list of values, and matching, icon bands, colours and bar
 * extents are computed from the two. The later tests load a one-sheet workbook and read it through
 * a viewport reader, which adds rule order, formula rules and the reuse of statistics between
 * reads. The last test runs generated rules over generated cells and compares a whole read with
 * one-cell reads.
 */
#include "tavro/view/conditional_format.hpp"

#include <gtest/gtest.h>

#include "tavro/calc/calculation_engine.hpp"
#include "tavro/model/json_text.hpp"
#include "tavro/model/workbook_model.hpp"
#include "tavro/view/viewport.hpp"

namespace tavro::view {
namespace {

using model::Range;

// Wraps the given fields in a rule object over A1:A10, so a case spells out just what it tests.
// The fields are spliced in as raw JSON members, without outer braces or a trailing comma. A rule
// that parses as JSON but is refused by the reader is reported here and replaced by a default one,
// so the calling test runs on.
CfRule ruleOf(const std::string& fields) {
  auto json =
      model::parseJson(R"({"range":{"minRow":0,"maxRow":9,"minCol":0,"maxCol":0},)" + fields + "}");
  EXPECT_TRUE(json.has_value()) << fields;
  auto rule = readConditionalRule(*json);
  EXPECT_TRUE(rule.has_value()) << fields;
  return rule ? *rule : CfRule{};
}

std::vector<Value> numbers(std::initializer_list<double> xs) {
  std::vector<Value> out;
  for (double x : xs) out.emplace_back(x);
  return out;
}

TEST(ConditionalMatch, RuleKindsAgainstValues) {
  // The range holds 1, 2, 2, 3, 10, "apple", blank.
  std::vector<Value> range = numbers({1, 2, 2, 3, 10});
  range.emplace_back(std::string("apple"));
  range.emplace_back(Blank{});
  // The flag is true in the tests that need the frequency map, as the duplicate and unique rules
  // do here; tests that use just the numbers pass false.
  const RangeStats stats = statsOf(range, true);
  struct Case {
    std::string rule;
    Value value;
    bool match;
  };
  // Ranks count repeated values separately. Sorted, the numbers are 1, 2, 2, 3, 10: the second
  // from the top is 3, so top 2 marks 3 but not 2, and the third from the bottom is the second 2,
  // so bottom 3 marks 2 but not 3. The average is 18 / 5 = 3.6; the text and the blank do not take
  // part in it.
  const Case cases[] = {
      {R"("type":"greater","value":"2")", 3.0, true},
      {R"("type":"greater","value":"2")", 2.0, false},
      {R"("type":"greater","value":"2")", std::string("3"), true},  // numeric text counts
      {R"("type":"greater","value":"x")", 3.0, false},              // no numeric rule value
      {R"("type":"greaterOrEqual","value":"2")", 2.0, true},
      {R"("type":"less","value":"2")", Blank{}, false},  // blanks are not numeric
      {R"("type":"lessOrEqual","value":"2")", 2.0, true},
      {R"("type":"between","value":"5","value2":"1")", 3.0, true},  // bounds in either order
      {R"("type":"between","value":"1")", 3.0, false},              // second value missing
      {R"("type":"notBetween","value":"1","value2":"5")", 7.0, true},
      {R"("type":"equal","value":"2")", std::string("2.0"), true},
      {R"("type":"equal","value":"Čaj")", std::string("caj"), true},  // case and accents
      {R"("type":"notEqual","value":"apple")", std::string("Apple"), false},
      {R"("type":"contains","value":"PL")", std::string("apple"), true},
      {R"("type":"notContains","value":"pl")", std::string("apple"), false},
      {R"("type":"beginsWith","value":"Ap")", std::string("apple"), true},
      {R"("type":"endsWith","value":"LE")", std::string("apple"), true},
      {R"("type":"endsWith","value":"app")", std::string("apple"), false},
      {R"("type":"blank")", std::string("  "), true},
      {R"("type":"nonblank")", Blank{}, false},
      {R"("type":"nonblank")", 0.0, true},
      {R"("type":"top","value":"2")", 3.0, true},
      {R"("type":"top","value":"2")", 2.0, false},
      {R"("type":"top","value":"50")", 1.0, true},  // a count above the numbers marks all
      {R"("type":"bottom","value":"3")", 2.0, true},
      {R"("type":"bottom","value":"3")", 3.0, false},
      {R"("type":"aboveAverage")", 10.0, true},  // average 3.6
      {R"("type":"aboveAverage")", 3.0, false},
      {R"("type":"belowAverage")", 3.0, true},
      {R"("type":"duplicate")", 2.0, true},
      {R"("type":"duplicate")", 3.0, false},
      {R"("type":"unique")", 3.0, true},
      {R"("type":"unique")", std::string("APPLE"), true},  // keys ignore case
      {R"("type":"unique")", Blank{}, false},
      {R"("type":"dataBar")", 3.0, true},
      {R"("type":"colorScale")", std::string("apple"), false},
  };
  for (const Case& c : cases) {
    const CfRule rule = ruleOf(c.rule);
    EXPECT_EQ(valueMatches(rule, &stats, c.value), c.match)
        << c.rule << " with " << valueTextOf(c.value);
  }
}

TEST(ConditionalStats, OrderAverageMedianAndFrequencies) {
  std::vector<Value> v = numbers({5, 1, 4, 2});
  v.emplace_back(std::string("4"));
  v.emplace_back(true);
  v.emplace_back(Blank{});
  const RangeStats s = statsOf(v, true);
  // The text "4" joins the numbers, while true and the blank do not: five values with the sum 16.
  EXPECT_EQ(s.sorted, (std::vector<double>{1, 2, 4, 4, 5}));
  EXPECT_EQ(s.min, 1);
  EXPECT_EQ(s.max, 5);
  EXPECT_DOUBLE_EQ(s.average, 16.0 / 5);
  EXPECT_EQ(statsOf(numbers({4, 1, 3, 2}), false).median, 2);  // the lower middle
  EXPECT_EQ(s.frequency.at("n:4"), 1);                         // the number 4
  EXPECT_EQ(s.frequency.at("t:4"), 1);                         // the text "4" is another key
  EXPECT_EQ(s.frequency.at("b:1"), 1);
  // Frequencies cover more than the numeric list: four number keys, one text key and one boolean
  // key. The prefix keeps 4 and "4" apart although both are in the sorted list.
  EXPECT_EQ(s.frequency.size(), 6u);  // blank not counted
  // The rank counts from the largest when the last argument is true: 5, then 4. A rank below one
  // is raised to one, and a fraction is cut off, so 2.9 from the bottom gives the second value, 2,
  // and not the third, 4.
  EXPECT_EQ(rankThreshold(s, 2, true), 4);
  EXPECT_EQ(rankThreshold(s, 0, true), 5);  // at least one
  EXPECT_EQ(rankThreshold(s, 2.9, false), 2);
  // Without numbers there is no threshold, which callers must tell apart from a threshold of zero.
  EXPECT_FALSE(rankThreshold(statsOf({}, false), 3, true).has_value());
}

TEST(ConditionalVisuals, IconBands) {
  const RangeStats s = statsOf(numbers({0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}), false);
  struct Case {
    std::string visual;
    double value;
    int band;
  };
  // Bands count from 0 at the low end, and a value equal to a threshold belongs to the band above
  // it. For 0 to 100 the three arrows split at 33.3 and 66.7; reversing turns band 2 into band 0.
  // A list of three thresholds for three flags includes the lower bound of the first band, so 5
  // with 0, 5, 95 is band 1. A list of two holds just the dividing points: with 50 and 90, 89 is
  // band 1 and 90 is band 2.
  const Case cases[] = {
      {R"({"iconSet":"arrows"})", 0, 0},
      {R"({"iconSet":"arrows"})", 33, 0},
      {R"({"iconSet":"arrows"})", 34, 1},  // thresholds at a third and two thirds
      {R"({"iconSet":"arrows"})", 67, 2},
      {R"({"iconSet":"arrows","reverse":true})", 67, 0},
      {R"({"iconSet":"ratings5"})", 100, 4},
      {R"({"iconSet":"ratings5"})", 79, 3},
      {R"({"iconSet":"no-such-set"})", 100, 2},  // unknown: three arrows
      {R"({"excelIconSet":"4Arrows"})", 100, 3},
      {R"({"iconSet":"flags","thresholds":[{"type":"num","value":0},{"type":"num","value":5},
          {"type":"num","value":95}]})",
       5, 1},
      {R"({"iconSet":"flags","thresholds":[{"type":"percentile","value":50},
          {"type":"percentile","value":90}]})",
       89, 1},
      {R"({"iconSet":"flags","thresholds":[{"type":"percentile","value":50},
          {"type":"percentile","value":90}]})",
       90, 2},
      {R"({"iconSet":"flags","thresholds":[{"type":"percent","value":10},
          {"type":"max","value":0}]})",
       99, 1},
  };
  for (const Case& c : cases) {
    const CfRule rule = ruleOf(R"("type":"iconSet","visual":)" + c.visual);
    EXPECT_EQ(iconBand(rule, s, c.value), c.band) << c.visual << " at " << c.value;
  }
}

TEST(ConditionalVisuals, ColourBlendsAndScales) {
  // The kRgbSet bit marks a colour as present, so black differs from 0, which stands for no
  // colour. The short form doubles each digit; a colour name or a wrong digit count gives 0.
  EXPECT_EQ(parseColor("#F00"), kRgbSet | 0xff0000u);
  EXPECT_EQ(parseColor("#63be7b"), kRgbSet | 0x63be7bu);
  EXPECT_EQ(parseColor("red"), 0u);
  EXPECT_EQ(parseColor("#12345"), 0u);
  // Channels are rounded: halfway from 0 to 255 is 127.5, which becomes 0x80. In the next line a
  // blend amount above 1 is held at 1, giving the second colour itself.
  EXPECT_EQ(blend(parseColor("#000000"), parseColor("#ffffff"), 0.5), kRgbSet | 0x808080u);
  EXPECT_EQ(blend(parseColor("#102030"), parseColor("#ffffff"), 2), kRgbSet | 0xffffffu);

  const RangeStats s = statsOf(numbers({0, 10, 20, 30, 100}), false);  // median 20 → mid 0.2
  // With no visual given, the scale has three default colours and its middle colour sits at the
  // median, not halfway through the range. So 10 is halfway between 0 and 20, and 60 is halfway
  // between 20 and 100.
  const CfRule three = ruleOf(R"("type":"colorScale")");
  EXPECT_EQ(scaleColor(three, s, 0), parseColor("#f8696b"));
  EXPECT_EQ(scaleColor(three, s, 20), parseColor("#ffeb84"));
  EXPECT_EQ(scaleColor(three, s, 100), parseColor("#63be7b"));
  EXPECT_EQ(scaleColor(three, s, 10), blend(parseColor("#f8696b"), parseColor("#ffeb84"), 0.5));
  EXPECT_EQ(scaleColor(three, s, 60), blend(parseColor("#ffeb84"), parseColor("#63be7b"), 0.5));
  // Giving just the two end colours makes a plain two-colour scale: the median of 20 plays no
  // part, and 50 is the even blend.
  const CfRule two =
      ruleOf(R"("type":"colorScale","visual":{"minColor":"#000000","maxColor":"#ffffff"})");
  EXPECT_EQ(scaleColor(two, s, 50), kRgbSet | 0x808080u);
  // All values equal: the mid colour.
  EXPECT_EQ(scaleColor(three, statsOf(numbers({3, 3}), false), 3), parseColor("#ffeb84"));
}

TEST(ConditionalVisuals, DataBarsAroundZero) {
  const CfRule rule = ruleOf(R"("type":"dataBar","visual":{"minLength":0,"maxLength":100})");
  // The axis lies where zero falls in the range: 5 / 10 = 0.5. Negative bars end at the axis and
  // positive ones start there, so 2.5 covers half of the right side and ends at 0.5 + 0.25 = 0.75.
  const RangeStats mixed = statsOf(numbers({-5, 0, 5}), false);
  const BarExtent neg = barExtent(rule, mixed, -5);
  EXPECT_DOUBLE_EQ(neg.axis, 0.5);
  EXPECT_TRUE(neg.negative);
  EXPECT_DOUBLE_EQ(neg.from, 0);
  EXPECT_DOUBLE_EQ(neg.to, 0.5);
  const BarExtent pos = barExtent(rule, mixed, 2.5);
  EXPECT_FALSE(pos.negative);
  EXPECT_DOUBLE_EQ(pos.from, 0.5);
  EXPECT_DOUBLE_EQ(pos.to, 0.75);
  // Positive values only: no axis, lengths kept between the minimum and maximum length.
  const CfRule lengths = ruleOf(R"("type":"dataBar")");
  const RangeStats plus = statsOf(numbers({10, 20}), false);
  // The default lengths are a tenth and nine tenths of the cell, so the smallest value still shows
  // a bar. A negative axis value means that no axis is drawn.
  EXPECT_DOUBLE_EQ(barExtent(lengths, plus, 10).to, 0.1);
  EXPECT_DOUBLE_EQ(barExtent(lengths, plus, 20).to, 0.9);
  EXPECT_LT(barExtent(lengths, plus, 20).axis, 0);
  const CfRule rtl = ruleOf(R"("type":"dataBar","visual":{"direction":"rightToLeft"})");
  // Right to left mirrors the bar of 0 to 0.9 into 0.1 to 1. The start is compared with a
  // tolerance because 0.9 has no exact binary form.
  const BarExtent mirrored = barExtent(rtl, plus, 20);
  EXPECT_NEAR(mirrored.from, 0.1, 1e-12);
  EXPECT_DOUBLE_EQ(mirrored.to, 1);
}

// A workbook of one sheet "s1" with rules, read through the viewport.
struct Sheet {
  // Declared before the engine, which is built with a pointer to it and must be destroyed first.
  model::WorkbookModel wb;
  calc::CalculationEngine engine{&wb};
  explicit Sheet(const std::string& fields) {
    auto loaded = wb.load(R"j({"sheets":[{"id":"s1","name":"Sheet1",)j" + fields + "}]}");
    EXPECT_TRUE(loaded.ok) << loaded.failure;
    engine.setWorkbook(&wb);
  }
  // Finds the effect of a sheet cell, which must lie inside the range that was read. Cells are
  // stored row by row from the range's top left: in a read of A1:B4, cell A2 has index 1 * 2 + 0 =
  // 2. The stored number is one more than the position in the effects list, so 0 means no effect,
  // and the list of numbers may be empty altogether. Both cases give a default effect.
  ConditionalEffect at(const ViewportRead& v, int row, int col) {
    const std::size_t i =
        std::size_t(row - v.range.minRow) * std::size_t(v.cols) + std::size_t(col - v.range.minCol);
    if (v.conditional.empty() || v.conditional[i] == 0) return {};
    return v.effects[v.conditional[i] - 1];
  }
};

// Members of a JSON object without its braces, to be spliced into a rule.
constexpr const char* kA1A3 = R"("range":{"minRow":0,"maxRow":2,"minCol":0,"maxCol":0})";

TEST(ConditionalEffects, PriorityMergeAndStopIfTrue) {
  const std::string cells = R"("cells":[[0,0,{"v":5}],[1,0,{"v":1}],[2,0,{"v":"x"}]])";
  // The closing brace is left off so that the second half of the test can append stopIfTrue to the
  // same rule; each use has to close it.
  const std::string red = std::string(R"({"type":"greater","value":"2",)") + kA1A3 +
                          R"(,"style":{"fillColor":"#ff0000","textColor":"#111111"})";
  const std::string bold = std::string(R"({"type":"nonblank",)") + kA1A3 +
                           R"(,"style":{"textColor":"#222222","bold":true}})";
  Sheet both(cells + R"(,"conditionalFormats":[)" + red + "}," + bold + "]");
  ViewportReader reader;
  // Reads one row and one column more than the rules cover, to see that cells outside them get
  // neither an effect nor the flag.
  const ViewportRead* v = reader.read(both.engine, "s1", Range{0, 3, 0, 1});
  ASSERT_TRUE(v);
  const ConditionalEffect a1 = both.at(*v, 0, 0);
  EXPECT_EQ(a1.fill, parseColor("#ff0000"));
  EXPECT_EQ(a1.text, parseColor("#111111"));  // the higher rule's colour wins
  EXPECT_EQ(a1.font, cf::kBold);
  EXPECT_EQ(both.at(*v, 1, 0).fill, 0u);
  EXPECT_EQ(both.at(*v, 1, 0).font, cf::kBold);
  EXPECT_FALSE(both.at(*v, 3, 0).any());  // outside the rules
  EXPECT_NE(v->flags[0] & flag::kConditional, 0);
  EXPECT_EQ(v->flags[1] & flag::kConditional, 0);

  // On A1 the first rule matches and stops, so the bold of the second is never added. Stopping
  // depends on a match: A2 holds 1, fails the first rule and still turns bold.
  Sheet stop(cells + R"(,"conditionalFormats":[)" + red + R"(,"stopIfTrue":true},)" + bold + "]");
  ViewportReader r2;
  const ViewportRead* w = r2.read(stop.engine, "s1", Range{0, 2, 0, 0});
  EXPECT_EQ(stop.at(*w, 0, 0).fill, parseColor("#ff0000"));
  EXPECT_EQ(stop.at(*w, 0, 0).font, 0);
  EXPECT_EQ(stop.at(*w, 1, 0).font, cf::kBold);  // the first rule did not match here
}

TEST(ConditionalEffects, FormulaRulesShiftFromTheTopLeft) {
  // =A1>B1 written for A1, over A1:A3; B holds the thresholds.
  Sheet s(R"("cells":[[0,0,{"v":5}],[0,1,{"v":4}],[1,0,{"v":5}],[1,1,{"v":6}],[2,0,{"v":1}],)"
          R"([2,1,{"v":0}]],"conditionalFormats":[{"type":"formula","value":"=A1>B1",)" +
          std::string(kA1A3) + R"(,"style":{"fillColor":"#00ff00"}}])");
  ViewportReader reader;
  const ViewportRead* v = reader.read(s.engine, "s1", Range{0, 2, 0, 1});
  ASSERT_TRUE(v);
  // The references move with the cell: A1 tests 5 > 4, A2 tests 5 > 6 and A3 tests 1 > 0. Were
  // they fixed on A1 and B1, A2 would be filled too.
  EXPECT_TRUE(s.at(*v, 0, 0).fill);
  EXPECT_FALSE(s.at(*v, 1, 0).fill);
  EXPECT_TRUE(s.at(*v, 2, 0).fill);
  EXPECT_FALSE(s.at(*v, 0, 1).fill);
}

TEST(ConditionalEffects, StatisticsKeptUntilTheirRangeChanges) {
  Sheet s(R"("cells":[[0,0,{"v":1}],[1,0,{"v":2}],[2,0,{"v":3}],[0,3,{"v":9}]],)"
          R"("conditionalFormats":[{"type":"top","value":"1",)" +
          std::string(kA1A3) + R"(,"style":{"bold":true}},{"type":"dataBar",)" + kA1A3 + "}]");
  ViewportReader reader;
  const ViewportRead* v = reader.read(s.engine, "s1", Range{0, 2, 0, 0});
  // The 9 in D1 lies outside the rule's range, so the top value is the 3 in A3.
  EXPECT_EQ(s.at(*v, 2, 0).font, cf::kBold);
  EXPECT_EQ(s.at(*v, 0, 0).bar & cf::kBar, cf::kBar);
  // Two rules over one range: one set of statistics.
  EXPECT_EQ(reader.conditionalStatsBuilt(), 1);
  reader.read(s.engine, "s1", Range{0, 2, 0, 0});
  EXPECT_EQ(reader.conditionalStatsBuilt(), 1);
  s.wb.setRaw("s1", 5, 3, 7.0);  // outside the range
  reader.read(s.engine, "s1", Range{0, 2, 0, 0});
  EXPECT_EQ(reader.conditionalStatsBuilt(), 1);
  // After this the top value is the 10 in A1, so the bold has to leave A3. The count is a running
  // total for the reader: 2 means one rebuild shared by both rules.
  s.wb.setRaw("s1", 0, 0, 10.0);  // inside: the top value moves
  s.engine.invalidateCell("s1", 0, 0);
  v = reader.read(s.engine, "s1", Range{0, 2, 0, 0});
  EXPECT_EQ(reader.conditionalStatsBuilt(), 2);
  EXPECT_EQ(s.at(*v, 0, 0).font, cf::kBold);
  EXPECT_EQ(s.at(*v, 2, 0).font, 0);
}

TEST(ConditionalEffects, VisualsOfEachKind) {
  const std::string cells = R"("cells":[[0,0,{"v":-5}],[1,0,{"v":0}],[2,0,{"v":5}]])";
  Sheet s(cells + R"(,"conditionalFormats":[{"type":"dataBar",)" + kA1A3 +
          R"(,"visual":{"showValue":false}},{"type":"colorScale",)" + kA1A3 +
          R"(},{"type":"iconSet",)" + kA1A3 + R"(,"visual":{"iconSet":"symbols"}}])");
  ViewportReader reader;
  const ViewportRead* v = reader.read(s.engine, "s1", Range{0, 2, 0, 0});
  // All three rules match A1, so the order in the list decides and the data bar wins. Hiding the
  // value belongs to the bar's flags, and zero sits in the middle of -5 to 5.
  const ConditionalEffect low = s.at(*v, 0, 0);
  EXPECT_EQ(low.bar & (cf::kBar | cf::kBarNegative | cf::kHideText),
            cf::kBar | cf::kBarNegative | cf::kHideText);
  EXPECT_EQ(low.barColor, parseColor("#f8696b"));
  EXPECT_FLOAT_EQ(low.barAxis, 0.5f);
  // The first matching visual rule gives the visual: no scale, no icon under the bar.
  EXPECT_EQ(low.fill, 0u);
  EXPECT_EQ(low.iconSet, 0);
}

}  // namespace
}  // namespace tavro::view

namespace tavro::view {
namespace {

// Random rules over random values: every effect stays inside its bounds, and reading a tile
// in parts gives what reading it whole gives.
TEST(ConditionalEffects, RandomRulesKeepTheirBounds) {
  // Includes awkward input on purpose: a percentile below 0, a threshold near the largest double,
  // bounds in reverse order and a formula that ends in an error.
  const char* kinds[] = {
      R"("type":"top","value":"3")",
      R"("type":"duplicate")",
      R"("type":"dataBar")",
      R"("type":"colorScale")",
      R"("type":"iconSet","visual":{"iconSet":"ratings5","reverse":true})",
      R"("type":"iconSet","visual":{"thresholds":[{"type":"percentile","value":-5},{"type":"num","value":1e308}]})",
      R"("type":"formula","value":"=A1>B1")",
      R"("type":"between","value":"9","value2":"-9")",
      R"("type":"aboveAverage","stopIfTrue":true)",
      R"("type":"formula","value":"=1/0")"};
  // A fixed seed makes the rounds repeat from run to run. The low bits of such a generator have
  // short cycles, so the lowest eight are dropped before the remainder is taken; unsigned overflow
  // simply wraps.
  unsigned seed = 12345;
  const auto next = [&](unsigned n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  for (int round = 0; round < 20; ++round) {
    std::string cells;
    for (int r = 0; r < 12; ++r)
      for (int c = 0; c < 4; ++c) {
        // One pick in five is the text "x", one leaves the cell out so that it stays blank, and
        // the other three give a whole number from -20 to 20.
        const unsigned pick = next(5);
        const std::string v = pick == 0   ? R"("x")"
                              : pick == 1 ? R"("")"
                                          : std::to_string(int(next(41)) - 20);
        if (pick != 1)
          cells += "[" + std::to_string(r) + "," + std::to_string(c) + ",{\"v\":" + v + "}],";
      }
    if (!cells.empty()) cells.pop_back();
    std::string rules;
    for (int k = 0; k < 6; ++k) {
      // Rule ranges end at row 14 and column 5 at the latest, so the read of rows 0 to 15 and
      // columns 0 to 5 contains them whole. Cells are filled just up to row 11 and column 3, so
      // ranges can also take in blanks.
      const int r0 = int(next(10)), c0 = int(next(4));
      rules += std::string("{") + kinds[next(std::size(kinds))] + R"(,"range":{"minRow":)" +
               std::to_string(r0) + R"(,"maxRow":)" + std::to_string(r0 + int(next(6))) +
               R"(,"minCol":)" + std::to_string(c0) + R"(,"maxCol":)" +
               std::to_string(c0 + int(next(3))) + "}},";
    }
    rules.pop_back();
    Sheet s(R"("cells":[)" + cells + R"(],"conditionalFormats":[)" + rules + "]");
    // Separate readers, since the whole read stays in use while the other reader goes through the
    // cells one by one.
    ViewportReader whole, parts;
    const ViewportRead* all = whole.read(s.engine, "s1", Range{0, 15, 0, 5});
    ASSERT_TRUE(all);
    for (int r = 0; r <= 15; ++r)
      for (int c = 0; c <= 5; ++c) {
        const ConditionalEffect e = s.at(*all, r, c);
        // The icon set is stored as its preset's position plus one, with 0 for none; the icon
        // itself counts from 0 and must stay below the preset's number of bands.
        if (e.iconSet) {
          ASSERT_LE(e.iconSet, std::size(kIconPresets));
          EXPECT_LT(e.icon, kIconPresets[e.iconSet - 1].bands);
        }
        if (e.bar) {
          EXPECT_GE(e.barFrom, 0.0f);
          EXPECT_LE(e.barTo, 1.0f);
          EXPECT_LE(e.barFrom, e.barTo);
        }
        // Statistics must come from the rule's whole range and not from the part being read: taken
        // from a single cell, every number would be the top value and no value a duplicate.
        const ViewportRead* one = parts.read(s.engine, "s1", Range{r, r, c, c});
        ASSERT_TRUE(one);
        const ConditionalEffect f = s.at(*one, r, c);
        // Compares the effects themselves, because their positions in the two effects lists can
        // differ. For bars this covers the flags, not the extents.
        EXPECT_EQ(std::tie(e.fill, e.text, e.font, e.iconSet, e.icon, e.bar),
                  std::tie(f.fill, f.text, f.font, f.iconSet, f.icon, f.bar))
            << rules << " at " << r << "," << c;
      }
  }
}

}  // namespace
}  // namespace tavro::view
