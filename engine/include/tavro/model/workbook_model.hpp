// The in-memory workbook: sheets addressed by id, their cells and features, defined names.
// Operations refuse bad input by their result and leave the model unchanged; every change
// calls touch(). Snapshots share storage with the model and cost O(sheets).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavro/model/cell_pools.hpp"
#include "tavro/model/change_set.hpp"
#include "tavro/model/json_value.hpp"
#include "tavro/model/range.hpp"
#include "tavro/model/sheet.hpp"
#include "tavro/reference_rewrite.hpp"

namespace tavro::model {

inline constexpr double DEFAULT_COL_WIDTH = 96;
inline constexpr double DEFAULT_ROW_HEIGHT = 22;
inline constexpr double MAX_ROW_HEIGHT = 546;
inline constexpr int MAX_SCENARIOS = 32;
inline constexpr int MAX_SCENARIO_INPUTS = 32;
inline constexpr int MAX_SCENARIO_NAME = 80;
inline constexpr int MAX_SCENARIO_VALUE = 32767;
inline constexpr long long kMaxStyledCells = 100000;
inline constexpr std::string_view kInvalidWorkbookData = "Invalid workbook data.";
inline constexpr std::string_view kTooManyStyledCells =
    "Formatting more than 100,000 cells at once is not supported.";

struct WorkbookProperties {
  std::string author, subject, description, keywords, category;
  bool protectStructure = false;
  friend bool operator==(const WorkbookProperties&, const WorkbookProperties&) = default;
};

struct WorkbookState {
  std::string title = "Book1";
  WorkbookProperties properties;
  std::string createdAt;
  std::string modifiedAt;
  std::string activeSheetId;
  std::vector<std::shared_ptr<Sheet>> sheets;
  std::shared_ptr<const std::vector<JsonValue>> namedRanges =
      std::make_shared<const std::vector<JsonValue>>();
};

// A whole-workbook state that shares storage with the model it came from.
struct WorkbookSnapshot {
  WorkbookState state;
  std::shared_ptr<CellPools> pools;
};

// A cell as read by the engine: no copies of texts or styles.
struct CellView {
  ValueKind kind = ValueKind::None;
  double number = 0;
  const std::string* text = nullptr;
  const std::string* formula = nullptr;
  const JsonObject* style = nullptr;
};

struct StyleResult {
  long long written = 0;
  std::string failure;  // non-empty when refused
};

struct AddSheetOptions {
  std::optional<double> index;
  bool activate = true;
  bool touch = true;
};

struct LoadResult {
  bool ok = false;
  std::string failure;
};

class WorkbookModel {
 public:
  WorkbookModel();
  // A workbook that starts as the snapshot, sharing its blocks and pools: the what-if tools try
  // their values on such a copy.
  explicit WorkbookModel(const WorkbookSnapshot& from);

  // --- document (toJSON / serialize / load) ---
  LoadResult load(std::string_view jsonText);
  LoadResult loadDocument(const JsonValue& document);
  LoadResult load(const char* jsonText) { return load(std::string_view(jsonText)); }
  [[nodiscard]] JsonValue toJSON() const;
  [[nodiscard]] std::string serialize(bool pretty = false) const;

  // --- revisions and change sets ---
  // Grows by at least one with every change; the engine and the editor compare it.
  [[nodiscard]] std::uint64_t revision() const { return journal_.revision(); }
  // Everything changed after `revision` (or `all` when the journal no longer reaches back).
  [[nodiscard]] ChangeSet changesSince(std::uint64_t revision) const {
    return journal_.since(revision);
  }
  // For operations of the core that live outside this class (range operations): they change
  // the model through its public operations, which record their changes themselves.
  [[nodiscard]] const ChangeJournal& journal() const { return journal_; }

  // --- snapshots ---
  [[nodiscard]] WorkbookSnapshot snapshot() const { return WorkbookSnapshot{state_, pools_}; }
  bool restore(const WorkbookSnapshot& snap);
  static bool sameContent(const WorkbookSnapshot& a, const WorkbookSnapshot& b);

