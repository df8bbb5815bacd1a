// Whole columns and rows read through the engine (only stored cells, but every change within
// them reaches the reader), and array formulas that fill a fixed area ("array": [rows, cols]).
#include <gtest/gtest.h>

#include "tavro/calc/calculation_engine.hpp"
#include "tavro/coerce.hpp"
#include "tavro/model/json_text.hpp"
#include "tavro/model/workbook_model.hpp"

namespace tavro::calc {
namespace {

using model::JsonValue;

// The engine keeps a pointer to wb, so wb is declared first and exists before the engine is built.
// Cells are given as JSON triples [row, col, {v or f}] counted from zero, which makes [2,0,...]
// cell A3.
struct Book {
  model::WorkbookModel wb;
  CalculationEngine engine{&wb};
  explicit Book(std::string_view sheet1Cells, std::string_view sheet2Cells = "") {
    // The arguments are spliced in as the inside of each "cells" array, so they carry their own
    // commas but no outer brackets. An empty argument gives a sheet without cells.
    const std::string doc =
        R"j({"sheets":[{"id":"s1","name":"Sheet1","cells":[)j" + std::string(sheet1Cells) +
        R"j(]},{"id":"s2","name":"Sheet2","cells":[)j" + std::string(sheet2Cells) + "]}]}";
    auto loaded = wb.load(doc);
    EXPECT_TRUE(loaded.ok) << loaded.failure;
    // The engine was built on a still empty workbook, so it is given the model again once load has
    // filled it.
    engine.setWorkbook(&wb);
  }
  // Errors come back as their bare text and strings in quotes, so a text result "3" cannot pass
  // for the number 3.
  std::string at(int row, int col, std::string_view sheet = "s1") {
    const Value v = engine.evaluateCell(sheet, row, col);
    if (isError(v)) return std::string(errorText(v));
    if (auto* s = std::get_if<std::string>(&v)) return "\"" + *s + "\"";
    return toText(v);
  }
  void set(int row, int col, std::string_view raw, std::string_view sheet = "s1") {
    // An empty raw stores JSON null, which clears the cell. ASSERT_TRUE leaves only this helper on
    // failure, and the calling test goes on.
    ASSERT_TRUE(
        wb.setRaw(sheet, row, col, raw.empty() ? JsonValue(nullptr) : JsonValue(std::string(raw))));
    // The engine is told after the model has changed, so the next at() reads the new content
    // through whichever formulas cover this cell.
    engine.invalidateCell(sheet, row, col);
  }
};

struct CellCase {
  const char* name;
  const char* cells;
  int row, col;
  const char* expected;
};

TEST(WholeRanges, EvaluateOverStoredCells) {
  // Totals that need working out: SEQUENCE(40) spills 1 to 40 into column A, giving 40*41/2 = 820.
  // A2:INDEX(A:A,3) becomes A2:A3, so 2+4 = 6. ABS(A:A) in row 5 takes A5 alone, -5, and not the
  // -1 in A1.
  const CellCase cases[] = {
      {"column far down", R"j([0,0,{"v":1}],[999999,0,{"v":2}],[0,1,{"f":"=SUM(A:A)"}])j", 0, 1,
       "3"},
      {"two columns", R"j([0,0,{"v":1}],[5,1,{"v":2}],[0,3,{"f":"=SUM(A:B)"}])j", 0, 3, "3"},
      {"row", R"j([2,0,{"v":1}],[2,16000,{"v":2}],[0,0,{"f":"=SUM(3:3)"}])j", 0, 0, "3"},
      {"other sheet", R"j([0,0,{"f":"=COUNT(Sheet2!C:D)"}])j", 0, 0, "2"},
      {"own row in a single-value place",
       R"j([0,0,{"v":-1}],[4,0,{"v":-5}],[4,1,{"f":"=ABS(A:A)"}])j", 4, 1, "5"},
      {"lookup in whole columns",
       R"j([0,0,{"v":"a"}],[1,0,{"v":"b"}],[1,1,{"v":7}],[0,3,{"f":"=VLOOKUP(\"b\",A:B,2,FALSE)"}])j",
       0, 3, "7"},
      {"MATCH over a column", R"j([0,0,{"v":5}],[3,0,{"v":9}],[0,2,{"f":"=MATCH(9,A:A,0)"}])j", 0,
       2, "4"},
      {"spilled values count", R"j([0,0,{"f":"=SEQUENCE(40)"}],[0,1,{"f":"=SUM(A:A)"}])j", 0, 1,
       "820"},
      {"range operator",
       R"j([0,0,{"v":1}],[1,0,{"v":2}],[2,0,{"v":4}],[0,1,{"f":"=SUM(A2:INDEX(A:A,3))"}])j", 0, 1,
       "6"},
  };
  for (const auto& c : cases) {
    // Sheet2 holds C1 and D70001 in every case, the two numbers that COUNT(Sheet2!C:D) finds.
    Book b(c.cells, R"j([0,2,{"v":1}],[70000,3,{"v":2}])j");
    EXPECT_EQ(b.at(c.row, c.col), c.expected) << c.name;
  }
}

