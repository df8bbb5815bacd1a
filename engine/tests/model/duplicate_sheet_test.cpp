/*
 * Loads one workbook whose source sheet holds a sample of linked features, duplicates that sheet
 * and compares the copy with the source. Plain settings must match, records such as tables,
 * pivots, charts and comments must get fresh ids, and links between them must lead to the copied
 * records. The JSON text drives the expectations: its ids, names and positions are repeated in the
 * checks, so a change there has to be carried into the tests. DupFixture does the load and the
 * duplication, and most tests start from it.
 */
#include <gtest/gtest.h>

#include "tavro/model/json_text.hpp"
#include "tavro/model/workbook_model.hpp"

namespace tavro::model {
namespace {

// A source sheet with one of every linked feature, next to another sheet its chart reads.
constexpr const char* kBook = R"json({"sheets":[
  {"id":"sheet-src","name":"Data","hidden":true,"tabColor":"#112233",
   "cells":[[0,0,{"v":1}],[1,0,{"f":"=SUM(Sales[Amount])"
}]],
   "colWidths":{"2":120},"hiddenRows":[4],"filteredRows":[6],"merges":[{"minRow":8,"maxRow":8,"minCol":0,"maxCol":1}],
   "freeze":{"rows":1,"cols":0},
   "autoFilter":{"range":{"minRow":0,"maxRow":5,"minCol":0,"maxCol":1},"criteria":{}},
   "conditionalFormats":[{"id":"cf-1","range":{"minRow":0,"maxRow":3,"minCol":0,"maxCol":0},"type":"greater","value":"1"}],
   "tables":[{"id":"table-1","name":"Sales","range":{"minRow":10,"maxRow":14,"minCol":0,"maxCol":1},
              "calculatedColumns":{"1":{"formula":"=Sales2[@Amount]+SUM(Sales[Amount])","exceptions":[]}}},
             {"id":"table-2","name":"Sales2","range":{"minRow":30,"maxRow":34,"minCol":0,"maxCol":1}}],
   "pivots":[{"id":"pivot-1","sourceRange":{"minRow":10,"maxRow":14,"minCol":0,"maxCol":1},
              "destination":{"row":20,"col":0},"values":[{"field":1}],
              "outputRange":{"minRow":20,"maxRow":23,"minCol":0,"maxCol":1}}],
   "pivotControls":[{"id":"slicer-1","type":"slicer","pivotIds":["pivot-1"],"field":0}],
   "charts":[
     {"id":"chart-t","type":"column","sourceSheetId":"sheet-src","sourceTableId":"table-1",
      "sourceRange":{"minRow":10,"maxRow":14,"minCol":0,"maxCol":1}},
     {"id":"chart-p","type":"column","sourcePivotId":"pivot-1","sourceRange":{"minRow":20,"maxRow":23,"minCol":0,"maxCol":1}},
     {"id":"chart-o","type":"line","sourceSheetId":"sheet-other","sourceRange":{"minRow":0,"maxRow":3,"minCol":0,"maxCol":1}},
     {"id":"chart-s","type":"line","sourceRange":{"minRow":0,"maxRow":3,"minCol":0,"maxCol":1}}],
   "sparklines":[{"id":"sparkline-1","items":[
      {"location":{"row":0,"col":5},"sourceRange":{"minRow":0,"maxRow":0,"minCol":0,"maxCol":4}},
      {"location":{"row":1,"col":5},"sourceSheetId":"sheet-other","sourceRange":{"minRow":0,"maxRow":0,"minCol":0,"maxCol":4}}],
      "dateRange":{"minRow":9,"maxRow":9,"minCol":0,"maxCol":4}}],
   "objects":[{"id":"object-1","type":"shape"}],
   "comments":[{"id":"comment-1","row":0,"col":0,"text":"c"}],
   "rowGroups":[{"id":"rowgroup-1","start":2,"end":3}],
   "scenarios":[{"id":"scenario-1","name":"Best","inputs":[{"ref":{"row":0,"col":0},"value":2}]}],
   "solverModel":{
  "objective" : {"row" : 0, "col" : 0}, "variables" : {
    "minRow" : 1, "maxRow" : 1, "minCol" : 0, "maxCol" : 0
  }
}
},
  {"id":"sheet-other","name":"Other"}]
})json";

