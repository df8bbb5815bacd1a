/*
 * Checks the life of tables: creation and naming, totals, calculated columns, column renames,
 * structural edits, moves, sheet copies and removal. Most tests start from a Fixture, whose
 * sales() fills A1:C4 and returns the id that later calls need to find the table. Table edits
 * write into ordinary cells, so results are read both from the table object and from the cells.
 * Steps within a test depend on the state left by the steps before them.
 */
#include <gtest/gtest.h>

#include "tavro/model/json_text.hpp"
#include "tavro/model/workbook_model.hpp"

namespace tavro::model {
namespace {

std::string formulaAt(const WorkbookModel& m, const std::string& sheet, int row, int col) {
  const auto cell = m.getCell(sheet, row, col);
  const JsonValue* f = cell ? cell->get("f") : nullptr;
  return f && f->isString() ? f->asString() : std::string("<none>");
}

// Gives the value as compact JSON, so text comes back with its quotes and the number 1 differs
// from the string "1".
std::string valueText(const WorkbookModel& m, const std::string& sheet, int row, int col) {
  const auto cell = m.getCell(sheet, row, col);
  const JsonValue* v = cell ? cell->get("v") : nullptr;
  return v ? writeJson(*v, false) : std::string("<none>");
}

// Needs a table that was really created: the id is dereferenced without a check.
std::string idOf(const JsonValue& table) {
  return table.get("id")->asString();
}

// The model must stay declared before the sheet id, because members are initialized in declaration
// order and the id is read from the model.
struct Fixture {
  WorkbookModel m;
  std::string s = m.sheetIds()[0];
  // Sales over A1:C4: Item, Amount, Qty with numbers in Amount.
  std::string sales() {
    m.setRaw(s, 0, 0, JsonValue("Item"));
    m.setRaw(s, 0, 1, JsonValue("Amount"));
    m.setRaw(s, 0, 2, JsonValue("Qty"));
    // The loop row counts from zero and formula text from one, so row 1 gets 10 in B2 and the
    // formula =B2 in C2.
    for (int r = 1; r <= 3; ++r) {
      m.setRaw(s, r, 0, JsonValue("x" + std::to_string(r)));
      m.setRaw(s, r, 1, JsonValue(r * 10));
      m.setRaw(s, r, 2, JsonValue("=B" + std::to_string(r + 1)));
    }
    return idOf(m.addTable(s, Range{0, 3, 0, 2}, makeObject({{"name", "Sales"}})));
  }
};

TEST(Tables, CreationRefusesAndCleansHeaders) {
  Fixture f;
  // A range of one row would be a header without data and is refused.
  EXPECT_TRUE(f.m.addTable(f.s, Range{0, 0, 0, 2}, JsonObject{}).isNull());
  f.m.setRaw(f.s, 0, 0, JsonValue("Name"));
  // Headers must differ without regard to case, so "name" after "Name" becomes "name_2". The third
  // header cell is blank and is named after its position, "Column3".
  f.m.setRaw(f.s, 0, 1, JsonValue("name"));
  const JsonValue t = f.m.addTable(f.s, Range{0, 4, 0, 2}, JsonObject{});
  ASSERT_FALSE(t.isNull());
  EXPECT_EQ(t.get("name")->asString(), "Table1");
  EXPECT_EQ(valueText(f.m, f.s, 0, 1), "\"name_2\"");
  EXPECT_EQ(valueText(f.m, f.s, 0, 2), "\"Column3\"");
  EXPECT_TRUE(f.m.addTable(f.s, Range{4, 6, 2, 3}, JsonObject{}).isNull());  // overlaps
}

TEST(Tables, UniqueNames) {
  Fixture f;
  // A table name cannot start with a digit or contain a space: the first gets an underscore in
  // front, the second is replaced by one. The same request again gets the number 2.
  const JsonValue a = f.m.addTable(f.s, Range{0, 2, 0, 1}, makeObject({{"name", "2024 Sales"}}));
  const JsonValue b = f.m.addTable(f.s, Range{5, 7, 0, 1}, makeObject({{"name", "2024 Sales"}}));
  EXPECT_EQ(a.get("name")->asString(), "_2024_Sales");
  EXPECT_EQ(b.get("name")->asString(), "_2024_Sales2");
  EXPECT_EQ(f.m.uniqueTableName("  "), "Table");
  // The match ignores case but the requested spelling is kept. The plain name and the one ending
  // in 2 are taken, so the number is 3.
  EXPECT_EQ(f.m.uniqueTableName("_2024_SALES"), "_2024_SALES3");
  // Unlike creation, a rename does not adjust a name that is taken or blank; it refuses it.
  EXPECT_FALSE(f.m.renameTable(f.s, idOf(b), "_2024_sales"));
  EXPECT_FALSE(f.m.renameTable(f.s, idOf(b), "  "));
}

TEST(Tables, TotalsRow) {
  Fixture f;
  const std::string id = f.sales();
  // The totals go into row 4, directly below the data. The first column gets the label, and the
  // numeric column a SUBTOTAL with function 109, a sum that skips hidden rows.
  ASSERT_TRUE(f.m.setTableTotals(f.s, id, true, nullptr));
  EXPECT_EQ(valueText(f.m, f.s, 4, 0), "\"Total\"");
  EXPECT_EQ(formulaAt(f.m, f.s, 4, 1), "=SUBTOTAL(109,Sales[Amount])");
  EXPECT_EQ(f.m.getCell(f.s, 4, 2), std::nullopt);  // Qty holds formulas only
  // The data range leaves out both the header in row 0 and the new totals in row 4.
  EXPECT_EQ(*WorkbookModel::tableDataRange(f.m.tableById(f.s, id)), (Range{1, 3, 0, 2}));
  ASSERT_TRUE(f.m.setTableTotals(f.s, id, false, nullptr));
  EXPECT_EQ(f.m.getCell(f.s, 4, 1), std::nullopt);
  // A value below the table or the sheet's last row refuses totals.
  f.m.setRaw(f.s, 4, 1, JsonValue(1));
  EXPECT_FALSE(f.m.setTableTotals(f.s, id, true, nullptr));
  // This table ends in the last row of the sheet, so there is no row left for totals.
  const JsonValue last = f.m.addTable(f.s, Range{MAX_ROWS - 2, MAX_ROWS - 1, 5, 6}, JsonObject{});
  EXPECT_FALSE(f.m.setTableTotals(f.s, idOf(last), true, nullptr));
}

TEST(Tables, CalculatedColumnsAndExceptions) {
  Fixture f;
  const std::string id = f.sales();
  // The last argument is the row the formula is written for. A structured reference reads the same
  // in each row, so all three cells get identical text.
  ASSERT_TRUE(f.m.setCalculatedColumnFormula(f.s, id, 2, "=[@Amount]*2", 2));
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(formulaAt(f.m, f.s, r, 2), "=[@Amount]*2");
  // A plain reference is relative to that row: =B2*2 given for row 1 becomes =B4*2 in row 3.
  ASSERT_TRUE(f.m.setCalculatedColumnFormula(f.s, id, 2, "=B2*2", 1));
  EXPECT_EQ(formulaAt(f.m, f.s, 3, 2), "=B4*2");
  EXPECT_FALSE(f.m.setCalculatedColumnFormula(f.s, id, 2, "B2*2", 1));
  EXPECT_FALSE(f.m.setCalculatedColumnFormula(f.s, id, 2, "=B2", 0));  // header is no data row

  // The offset counts from the table's top row, header included. The table starts at row 0 here,
  // so row and offset are both 2.
  ASSERT_TRUE(f.m.setCalculatedColumnException(f.s, id, 2, 2, JsonValue(99)));
  EXPECT_EQ(writeJson(f.m.calculatedColumnExceptionCells(f.s, id), false),
            R"([{"row":2,"col":2,"offset":2}])");
  // This is exactly what the column formula gives for row 2, so the cell stops being an exception.
  ASSERT_TRUE(f.m.setCalculatedColumnException(f.s, id, 2, 2, JsonValue("=B3*2")));
  EXPECT_EQ(writeJson(f.m.calculatedColumnExceptionCells(f.s, id), false), "[]");
  ASSERT_TRUE(f.m.setCalculatedColumnException(f.s, id, 2, 3, JsonValue("x")));
  // Returns how many cells were reset, here only row 3, which gets its shifted column formula
  // back.
  EXPECT_EQ(f.m.resetCalculatedColumnExceptions(f.s, id, std::nullopt), 1);
  EXPECT_EQ(formulaAt(f.m, f.s, 3, 2), "=B4*2");

  // A row typed under the table joins it and is filled.
  ASSERT_FALSE(f.m.expandTableForNewRow(f.s, 4, 0).isNull());
  EXPECT_EQ(formulaAt(f.m, f.s, 4, 2), "=B5*2");
}

TEST(Tables, ColumnRenameRewritesEverySheetAndOnlyLocalRowsInside) {
  Fixture f;
  const std::string id = f.sales();
  const std::string other = f.m.addSheet("Other");
  // A reference that names the table is rewritten from any sheet. [@Amount] names no table and has
  // no meaning tied to Sales outside it, so it stays.
  f.m.setRaw(other, 0, 0, JsonValue("=SUM(Sales[Amount])+[@Amount]"));
  f.m.setRaw(f.s, 1, 2, JsonValue("=[@Amount]+1"));
  // On the same sheet but below the table, so this local reference must stay as well.
  f.m.setRaw(f.s, 8, 0, JsonValue("=[@Amount]"));
  // "Qty" belongs to the third column, so the name actually given is returned. The formulas follow
  // this rename first and the next one after it.
  EXPECT_EQ(f.m.renameTableColumn(f.s, id, 1, "Qty"), std::optional<std::string>("Qty_2"));
  // The surrounding spaces are trimmed and the bracket, which would end a structured reference,
  // becomes an underscore.
  ASSERT_EQ(f.m.renameTableColumn(f.s, id, 1, " Net] "), std::optional<std::string>("Net_"));
  EXPECT_EQ(formulaAt(f.m, other, 0, 0), "=SUM(Sales[Net_])+[@Amount]");
  EXPECT_EQ(formulaAt(f.m, f.s, 1, 2), "=[@Net_]+1");
  EXPECT_EQ(formulaAt(f.m, f.s, 8, 0), "=[@Amount]");
  EXPECT_EQ(f.m.renameTableColumn(f.s, id, 7, "x"), std::nullopt);
}

TEST(Tables, StructuralEditsReshapeTables) {
  Fixture f;
  const std::string id = f.sales();
  ASSERT_TRUE(f.m.setCalculatedColumnFormula(f.s, id, 2, "=B2*2", 1));
  ASSERT_TRUE(f.m.setCalculatedColumnException(f.s, id, 2, 3, JsonValue(5)));
  // The new row falls inside the table, so its range grows from rows 0 to 3 to rows 0 to 4, and
  // the exception in row 3 moves to row 4.
  ASSERT_TRUE(f.m.insertRows(f.s, 2, 1));
  JsonValue t = f.m.tableById(f.s, id);
  EXPECT_EQ(normalizeRange(*t.get("range")), (Range{0, 4, 0, 2}));
  // The inserted row is filled from the template; the exception moved with its row.
  EXPECT_EQ(formulaAt(f.m, f.s, 2, 2), "=B3*2");
  EXPECT_EQ(writeJson(*t.get("calculatedColumns")->get("2")->get("exceptions"), false), "[4]");
  // Calculated columns are keyed by their position in the table, so the entry under 2 must move to
  // 1 when the first column goes.
  ASSERT_TRUE(f.m.deleteCols(f.s, 0, 1));
  t = f.m.tableById(f.s, id);
  EXPECT_EQ(normalizeRange(*t.get("range")), (Range{0, 4, 0, 1}));
  EXPECT_TRUE(t.get("calculatedColumns")->get("1"));
  // These are all the rows the table has left, header included, so the table itself is removed.
  ASSERT_TRUE(f.m.deleteRows(f.s, 0, 5));
  EXPECT_TRUE(f.m.tableById(f.s, id).isNull());
}

TEST(Tables, TransposeNeedsUniqueFirstColumnAndNoReferences) {
  Fixture f;
  const std::string id = f.sales();
  EXPECT_TRUE(f.m.canTransposeTable(f.s, id));
  // A formula that names the table, in any letter case, blocks transposing.
  f.m.setRaw(f.s, 9, 9, JsonValue("=COUNTA(sales[Item])"));
  EXPECT_FALSE(f.m.canTransposeTable(f.s, id));
  // Clears that formula again, so the next refusal can only come from the duplicate in the first
  // column.
  f.m.setRaw(f.s, 9, 9, JsonValue(nullptr));
  f.m.setRaw(f.s, 2, 0, JsonValue("X1"));
  EXPECT_FALSE(f.m.canTransposeTable(f.s, id));  // x1 twice, without regard to case
  const std::string other = f.m.addSheet("Other");
  // The duplicate does not prevent a move. The target has the same four rows and three columns,
  // and the table keeps its id on the other sheet.
  EXPECT_TRUE(f.m.moveTableBetweenSheets(f.s, other, id, Range{10, 13, 0, 2}));
  EXPECT_TRUE(f.m.tableById(f.s, id).isNull());
  EXPECT_FALSE(f.m.tableById(other, id).isNull());
}

TEST(Tables, DuplicatedSheetFormulasNameTheCopiedTables) {
  Fixture f;
  const std::string id = f.sales();
  f.m.setRaw(f.s, 6, 0, JsonValue("=SUM(Sales[Amount])+Other[x]"));
  // The column formula is stored in the table as well as in the cells, so the copy must rename the
  // table in both. [@Amount] names no table and needs no change.
  ASSERT_TRUE(f.m.setCalculatedColumnFormula(f.s, id, 2, "=[@Amount]+SUM(sales[Qty])", 1));
  const std::string copy = f.m.duplicateSheet(f.s);
  ASSERT_FALSE(copy.empty());
  // Table names are unique in the workbook, so the copied table becomes Sales2 and the copied
  // formulas follow it. Other[x] names no copied table and is left as it is.
  EXPECT_EQ(formulaAt(f.m, copy, 6, 0), "=SUM(Sales2[Amount])+Other[x]");
  EXPECT_EQ(formulaAt(f.m, f.s, 6, 0), "=SUM(Sales[Amount])+Other[x]");
  const JsonValue& t = f.m.sheetById(copy)->features->tables.front();
  EXPECT_EQ(t.get("calculatedColumns")->get("2")->get("formula")->asString(),
            "=[@Amount]+SUM(Sales2[Qty])");
}

TEST(Tables, RemovingATableDetachesItsCharts) {
  Fixture f;
  const std::string id = f.sales();
  const JsonValue chart = f.m.addChart(f.s, std::nullopt, makeObject({{"sourceTableId", id}}));
  ASSERT_FALSE(chart.isNull());
  // Totals are switched on first so that the table spans rows 0 to 4 when it is removed. The chart
  // then gets a plain range of rows 0 to 3, without the totals row.
  ASSERT_TRUE(f.m.setTableTotals(f.s, id, true, nullptr));
  ASSERT_TRUE(f.m.removeTable(f.s, id));
  const JsonValue after = f.m.chartById(f.s, chart.get("id")->asString());
  EXPECT_EQ(after.get("sourceTableId"), nullptr);
  EXPECT_EQ(normalizeRange(*after.get("sourceRange")), (Range{0, 3, 0, 2}));
  EXPECT_EQ(f.m.getCell(f.s, 1, 0)->get("v")->asString(), "x1");  // cells stay
}

}  // namespace
}  // namespace tavro::model
