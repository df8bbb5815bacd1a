#pragma once
// How a formula reads the workbook. The calculation engine implements this interface; every
// method has the behaviour of a context that lacks the corresponding information.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavro/value.hpp"

namespace tavro {

// More cells than this in one range read cell by cell reads as "#VALUE!".
inline constexpr int64_t kMaxRangeCells = 200000;

// The stored record of a cell, as seen by ISBLANK, ISFORMULA, FORMULATEXT, ISREF and ERROR.TYPE.
struct RawCell {
  enum class Kind : uint8_t {
    Unavailable,   // the context cannot tell; callers fall back to values
    NoRecord,      // no record at that position
    Record,        // a record (value and/or formula)
    UnknownSheet,  // the sheet does not exist ("#REF!")
  };
  Kind kind = Kind::Unavailable;
  Value value;          // the stored value; Blank when the record has none
  std::string formula;  // the stored formula text with its "=", empty when none
};

// Result of a range reading: either values or one error ("#REF!" for an unknown sheet,
// "#VALUE!" for more than 200000 cells).
struct RangeRead {
  std::optional<Value> error;
  std::vector<Value> values;
  bool ok() const { return !error; }
};

class LookupIndexCache;

struct RowVisibility {
  bool hidden = false;
  bool filtered = false;
};

struct ClockReading {
  double epochMillis = 0;       // UTC milliseconds since 1970
  double utcOffsetMinutes = 0;  // local time = UTC + offset
};

class EvalContext {
 public:
  virtual ~EvalContext() = default;

  // Zero-based position of the formula's cell; nothing when the formula has no cell.
  virtual std::optional<CellPoint> currentCell() const { return std::nullopt; }
  virtual std::string_view currentSheetName() const { return {}; }

  // Sheet names are as written in the formula; the empty name is the formula's own sheet.
  virtual Value getCellValue(int32_t row, int32_t col, std::string_view sheet);
  virtual RawCell getCellRaw(int32_t row, int32_t col, std::string_view sheet);
  virtual std::optional<std::string> getCellFormula(int32_t row, int32_t col,
                                                    std::string_view sheet);
  // Sparse reading: the non-blank values of the rectangle in row-major order (with
  // preserveEmptyText, the empty text of formula cells too). The default reads cell by cell.
  virtual RangeRead getRangeValues(const RangeRef& range, bool preserveEmptyText);
  // Dense reading: one value per position, blank positions as the empty text (or Blank with
  // distinguishBlank). The default reads cell by cell.
  virtual RangeRead getDenseRangeValues(const RangeRef& range, bool distinguishBlank);
  // A range written as whole columns or rows, cut to the part of its sheet(s) that holds cells;
  // the context records that the formula reads the whole range. The default keeps it whole.
  virtual RangeRef usedPart(const RangeRef& whole) { return whole; }
  // The area of the array placed from the cell `anchor` starts at (the spill reference A1#,
  // stored as ANCHORARRAY(A1)); nothing when no array starts there.
  virtual std::optional<RangeRef> spillArea(const RangeRef& anchor) {
    (void)anchor;
    return std::nullopt;
  }
  virtual RowVisibility getRowVisibility(int32_t row, std::string_view sheet);
  // The result of the formula being evaluated must not be cached.
  virtual void markVolatile() {}
  // A defined name (upper case); nothing when there is none.
  virtual std::optional<Value> resolveName(std::string_view upperName);
  virtual Value resolveStructuredReference(std::string_view tableName, std::string_view spec);
  virtual ClockReading now();
  // 1-based tab position of a sheet named as in formulas (the empty name is the formula's own
  // sheet); nothing for an unknown sheet. Without sheets, the formula's own sheet is the first.
  virtual std::optional<int> sheetPosition(std::string_view sheet) {
    return sheet.empty() ? std::optional<int>(1) : std::nullopt;
  }
  // Number of sheets in the workbook.
  virtual int sheetCount() { return 1; }
  // Where lookups keep the indexes they build over ranges; null means no reuse (lookups scan).
  virtual LookupIndexCache* lookupIndexCache() { return nullptr; }
  // Called before a cached index over the range is used instead of reading the range: the
  // context records the reading it stands for, or refuses (false) when the range must be read.
  virtual bool reuseLookupIndex(const RangeRef&) { return true; }
};

}  // namespace tavro