// The accessors look the sheet up on each call instead of storing a reference, so a test may
// change the model in between and still read current data.
struct DupFixture {
  WorkbookModel m;
  std::string copyId;
  DupFixture() {
    // EXPECT is used because the fatal ASSERT macros return from the enclosing function with a
    // value, which a constructor does not allow. A failed load is therefore recorded and
    // construction goes on.
    EXPECT_TRUE(m.load(kBook).ok);
    copyId = m.duplicateSheet("sheet-src");
  }
  const Sheet& copy() const { return *m.sheetById(copyId); }
  const SheetFeatures& cf() const { return *copy().features; }
  const SheetFeatures& sf() const { return *m.sheetById("sheet-src")->features; }
  const JsonValue& chart(std::size_t i) const { return cf().charts[i]; }
};

TEST(DuplicateSheet, PlacesAnActiveVisibleCopyAfterTheSource) {
  DupFixture f;
  ASSERT_FALSE(f.copyId.empty());
  EXPECT_EQ(f.m.sheetIds(), (std::vector<std::string>{"sheet-src", f.copyId, "sheet-other"}));
  EXPECT_EQ(f.copy().name, "Data Copy");
  EXPECT_EQ(f.m.activeSheetId(), f.copyId);
  // The source is loaded with hidden set to true. The copy has to drop that flag because it also
  // becomes the active sheet.
  EXPECT_FALSE(f.cf().hidden);
  // "Data Copy" is taken by the fixture's copy, so duplicating the same source again moves on to
  // the suffix 2.
  EXPECT_EQ(f.m.sheetById(f.m.duplicateSheet("sheet-src"))->name, "Data Copy 2");
  // An unknown source id gives an empty string in place of a new sheet id.
  EXPECT_TRUE(f.m.duplicateSheet("sheet-none").empty());
}

TEST(DuplicateSheet, CopiesContentAndSettings) {
  DupFixture f;
  EXPECT_EQ(f.m.getCell(f.copyId, 0, 0), f.m.getCell("sheet-src", 0, 0));
  EXPECT_EQ(f.cf().colWidths, f.sf().colWidths);
  EXPECT_EQ(f.cf().hiddenRows, f.sf().hiddenRows);
  EXPECT_EQ(f.cf().filteredRows, f.sf().filteredRows);
  EXPECT_EQ(f.cf().merges, f.sf().merges);
  EXPECT_EQ(f.cf().freezeRows, 1);
  EXPECT_EQ(f.cf().autoFilter, f.sf().autoFilter);
  EXPECT_EQ(f.cf().conditionalFormats, f.sf().conditionalFormats);
  EXPECT_EQ(f.cf().rowGroups, f.sf().rowGroups);
  EXPECT_EQ(f.cf().tabColor, "#112233");
  EXPECT_EQ(f.cf().pageLayout, f.sf().pageLayout);
  EXPECT_EQ(f.cf().solverModel, f.sf().solverModel);
  EXPECT_EQ(f.cf().scenarios, f.sf().scenarios);  // scenarios keep their ids
  // The copy's formulas name the copied tables; a new name never renames a second time.
  EXPECT_EQ(*f.m.getCell(f.copyId, 1, 0)->get("f"), JsonValue("=SUM(Sales3[Amount])"));
  EXPECT_EQ(*f.m.getCell("sheet-src", 1, 0)->get("f"), JsonValue("=SUM(Sales[Amount])"));
  // Sales becomes Sales3 because Sales2 is taken, and Sales2 becomes Sales22. This formula holds
  // both names, so it shows that whole names are matched: replacing Sales as a mere prefix would
  // turn Sales2 into Sales32.
  EXPECT_EQ(f.cf().tables[0].get("calculatedColumns")->get("1")->get("formula")->asString(),
            "=Sales22[@Amount]+SUM(Sales3[Amount])");
  // Writing the copy leaves the source alone.
  ASSERT_TRUE(f.m.setRaw(f.copyId, 0, 0, JsonValue("9")));
  EXPECT_EQ(*f.m.getCell("sheet-src", 0, 0)->get("v"), JsonValue(1));
}

