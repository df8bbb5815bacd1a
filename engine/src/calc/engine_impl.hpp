// State and internal operations of the calculation engine.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "calc/dependency_graph.hpp"
#include "calc/node_table.hpp"
#include "formula/parser.hpp"
#include "formula/shared_form.hpp"
#include "tavro/calc/calculation_engine.hpp"
#include "tavro/lookup_index.hpp"
#include "tavro/model/workbook_model.hpp"

namespace tavro::calc {

struct SheetSlot {
  std::string id;
  std::string upperName;
  std::string lowerName;
  std::shared_ptr<const std::string> name;
  const model::Sheet* sheet = nullptr;  // valid for the current public call only
  bool present = false;
};

// A compiled tree and the cell it was compiled at; cells holding the same formula copied
// elsewhere evaluate it shifted by their distance from that cell.
struct SharedForm {
  std::shared_ptr<const CompiledFormula> tree;
  int row = 0, col = 0;
  ReadSet reads = ReadSet::Varying;
  std::uint8_t flags = 0;  // as flagsOf: 1 = checked, 2 = volatile, 4 = dynamic
};

// A cell's cached value in 16 bytes: numbers, logicals, blanks and errors in place, other
// values (texts, arrays, references) behind a pointer held where the number would be. Every
// formula has one, and the general variant takes 48. Dropping a value in place only clears the
// mark: destroying a variant is an indirect call in WebAssembly, and invalidation drops
// thousands at a time.
class CachedValue {
 public:
  CachedValue() = default;
  CachedValue(const CachedValue&) = delete;
  CachedValue& operator=(const CachedValue&) = delete;
  ~CachedValue() { reset(); }

  explicit operator bool() const { return kind_ != Kind::None; }
  Value operator*() const {
    switch (kind_) {
      case Kind::Number: return number_;
      case Kind::True: return true;
      case Kind::False: return false;
      case Kind::Error: return Error{static_cast<ErrorCode>(code_)};
      case Kind::Other: return *other_;
      default: return Blank{};
    }
  }
  // The number held, or nullptr.
  [[nodiscard]] const double* number() const {
    return kind_ == Kind::Number ? &number_ : nullptr;
  }
  // The value held behind the pointer (texts, arrays, references), or nullptr.
  [[nodiscard]] const Value* boxed() const { return kind_ == Kind::Other ? other_ : nullptr; }
  CachedValue& operator=(const Value& v) {
    if (kind_ == Kind::Other && !std::holds_alternative<double>(v) &&
        !std::holds_alternative<bool>(v) && !std::holds_alternative<Blank>(v) &&
        !std::holds_alternative<Error>(v)) {
      *other_ = v;
      return *this;
    }
    reset();
    if (const double* d = std::get_if<double>(&v)) {
      kind_ = Kind::Number;
      number_ = *d;
    } else if (const bool* b = std::get_if<bool>(&v)) {
      kind_ = *b ? Kind::True : Kind::False;
    } else if (std::holds_alternative<Blank>(v)) {
      kind_ = Kind::Blank;
    } else if (const Error* e = std::get_if<Error>(&v)) {
      kind_ = Kind::Error;
      code_ = static_cast<std::uint8_t>(e->code);
    } else {
      other_ = new Value(v);
      kind_ = Kind::Other;
    }
    return *this;
  }
  void reset() {
    // Texts, arrays and references are let go at once.
    if (kind_ == Kind::Other) delete other_;
    kind_ = Kind::None;
  }

 private:
  enum class Kind : std::uint8_t { None, Number, True, False, Blank, Error, Other };
  union {
    double number_ = 0;
    Value* other_;  // owned while kind_ is Other
  };
  Kind kind_ = Kind::None;
  std::uint8_t code_ = 0;
};

struct CellNode {
  CachedValue cache;
  std::shared_ptr<const SharedForm> form;
  std::uint32_t formFor = 0;  // the cell's formula id `form` was found for
  std::uint32_t depsFor = 0;  // formula id whose complete dependencies are recorded, or 0
  bool isVolatile = false;
  std::uint32_t stackMark = 0;  // equals the running evaluation's mark while on its path
  std::uint32_t visitMark = 0;  // the last invalidation pass that reached it
};

struct Spill {
  std::uint32_t sid = 0;
  int row = 0, col = 0, rows = 0, cols = 0;
  std::vector<Value> values;
};

struct SpillCell {
  Key anchor = 0;
  int rowOffset = 0;
  int colOffset = 0;
};

// Why an evaluation stopped short: a precedent too deep for the native stack, or a sheet scan
// that must run outside any formula.
struct Abort {
  bool active = false;
  std::vector<Key> path;  // keys from the driver's top down to the needed key
  std::optional<std::uint32_t> scanSheet;
};

class CellContext;

class CalculationEngine::Impl {
 public:
  // Nested formula evaluations beyond this are finished by the driver loop instead.
  static constexpr std::size_t kMaxNesting = 48;
  static constexpr std::size_t kMaxForms = 1u << 18;