// "@" and "#" as files store them: SINGLE(range) and ANCHORARRAY(cell).
TEST(FileOperators, SingleValueAndSpillArea) {
  // SINGLE takes the cell of a column that shares the formula's row: in B2, A1:A3 gives A2, so
  // 2*10 = 20. Row 6 lies outside A1:A3 and gives #VALUE!, while a one-cell reference works from
  // any row. ANCHORARRAY on a plain value has no spill area and gives #REF!.
  const CellCase cases[] = {
      {"spill area", R"j([0,0,{"f":"=SEQUENCE(3)"}],[0,1,{"f":"=SUM(ANCHORARRAY(A1))"}])j", 0, 1,
       "6"},
      {"spill area rows", R"j([0,0,{"f":"=SEQUENCE(4,2)"}],[0,3,{"f":"=ROWS(ANCHORARRAY(A1))"}])j",
       0, 3, "4"},
      {"no array there", R"j([0,0,{"v":1}],[0,1,{"f":"=SUM(ANCHORARRAY(A1))"}])j", 0, 1, "#REF!"},
      {"own row of a column", R"j([0,0,{"v":1}],[1,0,{"v":2}],[1,1,{"f":"=SINGLE(A1:A3)*10"}])j", 1,
       1, "20"},
      {"outside the column", R"j([0,0,{"v":1}],[5,1,{"f":"=SINGLE(A1:A3)"}])j", 5, 1, "#VALUE!"},
      {"whole column", R"j([7,0,{"v":8}],[7,1,{"f":"=SINGLE(A:A)"}])j", 7, 1, "8"},
      {"one cell", R"j([0,0,{"v":3}],[5,1,{"f":"=SINGLE(A1)"}])j", 5, 1, "3"},
  };
  for (const auto& c : cases) {
    Book b(c.cells);
    EXPECT_EQ(b.at(c.row, c.col), c.expected) << c.name;
  }
}

// Copies of one formula share a compiled tree: equal texts in different columns must not.
TEST(WholeRanges, CopiesReadTheirOwnColumns) {
  // Sums feed other sums here: B2 to B5 are formulas inside column B, which D2 and C3 then read.
  // No formula lies in a range it sums itself, so there is no cycle.
  Book b(R"j([0,0,{"v":1}],[0,1,{"v":10}],[0,2,{"v":100}],
             [1,1,{"f":"=SUM(A:A)"}],[1,2,{"f":"=SUM(A:A)"}],[1,3,{"f":"=SUM(B:B)"}],
             [2,1,{"f":"=SUM($A:A)"}],[2,2,{"f":"=SUM($A:B)"}],[3,1,{"f":"=SUM(1:1)"}],
             [4,1,{"f":"=SUM(1:1)"}])j");
  EXPECT_EQ(b.at(1, 1), "1");
  EXPECT_EQ(b.at(1, 2), "1");
  EXPECT_EQ(b.at(1, 3), "234");  // column B: 10, 1, 1, 111, 111
  EXPECT_EQ(b.at(2, 1), "1");
  // $A:B adds column A to the column B total: 1 + 234.
  EXPECT_EQ(b.at(2, 2), "235");
  // Row 1 holds 1, 10 and 100. The same text in B4 and B5 must keep naming row 1 and not move down
  // with the copy.
  EXPECT_EQ(b.at(3, 1), "111");
  EXPECT_EQ(b.at(4, 1), "111");
}

TEST(WholeRanges, ChangesAnywhereInTheRangeReachTheReader) {
  Book b(R"j([0,0,{"v":1}],[0,1,{"f":"=SUM(A:A)"}],[1,1,{"f":"=SUM(Sheet2!2:2)"}])j");
  // Both formulas are read before the edits, so a result kept from this first read would show up
  // as a wrong value later.
  EXPECT_EQ(b.at(0, 1), "1");
  EXPECT_EQ(b.at(1, 1), "0");
  b.set(500000, 0, "41");  // far beyond every stored cell
  EXPECT_EQ(b.at(0, 1), "42");
  // The edit is on the other sheet, in J.. terms far right of its stored cells, and has to reach a
  // reader on Sheet1.
  b.set(1, 9000, "5", "s2");
  EXPECT_EQ(b.at(1, 1), "5");
  // Clearing the cell must take its 41 out of the sum again, back from 42 to 1.
  b.set(500000, 0, "");
  EXPECT_EQ(b.at(0, 1), "1");
}

