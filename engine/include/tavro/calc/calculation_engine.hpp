// Demand-driven calculation over a workbook model: a cell's value is computed when it is read
// and cached; every cell and range a formula reads is recorded so that a change forgets
// exactly the values that depend on it. The engine follows the model's revisions: before
// answering any call it reads the model's change sets since the revision it last saw and
// forgets what they made stale (cells: their dependents; lines, sheet lists, names, tables,
// merges, hidden rows: everything). The invalidate operations stay for callers that change
// what the model does not record; after a recorded change they are redundant and harmless.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavro/eval_context.hpp"
#include "tavro/formula.hpp"
#include "tavro/model/range.hpp"
#include "tavro/value.hpp"

namespace tavro::model {
class WorkbookModel;
}

namespace tavro::calc {

struct CellAddress {
  std::string sheet;  // sheet id
  int row = 0;
  int col = 0;
  friend bool operator==(const CellAddress&, const CellAddress&) = default;
};

struct RangeAddress {
  std::string sheet;  // sheet id
  model::Range range;
  friend bool operator==(const RangeAddress&, const RangeAddress&) = default;
};

struct SpillInfo {
  std::string anchorKey;
  int rowOffset = 0;
  int colOffset = 0;
  int anchorRow = 0;
  int anchorCol = 0;
  int rows = 0;
  int cols = 0;
  Value value;
  model::Range range;
};

// A placed array: its anchor cell and the rectangle it covers.
struct SpillPlacement {
  int anchorRow = 0;
  int anchorCol = 0;
  model::Range range;
};

struct Precedents {
  std::vector<CellAddress> direct;
  std::vector<RangeAddress> ranges;
};

struct GraphBuild {
  long long count = 0;
  bool truncated = false;
};

// Bytes of text the engine may hold in calculated results (cached values and placed arrays).
// A result that would pass it is "#CALC!" instead, and the engine remembers that it happened.
inline constexpr std::size_t kMaxResultTextBytes = std::size_t{256} << 20;
inline constexpr std::string_view kResultMemoryMessage =
    "The results need more than 256 MB of text, more than this build can hold.";

struct CalcStats {
  long long evaluations = 0;
  long long cacheHits = 0;
  long long invalidations = 0;
  long long fullResets = 0;
  long long cachedFormulas = 0;
  long long formulaNodes = 0;
  long long volatileFormulas = 0;
  long long spills = 0;
  long long directEdges = 0;
  long long rangeEdges = 0;
};

struct InvalidateOptions {
  // False when only input values changed: the changed cells keep their recorded dependencies.
  bool formulaChanged = true;
};

struct FormulaTrace {
  TraceResult trace;
  Value cellValue;
};

class CalculationEngine {
 public:
  explicit CalculationEngine(const model::WorkbookModel* workbook = nullptr);
  ~CalculationEngine();
  CalculationEngine(const CalculationEngine&) = delete;
  CalculationEngine& operator=(const CalculationEngine&) = delete;

  void setWorkbook(const model::WorkbookModel* workbook);
  [[nodiscard]] const model::WorkbookModel* workbook() const;

  Value evaluateCell(std::string_view sheetId, int row, int col);
  // Every cell of the rectangle, row by row, as evaluateCell gives it; nothing for an unknown
  // sheet or a rectangle outside the sheet.
  std::vector<Value> evaluateRange(std::string_view sheetId, const model::Range& range);

  std::size_t invalidateCell(std::string_view sheetId, int row, int col,
                             InvalidateOptions options = {});
  std::size_t invalidateRange(std::string_view sheetId, const model::Range& range,
                              InvalidateOptions options = {});
  std::size_t invalidateAll();

  void ensureDynamicSpills(std::string_view sheetId);
  std::optional<SpillInfo> spillInfoAt(std::string_view sheetId, int row, int col);
  std::optional<model::Range> spillRangeForAnchor(std::string_view sheetId, int row, int col);
  // Every array placed on the sheet whose rectangle overlaps the range (as placed now; call
  // ensureDynamicSpills first to place arrays that were not read yet).
  std::vector<SpillPlacement> spillsInRange(std::string_view sheetId, const model::Range& range);

  Precedents precedentsForFormula(std::string_view sheetId, int row, int col);
  std::vector<CellAddress> dependentsForCell(std::string_view sheetId, int row, int col);
  GraphBuild buildDependencyGraph(long long limit = 100000);

  // Nothing for a cell without formula.
  std::optional<FormulaTrace> traceFormula(std::string_view sheetId, int row, int col,
                                           int maxSteps = 500);
  // A context for a formula that is not stored in a cell (defined names, previews): it reads
  // the workbook as the cell at (row, col) would, without recording dependencies. An empty
  // sheet id means the active (else first) sheet.
  std::unique_ptr<EvalContext> namedFormulaContext(std::string_view sheetId, int row, int col);

  // Sheet ids: the current sheet for an empty name, else the sheet of that name (any case).
  std::optional<std::string> resolveSheet(std::string_view currentSheetId,
                                          std::string_view sheetName);
  // "A:B" gives every sheet from A to B in tab order (either order); a plain name one sheet.
  std::vector<std::string> resolveSheetSpan(std::string_view currentSheetId,
                                            std::string_view sheetName);

  [[nodiscard]] CalcStats getStats() const;
  void resetStats();
  // True once a result was refused for passing kMaxResultTextBytes (since the last full reset).
  [[nodiscard]] bool resultMemoryExceeded() const;

  // Formula key: sheet id, "|", row, "|", column (zero-based).
  static std::string key(std::string_view sheetId, int row, int col);
  // Nothing when the key is malformed or its sheet no longer exists.
  std::optional<CellAddress> decodeKey(std::string_view key);

  class Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace tavro::calc
