/*
 * Checks the rewriting of formula text and the sorting of number formats, using tables of input
 * and expected output. One group moves a formula by rows and columns, two turn the formulas stored
 * in xlsx and ods files into the form the editor uses, and the last maps number formats to a value
 * hint. Each table is walked with non-fatal checks that print the input, so one bad row does not
 * hide the others.
 */
#include "formula_text.hpp"

#include <gtest/gtest.h>

#include "number_format_kind.hpp"

namespace tavro::formats::detail {
namespace {

struct ShiftCase {
  const char* formula;
  int rows, cols;
  const char* expected;
};

// A dollar sign pins the part it precedes: one row down and one column right, C$3 becomes D$3 and
// $D4 becomes $D5. A reference pushed off the sheet turns into #REF! alone, as XFD1 does when
// moved right, and the rest of the formula stays. Text in quotes is left as it is.
TEST(ShiftFormula, MovesRelativePartsOnly) {
  const ShiftCase cases[] = {
      {"=A1+$B$2+C$3+$D4", 1, 1, "=B2+$B$2+D$3+$D5"},
      {"=SUM(A1:B2)", 2, 0, "=SUM(A3:B4)"},
      {"=SUM(A:A)+SUM($B:C)+SUM(1:2)+SUM($3:4)", 1, 1, "=SUM(B:B)+SUM($B:D)+SUM(2:3)+SUM($3:5)"},
      {"='My Sheet'!A1+Sheet2!B1", 0, 1, "='My Sheet'!B1+Sheet2!C1"},
      {"=\"A1\"&A1", 1, 0, "=\"A1\"&A2"},
      {"=\"say \"\"A1\"\"\"&A1", 1, 0, "=\"say \"\"A1\"\"\"&A2"},
      // Function names, sheet ranges, structured references and names are not references.
      {"=LOG10(A1)+ATAN2(1,2)", 1, 0, "=LOG10(A2)+ATAN2(1,2)"},
      {"=SUM(Jan:Mar!B2)", 1, 0, "=SUM(Jan:Mar!B3)"},
      {"=SUM(Table1[Qty])+Rate+TRUE", 3, 3, "=SUM(Table1[Qty])+Rate+TRUE"},
      {"=1E+3+2.5E-1+A1", 1, 0, "=1E+3+2.5E-1+A2"},
      {"=_xlfn.STDEV.S(A1:A3)", 1, 0, "=STDEV.S(A2:A4)"},
      {"=Z1+XFD1", 0, 1, "=AA1+#REF!"},
      {"=A1", -1, 0, "=#REF!"},
      {"=A1048576", 0, 0, "=A1048576"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shiftFormula(c.formula, c.rows, c.cols), c.expected) << c.formula;
  }
}

// The prefixes go in either letter case, but only outside quotes: the "_xlfn." passed as a text
// argument to CONCAT survives.
TEST(XlsxFormula, OneEqualsSignAndNoFilePrefixes) {
  const std::pair<const char*, const char*> cases[] = {
      {"A1", "=A1"},
      {"==A1", "=A1"},
      {"_xlfn.CONCAT(\"_xlfn.\",_xlws.FILTER(A1:A3,A1:A3>0))",
       "=CONCAT(\"_xlfn.\",FILTER(A1:A3,A1:A3>0))"},
      {"_XLFN.IFS(TRUE,1)", "=IFS(TRUE,1)"},
      {"_xlfn.LET(_xlpm.a,1,_xlpm.a+A:A)", "=LET(a,1,a+A:A)"},
  };
  for (const auto& [stored, expected] : cases) EXPECT_EQ(xlsxFormula(stored), expected) << stored;
}

// Semicolons become commas outside closed strings. A range that names the same sheet at both ends
// keeps the name once, while two different sheets keep both. An apostrophe inside a sheet name is
// doubled, so Bob's becomes 'Bob''s'.
TEST(OdsFormula, RewritesIntoTheEditorsLanguage) {
  const std::pair<const char*, const char*> cases[] = {
      {"of:=SUM([.A1:.A3])", "=SUM(A1:A3)"},
      {"of:=IF([.B2]>0;[$Data.C1];0)", "=IF(B2>0,'Data'!C1,0)"},
      {"of:=COM.MICROSOFT.IFERROR([.A1];0)", "=IFERROR(A1,0)"},
      {"of:=com.microsoft.IFERROR([.A1];0)", "=IFERROR(A1,0)"},
      {"  of:=CONCATENATE(\"a;b\";\"[.A1]\";\"x\"\"y;\")",
       "=CONCATENATE(\"a;b\",\"[.A1]\",\"x\"\"y;\")"},
      {"of:=[$Sheet1.A1:$Sheet1.B2]", "='Sheet1'!A1:B2"},
      {"of:=[$Sheet1.A1:$Sheet2.B2]", "='Sheet1'!A1:'Sheet2'!B2"},
      {"of:=[$'My Sheet'.A1]", "='My Sheet'!A1"},
      {"of:=[$Bob's.A1]", "='Bob''s'!A1"},
      {"of:=[$Sheet1.A1:.B2]", "='Sheet1'!A1:B2"},
      {"oooc:=[.$A$1]", "=$A$1"},
      {"==1;2", "=1,2"},
      {"of:=\"open;", "=\"open,"},
      {"of:=[]+[[.A1]]", "=[]+[A1]"},
  };
  for (const auto& [stored, expected] : cases) EXPECT_EQ(odsFormula(stored), expected) << stored;
}

// Letters in quotes or in colour brackets do not count as date parts, so "days" and [Red] give no
// hint. The letter m depends on its neighbours: mmm alone is a date, mm:ss a time. A code with
// both date and time is DateTime.
TEST(NumberFormatHint, DatesTimesAndDurations) {
  const std::pair<const char*, ValueHint> cases[] = {
      {"General", ValueHint::None},
      {"0.00", ValueHint::None},
      {"#,##0\\ \"days\"", ValueHint::None},
      {"[Red]0.00;[Blue]-0.00", ValueHint::None},
      {"0.00E+00", ValueHint::None},
      {"yyyy-mm-dd", ValueHint::DateTime},
      {"[$-409]d-mmm-yy;@", ValueHint::DateTime},
      {"mmm", ValueHint::DateTime},
      {"dd/mm/yyyy hh:mm", ValueHint::DateTime},
      {"h:mm AM/PM", ValueHint::Time},
      {"mm:ss", ValueHint::Time},
      {"[h]:mm:ss", ValueHint::Time},
      {"[mm]:ss", ValueHint::Time},
  };
  for (const auto& [code, hint] : cases) EXPECT_EQ(hintForFormatCode(code), hint) << code;
  EXPECT_EQ(hintForBuiltinFormat(14), ValueHint::DateTime);
  EXPECT_EQ(hintForBuiltinFormat(46), ValueHint::Time);
  EXPECT_EQ(hintForBuiltinFormat(2), ValueHint::None);
}

}  // namespace
}  // namespace tavro::formats::detail