  const model::WorkbookModel* wb = nullptr;
  std::vector<SheetSlot> slots;         // by sheet number
  std::vector<std::uint32_t> tabOrder;  // sheet numbers in tab order
  std::unordered_map<std::string, std::uint32_t> sidById;
  mutable std::uint32_t lastSid = 0;  // the sheet the last lookup by id found

  NodeTable<CellNode> nodes;
  DependencyGraph graph;
  KeyMap<Spill> spills;
  KeyMap<SpillCell> spillCells;
  KeyMap<std::vector<Key>> blockedSpillCells;
  KeyMap<std::vector<Key>> blockedByAnchor;
  std::unordered_set<std::uint32_t> scannedSheets;
  bool buildingSpills = false;
  CalcStats counters;
  long long cachedCount = 0;
  long long volatileCount = 0;
  std::size_t resultTextBytes = 0;  // texts held by cached values and placed arrays
  bool resultBudgetPassed = false;
  std::vector<std::uint8_t>
      formulaFlags;  // per formula pool id: 1 = checked, 2 = volatile, 4 = dynamic
  LookupIndexCache lookupCache;
  std::unordered_map<std::string, std::shared_ptr<const SharedForm>> forms;  // by shared key

  // Evaluation path state.
  struct Pending {
    Key key;
    std::uint32_t priorMark;
  };
  std::vector<Pending> topPending;  // the outermost driver's work list
  std::uint32_t visitCounter = 0;
  std::uint32_t markCounter = 0;
  std::uint32_t currentMark = 0;
  std::vector<Key> path;
  Abort abort;
  KeyMap<Value> runValues;  // volatile values finished by the driver this read
  std::vector<std::string> nameGuard;
  long long namesResolved = 0;  // defined names found so far
  int driverDepth = 0;

  // --- sheets ---
  // Every public call starts here: the sheets as the model has them, then the model's changes.
  void refreshSheets();
  void syncSheets();
  std::optional<std::uint32_t> sidOf(std::string_view id) const;
  const model::Sheet* sheetOf(std::uint32_t sid) const {
    return sid < slots.size() && slots[sid].present ? slots[sid].sheet : nullptr;
  }
  std::optional<std::uint32_t> sheetByName(std::string_view name) const;
  std::vector<std::uint32_t> sheetSpan(std::uint32_t current, std::string_view name) const;

  // --- cells ---
  const model::Cell* cellAt(std::uint32_t sid, int row, int col) const;
  const std::string* formulaOf(const model::Cell& c) const;
  // Whether the cell holds a formula, without finding its text for compact cells.
  bool isFormula(const model::Cell& c) const {
    return c.formula || (c.kind == model::ValueKind::Rich && formulaOf(c));
  }
  Value storedValue(const model::Cell& c) const;
  // No value, a null value or the empty text.
  bool storedBlank(const model::Cell& c) const;
  std::uint8_t flagsOf(const model::Cell& c);
  CellNode& node(Key k) { return nodes[k]; }
  bool isVolatileKey(Key k) const {
    if (volatileCount == 0) return false;
    const CellNode* n = nodes.find(k);
    return n && n->isVolatile;
  }
  void setVolatile(CellNode& n, bool v);
  void setCache(CellNode& n, const Value& v);
  void dropCache(CellNode& n);

  // --- evaluation ---
  Value evaluateTop(Key key);  // driver: no native recursion beyond kMaxNesting
  Value readCell(std::uint32_t sid, int row, int col);  // a read from outside any evaluation
  Value evalAt(Key key);                                // one step of the recursive definition
  // The tree a cell's formula shares with its copies; null for formulas kept in rich records.
  const SharedForm* formOf(CellNode& n, const model::Cell& c, int row, int col);
  // Places an array result and leaves its first value, or "#SPILL!", in `v`.
  void placeResult(Key key, Value& v);
  void scanSheet(std::uint32_t sid);

