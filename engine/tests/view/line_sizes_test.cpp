/*
 * Tests two reads that prepare a sheet for painting: the sizes and hidden marks of a span of rows
 * or columns, and the table of cell styles. Both tests load a workbook from JSON and compare plain
 * records with it. The cases concentrate on what is filled in for missing fields, how values out
 * of range are corrected, and how a span beyond the sheet is cut.
 */
#include <gtest/gtest.h>

#include "tavro/model/workbook_model.hpp"
#include "tavro/view/viewport.hpp"

namespace tavro::view {
namespace {

struct LineCase {
  const char* name;
  LineAxis axis;
  int first, count;
  // The first line left after clipping; it differs from first where the span starts before the
  // sheet.
  int expectFirst;
  std::vector<double> sizes;
  std::vector<std::uint8_t> hidden;
};

TEST(LineSizes, ReadsStoredSizesDefaultsAndHiddenMarks) {
  model::WorkbookModel wb;
  // Sizes are stored as pairs of line and size. Row 4 is both hidden and filtered, so its two
  // marks must be combined.
  ASSERT_TRUE(wb.load(R"j({"sheets":[{"id":"s1","name":"S","cells":[],
      "rowHeights":[[1,40],[3,16],[5,30]],"colWidths":[[0,50],[16383,200]],
      "hiddenRows":[1,4],"filteredRows":[4,5],"hiddenCols":[2]}]})j")
                  .ok);
  const std::uint8_t H = kLineHidden, F = kLineFiltered;
  // Lines without a stored size get 22 for rows and 96 for columns. A hidden line keeps its size:
  // row 1 still reports 40. Starting at -2 with a count of 3 leaves column 0 alone.
  const std::vector<LineCase> cases = {
      {"rows", LineAxis::Rows, 0, 7, 0, {22, 40, 22, 16, 22, 30, 22}, {0, H, 0, 0, H | F, F, 0}},
      // A span shorter than the stored entries looks each line up.
      {"short span", LineAxis::Rows, 3, 2, 3, {16, 22}, {0, H | F}},
      {"columns", LineAxis::Cols, 0, 3, 0, {50, 96, 96}, {0, 0, H}},
      {"clipped at the left", LineAxis::Cols, -2, 3, 0, {50}, {0}},
      {"clipped at the right", LineAxis::Cols, 16383, 10, 16383, {200}, {0}},
      {"last row", LineAxis::Rows, model::MAX_ROWS - 1, 5, model::MAX_ROWS - 1, {22}, {0}},
  };
  for (const LineCase& c : cases) {
    auto got = readLineSizes(wb, "s1", c.axis, c.first, c.count);
    ASSERT_TRUE(got) << c.name;
    EXPECT_EQ(got->first, c.expectFirst) << c.name;
    EXPECT_EQ(got->sizes, c.sizes) << c.name;
    EXPECT_EQ(got->hidden, c.hidden) << c.name;
  }
  // An unknown sheet, a count of zero and a start behind the last column give no result, rather
  // than an empty one.
  EXPECT_FALSE(readLineSizes(wb, "nope", LineAxis::Rows, 0, 3));
  EXPECT_FALSE(readLineSizes(wb, "s1", LineAxis::Rows, 0, 0));
  EXPECT_FALSE(readLineSizes(wb, "s1", LineAxis::Cols, model::MAX_COLS, 3));
  EXPECT_EQ(readLineSizes(wb, "s1", LineAxis::Rows, 0, model::MAX_ROWS)->sizes.size(),
            std::size_t(model::MAX_ROWS));
}

TEST(StyleTable, ResolvesStyleFieldsForPainting) {
  model::WorkbookModel wb;
  ASSERT_TRUE(wb.load(R"j({"sheets":[{"id":"s1","name":"S","cells":[
      [0,0,{"v":1,"s":{"bold":true,"fontSize":200,"fillColor":"transparent","wrapText":true,
        "borderTop":"#ff0000","borderLeft":{"width":3,"style":"double"},"borderRight":{"style":"wavy","color":"#000000"},
        "numFormat":"currency","currencyCode":"USD","currencyPosition":"before","decimals":12}}],
      [0,1,{"v":2,"s":{"strikethrough":true,"wrap":false,"wrapText":true,"valign":"top","align":"center",
        "indent":2,"rotation":45,"link":"mailto:a@b.c","fontFamily":"Georgia","fontSize":4,"textColor":"#0563c1"}}]]}]})j")
                  .ok);
  const auto styles = readStyles(wb, 0, 100);
  // Id 0 is the plain style, and the two styles in the file follow as 1 and 2. Asking for more
  // than exist returns what there is.
  ASSERT_EQ(styles.size(), 3u);
  EXPECT_EQ(styles[0].id, 0u);
  EXPECT_FALSE(styles[0].bold);
  EXPECT_FALSE(styles[0].borderTop.present);

  const CellStyleRecord& a = styles[1];
  EXPECT_TRUE(a.bold);
  // Font sizes are held between 8 and 72: 200 becomes 72 here, and 4 becomes 8 in the second
  // style.
  EXPECT_EQ(a.fontSize, 72);
  EXPECT_EQ(a.fillColor, "");
  EXPECT_TRUE(a.wrap);
  EXPECT_EQ(a.borderTop.color, "#ff0000");
  EXPECT_EQ(a.borderTop.style, "solid");
  // A border without a colour gets a default one, and the unknown style "wavy" falls back to
  // solid.
  EXPECT_EQ(a.borderLeft.color, "#69756f");
  EXPECT_EQ(a.borderLeft.width, 3);
  EXPECT_EQ(a.borderLeft.style, "double");
  EXPECT_EQ(a.borderRight.style, "solid");
  EXPECT_FALSE(a.borderBottom.present);
  EXPECT_EQ(a.numFormat, "currency");
  EXPECT_EQ(a.currencySymbol, "$");
  EXPECT_TRUE(a.currencyBefore);
  // The stored 12 is not kept; the record holds 2.
  EXPECT_EQ(a.decimals, 2);

  const CellStyleRecord& b = styles[2];
  EXPECT_TRUE(b.strike);
  EXPECT_FALSE(b.wrap);  // a present `wrap` decides
  EXPECT_EQ(b.valign, "top");
  EXPECT_EQ(b.align, "center");
  EXPECT_EQ(b.indent, 2);
  EXPECT_EQ(b.rotation, 45);
  EXPECT_EQ(b.link, "mailto:a@b.c");
  EXPECT_EQ(b.fontFamily, "Georgia");
  EXPECT_EQ(b.fontSize, 8);
  EXPECT_EQ(b.textColor, "#0563c1");
  EXPECT_EQ(b.currencySymbol, "");

  // Style 2 is the last one, so a read starting there yields one record, and a start past the end
  // yields none.
  EXPECT_EQ(readStyles(wb, 2, 3).size(), 1u);
  EXPECT_TRUE(readStyles(wb, 5, 9).empty());
}

}  // namespace
}  // namespace tavro::view
