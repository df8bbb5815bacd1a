// What model operations changed, as the core reports it: the calculation engine forgets what
// depends on it, and the editor repaints and re-checks only what it names. Every operation of
// the model records its changes in the model's journal; `WorkbookModel::changesSince` merges
// them for a caller that remembers a revision.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "tavro/model/range.hpp"
#include "tavro/reference_rewrite.hpp"

namespace tavro::model {

// What changed in a block of cells.
enum CellPart : std::uint8_t {
  CellValues = 1 << 0,    // stored values (formula texts unchanged)
  CellFormulas = 1 << 1,  // formula texts added, removed or rewritten
  CellStyles = 1 << 2,    // styles only
};

// Sheet features besides cell contents.
enum SheetPart : std::uint32_t {
  SheetSizes = 1u << 0,   // row heights, column widths
  SheetHidden = 1u << 1,  // hidden or filtered lines, groups
  SheetMerges = 1u << 2,
  SheetFreeze = 1u << 3,
  SheetFilter = 1u << 4,
  SheetConditionalFormats = 1u << 5,
  SheetValidations = 1u << 6,
  SheetComments = 1u << 7,
  SheetObjects = 1u << 8,
  SheetCharts = 1u << 9,
  SheetSparklines = 1u << 10,
  SheetPivots = 1u << 11,
  SheetTables = 1u << 12,
  SheetProtection = 1u << 13,
  SheetLayout = 1u << 14,  // page layout, gridlines, tab colour
  SheetScenarios = 1u << 15,
  SheetLineStyles = 1u << 16,  // default styles of whole rows and columns
  SheetOther = 1u << 31,
};

// Workbook-wide parts.
enum WorkbookPart : std::uint32_t {
  WorkbookSheets = 1u << 0,  // sheets added, removed, renamed, moved, hidden, activated
  WorkbookNames = 1u << 1,   // defined names
  WorkbookProps = 1u << 2,   // title and properties
};

struct CellChange {
  std::string sheetId;
  Range range;
  std::uint8_t parts = 0;  // CellPart bits
  friend bool operator==(const CellChange&, const CellChange&) = default;
};

// Lines inserted or deleted: every cell at or after `index` on the axis moved.
struct LineChange {
  std::string sheetId;
  LineAxis axis = LineAxis::Row;
  int index = 0;
  int count = 0;
  bool deleted = false;
  friend bool operator==(const LineChange&, const LineChange&) = default;
};

struct SheetChange {
  std::string sheetId;
  std::uint32_t parts = 0;  // SheetPart bits
  friend bool operator==(const SheetChange&, const SheetChange&) = default;
};

struct ChangeSet {
  std::uint64_t fromRevision = 0;
  std::uint64_t toRevision = 0;
  // Everything may have changed (load, reset, or a revision older than the journal keeps).
  bool all = false;
  std::uint32_t workbook = 0;  // WorkbookPart bits
  std::vector<CellChange> cells;
  std::vector<LineChange> lines;
  std::vector<SheetChange> sheets;

  [[nodiscard]] bool empty() const {
    return !all && workbook == 0 && cells.empty() && lines.empty() && sheets.empty();
  }
  // Adds a later change set to this one (kept in order: lines shift what follows them).
  void append(const ChangeSet& later);
};

// The model's record of recent changes. Each record gets the next revision; a caller that
// asks for changes since a revision the journal no longer holds gets `all`.
class ChangeJournal {
 public:
  static constexpr std::size_t kCapacity = 4096;

  [[nodiscard]] std::uint64_t revision() const { return revision_; }
  [[nodiscard]] ChangeSet since(std::uint64_t revision) const;

  void recordCells(std::string_view sheetId, const Range& range, std::uint8_t parts);
  void recordLines(std::string_view sheetId, LineAxis axis, int index, int count, bool deleted);
  void recordSheet(std::string_view sheetId, std::uint32_t parts);
  void recordWorkbook(std::uint32_t parts);
  void recordAll();
  // One operation's changes as one entry; nothing for an empty set.
  void record(ChangeSet change);

 private:
  struct Entry {
    std::uint64_t revision = 0;
    ChangeSet change;
  };
  void push(ChangeSet change);

  std::uint64_t revision_ = 0;
  std::uint64_t oldest_ = 0;  // changes after this revision are all held
  std::deque<Entry> entries_;
};

}  // namespace tavro::model
