#pragma once
// Rewriting of the references inside formula text when cells are copied or moved, when rows
// or columns are inserted or deleted, and when sheets, tables or table columns are renamed.
// The text is tokenized once and only the references that change are spliced, so everything
// else (spacing, case, string literals, structured references) stays as the user typed it.
// A text that does not start with "=" is returned unchanged by every operation.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tavro/model/range.hpp"

namespace tavro {

enum class LineAxis : std::uint8_t { Row, Col };

// A line after inserting (deleting = false) or deleting `count` lines at `index`; nothing when
// the line was deleted. Lines pushed past the sheet's end are not clipped here.
std::optional<std::int64_t> transformLine(std::int64_t line, std::int64_t index, std::int64_t count,
                                          bool deleting);

struct LineInterval {
  std::int64_t lo = 0;
  std::int64_t hi = 0;
  friend bool operator==(const LineInterval&, const LineInterval&) = default;
};
// The interval lo..hi after the same edit: an insertion inside it grows it; nothing when every
// line of it was deleted.
std::optional<LineInterval> transformInterval(LineInterval interval, std::int64_t index,
                                              std::int64_t count, bool deleting);

struct MoveRewriteOptions {
  std::optional<std::string> sourceSheetName;       // unset: every reference counts
  std::optional<std::string> destinationSheetName;  // unset: the source sheet
  std::optional<std::string> formulaSheetName;      // the sheet holding the formula
};

struct StructureRewriteOptions {
  std::optional<std::string> targetSheetName;   // the sheet that gets the lines; unset: any
  std::optional<std::string> formulaSheetName;  // the sheet holding the formula
};

// For a formula copied deltaRow rows and deltaCol columns away: relative parts move.
std::string shiftFormulaForCopy(std::string_view formula, std::int64_t deltaRow,
                                std::int64_t deltaCol);

// For formulas pointing into a block of cells that moved by (deltaRow, deltaCol).
std::string adjustFormulaForMove(std::string_view formula, const model::Range& source,
                                 std::int64_t deltaRow, std::int64_t deltaCol,
                                 const MoveRewriteOptions& options);

// For a formula that moves with its block from one sheet to another.
std::string adjustMovedFormulaAcrossSheets(std::string_view formula, const model::Range& source,
                                           std::int64_t deltaRow, std::int64_t deltaCol,
                                           std::string_view sourceSheetName,
                                           std::string_view destinationSheetName);

// For a block transposed about its own top-left cell (cell (r, c) of it goes to (top + c,
// left + r)): references whose ends both lie inside the block point at the transposed cells;
// everything else stays. Serves formulas that move with the block and formulas elsewhere alike,
// since references hold the cells they name.
std::string transposeFormulaForMove(std::string_view formula, const model::Range& source,
                                    const MoveRewriteOptions& options);

// A range inside `source` after the block is pasted transposed at (destinationRow,
// destinationCol); nothing when the range is not inside the block or would leave the sheet.
std::optional<model::Range> transposeRangeForMove(const model::Range& range,
                                                  const model::Range& source, double destinationRow,
                                                  double destinationCol);

// For inserting or deleting `count` lines at `index` on the target sheet.
std::string adjustFormulaForStructure(std::string_view formula, LineAxis axis, std::int64_t index,
                                      std::int64_t count, bool deleting,
                                      const StructureRewriteOptions& options);
// The same, but nothing when the text stays as it is (whole-workbook edits skip the copy).
std::optional<std::string> rewriteForStructure(std::string_view formula, LineAxis axis,
                                               std::int64_t index, std::int64_t count,
                                               bool deleting,
                                               const StructureRewriteOptions& options);

// A sheet renamed (newName set) or deleted (unset: its references become "#REF!").
std::string renameSheetReferences(std::string_view formula, std::string_view oldName,
                                  std::optional<std::string_view> newName);

// Table name in structured references (Name[...]).
std::string renameTableReferences(std::string_view formula, std::string_view oldName,
                                  std::string_view newName);

// Column name inside the table's structured references; the row-local form [@old] only when
// localAllowed.
std::string renameStructuredColumnReferences(std::string_view formula, std::string_view tableName,
                                             std::string_view oldName, std::string_view newName,
                                             bool localAllowed);

// True when the formula holds a structured reference to the table (outside string literals).
bool formulaMentionsTable(std::string_view formula, std::string_view tableName);

}  // namespace tavro
