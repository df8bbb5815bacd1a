/*
 * Checks parseJson and writeJson by parsing short texts and comparing the written result character
 * by character. The expected output follows JavaScript's property order and number format, and
 * malformed or too deeply nested text must give an empty result.
 */
#include <gtest/gtest.h>

#include "tavro/model/json_text.hpp"

namespace tavro::model {
namespace {

TEST(JsonText, ObjectsKeepJavaScriptPropertyOrder) {
  // Index-like keys come first in ascending order; a repeated key keeps its first place.
  auto v = parseJson(R"({"b":1,"10":2,"a":3,"2":4,"01":5,"b":6})");
  ASSERT_TRUE(v);
  // "01" has a leading zero, so it is no index and stays in insertion order behind b and a.
  EXPECT_EQ(writeJson(*v, false), R"({"2":4,"10":2,"b":6,"a":3,"01":5})");
}

TEST(JsonText, PrettyOutputMatchesStringifyWithTwoSpaces) {
  auto v = parseJson(R"({"a":[],"b":{},"c":[1,{"d":null}],"e":"x\ny\u0001\"","f":0.1,"g":-0})");
  ASSERT_TRUE(v);
  EXPECT_EQ(writeJson(*v, true),
            "{\n  \"a\": [],\n  \"b\": {},\n  \"c\": [\n    1,\n    {\n      \"d\": null\n    }\n  ],\n"
            "  \"e\": \"x\\ny\\u0001\\\"\",\n  \"f\": 0.1,\n  \"g\": 0\n}");
}

TEST(JsonText, NumbersPrintAsJavaScriptDoes) {
  const std::pair<const char*, const char*> cases[] = {
      {"[1e21]", "[1e+21]"}, {"[1e-7]", "[1e-7]"}, {"[123456789012]", "[123456789012]"},
      {"[0.30000000000000004]", "[0.30000000000000004]"}, {"[1.5e300]", "[1.5e+300]"}};
  for (const auto& [in, out] : cases) {
    auto v = parseJson(in);
    ASSERT_TRUE(v) << in;
    EXPECT_EQ(writeJson(*v, false), out) << in;
  }
}

TEST(JsonText, RefusesInvalidAndTooDeepText) {
  EXPECT_FALSE(parseJson("{"));
  EXPECT_FALSE(parseJson("[1,]"));
  EXPECT_FALSE(parseJson(""));
  // The nesting is one level above the limit here and one level below it in the next check.
  EXPECT_FALSE(parseJson(std::string(kMaxJsonDepth + 1, '[') + std::string(kMaxJsonDepth + 1, ']')));
  EXPECT_TRUE(parseJson(std::string(kMaxJsonDepth - 1, '[') + std::string(kMaxJsonDepth - 1, ']')));
}

}  // namespace
}  // namespace tavro::model
