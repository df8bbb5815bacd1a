/*
 * Loads JSON text into a WorkbookModel, writes it out again and checks what changed on the way.
 * The smaller tests feed in damaged documents and expect the loader to repair or drop the bad
 * parts instead of refusing the whole text. The last test takes a large document and requires that
 * text written once comes back unchanged from a second load and write. Checks read the written
 * JSON and not the model's own fields, so loading and saving are tested together. A model can be
 * loaded several times, and each load replaces the document before it.
 */
#include <gtest/gtest.h>

#include "tavro/model/json_text.hpp"
#include "tavro/model/workbook_model.hpp"

namespace tavro::model {
namespace {

// Returns the written document as a parsed tree, so tests can look members up by name. A failed
// load is reported with EXPECT because gtest's ASSERT macros need a void function; execution then
// goes on to serialize. Dereferencing the parse result requires that serialize produces valid
// JSON.
JsonValue loadAndWrite(std::string_view text, WorkbookModel& m) {
  auto r = m.load(text);
  EXPECT_TRUE(r.ok) << r.failure;
  return *parseJson(m.serialize(false));
}

TEST(WorkbookDocument, RefusesDataThatIsNotAWorkbook) {
  // These texts are all valid JSON, so the refusal comes from their shape: an array, an object
  // without sheets, sheets given as an object, a bare number, and null sheets. An empty sheets
  // array is different: it loads and is repaired.
  for (const char* text : {"[]", "{}", R"({"sheets":{}})", "3", R"({"sheets":null})"}) {
    // A new model for each text keeps one case from affecting the next.
    WorkbookModel m;
    auto r = m.load(text);
    EXPECT_FALSE(r.ok) << text;
    EXPECT_EQ(r.failure, kInvalidWorkbookData) << text;
  }
}

TEST(WorkbookDocument, EmptyOrHiddenSheetListsGetAVisibleActiveSheet) {
  WorkbookModel m;
  // With no sheets in the input, the loader has to create one, and the active id must point at it.
  JsonValue d = loadAndWrite(R"({"sheets":[]})", m);
  const JsonValue& sheet = d.get("sheets")->asArray()[0];
  EXPECT_EQ(sheet.get("name")->asString(), "Sheet1");
  EXPECT_EQ(d.get("activeSheetId")->asString(), sheet.get("id")->asString());

  // The assignment replaces the tree that `sheet` refers to, so that reference must not be used
  // from here on. The only sheet is hidden in the input and has to come back visible.
  d = loadAndWrite(R"({"activeSheetId":"a","sheets":[{"id":"a","hidden":true}]})", m);
  EXPECT_FALSE(d.get("sheets")->asArray()[0].get("hidden")->asBool());
  // Here the active sheet b is hidden but a is visible, so the active id moves to a. Sheet b has
  // no name and gets one from its place in the list: index 1 becomes "Sheet2".
  d = loadAndWrite(R"({"activeSheetId":"b","sheets":[{"id":"a"},{"id":"b","hidden":true}]})", m);
  EXPECT_EQ(d.get("activeSheetId")->asString(), "a");
  EXPECT_EQ(d.get("sheets")->asArray()[1].get("name")->asString(), "Sheet2");
}

TEST(WorkbookDocument, CellsAndSizesAreCheckedOnLoad) {
  WorkbookModel m;
  // A cell entry is row, column, record. The first three are dropped: row 1048576 is past the last
  // zero-based row, column 1.5 is not whole, and "x" is not a record.
  JsonValue d = loadAndWrite(R"({"sheets":[{"id":"s","cells":[
      [1048576,0,{"v":1}],[0,1.5,{"v":2}],[0,0,"x"],[2,2,{"f":"A1"}],[1,1,{"v":3,"x":[1]}]],
      "colWidths":[[0,1000],[1,96.001],[2,0],[16384,50],[3,"50"]],
      "rowHeights":[[0,0],[1,10]]}]})",
                             m);
  const JsonValue& s = d.get("sheets")->asArray()[0];
  // The surviving cells keep their input order, with row 2 before row 1, and a record member the
  // loader has no use for, such as x, is carried through.
  EXPECT_EQ(writeJson(*s.get("cells"), false), R"([[2,2,{"f":"A1"}],[1,1,{"v":3,"x":[1]}]])");
  // Width 1000 is cut to 480. The others vanish: 96.001 is as good as the default 96, 0 is no
  // width, column 16384 is out of range and "50" is a string.
  EXPECT_EQ(writeJson(*s.get("colWidths"), false), "[[0,480]]");
  // Height 0 is dropped like width 0, while 10 is raised to the minimum of 16.
  EXPECT_EQ(writeJson(*s.get("rowHeights"), false), "[[1,16]]");
}

