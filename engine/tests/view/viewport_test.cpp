/*
 * Tests reading a rectangle of cells as parallel arrays of kinds, flags, numbers, style ids and
 * packed text. Most tests build a Book from sheet JSON, read through its engine, and look cells up
 * by their position, counted row by row from the top left of the range that was read. The texts
 * share one UTF-16 buffer, which textAt() cuts apart by offsets. The last test runs a
 * ViewportReader over several reads and compares it with fresh ones.
 */
#include "tavro/view/viewport.hpp"

#include <gtest/gtest.h>

#include "tavro/calc/calculation_engine.hpp"
#include "tavro/model/workbook_model.hpp"

namespace tavro::view {
namespace {

using model::JsonValue;
using model::Range;

// A workbook with one sheet "s1" whose record is given as JSON (cells and any other fields).
struct Book {
  model::WorkbookModel wb;
  calc::CalculationEngine engine{&wb};

  // The argument is pasted into the sheet object, so it is a list of fields without outer braces.
  // The engine is given the workbook again after loading, before the first read.
  explicit Book(std::string_view sheetFields) {
    const std::string doc =
        R"j({"sheets":[{"id":"s1","name":"Sheet1",)j" + std::string(sheetFields) + "}]}";
    auto loaded = wb.load(doc);
    EXPECT_TRUE(loaded.ok) << loaded.failure;
    engine.setWorkbook(&wb);
  }
  // A refused read is recorded as a failure and yields an empty result. Tests that expect a
  // refusal call readViewport directly.
  ViewportRead read(const Range& r) {
    auto v = readViewport(engine, "s1", r);
    EXPECT_TRUE(v.has_value());
    return v ? *v : ViewportRead{};
  }
};

// Cell i owns the units from textOffsets[i] up to textOffsets[i + 1], so there is one offset more
// than there are cells. Units outside ASCII are spelled as numbers, which keeps the expected
// strings readable: a euro sign gives <8364>.
std::string textAt(const ViewportRead& v, std::size_t i) {
  std::string out;
  for (std::uint32_t k = v.textOffsets[i]; k < v.textOffsets[i + 1]; ++k) {
    const char16_t u = v.text[k];
    if (u < 0x80) {
      out += static_cast<char>(u);
    } else {
      out += "<" + std::to_string(int(u)) + ">";
    }
  }
  return out;
}

// Texts with the non-ASCII characters the formats use spelled as code units.
constexpr const char* kEuro = "<8364>";
constexpr const char* kDash = "<8211>";

struct ShownCase {
  const char* cell;  // cell record
  std::string shown;
  CellKind kind;
};

TEST(Viewport, ShowsEachValueThroughItsNumberFormat) {
  // Without a format, eleven digits are shown in full and twelve switch to an exponent. The
  // general format shows 0.1+0.2 as 0.3, while the text format shows every digit. A date format
  // cannot show -1, so the plain number appears. Logicals, texts and errors ignore the number
  // format, and the stored text "#N/A" is read as an error. A formula giving empty text is Text,
  // but a cell with just a style is Blank.
  const std::vector<ShownCase> cases = {
      {R"j({"v":100000000000})j", "1e+11", CellKind::Number},
      {R"j({"v":12345678901})j", "12345678901", CellKind::Number},
      {R"j({"v":123456789012})j", "1.234568e+11", CellKind::Number},
      {R"j({"v":0.00000001})j", "1e-8", CellKind::Number},
      {R"j({"f":"=0.1+0.2"})j", "0.3", CellKind::Number},
      {R"j({"v":-2.5})j", "-2.5", CellKind::Number},
      {R"j({"v":1234.5,"s":{"numFormat":"number"}})j", "1,234.50", CellKind::Number},
      {R"j({"v":1234.5,"s":{"numFormat":"number","decimals":0}})j", "1,235", CellKind::Number},
      {R"j({"v":0.125,"s":{"numFormat":"percent"}})j", "12.50%", CellKind::Number},
      {R"j({"v":0.125,"s":{"numFormat":"percent","decimals":1}})j", "12.5%", CellKind::Number},
      {R"j({"v":1234.5678,"s":{"numFormat":"scientific"}})j", "1.23E+3", CellKind::Number},
      {R"j({"v":45306,"s":{"numFormat":"date"}})j", "15/01/2024", CellKind::Number},
      {R"j({"v":45306,"s":{"numFormat":"shortDate"}})j", "15/01/2024", CellKind::Number},
      {R"j({"v":45306,"s":{"numFormat":"longDate"}})j", "15 January 2024", CellKind::Number},
      {R"j({"v":0.75,"s":{"numFormat":"time"}})j", "18:00:00", CellKind::Number},
      {R"j({"v":45306.5,"s":{"numFormat":"dateTime"}})j", "15/01/2024 12:00", CellKind::Number},
      {R"j({"v":-1,"s":{"numFormat":"date"}})j", "-1", CellKind::Number},
      {R"j({"v":1234.5,"s":{"numFormat":"currency"}})j", std::string(kEuro) + "1,234.50",
       CellKind::Number},
      {R"j({"v":-3,"s":{"numFormat":"currency"}})j", std::string("-") + kEuro + "3.00",
       CellKind::Number},
      {R"j({"v":-3,"s":{"numFormat":"currency","currencySymbol":" $ ","currencyPosition":"before"}})j",
       "-$ 3.00", CellKind::Number},
      {R"j({"v":3,"s":{"numFormat":"currency","currencyCode":"GBP"}})j", "3.00 <163>",
       CellKind::Number},
      {R"j({"v":-5,"s":{"numFormat":"accounting"}})j", std::string("(5.00 ") + kEuro + ")",
       CellKind::Number},
      {R"j({"v":0,"s":{"numFormat":"accounting"}})j", std::string(kDash) + "   " + kEuro,
       CellKind::Number},
      {R"j({"v":0,"s":{"numFormat":"accounting","currencySymbol":"$","currencyPosition":"before"}})j",
       std::string("$ ") + kDash, CellKind::Number},
      {R"j({"v":0,"s":{"numFormat":"boolean"}})j", "FALSE", CellKind::Number},
      {R"j({"v":2,"s":{"numFormat":"boolean"}})j", "TRUE", CellKind::Number},
      {R"j({"f":"=0.1+0.2","s":{"numFormat":"text"}})j", "0.30000000000000004", CellKind::Number},
      {R"j({"v":true,"s":{"numFormat":"percent"}})j", "TRUE", CellKind::Logical},
      {R"j({"v":"12%","s":{"numFormat":"text"}})j", "12%", CellKind::Text},
      {R"j({"f":"=1/0"})j", "#DIV/0!", CellKind::Error},
      {R"j({"v":"#N/A"})j", "#N/A", CellKind::Error},
      {R"j({"f":"=\"\""})j", "", CellKind::Text},
      {R"j({"s":{"bold":true}})j", "", CellKind::Blank},
  };
  std::string cells;
  // Case i becomes the cell in row i of column A, so the index of a case is also its index in the
  // arrays.
  for (std::size_t i = 0; i < cases.size(); ++i)
    cells += (i ? "," : "") + ("[" + std::to_string(i) + ",0," + cases[i].cell + "]");
  Book b(R"j("cells":[)j" + cells + "]");
  // The last row of a Range is included, so this reads one row beyond the cases.
  const ViewportRead v = b.read(Range{0, int(cases.size()), 0, 0});
  ASSERT_EQ(v.kinds.size(), cases.size() + 1);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(textAt(v, i), cases[i].shown) << cases[i].cell;
    EXPECT_EQ(v.kinds[i], std::uint8_t(cases[i].kind)) << cases[i].cell;
    // The error flag must agree with the kind in both directions: set for errors, and clear for
    // everything else.
    EXPECT_EQ((v.flags[i] & flag::kError) != 0, cases[i].kind == CellKind::Error) << cases[i].cell;
  }
  // Past the last stored cell: blank, no style, no text.
  EXPECT_EQ(v.kinds.back(), std::uint8_t(CellKind::Blank));
  EXPECT_EQ(textAt(v, cases.size()), "");
}

TEST(Viewport, CarriesNumbersStylesAndFormulaMarks) {
  Book b(R"j("cells":[[0,0,{"v":2,"s":{"numFormat":"percent"}}],[0,1,{"f":"=A1*3"}],
                     [0,2,{"v":true}],[0,3,{"f":"=1/0"}],[0,4,{"v":"x"}]])j");
  const ViewportRead v = b.read(Range{0, 0, 0, 5});
  // TRUE is carried as 1 and an error as its code. Text and blank cells both carry 0, so the
  // number alone does not tell them apart and the kind has to be checked.
  EXPECT_EQ(v.numbers, (std::vector<double>{2, 6, 1, double(ErrorCode::Div0), 0, 0}));
  EXPECT_NE(v.styles[0], 0u);
  // Style id 0 stands for a cell without a style of its own.
  EXPECT_EQ(v.styles[1], 0u);
  EXPECT_EQ(v.flags[1] & flag::kFormula, flag::kFormula);
  EXPECT_EQ(v.flags[0] & flag::kFormula, 0);
  EXPECT_TRUE(v.conditional.empty());
}

