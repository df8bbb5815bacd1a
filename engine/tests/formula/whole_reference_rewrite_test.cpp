// Whole columns (A:C) and whole rows (2:5) under copies, structural edits, moves and renames.
#include <gtest/gtest.h>

#include "tavro/reference_rewrite.hpp"

namespace tavro {
namespace {

struct CopyCase {
  const char* formula;
  int deltaRow;
  int deltaCol;
  const char* expected;
};

TEST(WholeReferenceRewrite, CopiesMoveOnlyTheWrittenAxis) {
  // A column reference has no row to shift, so the row delta leaves A:A alone, and likewise the
  // column delta for 3:5. Anchors work per end: two columns right, $A:B becomes $A:D. Past the
  // last column both ends of XFD:XFD are lost, each with its own #REF!.
  const CopyCase cases[] = {
      {"=SUM(A:A)", 5, 1, "=SUM(B:B)"},
      {"=SUM($A:B)", 5, 2, "=SUM($A:D)"},
      {"=SUM(3:5)", 2, 7, "=SUM(5:7)"},
      {"=SUM($3:5)", 2, 7, "=SUM($3:7)"},
      {"=SUM(Sheet2!C:D)+'My sheet'!2:2", 1, 1, "=SUM(Sheet2!D:E)+'My sheet'!3:3"},
      {"=SUM(a:b)", 0, 0, "=SUM(a:b)"},  // unchanged references keep their text
      {"=SUM(XFD:XFD)", 0, 1, "=SUM(#REF!:#REF!)"},
      {"=\"A:A\"&COUNT(A:A)", 0, 1, "=\"A:A\"&COUNT(B:B)"},
      {"=SUM(A:A,B1:B2)", 1, 0, "=SUM(A:A,B2:B3)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(shiftFormulaForCopy(c.formula, c.deltaRow, c.deltaCol), c.expected) << c.formula;
}

// As `index` counts from zero, index 2 with count 3 means rows 3 to 5.
struct StructureCase {
  const char* formula;
  LineAxis axis;
  int index;
  int count;
  bool deleting;
  const char* expected;
};

TEST(WholeReferenceRewrite, StructureEditsKeepWholeColumnsAndShiftRows) {
  // Row edits cannot remove a column, so A:A survives even the deletion of rows. Along its own
  // axis a whole reference acts like an interval: deleting row 4 turns 3:5 into 3:4, and deleting
  // rows 3 to 5 leaves only #REF!.
  const StructureCase cases[] = {
      {"=SUM(A:A)", LineAxis::Row, 0, 3, false, "=SUM(A:A)"},
      {"=SUM(A:A)", LineAxis::Row, 0, 3, true, "=SUM(A:A)"},
      {"=SUM(3:5)", LineAxis::Row, 0, 2, false, "=SUM(5:7)"},
      {"=SUM(3:5)", LineAxis::Row, 3, 2, false, "=SUM(3:7)"},  // inserted inside: grows
      {"=SUM($3:$5)", LineAxis::Row, 2, 3, true, "=SUM(#REF!)"},
      {"=SUM(3:5)", LineAxis::Row, 3, 1, true, "=SUM(3:4)"},
      {"=SUM(3:5)", LineAxis::Col, 0, 3, false, "=SUM(3:5)"},
      {"=SUM(B:D)", LineAxis::Col, 0, 1, false, "=SUM(C:E)"},
      {"=SUM(B:D)", LineAxis::Col, 2, 1, true, "=SUM(B:C)"},
      {"=SUM($B:$B)", LineAxis::Col, 1, 1, true, "=SUM(#REF!)"},
      {"=SUM(Sheet2!B:D)", LineAxis::Col, 0, 1, false, "=SUM(Sheet2!B:D)"},  // other sheet
  };
  StructureRewriteOptions options;
  options.targetSheetName = "Sheet1";
  options.formulaSheetName = "Sheet1";
  for (const auto& c : cases)
    EXPECT_EQ(adjustFormulaForStructure(c.formula, c.axis, c.index, c.count, c.deleting, options),
              c.expected)
        << c.formula;
}

TEST(WholeReferenceRewrite, MovesLeaveWholeRangesAndRenamesFollowTheSheet) {
  // A:A crosses the moved block without lying inside it and so stays, while A1 is inside and
  // becomes C3.
  EXPECT_EQ(adjustFormulaForMove("=SUM(A:A)+A1", model::Range{0, 3, 0, 3}, 2, 2, {}),
            "=SUM(A:A)+C3");
  EXPECT_EQ(renameSheetReferences("=SUM(Data!A:B)+Data!3:3", "Data", std::string_view("Q1 Data")),
            "=SUM('Q1 Data'!A:B)+'Q1 Data'!3:3");
  // With no new name the sheet is gone, and the range becomes a single #REF!.
  EXPECT_EQ(renameSheetReferences("=SUM(Data!A:B)", "Data", std::nullopt), "=SUM(#REF!)");
}

}  // namespace
}  // namespace tavro