TEST(WorkbookDocument, RuleListsDropEntriesWithoutRangeAndAreCut) {
  // The first two entries have no range. The generated ones each begin with a comma, so the joined
  // text stays a valid array.
  std::string rules = R"({"x":1},{"y":2})";
  for (int i = 0; i < 250; ++i) rules += R"(,{"range":{"minRow":1,"maxRow":2,"minCol":0,"maxCol":0}})";
  WorkbookModel m;
  JsonValue d = loadAndWrite(R"({"sheets":[{"conditionalFormats":[)" + rules + "]}]}", m);
  // There are 252 entries, 250 of them with a range. Cutting to 200 before dropping the bad ones
  // would leave 198, so this count also fixes the order of the two steps.
  EXPECT_EQ(d.get("sheets")->asArray()[0].get("conditionalFormats")->asArray().size(), 200u);
}

TEST(WorkbookDocument, CrossReferencesAreRepaired) {
  WorkbookModel m;
  // Each reference here is either sound or broken in one way: "gone", "t0" and "nope" name nothing
  // in the document, while t1 and p1 exist and carry ranges that must win over those stored in the
  // charts.
  JsonValue d = loadAndWrite(R"({"sheets":[{"id":"s","charts":[
      {"id":"c1","sourceSheetId":"gone","sourceTableId":"t0",
       "sourceRange":{"minRow":0,"maxRow":3,"minCol":0,"maxCol":1}},
      {"id":"c2","sourceTableId":"t1","sourceRange":{"minRow":0,"maxRow":1,"minCol":0,"maxCol":1},
       "seriesSourceRefs":[{"val":{"sheetId":"gone","range":{"minRow":0,"maxRow":1,"minCol":0,"maxCol":0}}}]},
      {"id":"c3","sourcePivotId":"p1","sourceRange":{"minRow":0,"maxRow":1,"minCol":0,"maxCol":1}},
      {"id":"dropped"}],
    "tables":[{"id":"t1","range":{"minRow":5,"maxRow":9,"minCol":0,"maxCol":2},"showTotals":true,"style":"pink"}],
    "pivots":[{"id":"p1","sourceSheetId":"gone","sourceRange":{"minRow":0,"maxRow":4,"minCol":0,"maxCol":1},
      "destination":{"row":8,"col":0},"values":[{"field":1}],
      "outputRange":{"minRow":8,"maxRow":10,"minCol":0,"maxCol":1}}],
    "pivotControls":[{"field":0,"pivotIds":["p1","nope"]},{"field":0,"pivotIds":["nope"]}]}],
    "namedRanges":[{"name":"a","scope":"worksheet","scopeSheetId":"gone","formula":"=A1"},
                   {"name":"b","formula":"  =A1"},{"name":"c","formula":"A1"},{"formula":"=1"}]})",
                             m);
  const JsonValue& s = d.get("sheets")->asArray()[0];
  const auto& charts = s.get("charts")->asArray();
  // The fourth chart has no source range and is dropped. ASSERT stops the test here, because the
  // lines below index into the array.
  ASSERT_EQ(charts.size(), 3u);
  EXPECT_EQ(charts[0].get("sourceSheetId")->asString(), "s");
  EXPECT_FALSE(charts[0].get("sourceTableId"));  // the table is gone: link removed, range kept
  EXPECT_EQ(charts[0].get("sourceRange")->get("maxRow")->asNumber(), 3);
  // A live table link replaces the chart's stored range with the table's own. The table covers
  // rows 5 to 9 and shows totals, so its last row is left out and the chart gets rows 5 to 8, with
  // columns 0 to 2.
  EXPECT_EQ(writeJson(*charts[1].get("sourceRange"), false), R"({"minRow":5,"maxRow":8,"minCol":0,"maxCol":2})");
  // The single series reference names an unknown sheet. With nothing left in the list, the member
  // itself is removed.
  EXPECT_FALSE(charts[1].get("seriesSourceRefs"));
  // Chart c3 takes the output range of pivot p1, which starts at row 8, in place of its stored row
  // 0.
  EXPECT_EQ(charts[2].get("sourceRange")->get("minRow")->asNumber(), 8);
  // An unknown table style falls back to green.
  EXPECT_EQ(s.get("tables")->asArray()[0].get("style")->asString(), "green");
  EXPECT_EQ(s.get("pivots")->asArray()[0].get("sourceSheetId")->asString(), "s");
  // The second control lists only an unknown pivot and is dropped as a whole; the first merely
  // loses its bad id.
  ASSERT_EQ(s.get("pivotControls")->asArray().size(), 1u);
  EXPECT_EQ(writeJson(*s.get("pivotControls")->asArray()[0].get("pivotIds"), false), R"(["p1"])");
  const auto& names = d.get("namedRanges")->asArray();
  // The fourth entry has a formula but no name, so it is dropped too.
  ASSERT_EQ(names.size(), 1u);  // a: scope sheet unknown; c: no formula and no range
  // Leading spaces do not stop the text from counting as a formula, and they are kept as written.
  EXPECT_EQ(names[0].get("formula")->asString(), "  =A1");
}