  // --- spills ---
  bool installSpill(Key anchor, const Array& arr);
  // The [rows, cols] area of an array formula of older workbooks (its record's "array").
  std::optional<std::pair<int, int>> fixedArea(const model::Cell& c) const;
  void placeFixed(Key key, Value& v, int rows, int cols);
  // Collects the readers of the covered cells and the anchors they blocked.
  void removeSpill(Key anchor, std::vector<Key>* coveredDependents);
  void dropBlocked(Key anchor);
  Value spillValue(const SpillCell& sc) const;
  const SpillCell* spillAt(Key k) const {
    auto it = spillCells.find(k);
    return it == spillCells.end() ? nullptr : &it->second;
  }

  // --- invalidation ---
  std::size_t invalidateFrom(const std::vector<Key>& starts, const std::vector<Key>& forget);
  void forgetDeps(Key k);
  std::size_t resetAll();
  std::size_t invalidateCellAt(std::uint32_t sid, int row, int col, InvalidateOptions options);
  std::size_t invalidateRangeAt(std::uint32_t sid, const model::Range& range,
                                InvalidateOptions options);

  // --- following the model (model_follow.cpp) ---
  std::uint64_t seenRevision = 0;
  std::vector<std::string> seenLayout;  // sheet ids and names in tab order
  // Starts following the model from its current revision (nothing cached is stale).
  void followFromNow();
  // Forgets what the model's changes since the last call made stale.
  void followModel();

  // --- names and tables (cell_context.cpp, structured_reference.cpp) ---
  std::optional<Value> resolveName(CellContext& ctx, std::string_view upperName);
  Value resolveStructured(CellContext& ctx, std::string_view tableName, std::string_view spec);
};

// The context a formula reads the workbook through: positions are relative to its sheet,
// and every read is recorded as a dependency of `formula` unless recording is off.
class CellContext final : public EvalContext {
 public:
  // `depsKnown`: the formula's dependencies are already recorded; reads are not recorded again.
  CellContext(CalculationEngine::Impl& engine, std::uint32_t sid, int row, int col, Key formula,
              bool record, bool depsKnown = false)
      : e_(engine),
        sid_(sid),
        row_(row),
        col_(col),
        formula_(formula),
        record_(record),
        recordReads_(record && !depsKnown) {}

  std::optional<CellPoint> currentCell() const override { return CellPoint{row_, col_}; }
  std::string_view currentSheetName() const override;
  Value getCellValue(int32_t row, int32_t col, std::string_view sheet) override;
  RawCell getCellRaw(int32_t row, int32_t col, std::string_view sheet) override;
  std::optional<std::string> getCellFormula(int32_t row, int32_t col,
                                            std::string_view sheet) override;
  RangeRead getRangeValues(const RangeRef& range, bool preserveEmptyText) override;
  RangeRead getDenseRangeValues(const RangeRef& range, bool distinguishBlank) override;
  RangeRef usedPart(const RangeRef& whole) override;
  std::optional<RangeRef> spillArea(const RangeRef& anchor) override;
  RowVisibility getRowVisibility(int32_t row, std::string_view sheet) override;
  void markVolatile() override;
  std::optional<Value> resolveName(std::string_view upperName) override;
  Value resolveStructuredReference(std::string_view tableName, std::string_view spec) override;
  std::optional<int> sheetPosition(std::string_view sheet) override;
  int sheetCount() override;
  LookupIndexCache* lookupIndexCache() override { return &e_.lookupCache; }
  bool reuseLookupIndex(const RangeRef& range) override;

  std::uint32_t sid() const { return sid_; }
  int row() const { return row_; }
  int col() const { return col_; }
  Key formula() const { return formula_; }
  bool records() const { return record_; }
  bool depsKnown() const { return record_ && !recordReads_; }
  // Reads one cell as getCellValue does, on a known sheet.
  Value readCell(std::uint32_t sid, int row, int col);

 private:
  std::optional<std::uint32_t> targetSheet(std::string_view sheet) const;
  Value evaluateKey(Key k);
  RangeRead readRange(const RangeRef& range, bool dense, bool option);
  // One cell of a range read, evaluated when it holds a formula; a stored blank is Blank.
  Value rangeCell(std::uint32_t sid, int row, int col, const model::Cell& cell, bool& fromFormula);
  void readOne(std::uint32_t sid, int row, int col, bool dense, bool option,
               std::vector<Value>& out);
  void readDense(std::uint32_t sid, const model::Range& rect, bool option, std::vector<Value>& out);
  void readSparse(std::uint32_t sid, const model::Range& rect, bool option,
                  std::vector<Value>& out);

  CalculationEngine::Impl& e_;
  std::uint32_t sid_;
  int row_, col_;
  Key formula_;
  bool record_;
  bool recordReads_;
};

std::string upperAscii(std::string_view s);

}  // namespace tavro::calc