TEST(Viewport, ReadsFormulasAgainAfterAnInputChanges) {
  Book b(
      R"j("cells":[[0,0,{"v":1}],[1,0,{"f":"=A1*10","s":{"numFormat":"number","decimals":1}}]])j");
  // Reading A2 before the change gives the engine a calculated result, which the second read must
  // not return again.
  EXPECT_EQ(textAt(b.read(Range{1, 1, 0, 0}), 0), "10.0");
  ASSERT_TRUE(b.wb.setRaw("s1", 0, 0, JsonValue("2.5")));
  // setRaw changes the model alone. The engine has to hear that A1 changed before A2, which
  // depends on it, is read again.
  b.engine.invalidateCell("s1", 0, 0);
  EXPECT_EQ(textAt(b.read(Range{1, 1, 0, 0}), 0), "25.0");
}

TEST(Viewport, ShowsSpilledMembersWithTheAnchorsStyle) {
  // A1 spills a 3 x 2 array; B2 is only formatted and does not block it.
  Book b(R"j("cells":[[0,0,{"f":"=SEQUENCE(3,2)","s":{
  "numFormat" : "number", "decimals" : 1}}],
                     [1,1,{"s":{"bold":true}}]])j");
  // Read from B1 so that the anchor lies outside the rectangle.
  const ViewportRead v = b.read(Range{0, 3, 1, 2});
  const std::uint32_t anchorStyle = b.read(Range{0, 0, 0, 0}).styles[0];
  struct Expect {
    int row, col;
    std::string text;
    std::uint16_t flags;
  };
  // SEQUENCE(3,2) fills the rows 1 2, 3 4 and 5 6, so column B shows 2, 4 and 6. B1 and B3 have no
  // style and take the anchor's one decimal. Row 4 and column C lie outside the array and carry no
  // mark.
  const std::vector<Expect> expected = {
      {0, 1, "2.0", flag::kSpillMember},
      {1, 1, "4", flag::kSpillMember},  // its own style (general), the array's value
      {2, 1, "6.0", flag::kSpillMember},
      {3, 1, "", 0},
      {0, 2, "", 0},
  };
  for (const Expect& e : expected) {
    // The rectangle starts at column B, so 1 is taken off the column before the index is formed.
    const std::size_t i = std::size_t((e.row - 0) * v.cols + (e.col - 1));
    EXPECT_EQ(textAt(v, i), e.text) << e.row << "," << e.col;
    EXPECT_EQ(v.flags[i], e.flags) << e.row << "," << e.col;
  }
  EXPECT_EQ(v.styles[0], anchorStyle);
  EXPECT_NE(v.styles[std::size_t(1 * v.cols)], anchorStyle);
  EXPECT_EQ(v.kinds[std::size_t(3 * v.cols)], std::uint8_t(CellKind::Blank));

  const ViewportRead anchor = b.read(Range{0, 0, 0, 0});
  // The anchor is marked as a formula and as the source of the array, but not as a member of it.
  EXPECT_EQ(anchor.flags[0], flag::kFormula | flag::kSpillAnchor);
  EXPECT_EQ(textAt(anchor, 0), "1.0");
}

