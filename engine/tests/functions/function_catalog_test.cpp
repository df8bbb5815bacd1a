// The function list with argument names that the editor offers while a formula is typed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tavro/function_catalog.hpp"
#include "tavro/functions.hpp"

using namespace tavro;

// Checks that the function catalog and the list of built-in names agree, and that each entry is
// well formed. The first test walks the whole catalog for coverage, order and hint format; the
// second compares chosen signatures in detail, including optional flags and the place where
// arguments repeat. Both read the shared catalog without changing it.
TEST(FunctionCatalog, EveryBuiltinNameHasArguments) {
  const auto& all = functionCatalog();
  for (std::string_view name : builtinFunctionNames()) {
    EXPECT_NE(findFunctionSignature(name), nullptr) << name;
  }
  // The loop above proves that no built-in name is missing; equal sizes then rule out extra
  // entries.
  EXPECT_EQ(all.size(), builtinFunctionNames().size()) << "one entry per name, no strays";
  EXPECT_TRUE(std::is_sorted(all.begin(), all.end(),
                             [](const auto& a, const auto& b) { return a.name < b.name; }));
  for (const auto& s : all) {
    // Searching backwards from position 0 can only match at the start, so this is a prefix test:
    // the hint must open with the name and a bracket.
    EXPECT_EQ(s.hint.rfind(s.name + "(", 0), 0u) << s.hint;
    for (const auto& a : s.arguments) {
      EXPECT_FALSE(a.name.empty()) << s.name;
      EXPECT_EQ(a.name.find_first_of("[], "), std::string::npos) << s.name << ": " << a.name;
    }
  }
}

TEST(FunctionCatalog, ArgumentsOptionalAndRepeating) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<bool> optional;
    // How many listed arguments come before the ellipsis, or -1 for none. SUM has it at the end, 2
    // of 2, while LET has it at 2 of 3, before the calculation.
    int ellipsisAt;
  };
  const Case cases[] = {
      {"ROUND", {"number", "num_digits"}, {false, false}, -1},
      {"SUM", {"number1", "number2"}, {false, true}, 2},
      {"SUMIFS", {"sum_range", "criteria_range1", "criteria1"}, {false, false, false}, 3},
      {"LET", {"name1", "value1", "calculation"}, {false, false, false}, 2},
      {"PI", {}, {}, -1},
      {"FORECAST.ETS",
       {"target_date", "values", "timeline", "seasonality", "data_completion", "aggregation"},
       {false, false, false, true, true, true},
       -1},
      {"TRIMRANGE", {"range", "trim_rows", "trim_cols"}, {false, true, true}, -1},
      {"SHEET", {"value"}, {true}, -1},
  };
  for (const Case& c : cases) {
    const FunctionSignature* s = findFunctionSignature(c.name);
    ASSERT_NE(s, nullptr) << c.name;
    // Must stop the test on a mismatch, since the loop below indexes both lists by the same
    // position.
    ASSERT_EQ(s->arguments.size(), c.arguments.size()) << c.name;
    for (size_t i = 0; i < c.arguments.size(); ++i) {
      EXPECT_EQ(s->arguments[i].name, c.arguments[i]) << c.name;
      EXPECT_EQ(s->arguments[i].optional, c.optional[i]) << c.name << " " << c.arguments[i];
    }
    EXPECT_EQ(s->ellipsisAt, c.ellipsisAt) << c.name;
  }
  EXPECT_EQ(findFunctionSignature("ROUND")->hint, "ROUND(number, num_digits)");
  EXPECT_EQ(findFunctionSignature("NOSUCH"), nullptr);
  EXPECT_EQ(findFunctionSignature("round"), nullptr) << "names are looked up in upper case";
}