  // --- workbook and sheets ---
  void reset(std::string_view title = "Book1");
  void touch();
  [[nodiscard]] const std::string& title() const { return state_.title; }
  bool setTitle(std::string_view title);
  [[nodiscard]] const WorkbookProperties& properties() const { return state_.properties; }
  bool setProperties(const JsonValue& patch);
  [[nodiscard]] const std::string& createdAt() const { return state_.createdAt; }
  [[nodiscard]] const std::string& modifiedAt() const { return state_.modifiedAt; }
  [[nodiscard]] std::vector<std::string> sheetIds() const;
  [[nodiscard]] std::size_t sheetCount() const { return state_.sheets.size(); }
  // The sheets in tab order (read-only; pointers change when a sheet is written).
  [[nodiscard]] const std::vector<std::shared_ptr<Sheet>>& sheets() const { return state_.sheets; }
  [[nodiscard]] const Sheet* sheetById(std::string_view id) const;
  [[nodiscard]] const Sheet* activeSheet() const;
  [[nodiscard]] const std::string& activeSheetId() const { return state_.activeSheetId; }
  [[nodiscard]] std::string uniqueSheetName(std::string_view base = "Sheet") const;
  // Returns the new sheet's id.
  std::string addSheet(std::string_view name = {}, const AddSheetOptions& options = {});
  bool activateSheet(std::string_view id);
  bool setSheetHidden(std::string_view id, bool hidden = true);
  bool moveSheet(std::string_view id, double targetIndex);
  // A name that is empty after trimming, taken, or holds one of \ / ? * [ ] : is refused.
  bool renameSheet(std::string_view id, std::string_view name);
  bool deleteSheet(std::string_view id);
  // Copies the sheet right after the source and activates it; returns the copy's id or "".
  std::string duplicateSheet(std::string_view id);
  [[nodiscard]] JsonValue sheetRecord(std::string_view id) const;
  // The sheet record without its cells: cheap to hand out for a sheet of any size.
  [[nodiscard]] JsonValue sheetSummary(std::string_view id) const;

  // --- cells ---
  [[nodiscard]] std::optional<JsonValue> getCell(std::string_view sheetId, int row, int col) const;
  [[nodiscard]] CellView cellView(std::string_view sheetId, int row, int col) const;
  bool setCellObject(std::string_view sheetId, int row, int col, const JsonValue& cell);
  bool setRaw(std::string_view sheetId, int row, int col, const JsonValue& raw);
  struct ClearedCell {
    int row;
    int col;
    JsonValue cell;
  };
  std::vector<ClearedCell> clearRange(std::string_view sheetId, const Range& range, bool all);
  StyleResult applyStyle(std::string_view sheetId, const Range& range, const JsonObject& patch);
  // Whole rows or columns (line_styles.cpp): merges the patch into each line's default style
  // and into the cells stored on those lines, never visiting the empty positions.
  StyleResult applyLineStyle(std::string_view sheetId, LineAxis axis, int first, int last,
                             const JsonObject& patch);
  // The style id a cell without a style of its own shows at (row, col); 0 for none.
  [[nodiscard]] static std::uint32_t lineStyleAt(const SheetFeatures& features, int row, int col);
  [[nodiscard]] Range usedRange(std::string_view sheetId) const;

  // --- dimensions and lines ---
  bool setColumnWidth(std::string_view sheetId, int col, const JsonValue& width);
  bool setRowHeight(std::string_view sheetId, int row, const JsonValue& height);
  [[nodiscard]] double columnWidth(std::string_view sheetId, int col) const;
  [[nodiscard]] double rowHeight(std::string_view sheetId, int row) const;
  bool setRowsHidden(std::string_view sheetId, int start, int end, bool hidden);
  bool setColsHidden(std::string_view sheetId, int start, int end, bool hidden);
  bool unhideAllRows(std::string_view sheetId);
  bool unhideAllCols(std::string_view sheetId);
  bool setFreeze(std::string_view sheetId, double rows, double cols);
  bool setSheetTabColor(std::string_view sheetId, const JsonValue& color);
  bool setShowGridlines(std::string_view sheetId, bool show);
  bool setSheetProtection(std::string_view sheetId, bool isProtected, const JsonValue& options);
  bool setPageLayout(std::string_view sheetId, const JsonValue& patch);
  JsonValue groupRange(std::string_view sheetId, std::string_view axis, int start, int end);
  bool ungroupRange(std::string_view sheetId, std::string_view axis, int start, int end);
  bool setGroupCollapsed(std::string_view sheetId, std::string_view axis, std::string_view id,
                         bool collapsed);

  // --- merges ---
  [[nodiscard]] std::optional<Range> mergedRangeAt(std::string_view sheetId, int row,
                                                   int col) const;
  bool mergeRange(std::string_view sheetId, const Range& range);
  bool unmergeRange(std::string_view sheetId, const Range& range);