// A document with every kind of record; reading and writing it again must give the same text.
constexpr const char* kRichDocument = R"doc({
  "schema": "tavro.calculate.workbook", "formatVersion": 1, "app": "Tavro Calculate",
  "title": "Rich", "properties": {"author": "Ana", "subject": "s", "description": "d",
  "keywords": "k", "category": "c", "protectStructure": true},
  "createdAt": "2024-01-01T00:00:00.000Z", "modifiedAt": "2024-01-02T00:00:00.000Z",
  "activeSheetId": "s2",
  "sheets": [
    {"id": "s1", "name": "Data", "protected": true, "protection": {"formatCells": true},
     "tabColor": "#AABBCC", "showGridlines": false, "pageLayout": {"orientation": "landscape",
     "printArea": {"minRow": 0, "maxRow": 9, "minCol": 0, "maxCol": 3}, "rowBreaks": [20, 10, 10, 0]},
     "cells": [[0, 0, {"v": "Month"}], [0, 1, {"v": "Sales", "s": {"bold": true}}],
       [1, 0, {"v": "Jan"}], [1, 1, {"v": 0.1}], [2, 1, {"f": "=B2*2", "v": 0.2}],
       [3, 1, {"v": true}], [4, 4, {"s": {"fill": "#ffeeee"}}], [5, 5, {"v": null, "note": 1}]],
     "colWidths": [[3, 120], [1, 60]], "rowHeights": [[2, 30]], "hiddenCols": [7, 5],
     "hiddenRows": [9], "filteredRows": [11], "merges": [{"minRow": 6, "maxRow": 7, "minCol": 0, "maxCol": 1}],
     "freeze": {"rows": 1, "cols": 0},
     "autoFilter": {"range": {"minRow": 0, "maxRow": 3, "minCol": 0, "maxCol": 1}, "criteria": {"1": {"values": ["Jan"]}}},
     "conditionalFormats": [{"id": "cf1", "range": {"minRow": 1, "maxRow": 3, "minCol": 1, "maxCol": 1}, "type": "greaterThan", "value": 1}],
     "dataValidations": [{"range": {"minRow": 1, "maxRow": 3, "minCol": 0, "maxCol": 0}, "type": "list", "source": "a,b"}],
     "tables": [{"id": "t1", "name": "Sales", "range": {"minRow": 0, "maxRow": 3, "minCol": 0, "maxCol": 1},
       "style": "blue", "totals": {"1": {"function": "sum"}}, "calculatedColumns": {"1": {"formula": "=1", "sourceRow": 1, "exceptions": [2, "x"]}}}],
     "charts": [{"id": "c1", "type": "combo", "title": "Sales", "sourceTableId": "t1", "seriesColors": ["#ABCDEF", "red"],
       "pointLabelOverrides": {"0:1": "peak", "01:3": "no"}, "sourceRange": {"minRow": 0, "maxRow": 3, "minCol": 0, "maxCol": 1},
       "seriesSourceRefs": [{"tx": {"sheetId": "s1", "range": {"minRow": 0, "maxRow": 0, "minCol": 1, "maxCol": 1}}}],
       "anchor": {"row": 5, "col": 3, "offsetX": 4}}],
     "sparklines": [{"id": "sp1", "type": "column", "sameScale": true, "items": [{"location": {"row": 1, "col": 3},
       "sourceRange": {"minRow": 1, "maxRow": 1, "minCol": 0, "maxCol": 2}}],
       "dateAxis": true, "dateRange": {"minRow": 0, "maxRow": 0, "minCol": 0, "maxCol": 2}, "seriesColor": "#FF0000"}],
     "pivots": [{"id": "p1", "name": "P", "sourceRange": {"minRow": 0, "maxRow": 3, "minCol": 0, "maxCol": 1},
       "destination": {"row": 12, "col": 0}, "rows": [0, 0], "values": [{"field": 1, "aggregate": "max"}],
       "filters": [{"field": 0, "allowed": ["Jan"]}], "outputRange": {"minRow": 12, "maxRow": 14, "minCol": 0, "maxCol": 1}}],
     "pivotControls": [{"id": "sl1", "type": "slicer", "caption": "Month", "pivotIds": ["p1"], "field": 0, "selected": ["Jan"]},
       {"type": "timeline", "pivotIds": ["p1"], "field": 0, "level": "days", "id": "tl1"}],
     "objects": [{"id": "o1", "type": "shape", "shape": "oval", "anchor": {"row": 2, "col": 2}, "width": 0}],
     "comments": [{"id": "cm1", "row": 1, "col": 1, "text": "check", "author": "Ana",
       "createdAt": "2024-01-01T00:00:00.000Z", "updatedAt": "2024-01-01T00:00:00.000Z", "resolved": false}],
     "rowGroups": [{"id": "rg1", "start": 1, "end": 3, "collapsed": true}], "colGroups": [{"start": 4, "end": 2}],
     "solverModel": {"objective": {"row": 2, "col": 1}, "variables": {"minRow": 1, "maxRow": 1, "minCol": 1, "maxCol": 1},
       "mode": "min", "constraints": [{"relation": "<=", "lhs": {"row": 1, "col": 1}, "rhs": {"kind": "number", "value": 10}},
       {"relation": "int", "range": {"minRow": 1, "maxRow": 1, "minCol": 1, "maxCol": 1}}, {"relation": "??"}]},
     "scenarios": [{"id": "sc1", "name": " Best ", "inputs": [{"ref": {"row": 1, "col": 1}, "value": 5}]},
       {"id": "sc2", "name": "best", "inputs": [{"ref": {"row": 1, "col": 1}, "value": 6}]}]},
    {"id": "s2", "name": "Summary", "cells": [[0, 0, {"f": "=SUM(Data!B2:B4)"}]]}
  ],
  "namedRanges": [{"id": "n1", "name": "Total", "sheetId": "s1", "scope": "worksheet", "formula": "=Data!$B$5"},
    {"id": "n2", "name": "Area", "sheetId": "s2", "range": {"minRow": 0, "maxRow": 1, "minCol": 0, "maxCol": 1}}]
})doc";