TEST(Viewport, BlockedArrayShowsSpillErrorAndMarksNoMembers) {
  Book b(R"j("cells":[[0,0,{"f":"=SEQUENCE(3)"}],[2,0,{"v":9}]])j");
  const ViewportRead v = b.read(Range{0, 2, 0, 0});
  EXPECT_EQ(textAt(v, 0), "#SPILL!");
  // A blocked array has no spill anchor mark. The anchor shows the error, and A2, which the array
  // would have filled, stays blank and unmarked.
  EXPECT_EQ(v.flags[0], flag::kFormula | flag::kError);
  EXPECT_EQ(v.flags[1], 0);
  EXPECT_EQ(v.kinds[1], std::uint8_t(CellKind::Blank));
  // Clearing the blocker lets the array spill at the next read.
  ASSERT_TRUE(b.wb.setRaw("s1", 2, 0, JsonValue(nullptr)));
  // A3 was the blocker. The engine is told that it changed, although the formula to be calculated
  // again sits in A1.
  b.engine.invalidateCell("s1", 2, 0);
  const ViewportRead after = b.read(Range{0, 2, 0, 0});
  EXPECT_EQ(textAt(after, 2), "3");
  EXPECT_EQ(after.flags[2], flag::kSpillMember);
}

TEST(Viewport, MarksMergesCommentsListValidationAndLinks) {
  Book b(
      R"j("cells":[[0,0,{"v":"merged"}],[3,3,{"v":"site","s":{"link":"https://example.org","underline":true}}]],
     "merges":[{"minRow":0,"maxRow":1,"minCol":0,"maxCol":1}],
     "comments":[{"id":"c1","row":2,"col":0,"text":"open"},{"id":"c2","row":2,"col":1,"text":"done","resolved":true}],
     "dataValidations":[
       {"id":"v1","range":{"minRow":0,"maxRow":3,"minCol":2,"maxCol":2},"type":"list","source":"a,b","values":["a","b"]},
       {"id":"v2","range":{"minRow":3,"maxRow":3,"minCol":2,"maxCol":2},"type":"whole","operator":"between","formula1":"1","formula2":"5"}])j");
  const ViewportRead v = b.read(Range{0, 3, 0, 3});
  // This index works because the range starts at A1 and is four columns wide.
  const auto at = [&](int r, int c) { return v.flags[std::size_t(r * 4 + c)]; };
  EXPECT_EQ(at(0, 0), flag::kMergeAnchor);
  // A merge marks its top left cell as the anchor and its other cells as covered.
  EXPECT_EQ(at(0, 1), flag::kMergeCovered);
  EXPECT_EQ(at(1, 1), flag::kMergeCovered);
  EXPECT_EQ(at(2, 0), flag::kComment);
  EXPECT_EQ(at(2, 1), 0);  // resolved comments are not marked
  EXPECT_EQ(at(0, 2), flag::kListValidation);
  EXPECT_EQ(at(2, 2), flag::kListValidation);
  // Both rules cover C4. The later one is not a list, so it also removes the mark the earlier one
  // would give.
  EXPECT_EQ(at(3, 2), 0);  // the later rule applies
  EXPECT_EQ(at(3, 3), flag::kLink);
  EXPECT_EQ(textAt(v, 0), "merged");
}