  // --- comments and objects ---
  JsonValue addComment(std::string_view sheetId, const JsonValue& row, const JsonValue& col,
                       std::string_view text, std::string_view author);
  bool updateComment(std::string_view sheetId, std::string_view id, const JsonValue& patch);
  bool removeComment(std::string_view sheetId, std::string_view id);
  JsonValue addObject(std::string_view sheetId, const JsonValue& object);
  bool removeObject(std::string_view sheetId, std::string_view id);

  // --- charts ---
  JsonValue addChart(std::string_view sheetId, const std::optional<Range>& sourceRange,
                     const JsonValue& options);
  [[nodiscard]] JsonValue chartById(std::string_view sheetId, std::string_view id) const;
  bool removeChart(std::string_view sheetId, std::string_view id);
  bool moveChartBetweenSheets(std::string_view sourceSheetId, std::string_view destSheetId,
                              std::string_view id, const Range& newSourceRange);

  // --- solver model ---
  // Replaces the sheet's saved solver model (a normalised record, or null to remove it).
  bool setSolverModel(std::string_view sheetId, const JsonValue& solverModel);

  // --- scenarios ---
  // Saves a new scenario (no id) or replaces the one with its id; null when refused.
  JsonValue saveScenario(std::string_view sheetId, const JsonValue& scenario);
  bool deleteScenario(std::string_view sheetId, std::string_view id);
  // A block of cells moved from `range` on the source sheet to `start` on the target sheet.
  bool moveScenarioInputs(std::string_view sourceSheetId, const Range& range,
                          std::string_view targetSheetId, int startRow, int startCol,
                          bool transpose);

  // --- sparklines ---
  // A new group (always a new id); null when no item is valid or a location is taken.
  JsonValue addSparklineGroup(std::string_view sheetId, const JsonValue& options);
  bool updateSparklineGroup(std::string_view sheetId, std::string_view id, const JsonValue& patch);
  [[nodiscard]] JsonValue sparklineGroupById(std::string_view sheetId, std::string_view id) const;
  // {group, item} for the sparkline drawn in the cell, or null.
  [[nodiscard]] JsonValue sparklineAt(std::string_view sheetId, int row, int col) const;
  bool removeSparklineGroup(std::string_view sheetId, std::string_view id);
  // Removes the items located in the range and the groups left empty; returns the item count.
  int removeSparklinesInRange(std::string_view sheetId, const Range& range);

  // --- pivot tables and their controls ---
  JsonValue addPivot(std::string_view sheetId, const Range& sourceRange, const JsonValue& options);
  [[nodiscard]] JsonValue pivotById(std::string_view sheetId, std::string_view id) const;
  // Applies the patch and normalises the whole record again; refused when it would not survive.
  bool updatePivot(std::string_view sheetId, std::string_view id, const JsonValue& patch);
  bool setPivotOutputRange(std::string_view sheetId, std::string_view id,
                           const std::optional<Range>& range);
  bool removePivot(std::string_view sheetId, std::string_view id);
  JsonValue addPivotControl(std::string_view sheetId, const JsonValue& options);
  [[nodiscard]] JsonValue pivotControlById(std::string_view sheetId, std::string_view id) const;
  bool updatePivotControl(std::string_view sheetId, std::string_view id, const JsonValue& patch);
  bool removePivotControl(std::string_view sheetId, std::string_view id);

  // --- rule lists, filter, object and chart fields ---
  // Whole-list setters drop entries without a range and keep at most 200.
  bool setConditionalFormats(std::string_view sheetId, const JsonValue& rules);
  JsonValue addConditionalFormat(std::string_view sheetId, const JsonValue& rule);
  bool removeConditionalFormat(std::string_view sheetId, std::string_view id);
  bool setDataValidations(std::string_view sheetId, const JsonValue& rules);
  JsonValue addDataValidation(std::string_view sheetId, const JsonValue& rule);
  bool removeDataValidation(std::string_view sheetId, std::string_view id);
  bool setAutoFilter(std::string_view sheetId, const Range& range, const JsonValue& criteria);
  // Criteria for one absolute column; null removes the column's criteria.
  bool setFilterCriteria(std::string_view sheetId, int col, const JsonValue& criteria);
  bool clearAutoFilter(std::string_view sheetId);
  bool setFilteredRows(std::string_view sheetId, const JsonValue& rows);
  bool updateObject(std::string_view sheetId, std::string_view id, const JsonValue& patch);
  bool updateChart(std::string_view sheetId, std::string_view id, const JsonValue& patch);

