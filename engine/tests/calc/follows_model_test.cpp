// The engine follows the model by itself: after any model operation, or a restore of an
// earlier snapshot, a long-lived engine that nobody tells anything reads the values a fresh
// engine reads.
#include <gtest/gtest.h>

#include <random>

#include "tavro/calc/calculation_engine.hpp"
#include "tavro/coerce.hpp"
#include "tavro/model/json_text.hpp"
#include "tavro/model/workbook_model.hpp"

namespace tavro::calc {
namespace {

using model::JsonObject;
using model::JsonValue;
using model::makeObject;
using model::Range;

// Errors are tested before text, and text is put in quotes, so the number 5 and the text "5" come
// out as different strings and a change of type shows up in compare().
std::string show(const Value& v) {
  if (isError(v)) return std::string(errorText(v));
  if (auto* s = std::get_if<std::string>(&v)) return "\"" + *s + "\"";
  return toText(v);
}

constexpr int kRows = 10;
constexpr int kCols = 6;

// One workbook, one engine that lives as long as it does, and the snapshots taken on the way.
// step() changes the workbook without telling the engine; compare() then reads it against a new
// one. A Walk must stay where it was built, because live_ holds the address of wb_.
class Walk {
 public:
  explicit Walk(unsigned seed) : rng_(seed) {
    const auto loaded = wb_.load(R"j({"sheets":[
      {"id":"s1","name":"Sheet1","cells":[[0,0,{"v":1}],[1,0,{"v":2}],[0,1,{"f":"=A1+A2"}]]},
      {"id":"s2","name":"Sheet2","cells":[[0,0,{"f":"=Sheet1!B1*2"}]]},
      {"id":"s3","name":"Sheet3","cells":[]}],
      "namedRanges":[{"id":"n1","name":"rate","sheetId":"s1","scope":"workbook",
                      "formula":"=Sheet1!A1*10"}]})j");
    EXPECT_TRUE(loaded.ok);
    live_ = std::make_unique<CalculationEngine>(&wb_);
    // Entry 0 is the loaded state, so a restore has something to pick from even before the first
    // snapshot step.
    history_.push_back(wb_.snapshot());
  }