TEST(Viewport, ClipsToTheSheetAndRefusesWhatItCannotRead) {
  Book b(R"j("cells":[[0,16383,{"v":7}]])j");
  const ViewportRead v = b.read(Range{-5, 1, model::MAX_COLS - 2, model::MAX_COLS + 10});
  // Rows from -5 are cut to start at 0, and columns are cut to the last two of the sheet. Index 1
  // is then the last column of row 0, where the 7 is stored.
  EXPECT_EQ(v.range, (Range{0, 1, model::MAX_COLS - 2, model::MAX_COLS - 1}));
  EXPECT_EQ(v.rows, 2);
  EXPECT_EQ(v.cols, 2);
  EXPECT_EQ(textAt(v, 1), "7");

  const ViewportRead bottom = b.read(Range{model::MAX_ROWS - 1, model::MAX_ROWS + 50, 0, 0});
  EXPECT_EQ(bottom.rows, 1);

  // Exactly at the limit is read; one row more is refused.
  EXPECT_TRUE(readViewport(b.engine, "s1", Range{0, 1023, 0, 1023}).has_value());
  EXPECT_FALSE(readViewport(b.engine, "s1", Range{0, 1024, 0, 1023}).has_value());
  // An unknown sheet, a first row behind the last one, a range wholly below the sheet and an
  // engine without a workbook are refused too, not read as empty.
  EXPECT_FALSE(readViewport(b.engine, "s9", Range{0, 1, 0, 1}).has_value());
  EXPECT_FALSE(readViewport(b.engine, "s1", Range{3, 2, 0, 1}).has_value());
  EXPECT_FALSE(
      readViewport(b.engine, "s1", Range{model::MAX_ROWS, model::MAX_ROWS + 2, 0, 1}).has_value());
  calc::CalculationEngine unbound;
  EXPECT_FALSE(readViewport(unbound, "s1", Range{0, 1, 0, 1}).has_value());
}