  // A formula rewrite: nothing keeps the text. Used by structural edits and renames.
  using FormulaRewrite = std::function<std::optional<std::string>(std::string_view)>;
  using CompactRewrite = std::function<std::uint32_t(std::uint32_t)>;

  // --- rows and columns (structure_edits.cpp) ---
  // Inserts or deletes lines and rewrites every formula, area and anchor that points at them.
  // Refused (false) for an unknown sheet or a count below 1.
  bool shiftCells(std::string_view sheetId, LineAxis axis, double index, double count,
                  bool deleting);
  bool insertRows(std::string_view sheetId, double index, double count = 1) {
    return shiftCells(sheetId, LineAxis::Row, index, count, false);
  }
  bool deleteRows(std::string_view sheetId, double index, double count = 1) {
    return shiftCells(sheetId, LineAxis::Row, index, count, true);
  }
  bool insertCols(std::string_view sheetId, double index, double count = 1) {
    return shiftCells(sheetId, LineAxis::Col, index, count, false);
  }
  bool deleteCols(std::string_view sheetId, double index, double count = 1) {
    return shiftCells(sheetId, LineAxis::Col, index, count, true);
  }

  // --- row order of a range (row_order.cpp) ---
  // Target row range.minRow + i takes what row order[i] held in the range's columns: values,
  // formulas (shifted by the distance moved), styles and comments; calculated-column exceptions
  // inside follow their rows. False for an unknown sheet or an order that is not a permutation
  // of the range's rows.
  bool permuteRows(std::string_view sheetId, const Range& range, const std::vector<int>& order);

  // --- filtered rows from a typed list (filtered_rows.cpp) ---
  // Replaces the sheet's filtered rows; rows outside the sheet are dropped.
  bool setFilteredRowList(std::string_view sheetId, const std::vector<int>& rows);

  // --- tables (tables*.cpp); tables are named by id ---
  struct TableLocation {
    std::string sheetId;
    JsonValue table;
  };
  [[nodiscard]] std::string uniqueTableName(std::string_view base = "Table") const;
  [[nodiscard]] std::optional<TableLocation> tableByName(std::string_view name) const;
  [[nodiscard]] JsonValue tableById(std::string_view sheetId, std::string_view id) const;
  [[nodiscard]] JsonValue tableAt(std::string_view sheetId, int row, int col) const;
  [[nodiscard]] int tableColumnOffset(std::string_view sheetId, const JsonValue& table,
                                      std::string_view columnName) const;
  [[nodiscard]] std::vector<std::string> tableHeaderNames(std::string_view sheetId,
                                                          const JsonValue& table) const;
  [[nodiscard]] static std::optional<Range> tableDataRange(const JsonValue& table);
  [[nodiscard]] static Range tableChartRange(const JsonValue& table);
  // The new table record, or null when refused.
  JsonValue addTable(std::string_view sheetId, const Range& range, const JsonValue& options);
  std::vector<std::string> ensureTableHeaders(std::string_view sheetId, std::string_view id);
  bool renameTable(std::string_view sheetId, std::string_view id, std::string_view newName);
  // The header written; nothing when refused.
  std::optional<std::string> renameTableColumn(std::string_view sheetId, std::string_view id,
                                               int col, std::string_view newName);
  bool removeTable(std::string_view sheetId, std::string_view id);
  // Style ("green", "blue", "orange", "gray"), banded rows, filter buttons (turning them off
  // clears the criteria) and the criteria of a table; other keys are refused. False for an
  // unknown table or a bad value.
  bool setTableOptions(std::string_view sheetId, std::string_view id, const JsonObject& patch);
  [[nodiscard]] JsonValue defaultTableTotals(std::string_view sheetId, std::string_view id) const;
  bool applyTableTotals(std::string_view sheetId, std::string_view id);
  bool setTableTotals(std::string_view sheetId, std::string_view id, bool show,
                      const JsonValue& totals);
  bool setCalculatedColumnFormula(std::string_view sheetId, std::string_view id, int col,
                                  std::string_view formula, int sourceRow);
  bool setCalculatedColumnException(std::string_view sheetId, std::string_view id, int col, int row,
                                    const JsonValue& raw);
  // Absolute column, or every column when unset; returns how many exceptions were cleared.
  int resetCalculatedColumnExceptions(std::string_view sheetId, std::string_view id,
                                      std::optional<int> col);
  [[nodiscard]] JsonValue calculatedColumnExceptionCells(std::string_view sheetId,
                                                         std::string_view id) const;
  bool refillCalculatedColumns(std::string_view sheetId, std::string_view id);
  JsonValue expandTableForNewRow(std::string_view sheetId, int row, int col);
  JsonValue expandTableForNewColumn(std::string_view sheetId, int row, int col);
  // Index of the new data row, or -1 when refused.
  int insertTableDataRowBeforeTotals(std::string_view sheetId, std::string_view id);
  bool syncTableCharts(std::string_view sheetId, std::string_view id, bool detach = false);
  bool moveTableBetweenSheets(std::string_view sourceSheetId, std::string_view destSheetId,
                              std::string_view id, const Range& newRange);
  [[nodiscard]] bool tableReferencedByFormula(const JsonValue& table) const;
  [[nodiscard]] bool canTransposeTable(std::string_view sheetId, std::string_view id) const;
  bool transposeTableBetweenSheets(std::string_view sourceSheetId, std::string_view destSheetId,
                                   std::string_view id, const Range& newRange);