  // One random operation; returns what it did, for the failure message.
  std::string step() {
    const std::string s = sheet();
    const int r = pick(0, kRows - 1), c = pick(0, kCols - 1);
    const std::string at = s + " " + std::to_string(r) + "," + std::to_string(c);
    // The number of labels sets the weight: of 30 draws, 5 set a number, 6 set a formula, 2 take a
    // snapshot, and 28 and 29 fall to the default and restore one.
    switch (pick(0, 29)) {
      case 0:
      case 1:
      case 2:
      case 3:
      case 4: {
        const double v = pick(-3, 9);
        wb_.setRaw(s, r, c, v);
        return "set " + at + " " + toText(Value(v));
      }
      case 5:
      case 6:
      case 7:
      case 8:
      case 9:
      case 10: {
        const std::string f = formula();
        wb_.setRaw(s, r, c, JsonValue(f));
        return "set " + at + " " + f;
      }
      case 11:
        wb_.setRaw(s, r, c, JsonValue(std::string(pick(0, 1) ? "x" : "")));
        return "text " + at;
      case 12: {
        const Range box = rect();
        const bool all = pick(0, 1) == 1;
        wb_.clearRange(s, box, all);
        return "clear " + s + " " + text(box) + (all ? " all" : "");
      }
      case 13: {
        const Range box = rect();
        wb_.applyStyle(s, box, makeObject({{"bold", pick(0, 1) == 1}}));
        return "style " + s + " " + text(box);
      }
      case 14:
      case 15: {
        const bool rows = pick(0, 1) == 1, del = pick(0, 1) == 1;
        const int index = pick(0, rows ? kRows - 2 : kCols - 2), count = pick(1, 2);
        wb_.shiftCells(s, rows ? LineAxis::Row : LineAxis::Col, index, count, del);
        return std::string(del ? "delete " : "insert ") + (rows ? "rows " : "cols ") + s + " " +
               std::to_string(index) + "+" + std::to_string(count);
      }
      case 16: {
        const Range box{r, std::min(r + pick(1, 3), kRows - 1), c, std::min(c + 1, kCols - 1)};
        const JsonValue t = wb_.addTable(s, box, makeObject({{"name", "T"}}));
        return "table " + s + " " + text(box) + (t.isNull() ? " refused" : " " + name(t));
      }
      case 17:
        return growTable();
      case 18:
        return calculatedColumn();
      case 19: {
        const char* names[] = {"rate", "bonus"};
        const std::string n = names[pick(0, 1)];
        const std::string f = pick(0, 1) ? "=" + qualified() + "*2" : "=SUM(Sheet1!A1:B3)";
        JsonValue entry = makeObject({{"name", n}, {"formula", f}});
        // Both branches for a name that exists return right after changing it, so the loop never
        // steps on through a list that has just changed.
        for (const JsonValue& existing : wb_.namedRanges())
          if (existing.get("name")->asString() == n) {
            const std::string id = existing.get("id")->asString();
            if (pick(0, 2) == 0) {
              wb_.removeDefinedName(id);
              return "remove name " + n;
            }
            wb_.updateDefinedName(id, makeObject({{"formula", f}}));
            return "update name " + n + " " + f;
          }
        if (pick(0, 1))
          entry = makeObject({{"name", n}, {"sheetId", s}, {"range", rangeJson(rect())}});
        wb_.addDefinedName(entry);
        return "add name " + n;
      }
      case 20: {
        const char* names[] = {"Sheet1", "Sheet2", "Sheet3", "Data", "My Marks"};
        const std::string n = names[pick(0, 4)];
        const bool done = wb_.renameSheet(s, n);
        return "rename " + s + " " + n + (done ? "" : " refused");
      }
      case 21:
        if (pick(0, 1)) {
          const bool done = wb_.deleteSheet(s);
          return "delete sheet " + s + (done ? "" : " refused");
        } else {
          const char* names[] = {"Sheet1", "Sheet2", "Sheet3", "Data"};
          const std::string id = wb_.addSheet(names[pick(0, 3)]);
          return "add sheet " + id;
        }
      case 22: {
        const Range box = rect();
        if (pick(0, 1)) {
          wb_.mergeRange(s, box);
          return "merge " + s + " " + text(box);
        }
        wb_.unmergeRange(s, box);
        return "unmerge " + s + " " + text(box);
      }
      case 23: {
        const bool hide = pick(0, 1) == 1;
        wb_.setRowsHidden(s, r, r + pick(0, 2), hide);
        return std::string(hide ? "hide " : "show ") + at;
      }
      case 26: {
        // Lines moved by more than a block, so that cells cross block and band edges.
        const bool rows = pick(0, 1) == 1, del = pick(0, 1) == 1;
        // At least 30 lines against a grid of ten rows and six columns: a delete at index 0 takes
        // out all of the grid's rows or columns, and an insert at 0 moves row 0 to row 30 or
        // beyond. compare() walks the stored cells, so formulas pushed out of the grid are still
        // checked.
        const int index = pick(0, rows ? kRows - 1 : kCols - 1), count = pick(30, 40);
        wb_.shiftCells(s, rows ? LineAxis::Row : LineAxis::Col, index, count, del);
        return std::string(del ? "delete " : "insert ") + (rows ? "rows " : "cols ") + s + " " +
               std::to_string(index) + "+" + std::to_string(count);
      }
      case 27: {
        // Rows of a rectangle in reverse order, as a sort leaves them.
        const Range box = rect();
        // Absolute row numbers, one for each row of the box: rows 2 to 4 give 4, 3, 2.
        std::vector<int> order;
        for (int row = box.maxRow; row >= box.minRow; --row) order.push_back(row);
        wb_.permuteRows(s, box, order);
        return "reverse rows " + s + " " + text(box);
      }
      case 24:
      case 25:
        history_.push_back(wb_.snapshot());
        return "snapshot " + std::to_string(history_.size() - 1);
      default: {
        // The walk goes on from the restored state while later snapshots stay in the list, so a
        // following restore can jump forward again.
        const int i = pick(0, static_cast<int>(history_.size()) - 1);
        wb_.restore(history_[static_cast<std::size_t>(i)]);
        return "restore " + std::to_string(i);
      }
    }
  }

