/*
 * Checks the exact text that formulas turn into when they are copied, when lines are inserted or
 * deleted, when blocks move, and when sheets, tables or columns are renamed. Most tests are tables
 * pairing an input and an edit with the expected text, so they also fix what must stay as typed,
 * such as quoted strings and untouched references. Line indexes passed to the functions count from
 * zero while formula text counts from one. A seeded random test at the end checks that a deletion
 * undoes the matching insertion.
 */
#include "tavro/reference_rewrite.hpp"

#include <gtest/gtest.h>

#include <random>

namespace tavro {
namespace {

using model::Range;

// Positive deltas go down and right; a part anchored with $ ignores them.
struct CopyCase {
  const char* formula;
  int deltaRow;
  int deltaCol;
  const char* expected;
};

TEST(ReferenceRewrite, CopyShiftsRelativeParts) {
  // Each end of a range shifts on its own: one row up, A1 leaves the sheet and becomes #REF! while
  // B2 becomes B1. XFD and 1048576 are the last column and row, so one step further also gives
  // #REF!. A reference that does change is written in normal form, so a1 becomes A2 and A01
  // becomes A2.
  const CopyCase cases[] = {
      {"=A1+$B$2+C$3+'My Sheet'!$D4", 1, 1, "=B2+$B$2+D$3+'My Sheet'!$D5"},
      {"=A1", -1, 0, "=#REF!"},
      {"=SUM(A1:B2)", -1, 0, "=SUM(#REF!:B1)"},
      {"=\"A1\"&A1", 0, 1, "=\"A1\"&B1"},
      {"=SUM(Sales[A1])+A1", 0, 1, "=SUM(Sales[A1])+B1"},
      {"=LOG10(100)+a1", 1, 0, "=LOG10(100)+A2"},
      {"=a01 + b1", 0, 0, "=a01 + b1"},  // unchanged references keep their text
      {"=A01", 1, 0, "=A2"},
      {"=XFD1", 0, 1, "=#REF!"},
      {"=A1048576", 1, 0, "=#REF!"},
      {"=XFE1+A0", 1, 1, "=XFE1+A0"},  // not references
      {"=Sheet1!A1:Sheet2!B2", 1, 0, "=Sheet1!A2:Sheet2!B3"},
      {"=A1 :B2", 1, 0, "=A1 :B3"},  // an end before a lone ":" is left as written
      {"=$A$1(2)", 1, 1, "=$A$1(2)"},
      {"A1", 1, 1, "A1"},
      {"=\"unterminated A1", 1, 1, "=\"unterminated A1"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(shiftFormulaForCopy(c.formula, c.deltaRow, c.deltaCol), c.expected) << c.formula;
}

// The edit starts at the zero-based `index` and covers `count` lines, so index 4 is row 5.
struct StructureCase {
  const char* formula;
  LineAxis axis;
  int index;
  int count;
  bool deleting;
  const char* expected;
};

TEST(ReferenceRewrite, StructureEditsOnTheFormulasSheet) {
  // Deleting three rows at index 2 removes rows 3 to 5: A1:A10 shrinks to A1:A7, A4 is lost, and
  // A3:A5 collapses into a single #REF!. A range that loses only one end closes up to the nearest
  // remaining line, so A10:A2 without rows 1 and 2 becomes A8:A1. On insertion an end pushed past
  // the last row is clipped, unless the whole range is pushed off. When the ends name different
  // sheets, losing one end loses the whole reference.
  const StructureCase cases[] = {
      {"=SUM(A3:A10)", LineAxis::Row, 4, 2, false, "=SUM(A3:A12)"},
      {"=A5", LineAxis::Row, 4, 2, false, "=A7"},
      {"=A4", LineAxis::Row, 4, 2, false, "=A4"},
      {"=SUM(A1:A10)", LineAxis::Row, 2, 3, true, "=SUM(A1:A7)"},
      {"=A4", LineAxis::Row, 2, 3, true, "=#REF!"},
      {"=SUM(A3:A5)", LineAxis::Row, 2, 3, true, "=SUM(#REF!)"},
      {"=SUM(A10:A1)", LineAxis::Row, 0, 1, false, "=SUM(A11:A2)"},  // orientation kept
      {"=SUM(A10:A2)", LineAxis::Row, 0, 2, true, "=SUM(A8:A1)"},
      {"=SUM(B1:D1)+$C$1", LineAxis::Col, 2, 1, true, "=SUM(B1:C1)+#REF!"},
      {"=SUM(B1:D1)", LineAxis::Col, 0, 2, false, "=SUM(D1:F1)"},
      {"=A1048576", LineAxis::Row, 0, 1, false, "=#REF!"},
      {"=SUM(A1:A1048576)", LineAxis::Row, 5, 1, false, "=SUM(A1:A1048576)"},  // clipped
      {"=SUM(A1048575:A1048576)", LineAxis::Row, 0, 2, false, "=SUM(#REF!)"},
      {"=Other!A5+A5", LineAxis::Row, 0, 1, false, "=Other!A5+A6"},
      {"=data!A5", LineAxis::Row, 0, 1, false, "=data!A5"},
      {"=Sheet1!A5:B6", LineAxis::Row, 0, 1, false, "=Sheet1!A6:B7"},
      {"=Sheet1!A5:Other!B6", LineAxis::Row, 0, 1, false, "=Sheet1!A6:Other!B6"},
      {"=Sheet1!A5:Other!B6", LineAxis::Row, 4, 1, true, "=#REF!"},
      {"=\"A5\"&T[A5]", LineAxis::Row, 0, 1, false, "=\"A5\"&T[A5]"},
      // A run of sheets spans sheets whose lines did not move.
      {"=SUM(Sheet1:Other!A5:A9)", LineAxis::Row, 0, 1, false, "=SUM(Sheet1:Other!A5:A9)"},
      {"=SUM('Sheet1:Other'!A5)", LineAxis::Row, 4, 1, true, "=SUM('Sheet1:Other'!A5)"},
  };
  StructureRewriteOptions options;
  options.targetSheetName = "Sheet1";
  // Differs from the target only in case, so the unqualified references in the table shift only if
  // sheet names are compared without regard to case.
  options.formulaSheetName = "sheet1";
  for (const auto& c : cases)
    EXPECT_EQ(adjustFormulaForStructure(c.formula, c.axis, c.index, c.count, c.deleting, options),
              c.expected)
        << c.formula;
}

TEST(ReferenceRewrite, StructureEditsFromAnotherSheet) {
  StructureRewriteOptions options;
  options.targetSheetName = "Data";
  options.formulaSheetName = "Sheet1";
  // The plain A5 belongs to Sheet1 and stays, while both spellings of the data sheet follow the
  // edit and keep their own quoting.
  EXPECT_EQ(
      adjustFormulaForStructure("=A5+Data!A5+'data'!A1:A9", LineAxis::Row, 0, 1, false, options),
      "=A5+Data!A6+'data'!A2:A10");
  // Without a target every reference counts.
  EXPECT_EQ(adjustFormulaForStructure("=A5+X!B2", LineAxis::Row, 0, 1, false, {}), "=A6+X!B3");
  // The result tests false when nothing changes; here both references are on Sheet1, not on the
  // edited sheet.
  EXPECT_FALSE(rewriteForStructure("=A1+B2", LineAxis::Row, 10, 1, false, options));
}

TEST(ReferenceRewrite, LineAndIntervalTransforms) {
  EXPECT_EQ(transformLine(3, 4, 2, false), 3);
  EXPECT_EQ(transformLine(4, 4, 2, false), 6);
  EXPECT_EQ(transformLine(4, 4, 2, true), std::nullopt);
  EXPECT_EQ(transformLine(6, 4, 2, true), 4);
  // Both ends of an interval are inclusive, and an empty `out` means that no line of it survives.
  struct Case {
    LineInterval in;
    std::int64_t index, count;
    bool deleting;
    std::optional<LineInterval> out;
  };
  const Case cases[] = {
      {{2, 5}, 2, 1, false, LineInterval{3, 6}}, {{2, 5}, 3, 1, false, LineInterval{2, 6}},
      {{2, 5}, 6, 1, false, LineInterval{2, 5}}, {{2, 5}, 0, 2, true, LineInterval{0, 3}},
      {{2, 5}, 2, 4, true, std::nullopt},        {{2, 5}, 4, 4, true, LineInterval{2, 3}},
      {{2, 5}, 1, 2, true, LineInterval{1, 3}},  {{2, 5}, 3, 1, true, LineInterval{2, 4}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(transformInterval(c.in, c.index, c.count, c.deleting), c.out)
        << c.in.lo << ".." << c.in.hi;
}

TEST(ReferenceRewrite, MoveRewritesReferencesIntoTheBlock) {
  // The bounds are first row, last row, first column, last column, all inclusive.
  const Range block{0, 1, 0, 1};  // A1:B2
  MoveRewriteOptions same;
  same.sourceSheetName = "S";
  same.formulaSheetName = "S";
  // The $ signs give no protection here: the cell itself moved, so $A$1 becomes $C$3. C3 lies
  // outside the block and keeps its text.
  EXPECT_EQ(adjustFormulaForMove("=$A$1+B2+C3+SUM(A1:B2)", block, 2, 2, same),
            "=$C$3+D4+C3+SUM(C3:D4)");
  MoveRewriteOptions fromElsewhere = same;
  // On another sheet the plain A1 means that sheet's own cell, so only S!A1 follows the block.
  fromElsewhere.formulaSheetName = "T";
  EXPECT_EQ(adjustFormulaForMove("=A1+S!A1", block, 1, 0, fromElsewhere), "=A1+S!A2");
  MoveRewriteOptions across = same;
  // With a new sheet the references into the block need a qualifier even at zero offset, and the
  // space in the name calls for quotes. C3 did not move and gets none.
  across.destinationSheetName = "Q1 Data";
  EXPECT_EQ(adjustFormulaForMove("=A1+SUM(A1:B2)+C3", block, 0, 0, across),
            "='Q1 Data'!A1+SUM('Q1 Data'!A1:B2)+C3");
  // Without any sheet names the plain reference is taken to point into the block.
  EXPECT_EQ(adjustFormulaForMove("=A1", block, 1, 1, {}), "=B2");
}

TEST(ReferenceRewrite, FormulaMovingWithItsBlockToAnotherSheet) {
  const Range block{0, 1, 0, 1};
  // A1 moves along with the formula and stays unqualified, C3 stays behind and now needs S!, and
  // S!B2 is in the block and so becomes T!B7.
  EXPECT_EQ(adjustMovedFormulaAcrossSheets("=A1+C3+S!B2+Other!A1", block, 5, 0, "S", "T"),
            "=A6+S!C3+T!B7+Other!A1");
  EXPECT_EQ(adjustMovedFormulaAcrossSheets("=C3:D4", block, 5, 0, "S", "T"), "=S!C3:D4");
  // S and s are the same sheet, so C3 gains no qualifier.
  EXPECT_EQ(adjustMovedFormulaAcrossSheets("=C3", block, 5, 0, "S", "s"), "=C3");
}

TEST(ReferenceRewrite, TransposeRange) {
  const Range source{2, 4, 1, 2};  // B3:C5
  // B3:B5 covers row offsets 0 to 2 and column offset 0 in the source. Swapping them gives one row
  // at 10 and columns 0 to 2.
  EXPECT_EQ(transposeRangeForMove(Range{2, 4, 1, 1}, source, 10, 0), (Range{10, 10, 0, 2}));
  // The target is brought to row 0, column 0 first: the negative row is raised to zero and the
  // fraction dropped. Offsets 1 and 1 are then added.
  EXPECT_EQ(transposeRangeForMove(Range{3, 3, 2, 2}, source, -3.5, 0.7), (Range{1, 1, 1, 1}));
  // Row 1 lies above the source, so there is no result.
  EXPECT_EQ(transposeRangeForMove(Range{1, 4, 1, 1}, source, 0, 0), std::nullopt);
  // Transposed, the three-by-two source needs two rows, but only the last row of the sheet is
  // left.
  EXPECT_EQ(transposeRangeForMove(Range{2, 4, 1, 2}, source, model::MAX_ROWS - 1, 0), std::nullopt);
}

TEST(ReferenceRewrite, SheetRenameAndDelete) {
  struct Case {
    const char* formula;
    // No new name means that the sheet is deleted.
    std::optional<std::string_view> newName;
    const char* expected;
  };
  // Quotes are worked out anew for a rewritten reference: 'Other' loses its needless pair, and a
  // run gets one pair around both names if either needs it. Deleting a sheet named at one end of a
  // range or run turns the whole reference into #REF!, while a run that names other sheets is
  // kept.
  const Case cases[] = {
      {"=data!A1:B2", "Q1 Data", "='Q1 Data'!A1:B2"},
      {"=data!A1:B2", std::nullopt, "=#REF!"},
      {"='Data'!$A$1+Other!A1+\"Data!A1\"", "New", "=New!$A$1+Other!A1+\"Data!A1\""},
      {"=Data!A1:Data!B2", "X", "=X!A1:X!B2"},
      {"=Data!A1:'Other'!B2", "X", "=X!A1:Other!B2"},
      {"=A1+DataSet!A1", "X", "=A1+DataSet!A1"},
      {"=Other!A1:Data!B2", std::nullopt, "=#REF!"},
      // Runs of sheets: either end is renamed; losing an end loses the reference.
      {"=SUM(data:Other!A1)", "Q1 Data", "=SUM('Q1 Data:Other'!A1)"},
      {"=SUM(First:DATA!B2:C4)+First!A1", "X", "=SUM(First:X!B2:C4)+First!A1"},
      {"=SUM('First:Data'!A1)", "X", "=SUM(First:X!A1)"},
      {"=SUM('My sheet:Data'!B2:C4)", "Q1", "=SUM('My sheet:Q1'!B2:C4)"},
      {"=SUM(Data:Other!A1)+Other!A1", std::nullopt, "=SUM(#REF!)+Other!A1"},
      {"=SUM(First:Data!A1:First:Data!B2)", std::nullopt, "=SUM(#REF!)"},
      {"=SUM(First:Last!A1)+\"Data:Last!A1\"", std::nullopt,
       "=SUM(First:Last!A1)+\"Data:Last!A1\""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(renameSheetReferences(c.formula, "Data", c.newName), c.expected) << c.formula;
}

TEST(ReferenceRewrite, TableAndColumnRenames) {
  // Table names match without regard to case but only in full, so Sales2 stays.
  EXPECT_EQ(renameTableReferences("=SUM(sales[Amount])+Sales2[x]+\"Sales[x]\"", "Sales", "Revenue"),
            "=SUM(Revenue[Amount])+Sales2[x]+\"Sales[x]\"");
  // An empty old name matches nothing.
  EXPECT_EQ(renameTableReferences("=Sales[x]", "", "Revenue"), "=Sales[x]");
  struct Case {
    const char* formula;
    // Says whether a bare [@Amount] belongs to the renamed table; otherwise only references that
    // name the table are changed.
    bool local;
    const char* expected;
  };
  const Case cases[] = {
      {"=Sales[Amount]+Other[Amount]", false, "=Sales[Net]+Other[Amount]"},
      {"=Sales[[#Totals],[amount]]", false, "=Sales[[#Totals],[Net]]"},
      {"=SUM(Sales[[Amount] : [Tax]])+Sales[[Qty]:[Amount]]", false,
       "=SUM(Sales[[Net] : [Tax]])+Sales[[Qty]:[Net]]"},
      {"=[@Amount]*2", false, "=[@Amount]*2"},
      {"=[@Amount]*2", true, "=[@Net]*2"},
      {"=\"Sales[Amount]\"", true, "=\"Sales[Amount]\""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(renameStructuredColumnReferences(c.formula, "Sales", "Amount", "Net", c.local),
              c.expected)
        << c.formula;
  EXPECT_TRUE(formulaMentionsTable("=SUM(sales[x])", "Sales"));
  EXPECT_FALSE(formulaMentionsTable("=\"Sales[x]\"&Sales2[x]", "Sales"));
}

// Inserting lines and deleting the same lines again gives back every formula whose references
// stayed clear of the sheet's end.
TEST(ReferenceRewrite, InsertThenDeleteRestoresText) {
  // The fixed seed gives the same engine output on every run.
  std::mt19937 rng(7);
  const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const auto ref = [&](LineAxis) {
    std::string s;
    if (pick(0, 1)) s += '$';
    // Upper-case letters and row numbers without leading zeros are already in the form the
    // rewriter writes; a lower-case reference would not come back as typed.
    s += static_cast<char>('A' + pick(0, 25));
    if (pick(0, 1)) s += '$';
    // Rows end at 5000 and columns at Z, and at most 50 lines are inserted, so nothing is clipped
    // at the sheet's end, which the deletion could not undo.
    s += std::to_string(pick(1, 5000));
    return s;
  };
  const char* qualifiers[] = {"", "Sheet1!", "'sheet1'!", "Other!"};
  StructureRewriteOptions options;
  options.targetSheetName = "Sheet1";
  options.formulaSheetName = "Sheet1";
  for (int n = 0; n < 2000; ++n) {
    const LineAxis axis = pick(0, 1) ? LineAxis::Row : LineAxis::Col;
    std::string f = "=";
    const int parts = pick(1, 4);
    for (int p = 0; p < parts; ++p) {
      if (p) f += pick(0, 1) ? "+" : ",";
      f += qualifiers[pick(0, 3)];
      f += ref(axis);
      if (pick(0, 1)) f += ":" + ref(axis);
      if (pick(0, 3) == 0) f += "+\"A1\"";
    }
    // The range goes past the largest row, so some edits fall behind every reference and must
    // leave the text alone.
    const int index = pick(0, 6000);
    const int count = pick(1, 50);
    const std::string inserted = adjustFormulaForStructure(f, axis, index, count, false, options);
    // The deleted lines are exactly the inserted ones, which hold no end of a reference, so none
    // turns into #REF!.
    EXPECT_EQ(adjustFormulaForStructure(inserted, axis, index, count, true, options), f)
        << f << " at " << index << " count " << count;
  }
}

}  // namespace
}  // namespace tavro
