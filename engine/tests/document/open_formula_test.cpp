/*
 * Checks the translation of spreadsheet formulas into OpenFormula text with its "of:" prefix by
 * comparing whole output strings. A table pairs each input with its exact translation, or with a
 * null pointer where none may come back. A second test covers quoted text and the separate query
 * for calls that cannot be translated.
 */
#include "tavro/document/open_formula.hpp"

#include <gtest/gtest.h>

namespace tavro::document {
namespace {

struct Case {
  const char* formula;
  const char* expected;  // nullptr: untranslatable
};

TEST(OpenFormula, TranslatesReferencesSeparatorsAndNames) {
  // LOG10 is also a valid cell address, column LOG row 10, so the bracket after it has to decide.
  // A sheet span such as Jan:Mar is spread over the two corners, while a range whose ends name
  // different sheets is refused. Input arguments are cut by commas, hence the failure of SUM(1;2).
  const Case cases[] = {
      {"=SUM(A1:B2,Sheet2!C3)", "of:=SUM([.A1:.B2];['Sheet2'.C3])"},
      {"=A1&\"x,y\"", "of:=[.A1]&\"x,y\""},
      {"=\"say \"\"hi\"\"\"&b2", "of:=\"say \"\"hi\"\"\"&[.B2]"},
      {"=LOG10(A1)", "of:=LOG10([.A1])"},
      {"=$A$1+a$2", "of:=[.$A$1]+[.A$2]"},
      {"='My ''Q'' Sheet'!A1:B3", "of:=['My ''Q'' Sheet'.A1:'My ''Q'' Sheet'.B3]"},
      {"=SUM(Jan:Mar!A1)", "of:=SUM(['Jan'.A1:'Mar'.A1])"},
      {"=SUM('Jan 2026:Mar 2026'!A1:B5)", "of:=SUM(['Jan 2026'.A1:'Mar 2026'.B5])"},
      // Whole columns and rows, which the cell tokenizer has no token for.
      {"=SUM(A:A)", "of:=SUM([.A:.A])"},
      {"=SUM($B:D,2:$5)", "of:=SUM([.$B:.D];[.2:.$5])"},
      {"=COUNT(Data!C:C)", "of:=COUNT(['Data'.C:'Data'.C])"},
      // Array constants: columns by ";", rows by "|".
      {"=SUM({1,2;3,4})", "of:=SUM({1;2|3;4})"},
      {"=IF(TRUE,1,FALSE)", "of:=IF(TRUE();1;FALSE())"},
      // Names OpenDocument readers know under another name.
      {"=STDEV.S(A1:A3)", "of:=COM.MICROSOFT.STDEV.S([.A1:.A3])"},
      {"=concat(\"a\",textjoin(\",\",TRUE,A1:A2))",
       "of:=COM.MICROSOFT.CONCAT(\"a\";COM.MICROSOFT.TEXTJOIN(\",\";TRUE();[.A1:.A2]))"},
      {"=IFS(A1>1,\"a\",TRUE,\"b\")", "of:=COM.MICROSOFT.IFS([.A1]>1;\"a\";TRUE();\"b\")"},
      {"=NORMSDIST(1)", "of:=LEGACY.NORMSDIST(1)"},
      {"=A1 + 2", "of:=[.A1] + 2"},
      {"=Rate*2", "of:=Rate*2"},
      // Untranslatable.
      {"=SUM(Sheet1!A1:Sheet2!B2)", nullptr},
      {"=Table1[Amount]", nullptr},
      {"=XLOOKUP(1,A1:A3,B1:B3)", nullptr},
      {"=sequence(3)", nullptr},
      {"=LET(x,1,x)", nullptr},
      {"=IFERROR(A1,#N/A)", "of:=IFERROR([.A1];#N/A)"},
      {"=SUM(1;2)", nullptr},
      {"A1", nullptr},
      {"=SUM({1,2)", nullptr},
  };
  for (const Case& c : cases) {
    const auto got = openFormula(c.formula);
    if (c.expected == nullptr) {
      EXPECT_FALSE(got.has_value()) << c.formula << " gave " << got.value_or("");
    } else {
      // The placeholder turns a missing translation into a readable mismatch.
      EXPECT_EQ(got.value_or("(untranslatable)"), c.expected) << c.formula;
    }
  }
}

TEST(OpenFormula, FunctionNamesInsideStringsAreText) {
  EXPECT_EQ(openFormula("=\"FILTER(A1)\""), "of:=\"FILTER(A1)\"");
  // Function names match in any letter case, but not inside quotes.
  EXPECT_TRUE(callsUntranslatableFunction("=1+Offset(A1,1,1)"));
  EXPECT_FALSE(callsUntranslatableFunction("=\"OFFSET(\"&A1"));
}

}  // namespace
}  // namespace tavro::document