TEST(WorkbookDocument, RichDocumentRoundTripsByteForByte) {
  WorkbookModel m;
  // The literal uses the doc delimiter because its SUM formula contains a parenthesis followed by
  // a quote, which would end a plain raw string.
  ASSERT_TRUE(m.load(kRichDocument).ok);
  // The first output is the reference, not the input, since loading normalises colours, row breaks
  // and lists. From then on nothing may change.
  const std::string once = m.serialize(true);
  WorkbookModel again;
  ASSERT_TRUE(again.load(once).ok);
  EXPECT_EQ(again.serialize(true), once);
  EXPECT_EQ(writeJson(again.toJSON(), true), once);
  // The compact form must hold the same members in the same order as the indented one, so parsing
  // the indented text and writing it compactly has to match.
  EXPECT_EQ(again.serialize(false), writeJson(*parseJson(once), false));

  JsonValue d = *parseJson(once);
  const JsonValue& s = d.get("sheets")->asArray()[0];
  EXPECT_EQ(s.get("tabColor")->asString(), "#aabbcc");
  // The input 20, 10, 10, 0 is sorted, the duplicate is removed and 0 is dropped.
  EXPECT_EQ(writeJson(*s.get("pageLayout")->get("rowBreaks"), false), "[10,20]");
  EXPECT_EQ(s.get("scenarios")->asArray().size(), 1u);  // the second has the same name
  // Names are trimmed before they are compared, and case is ignored: " Best " becomes "Best" and
  // then clashes with "best".
  EXPECT_EQ(s.get("scenarios")->asArray()[0].get("name")->asString(), "Best");
  // A width of 0 is replaced by 180 and the object is kept.
  EXPECT_EQ(s.get("objects")->asArray()[0].get("width")->asNumber(), 180);
  // The group runs from 4 to 2, so it is dropped, yet the empty array is still written.
  EXPECT_EQ(s.get("colGroups")->asArray().size(), 0u);
  // The constraint with the unknown relation is dropped; the other two stay.
  EXPECT_EQ(s.get("solverModel")->get("constraints")->asArray().size(), 2u);
  EXPECT_EQ(writeJson(*s.get("charts")->asArray()[0].get("seriesColors"), false), R"(["#abcdef"])");
  // The key "01:3" is rejected for its leading zero, so one point cannot be addressed by two
  // different keys.
  EXPECT_EQ(writeJson(*s.get("charts")->asArray()[0].get("pointLabelOverrides"), false), R"({"0:1":"peak"})");
  // A sheet loaded without scenarios is written without that member, not with an empty list.
  EXPECT_FALSE(d.get("sheets")->asArray()[1].get("scenarios"));
  // Index 4 is the fifth cell in input order. A formula cell keeps its stored value beside the
  // formula.
  EXPECT_EQ(writeJson(s.get("cells")->asArray()[4], false), R"([2,1,{"f":"=B2*2","v":0.2}])");
}

}  // namespace
}  // namespace tavro::model
