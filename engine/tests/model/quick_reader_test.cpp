// The quick reader against the library's: the same texts accepted, read to the same values (bit
// for bit: negative zero counts), the same fault positions, the same loaded workbooks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tavro/model/json_text.hpp"
#include "tavro/model/workbook_model.hpp"

namespace tavro::model {
namespace {

// Recursive equality, stricter than the operator. The kinds are compared first, so the typed reads
// that follow are valid for both values.
bool sameBits(const JsonValue& a, const JsonValue& b) {
  if (a.storage().index() != b.storage().index()) return false;
  if (a.isNumber()) {
    const double x = a.asNumber(), y = b.asNumber();
    // Comparing with == would take 0.0 and -0.0 as equal, and the lost sign would go unseen.
    return std::memcmp(&x, &y, sizeof x) == 0;
  }
  if (a.isArray()) {
    // Equal sizes are needed before the loop, which indexes both arrays by the same counter.
    if (a.asArray().size() != b.asArray().size()) return false;
    for (std::size_t i = 0; i < a.asArray().size(); ++i)
      if (!sameBits(a.asArray()[i], b.asArray()[i])) return false;
    return true;
  }
  if (a.isObject()) {
    const auto& m = a.asObject().members();
    const auto& n = b.asObject().members();
    if (m.size() != n.size()) return false;
    // Members are compared by position, so key order counts: the same two members in reverse order
    // are a difference.
    for (std::size_t i = 0; i < m.size(); ++i)
      if (m[i].key != n[i].key || !sameBits(m[i].value, n[i].value)) return false;
    return true;
  }
  return a == b;
}

// Reads one text with both readers. Where both accept it the values must match, and where both
// refuse it the line and column must match.
void expectSameAsLibrary(const std::string& text) {
  JsonErrorPosition quickAt, libraryAt;
  const auto quick = parseJson(text, &quickAt);
  const auto library = parseJsonWithLibrary(text, &libraryAt);
  // This has to stop the helper: past it, one has_value() speaks for both results, and
  // dereferencing them is valid. It returns from the helper alone, so a caller's loop still goes
  // on to its next text.
  ASSERT_EQ(quick.has_value(), library.has_value()) << text;
  if (library) {
    EXPECT_TRUE(sameBits(*quick, *library)) << text;
  } else {
    EXPECT_EQ(quickAt.line, libraryAt.line) << text;
    EXPECT_EQ(quickAt.column, libraryAt.column) << text;
  }
}

TEST(QuickReader, NumbersReadAsTheLibraryReadsThem) {
  // The list sits on edges of double conversion: 9007199254740993 is 2^53 + 1 and has no exact
  // double, 18446744073709551615 is the largest unsigned 64-bit integer, 1e22 is the last power of
  // ten that is exact, and 1e-400 is too small for a double.
  const char* numbers[] = {
      "0", "-0", "-0.0", "0e5", "-0e-5", "1", "-1", "12345678901234567", "9007199254740993",
      "18446744073709551615", "18446744073709551616", "-9223372036854775808",
      "-9223372036854775809", "123456789012345678901234567890", "0.1", "0.30000000000000004",
      "1.5e3", "1E+2", "2.5e-3", "1e22", "1e23", "1e-22", "1e-23", "4.9e-324", "2.2250738585072014e-308",
      "1.7976931348623157e308", "1.00000000000000011102230246251565404236316680908203125",
      "0.000000000000000000000000000001", "123.456e-300", "1e-400", "1e0000000000000000000001",
      "9999999999999999999.5", "3.141592653589793238462643383279"};
  for (const char* n : numbers) {
    // Inside brackets the number ends at a bracket; on its own it ends with the text, so a scan
    // has to stop at the end of the input as well.
    expectSameAsLibrary(std::string("[") + n + "]");
    expectSameAsLibrary(n);
  }
}

TEST(QuickReader, RefusesWhatTheLibraryRefusesAtTheSamePosition) {
  const char* texts[] = {
      "", " ", "[", "[1,]", "{\"a\":1,}", "[01]", "[1.]", "[.5]", "[-]", "[1e]", "[1e+]", "[+1]",
      "[1e999]", "[-1e999]", "[tru]", "[nul]", "{\"a\" 1}", "{1:2}", "[1] x", "[\"a\nb\"]",
      "[\"\\x\"]", "[\"\\u12\"]", "[\"\\uD800\"]", "[\"\\uDC00\"]", "[\"\\uD800\\u0041\"]",
      "[\"\xC0\xAF\"]", "[\"\xED\xA0\x80\"]", "[\"\xF4\x90\x80\x80\"]", "[\"\xE2\x82\"]",
      "[\"abc", "{\"sheets\":[{\"cells\":[[0,0,{\"v\":1}],]}]}",
      "{\"sheets\":[{\"cells\":[[0,0,{\"v\":1e999}]]}]}", "\xEF\xBB", "\xEF\xBB\xBF[1]", "[1]\x00"};
  for (const char* t : texts) expectSameAsLibrary(t);
  // The length is passed so that the zero byte stays in the text. A conversion from a plain char
  // pointer stops at it and leaves just "[1]".
  expectSameAsLibrary(std::string("[1]\0", 4));
  // One level deeper than the depth limit, closed properly, so depth is the one thing there is to
  // object to.
  expectSameAsLibrary(std::string(kMaxJsonDepth + 1, '[') + std::string(kMaxJsonDepth + 1, ']'));
}

TEST(QuickReader, StringsAndStructuresReadAsTheLibraryReadsThem) {
  // Escapes, raw UTF-8 bytes, spacing and repeated keys. Keys such as "10" and "2" show whether
  // members keep the same order in both readers, since sameBits compares them by position.
  const char* texts[] = {
      R"(["plain", "", "a\"b\\c\/d\b\f\n\r\t", "\u0041\u00e9\u20AC\uD83D\uDE00", "\u0000"])",
      "[\"\xC4\x8D\xC5\xA1\xC5\xBE \xE2\x82\xAC \xF0\x9F\x98\x80\"]",
      R"({"b":1,"10":2,"a":3,"2":4,"b":6})", " \t\r\n{ \"a\" : [ true , false , null ] } \n",
      R"({"sheets":[{"id":"s","cells":[[0,0,{"v":1,"v":2}],[1,1,{"f":"=A1","v":3}],[2,2,{}]]}]})"};
  for (const char* t : texts) expectSameAsLibrary(t);
}