TEST(FixedArrays, FillTheirAreaWithoutSpilling) {
  // A1:A3 hold 1, 2, 3 for every case. The text ends in a comma because the case's own cells are
  // appended to it.
  const char* base = R"j([0,0,{"v":1}],[1,0,{"v":2}],[2,0,{"v":3}],)j";
  // The area is [rows, cols] from the formula's cell. With [4,1] the three results 10, 20, 30
  // leave B4 as #N/A, whereas one row such as {1,2} repeats downward and one value fills the whole
  // area. With [1,1] only B1 is filled, so COUNT(B1:B3) is 1. The sum of products is 1+4+9 = 14.
  const CellCase cases[] = {
      {"each cell its element", R"j([0,1,{"f":"=A1:A3*10","array":[3,1]}])j", 2, 1, "30"},
      {"anchor shows the first", R"j([0,1,{"f":"=A1:A3*10","array":[3,1]}])j", 0, 1, "10"},
      {"a reference gives its values", R"j([0,1,{"f":"=A1:A3","array":[3,1]}])j", 1, 1, "2"},
      {"readers see the area",
       R"j([0,1,{"f":"=A1:A3*10","array":[3,1]}],[5,5,{"f":"=SUM(B1:B3)"}])j", 5, 5, "60"},
      {"one cell keeps the first element", R"j([0,1,{"f":"=A1:A3*10","array":[1,1]}])j", 0, 1,
       "10"},
      {"one cell does not spill",
       R"j([0,1,{"f":"=A1:A3*10","array":[1,1]}],[5,5,{"f":"=COUNT(B1:B3)"}])j", 5, 5, "1"},
      {"beyond the result", R"j([0,1,{"f":"=A1:A3*10","array":[4,1]}])j", 3, 1, "#N/A"},
      {"a single row repeats", R"j([0,1,{"f":"={1,2}","array":[3,2]}])j", 2, 2, "2"},
      {"a single value fills", R"j([0,1,{"f":"=SUM(A1:A3)","array":[2,2]}])j", 1, 2, "6"},
      {"sum of products", R"j([0,1,{"f":"=SUM(A1:A3*A1:A3)","array":[1,1]}])j", 0, 1, "14"},
      {"an occupied cell blocks", R"j([0,1,{"f":"=A1:A3*10","array":[3,1]}],[2,1,{"v":"x"}])j", 0,
       1, "#SPILL!"},
      {"a malformed area is ignored", R"j([0,1,{"f":"=A1:A3*10","array":[0,"x"]}])j", 0, 1, "10"},
  };
  for (const auto& c : cases) {
    Book b(std::string(base) + c.cells);
    EXPECT_EQ(b.at(c.row, c.col), c.expected) << c.name;
  }
}

TEST(FixedArrays, AreaSurvivesSavingAndStructureEdits) {
  Book b(R"j([0,0,{"v":1}],[1,0,{"v":2}],[0,1,{"f":"=A1:A2+1","array":[2,1]}])j");
  model::WorkbookModel copy;
  // The text goes through a load and a second save, so the area must be understood on reading and
  // not merely written once.
  ASSERT_TRUE(copy.load(b.wb.serialize()).ok);
  const std::string text = copy.serialize();
  EXPECT_NE(text.find(R"("array":[2,1])"), std::string::npos) << text;
  // Two rows inserted at the top move the formula from B1 to B3 and its source from A1:A2 to
  // A3:A4. The size [2,1] stays as it was.
  ASSERT_TRUE(b.wb.insertRows("s1", 0, 2));
  // The inserted rows shift many cells at once, so the engine gets the whole model again instead
  // of one invalidateCell per cell.
  b.engine.setWorkbook(&b.wb);
  // B4 is the second cell of the moved area: A4 holds 2, plus 1 gives 3.
  EXPECT_EQ(b.at(3, 1), "3");
  EXPECT_NE(b.wb.serialize().find(R"("f":"=A3:A4+1","array":[2,1])"), std::string::npos);
}

}  // namespace
}  // namespace tavro::calc