TEST(DuplicateSheet, RecordsGetNewIdsAndLinksFollowTheCopies) {
  DupFixture f;
  const auto idOf = [](const JsonValue& r) { return r.get("id")->asString(); };
  const auto field = [](const JsonValue& r, const char* k) {
    const JsonValue* v = r.get(k);
    return v && v->isString() ? v->asString() : std::string("<none>");
  };
  const JsonValue& table = f.cf().tables[0];
  EXPECT_NE(idOf(table), "table-1");
  EXPECT_EQ(table.get("name")->asString(), "Sales3");
  EXPECT_EQ(f.cf().tables[1].get("name")->asString(), "Sales22");
  const std::string pivot = idOf(f.cf().pivots[0]);
  EXPECT_NE(pivot, "pivot-1");
  ASSERT_EQ(f.cf().pivotControls.size(), 1u);
  EXPECT_NE(idOf(f.cf().pivotControls[0]), "slicer-1");
  // Comparing the whole list as text also proves that the old pivot id is gone, not just that the
  // new one was added.
  EXPECT_EQ(writeJson(*f.cf().pivotControls[0].get("pivotIds"), false), "[\"" + pivot + "\"]");

  struct ChartCase {
    std::size_t index;
    std::string sourceSheet, table, pivot;
  };
  // A chart tied to a table or pivot moves to the copy along with it. Charts 2 and 3 have a bare
  // range and keep reading the sheet they read before. Chart 3 names no sheet in the JSON, yet its
  // copy must name sheet-src, or the range would be taken as one on the copy.
  const ChartCase charts[] = {
      {0, f.copyId, idOf(table), "<none>"},
      {1, f.copyId, "<none>", pivot},  // follows the copied pivot's output
      {2, "sheet-other", "<none>", "<none>"},
      {3, "sheet-src", "<none>", "<none>"},  // reads the source sheet still
  };
  for (const auto& c : charts) {
    const JsonValue& chart = f.chart(c.index);
    EXPECT_NE(idOf(chart), idOf(f.sf().charts[c.index])) << c.index;
    EXPECT_EQ(field(chart, "sourceSheetId"), c.sourceSheet) << c.index;
    EXPECT_EQ(field(chart, "sourceTableId"), c.table) << c.index;
    EXPECT_EQ(field(chart, "sourcePivotId"), c.pivot) << c.index;
  }

  const JsonValue& group = f.cf().sparklines[0];
  EXPECT_NE(idOf(group), "sparkline-1");
  // Sparklines differ from bare chart ranges here: item 0 read its own sheet, so its copy reads
  // the new sheet. Item 1 names sheet-other and stays there.
  EXPECT_EQ(group.get("items")->asArray()[0].get("sourceSheetId")->asString(), f.copyId);
  EXPECT_EQ(group.get("items")->asArray()[1].get("sourceSheetId")->asString(), "sheet-other");
  EXPECT_EQ(group.get("dateSheetId")->asString(), f.copyId);
  EXPECT_NE(idOf(f.cf().objects[0]), "object-1");
  EXPECT_NE(idOf(f.cf().comments[0]), "comment-1");

  // The copy survives a save and reload unchanged.
  WorkbookModel again;
  ASSERT_TRUE(again.load(f.m.serialize()).ok);
  // Comparing the complete feature set exposes ids, links or settings in the copy that loading
  // would drop or rewrite.
  EXPECT_EQ(*again.sheetById(f.copyId)->features, f.cf());
}

// The control's one pivot id matches no pivot on the sheet. The check looks at the copy alone, so
// it holds whether loading or duplicating drops the control.
TEST(DuplicateSheet, ControlsWithoutPivotsAreNotCopied) {
  WorkbookModel m;
  ASSERT_TRUE(m.load(R"({"sheets":[{"id":"sheet-a","name":"A",
      "pivotControls":[{"id":"slicer-1","pivotIds":["pivot-gone"],"field":0}]}]})")
                  .ok);
  const std::string copy = m.duplicateSheet("sheet-a");
  EXPECT_TRUE(m.sheetById(copy)->features->pivotControls.empty());
}

}  // namespace
}  // namespace tavro::model