  // The first formula cell whose values differ, or "". Inside a loop of references the cell
  // that sees "#CYCLE!" first depends on where evaluation entered, so a state with a loop is
  // not compared (`compared` stays false).
  std::string compare(bool& compared) {
    struct Place {
      std::string sheet;
      int row, col;
    };
    // The places are gathered before anything is evaluated, so no evaluation runs while the cells
    // are being iterated.
    std::vector<Place> formulas;
    for (const auto& sheet : wb_.sheets())
      sheet->cells.forEach([&](int row, int col, const model::Cell&) {
        if (wb_.cellView(sheet->id, row, col).formula)
          formulas.push_back(Place{sheet->id, row, col});
      });
    CalculationEngine fresh(&wb_);
    std::vector<std::string> expected;
    for (const Place& p : formulas) {
      expected.push_back(show(fresh.evaluateCell(p.sheet, p.row, p.col)));
      // This return comes before live_ is read, so after a state with a loop the live engine has
      // more than one operation to catch up with at the next comparison.
      if (expected.back() == "#CYCLE!") {
        compared = false;
        return "";
      }
    }
    compared = true;
    for (std::size_t i = 0; i < formulas.size(); ++i) {
      const auto& [id, row, col] = formulas[i];
      const std::string got = show(live_->evaluateCell(id, row, col));
      if (got != expected[i])
        return wb_.sheetById(id)->name + " " + std::to_string(row) + "," + std::to_string(col) +
               " " + *wb_.cellView(id, row, col).formula + ": followed " + got + ", fresh " +
               expected[i];
    }
    return "";
  }