  // --- defined names ---
  [[nodiscard]] const std::vector<JsonValue>& namedRanges() const { return *state_.namedRanges; }
  struct DefinedNameResult {
    JsonValue name;       // the stored record, null when refused
    std::string failure;  // why it was refused
  };
  DefinedNameResult addDefinedName(const JsonValue& entry);
  DefinedNameResult updateDefinedName(std::string_view id, const JsonValue& patch);
  bool removeDefinedName(std::string_view id);
  [[nodiscard]] JsonValue definedNameById(std::string_view id) const;

  // --- block writes: paste and fill (block_write.cpp) ---
  // One cell of a block write. The content is kept or set (a formula when `formula` is not
  // empty, else the value of `kind`; None leaves no value). The style is kept, replaced
  // (`style` null: none) or patched (`style` keys set, `dropStyleKeys` removed).
  struct CellWrite {
    enum class Content : std::uint8_t { Keep, Set };
    enum class StyleOp : std::uint8_t { Keep, Replace, Patch };
    int row = 0;
    int col = 0;
    Content content = Content::Set;
    ValueKind kind = ValueKind::None;
    double number = 0;
    std::string text;
    std::string formula;
    StyleOp styleOp = StyleOp::Keep;
    const JsonObject* style = nullptr;
    const std::vector<std::string>* dropStyleKeys = nullptr;
  };
  // Writes the cells straight into the store and records one change of `bounds`. Refused
  // (false, nothing written) for an unknown sheet or a cell outside the sheet or `bounds`.
  bool writeBlock(std::string_view sheetId, const std::vector<CellWrite>& cells,
                  const Range& bounds);
  // Removes every cell of the range, contents and styles, and records it.
  void eraseBlock(std::string_view sheetId, const Range& range);
  // Removes the merges of `removed` and adds `added` (each must not meet a kept merge).
  bool replaceMerges(std::string_view sheetId, const std::vector<Range>& removed,
                     const std::vector<Range>& added);
  // After a block moved from `source` on one sheet by (deltaRow, deltaCol) to another (or the
  // same) sheet: every formula and named formula pointing into it follows, except the cells
  // of `skip` on the destination sheet (the moved cells themselves).
  void followMovedBlock(std::string_view sourceSheetId, const Range& source,
                        std::string_view destSheetId, int deltaRow, int deltaCol,
                        const Range& skip);
  // Comments, conditional formats, validation rules and names of ranges go with a block moved
  // from `source` to (destRow, destCol): those wholly inside move (transposed when transposing);
  // a rule only partly inside keeps its place and gains a copy over the moved part.
  void moveBlockFeatures(std::string_view sourceSheetId, const Range& source,
                         std::string_view destSheetId, int destRow, int destCol, bool transpose);
  // After a block of a sheet was transposed about its top-left cell: every formula of the
  // workbook (and every defined name) naming cells of the block names their new places. The
  // cells in `skip` (the moved ones, already rewritten) are left as written.
  void followTransposedBlock(std::string_view sheetId, const Range& source, const Range& skip);

  // --- statistics for benchmarks ---
  [[nodiscard]] const CellPools& pools() const { return *pools_; }

