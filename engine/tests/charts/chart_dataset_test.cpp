/*
 * Checks how a rectangle of sheet cells becomes chart data: categories, named series and, for
 * scatter charts, x values. Each case builds a small in-memory sheet, passes its reader callbacks
 * to a dataset function and compares the result as compact JSON. The cases cover the orientation,
 * header and label options, gaps in the numbers and displayed text used for labels. The last test
 * goes through the chart record itself, which selects the dataset function and its options.
 */
#include <gtest/gtest.h>

#include <map>

#include "tavro/charts/chart_dataset.hpp"
#include "tavro/model/json_text.hpp"

namespace tavro::charts {
namespace {

using model::JsonValue;
using model::Range;

// A small sheet given as JSON rows starting at A1; cells outside it are empty.
struct Grid {
  std::vector<std::vector<JsonValue>> rows;
  // Displayed text by {row, col}, for the cells whose text differs from their raw value.
  std::map<std::pair<int, int>, std::string> labels;

  explicit Grid(std::string_view json) {
    // The result is dereferenced unchecked, so the text must be valid JSON: an array of row
    // arrays, which may differ in length.
    const JsonValue parsed = *model::parseJson(json);
    for (const auto& row : parsed.asArray()) rows.push_back(row.asArray());
  }
  // The callbacks hold a pointer to this Grid and read it when called, so the Grid must outlive
  // the reader.
  CellReader reader() const {
    CellReader r;
    r.value = [this](int row, int col) {
      if (row < 0 || static_cast<std::size_t>(row) >= rows.size()) return JsonValue(nullptr);
      const auto& line = rows[static_cast<std::size_t>(row)];
      // A negative column turns into a huge unsigned number in the cast, so it fails this test and
      // reads as empty, like a column past the row's end.
      return static_cast<std::size_t>(col) < line.size() ? line[static_cast<std::size_t>(col)]
                                                         : JsonValue(nullptr);
    };
    // The label callback is set only if labels exist at this moment, so a test has to fill labels
    // before it calls reader().
    if (!labels.empty())
      r.label = [this](int row, int col) -> std::optional<std::string> {
        auto it = labels.find({row, col});
        // No entry means no displayed text for this cell, which is different from an empty text.
        if (it == labels.end()) return std::nullopt;
        return it->second;
      };
    return r;
  }
};

// Compact output makes the comparison exact: key order counts as well as the values, and a gap
// appears as null.
std::string text(const ChartDataset& d) {
  return model::writeJson(datasetToJson(d), false);
}

// Both ends are inclusive and rows come before columns: rect(0, 3, 0, 2) is A1:C4, four rows by
// three columns.
Range rect(int minRow, int maxRow, int minCol, int maxCol) {
  return {minRow, maxRow, minCol, maxCol};
}

TEST(ChartDataset, NumbersAndGaps) {
  // Text counts as a number after trimming, so " 1e3 " is 1000, and true is 1. Blank text, words,
  // error texts, "Infinity", arrays and objects are gaps and not zero, which would draw a false
  // point.
  struct Case {
    const char* json;
    std::optional<double> expected;
  } cases[] = {
      {"3.5", 3.5},
      {"\"12\"", 12},
      {"\" 1e3 \"", 1000},
      {"\"\"", std::nullopt},
      {"\"  \"", std::nullopt},
      {"null", std::nullopt},
      {"\"abc\"", std::nullopt},
      {"\"#DIV/0!\"", std::nullopt},
      {"\"Infinity\"", std::nullopt},
      {"true", 1},
      {"[1]", std::nullopt},
      {"{}", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(chartNumber(*model::parseJson(c.json)), c.expected) << c.json;
}

// The "x" and the empty last cell are there to become gaps: North reads 10, null, 30 and South 4,
// 5, null.
const char* kSales = R"([["", "North", "South"],
                         ["Jan", 10, 4],
                         ["Feb", "x", 5],
                         ["Mar", 30, ""]])";

TEST(ChartDataset, CategoryData) {
  // By default the first row names the series and the first column gives the categories; byRows
  // swaps these roles, so Feb becomes a series with null, 5. A blank header is named by the
  // series' position: " " over the second series gives "Series 2". A single column has no label
  // column to give up, so it stays the one series with categories 1, 2. Skipping an empty label
  // drops its values too: of 1, 2, 3 only the 2 beside "b" remains.
  struct Case {
    const char* name;
    const char* grid;
    Range range;
    DatasetOptions options;
    const char* expected;
  } cases[] = {
      {"headers and labels",
       kSales,
       rect(0, 3, 0, 2),
       {},
       R"({"categories":["Jan","Feb","Mar"],"series":[{"name":"North","values":[10,null,30]},)"
       R"({"name":"South","values":[4,5,null]}]})"},
      {"series in rows",
       kSales,
       rect(0, 3, 0, 2),
       {.byRows = true},
       R"({"categories":["North","South"],"series":[{"name":"Jan","values":[10,4]},)"
       R"({"name":"Feb","values":[null,5]},{"name":"Mar","values":[30,null]}]})"},
      {"no headers and no labels",
       "[[1,2],[3,4]]",
       rect(0, 1, 0, 1),
       {.firstRowHeaders = false, .firstColLabels = false},
       R"({"categories":["1","2"],"series":[{"name":"Series 1","values":[1,3]},)"
       R"({"name":"Series 2","values":[2,4]}]})"},
      {"blank header named by its count",
       R"([["", "A", " "],["r", 1, 2]])",
       rect(0, 1, 0, 2),
       {},
       R"({"categories":["r"],"series":[{"name":"A","values":[1]},{"name":"Series 2","values":[2]}]})"},
      {"range away from A1",
       R"([[0,0,0],[0,"H",7],[0,8,9]])",
       rect(1, 2, 1, 2),
       {.firstColLabels = false},
       R"({"categories":["1"],"series":[{"name":"H","values":[8]},{"name":"7","values":[9]}]})"},
      {"single column is the one series",
       R"([["Sales"],[5],[6]])",
       rect(0, 2, 0, 0),
       {},
       R"({"categories":["1","2"],"series":[{"name":"Series 1","values":[5,6]}]})"},
      {"single column without headers",
       "[[5],[6]]",
       rect(0, 1, 0, 0),
       {.firstRowHeaders = false},
       R"({"categories":["1","2"],"series":[{"name":"Series 1","values":[5,6]}]})"},
      {"single row in rows orientation",
       R"([["Q1", 3, 4]])",
       rect(0, 0, 0, 2),
       {.firstRowHeaders = false, .byRows = true},
       R"({"categories":["1","2"],"series":[{"name":"Q1","values":[3,4]}]})"},
      {"empty labels kept without skipping",
       R"([["", "A"],["", 1],["b", 2]])",
       rect(0, 2, 0, 1),
       {},
       R"({"categories":["","b"],"series":[{"name":"A","values":[1,2]}]})"},
      {"empty labels skipped",
       R"([["", "A"],["", 1],["b", 2],[" ", 3]])",
       rect(0, 3, 0, 1),
       {.skipEmptyLabels = true},
       R"({"categories":["b"],"series":[{"name":"A","values":[2]}]})"},
      {"numeric labels as text",
       R"([["", "A"],[2024, 1],[true, 2]])",
       rect(0, 2, 0, 1),
       {},
       R"({"categories":["2024","true"],"series":[{"name":"A","values":[1,2]}]})"},
      {"header row only",
       R"([["", "A", "B"]])",
       rect(0, 0, 0, 2),
       {},
       R"({"categories":[],"series":[{"name":"A","values":[]},{"name":"B","values":[]}]})"},
  };
  // A fresh sheet per case, kept in a local because the reader points into it.
  for (const auto& c : cases) {
    const Grid grid(c.grid);
    EXPECT_EQ(text(datasetFromRange(c.range, grid.reader(), c.options)), c.expected) << c.name;
  }
}

TEST(ChartDataset, LabelsUseDisplayedText) {
  // The raw header 0.5 and the raw label 45292 must not appear in the result; the displayed texts
  // replace them, while the plotted value stays the number 1.
  Grid grid(R"([["", 0.5], [45292, 1]])");
  grid.labels[{0, 1}] = "50%";
  grid.labels[{1, 0}] = "2024-01-01";
  EXPECT_EQ(text(datasetFromRange(rect(0, 1, 0, 1), grid.reader())),
            R"({"categories":["2024-01-01"],"series":[{"name":"50%","values":[1]}]})");
}

TEST(ChartDataset, ScatterData) {
  // The blank x in the last row must keep its place as a null, so that the y values 5 and 7 stay
  // paired with their own row.
  const char* xy = R"([["x", "y1", "y2"], [1, 2, "a"], [3.5, 4, 6], ["", 5, 7]])";
  // The first column is the x of every series. Swapping the axes exchanges values and xValues but
  // keeps the name y1, and the categories then follow the new x: 2, 4, 5. A range with the x
  // column alone has nothing to plot and gives no series.
  struct Case {
    const char* name;
    Range range;
    DatasetOptions options;
    const char* expected;
  } cases[] = {
      {"x column and two series",
       rect(0, 3, 0, 2),
       {},
       R"({"categories":["1","3.5",""],"series":[)"
       R"({"name":"y1","values":[2,4,5],"xValues":[1,3.5,null]},)"
       R"({"name":"y2","values":[null,6,7],"xValues":[1,3.5,null]}]})"},
      {"swapped axes",
       rect(0, 3, 0, 1),
       {.scatterSwapAxes = true},
       R"({"categories":["2","4","5"],"series":[{"name":"y1","values":[1,3.5,null],"xValues":[2,4,5]}]})"},
      {"no headers",
       rect(1, 2, 0, 1),
       {.firstRowHeaders = false},
       R"({"categories":["1","3.5"],"series":[{"name":"Series 1","values":[2,4],"xValues":[1,3.5]}]})"},
      {"x column only", rect(0, 3, 0, 0), {}, R"({"categories":[],"series":[]})"},
  };
  const Grid grid(xy);
  for (const auto& c : cases)
    EXPECT_EQ(text(scatterDatasetFromRange(c.range, grid.reader(), c.options)), c.expected)
        << c.name;
}

TEST(ChartDataset, ChartPicksReaderAndOptions) {
  const Grid grid(R"([["", "A"], ["", 1], ["b", 2]])");
  // Sheet and range stay the same for every call, so differences in the output come from the chart
  // record alone.
  const auto of = [&](std::string_view chart) {
    return text(chartDataset(*model::parseJson(chart), rect(0, 2, 0, 1), grid.reader()));
  };
  // A chart with a source table drops the row whose label is empty, so only "b" with 2 remains.
  EXPECT_EQ(of(R"({"type":"column","sourceTableId":"t1"})"),
            R"({"categories":["b"],"series":[{"name":"A","values":[2]}]})");
  // The scatter keeps both rows. Its x column holds "" and "b", neither a number, so both x values
  // are null.
  EXPECT_EQ(
      of(R"({"type":"scatter"})"),
      R"({"categories":["",""],"series":[{"name":"A","values":[1,2],"xValues":[null,null]}]})");
  // Each of the three rows is a series here. The first two have blank labels and become Series 1
  // and Series 2, and the text "A", no longer a header, is read as a value and becomes a gap.
  EXPECT_EQ(of(R"({"dataOrientation":"rows","firstRowHeaders":false})"),
            R"({"categories":["1"],"series":[{"name":"Series 1","values":[null]},)"
            R"({"name":"Series 2","values":[1]},{"name":"b","values":[2]}]})");
}

}  // namespace
}  // namespace tavro::charts