TEST(Viewport, PacksTextsAsUtf16WithOffsets) {
  Book b(R"j("cells":[[0,0,{"v":"é€"}],[0,2,{"v":"\ud834\udd1e!"}],[0,3,{"v":"ab"}]])j");
  const ViewportRead v = b.read(Range{0, 0, 0, 3});
  // Offsets count UTF-16 units. The first text has 2, the empty B1 repeats the offset 2, the music
  // sign takes two units and the exclamation mark one, which gives 5, and "ab" ends at 7.
  EXPECT_EQ(v.textOffsets, (std::vector<std::uint32_t>{0, 2, 2, 5, 7}));
  EXPECT_EQ(v.text, std::u16string(u"é€\U0001D11E!ab"));
}

TEST(ViewportReader, ReadsAgainAsAFreshReadAndFollowsAReloadedModel) {
  Book b(
      R"j("cells":[[0,0,{"v":0.5,"s":{"numFormat":"percent"}}],[0,1,{"f":"=A1*2","s":{"numFormat":"number"}}],
                     [0,2,{"v":0.5}],[0,3,{"v":"t"}]])j");
  // One reader serves every read in this test, so anything it keeps between calls would show up as
  // a difference from a fresh read.
  ViewportReader reader;
  const Range rect{0, 1, 0, 4};
  // The second round repeats the same rectangle with nothing changed, and must give the same
  // arrays as a read that starts from nothing.
  for (int round = 0; round < 2; ++round) {
    const ViewportRead* got = reader.read(b.engine, "s1", rect);
    ASSERT_TRUE(got);
    const ViewportRead fresh = b.read(rect);
    EXPECT_EQ(got->text, fresh.text);
    EXPECT_EQ(got->textOffsets, fresh.textOffsets);
    EXPECT_EQ(got->kinds, fresh.kinds);
    EXPECT_EQ(got->flags, fresh.flags);
  }
  EXPECT_EQ(textAt(*reader.read(b.engine, "s1", rect), 0), "50.00%");
  // After loading another workbook, style id 1 names another style: the same value shows anew.
  ASSERT_TRUE(
      b.wb.load(
              R"j({"sheets":[{"id":"s1","name":"S","cells":[[0,0,{"v":0.5,"s":{"numFormat":"number","decimals":1}}]]}]})j")
          .ok);
  // Loading replaced the model's content behind the engine, so its earlier results are dropped
  // before the next read.
  b.engine.invalidateAll();
  // The value is still 0.5, so a text remembered by value and style id would wrongly appear as
  // 50.00%.
  EXPECT_EQ(textAt(*reader.read(b.engine, "s1", rect), 0), "0.5");
  EXPECT_FALSE(reader.read(b.engine, "s9", rect));
}

}  // namespace
}  // namespace tavro::view