 private:
  friend class WorkbookLoader;
  // Takes a freshly loaded workbook's state, keeping this model's journal.
  void adopt(WorkbookModel&& loaded);
  int indexOf(std::string_view id) const;
  Sheet* editSheet(std::string_view id);
  static SheetFeatures& editFeatures(Sheet& sheet);
  // Merges a style patch into the given positions of one sheet (cell_ops.cpp).
  long long restylePositions(Sheet& sheet, const std::vector<std::pair<int, int>>& positions,
                             const JsonObject& patch, bool& madeRecords);
  std::shared_ptr<Sheet> makeSheet(std::string_view name) const;
  JsonValue cellRecord(const Cell& cell) const;
  std::optional<Cell> encodeCell(const JsonValue& record);
  void chooseActiveVisibleSheet();
  // Rewrites every cell formula of a sheet; the function returns nothing to keep a text.
  void rewriteSheetFormulas(std::size_t sheetIndex, const FormulaRewrite& rewrite);
  using BlockRewrite = std::function<std::string(std::string_view, const MoveRewriteOptions&)>;
  // Rewrites every formula and defined name of the workbook after a block moved, keeping the
  // formulas of `skip` on the destination sheet as written.
  void followBlock(std::string_view sourceSheetId, std::string_view destSheetId, const Range& skip,
                   const BlockRewrite& rewrite);
  // A cell after rewriting its formula; nothing when it stays. `compact` maps a compact cell's
  // formula field (pool id + 1) to its rewritten field.
  std::optional<Cell> rewrittenCell(const Cell& c, const CompactRewrite& compact,
                                    const FormulaRewrite& rewrite);
  // Refills calculated columns and rewrites totals rows of every table of a sheet.
  void refreshSheetTables(std::string_view sheetId);
  // Replaces a table record (by its id) on a sheet.
  bool storeTable(std::string_view sheetId, const JsonValue& table);
  // Cell contents cleared, style kept.
  void clearKeepingStyle(std::string_view sheetId, int row, int col);
  // Text of a cell's stored value ("" for none).
  [[nodiscard]] std::string cellValueText(std::string_view sheetId, int row, int col) const;
  // Rewrites the formula of every defined name; the function gets the name's holding sheet.
  void rewriteNamedFormulas(
      const std::function<std::optional<std::string>(std::string_view, const std::string&)>&
          rewrite);
  [[nodiscard]] std::string sheetNameOf(std::string_view id) const;
  // A sheet renamed (or deleted: nothing) in every cell and defined-name formula.
  void rewriteSheetReferences(const std::string& oldName,
                              const std::optional<std::string>& newName);

  // --- change recording (change_recording.cpp) ---
  // Gathers what one operation changes, the operations it calls included, into one journal
  // entry; without an open scope each note is an entry of its own.
  class ChangeScope {
   public:
    explicit ChangeScope(WorkbookModel& model) : model_(model) { ++model_.scopeDepth_; }
    ~ChangeScope();
    ChangeScope(const ChangeScope&) = delete;
    ChangeScope& operator=(const ChangeScope&) = delete;

   private:
    WorkbookModel& model_;
  };
  void noteCells(std::string_view sheetId, const Range& range, std::uint8_t parts);
  void noteLines(std::string_view sheetId, LineAxis axis, int index, int count, bool deleted);
  void noteSheet(std::string_view sheetId, std::uint32_t parts);
  void noteWorkbook(std::uint32_t parts);
  void noteAll();
  void note(ChangeSet change);
  // What differs between the current state and `before`: shared sheets, cell blocks and
  // feature records are skipped by pointer.
  void noteDifference(const WorkbookState& before);

  WorkbookState state_;
  std::shared_ptr<CellPools> pools_ = std::make_shared<CellPools>();
  ChangeJournal journal_;
  ChangeSet pending_;
  int scopeDepth_ = 0;
};

// Sheet name characters refused on every rename path.
bool hasForbiddenSheetNameChar(std::string_view name);
// parseRawInput as a record: null (clear), {f} or {v} with inferredNumFormat when one applies.
JsonValue rawInputRecord(const JsonValue& raw);
inline constexpr std::size_t kMaxDefinedNames = 500;
inline constexpr std::string_view kInvalidDefinedName = "Enter a valid, unique name.";
inline constexpr std::string_view kTooManyDefinedNames =
    "There are already 500 defined names in this workbook.";
// Letters, digits, "_" and "." after a letter or "_"; not a logical, "R", "C" or a reference.
bool isValidDefinedName(std::string_view name);
JsonValue defaultPageLayout();
// The feature groups (SheetPart bits) that differ between two versions of a sheet's features.
std::uint32_t sheetFeatureDifference(const SheetFeatures& a, const SheetFeatures& b);
JsonValue normalizePageLayout(const JsonValue& value);

}  // namespace tavro::model