 private:
  // Both ends are included and lo must not exceed hi. All randomness comes through here, so a seed
  // repeats its walk, but only with the same compiler and library: the distribution's mapping and
  // the order in which two draws in one argument list run are not fixed by the standard.
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  std::string sheet() {
    const auto& sheets = wb_.sheets();
    // At least one sheet must be left; with none the upper bound would be -1, below the lower one.
    return sheets[static_cast<std::size_t>(pick(0, static_cast<int>(sheets.size()) - 1))]->id;
  }
  // cell(2, 1) gives "B3". One letter is enough for columns 0 to 25 only.
  static std::string cell(int row, int col) {
    return std::string(1, char('A' + col)) + std::to_string(row + 1);
  }
  std::string ref() { return cell(pick(0, kRows - 1), pick(0, kCols - 1)); }
  std::string area() {
    const int r = pick(0, kRows - 2), c = pick(0, kCols - 2);
    return cell(r, c) + ":" + cell(pick(r, kRows - 1), pick(c, kCols - 1));
  }
  // A reference to a cell of any sheet by its current name.
  std::string qualified() {
    const model::Sheet* s = wb_.sheetById(sheet());
    return "'" + s->name + "'!" + ref();
  }
  std::string anyTable() {
    for (const auto& s : wb_.sheets())
      if (!s->features->tables.empty()) return name(s->features->tables.front());
    return "T";
  }
  static std::string name(const JsonValue& t) { return t.get("name")->asString(); }
  std::string formula() {
    // The name bonus is not defined at the start, and sheets can be renamed or deleted, so a
    // formula may refer to something missing. That is fine, since only agreement between the two
    // engines is checked, and a name added later must still reach the formula.
    switch (pick(0, 11)) {
      case 0:
        return "=" + ref() + "+" + ref();
      case 1:
        return "=SUM(" + area() + ")";
      case 2:
        return "=" + qualified() + "+1";
      case 3:
        return "=rate+" + ref();
      case 4:
        return "=bonus*2";
      case 5:
        return "=SUM(Sheet1:Sheet3!A1:B4)";
      case 6:
        // Function 109 is a sum that leaves out hidden rows, so hiding a row can change the result
        // with no cell edited.
        return "=SUBTOTAL(109," + area() + ")";
      case 7:
        return "=COUNT(" + area() + ")&\"n\"";
      case 8:
        return "=SUM(" + anyTable() + "[#Data])";
      case 9:
        return "=ROWS(" + anyTable() + "[#All])";
      case 10:
        return "=VLOOKUP(" + std::to_string(pick(0, 4)) + "," + area() + ",1,FALSE)";
      default:
        // The first cell's value decides which of the later operands counts, so an edit there can
        // change what the formula depends on.
        return "=IF(" + ref() + ">2," + ref() + ",0)";
    }
  }
  Range rect() {
    const int r = pick(0, kRows - 1), c = pick(0, kCols - 1);
    return Range{r, std::min(r + pick(0, 3), kRows - 1), c, std::min(c + pick(0, 2), kCols - 1)};
  }
  static std::string text(const Range& a) {
    return cell(a.minRow, a.minCol) + ":" + cell(a.maxRow, a.maxCol);
  }
  static JsonValue rangeJson(const Range& a) { return model::rangeToJson(a); }
  // Types a value right below a table and lets the table take the row.
  std::string growTable() {
    for (const auto& s : wb_.sheets()) {
      if (s->features->tables.empty()) continue;
      const Range r = model::normalizeRange(*s->features->tables.front().get("range"));
      const std::string id = s->id;
      // r and id are copies taken before this edit. The row below the table can lie outside the
      // grid: a table that ends at row 9 puts the 5 in row 10.
      wb_.setRaw(id, r.maxRow + 1, r.minCol, 5.0);
      const bool grown = !wb_.expandTableForNewRow(id, r.maxRow + 1, r.minCol).isNull();
      return "grow table on " + id + (grown ? "" : " refused");
    }
    return "grow: no table";
  }
  std::string calculatedColumn() {
    for (const auto& s : wb_.sheets()) {
      if (s->features->tables.empty()) continue;
      const JsonValue& t = s->features->tables.front();
      const Range r = model::normalizeRange(*t.get("range"));
      const std::string id = s->id;
      // ROW() makes the result differ from row to row. t refers into the table list, so after this
      // call, which may change it, only the copied id is used.
      const bool done = wb_.setCalculatedColumnFormula(id, t.get("id")->asString(), r.maxCol,
                                                       "=ROW()*2+" + ref(), r.minRow + 1);
      return "calculated column on " + id + (done ? "" : " refused");
    }
    return "calculated column: no table";
  }

  std::mt19937 rng_;
  model::WorkbookModel wb_;
  // Declared after wb_, so it is destroyed first and never outlives the workbook it points to.
  std::unique_ptr<CalculationEngine> live_;
  std::vector<model::WorkbookSnapshot> history_;
};

TEST(EngineFollowsModel, RandomOperationsReadAsAFreshEngine) {
  // 60 walks of 80 steps make 4800 states, and more than 3600 of them must be compared for the
  // final check to pass.
  constexpr unsigned kSeeds = 60;
  constexpr int kSteps = 80;
  int compared = 0;
  for (unsigned seed = 1; seed <= kSeeds; ++seed) {
    Walk walk(seed);
    std::string log;
    for (int i = 0; i < kSteps; ++i) {
      log += "\n  " + walk.step();
      bool done = false;
      const std::string diff = walk.compare(done);
      // Checked after each step, so the last line of the log names the operation after which the
      // engines parted. A skipped state passes here with an empty text, which is why done is
      // counted separately.
      ASSERT_EQ(diff, "") << "seed " << seed << ", step " << i << ":" << log;
      compared += done ? 1 : 0;
    }
  }
  // Loops are rare enough that most states are compared.
  EXPECT_GT(compared, static_cast<int>(kSeeds) * kSteps * 3 / 4);
}

}  // namespace
}  // namespace tavro::calc