// The saved document less its clock readings.
std::string withoutTimes(const WorkbookModel& m) {
  // Read back with the library's reader, so that a mistake in the quick one cannot hide itself
  // here.
  auto doc = parseJsonWithLibrary(m.serialize(false));
  if (!doc) return "";
  doc->asObject().erase("createdAt");
  doc->asObject().erase("modifiedAt");
  return writeJson(*doc, false);
}

// A leading byte-order mark sends a document to the library's reader: loading with and without
// one must give the same workbook.
void expectSameLoad(const std::string& text) {
  // Two separate models, so that nothing from the first load can reach the second.
  WorkbookModel quick, library;
  const LoadResult a = quick.load(text);
  const LoadResult b = library.load("\xEF\xBB\xBF" + text);
  ASSERT_EQ(a.ok, b.ok) << text;
  // Both refused, so there is no loaded workbook to compare; the document with 1e999 is there for
  // this path.
  if (!a.ok) return;
  EXPECT_EQ(withoutTimes(quick), withoutTimes(library)) << text;
}

TEST(QuickReader, PlainCellsLoadAsTheirRecordsWould) {
  // The expected workbook is not written down: whatever the library path makes of a document is
  // the answer. [2.0,3.0] and [2,3] name the same cell, so both paths must also settle a repeated
  // cell alike.
  const char* documents[] = {
      // Every plain shape, key order kept.
      R"({"sheets":[{"id":"s","name":"S","cells":[[0,0,{"v":1.5}],[0,1,{"v":"t\u00e9xt"}],
        [0,2,{"v":true}],[0,3,{"v":false}],[0,4,{"v":null}],[1,0,{"f":"=A1*2"}],
        [1,1,{"v":3,"f":"=1+2"}],[1,2,{"f":"=1+2","v":3}],[1,3,{ "v" : -0 , "f" : "=-0" }]]}]})",
      // Shapes left to the general path: styles, other keys, repeats, odd values.
      R"({"sheets":[{"id":"s","cells":[[0,0,{"v":1,"s":{"bold":true}}],[0,1,{"v":1,"x":2}],
        [0,2,{"v":1,"v":"b"}],[0,3,{"f":1}],[0,4,{"v":[1]}],[0,5,{}],[0,6,{"v":1},"extra"],
        [0,7,{"f":"=1","f":"=2"}],[0,8,{"\u0076":4}]]}]})",
      // Positions that are dropped, and a repeated cell.
      R"({"sheets":[{"id":"s","cells":[[-1,0,{"v":1}],[0.5,0,{"v":1}],[1048576,0,{"v":1}],
        [0,16384,{"v":1}],[1e300,0,{"v":1}],[2.0,3.0,{"v":1}],[2,3,{"v":2}],["0",0,{"v":1}]]}]})",
      // A repeated "cells" key and a repeated "sheets" key replace what came before.
      R"({"sheets":[{"id":"s","cells":[[0,0,{"v":1}]],"cells":[[5,5,{"v":2}]]}]})",
      R"({"sheets":[{"id":"a","cells":[[0,0,{"v":1}]]}],"sheets":[{"id":"b","cells":[[1,1,{"f":"=1"}]]}]})",
      R"({"sheets":[{"id":"s","cells":[[0,0,{"v":1}]]},{"id":"t","cells":[[0,0,{"v":"x"}]]}]})",
      R"({"sheets":[{"id":"s","cells":[[0,0,{"v":1}],[0,1,{"v":1e999}]]}]})"};
  for (const char* d : documents) expectSameLoad(d);
}

}  // namespace
}  // namespace tavro::model
