/*
 * Evaluates a formula as if it stood in a given cell and reduces the outcome to a flat result.
 * formulaAt checks the request, shifts the references when an origin cell is given, and passes the
 * text to evaluateFormulaAt, whose value describeValue then flattens. When a caller supplies a
 * candidate value, the engine's context is wrapped so that the formula's own cell reads as that
 * candidate, while other cells still come from the engine.
 */
#include "tavro/ranges/formula_at.hpp"

#include <cmath>

#include "tavro/coerce.hpp"
#include "tavro/formula.hpp"
#include "tavro/reference_rewrite.hpp"

namespace tavro::ranges {

namespace {

// Reads through the engine's context, except that the formula's own cell holds the candidate.
class CandidateContext final : public EvalContext {
 public:
  // Takes over the inner context and keeps its own copy of the candidate.
  CandidateContext(std::unique_ptr<EvalContext> inner, const Value& candidate)
      : inner_(std::move(inner)), candidate_(candidate) {}

  std::optional<CellPoint> currentCell() const override { return inner_->currentCell(); }
  std::string_view currentSheetName() const override { return inner_->currentSheetName(); }
  Value getCellValue(int32_t row, int32_t col, std::string_view sheet) override {
    if (isSelf(row, col, sheet)) return candidate_;
    return inner_->getCellValue(row, col, sheet);
  }
  RawCell getCellRaw(int32_t row, int32_t col, std::string_view sheet) override {
    if (isSelf(row, col, sheet)) {
      RawCell raw;
      // A blank candidate must look like a cell with no record, not like a record that holds a
      // blank.
      raw.kind = std::holds_alternative<Blank>(candidate_) ? RawCell::Kind::NoRecord
                                                           : RawCell::Kind::Record;
      raw.value = candidate_;
      return raw;
    }
    return inner_->getCellRaw(row, col, sheet);
  }
  std::optional<std::string> getCellFormula(int32_t row, int32_t col,
                                            std::string_view sheet) override {
    // The candidate stands in for whatever the cell stores, so no formula is reported here even if
    // the cell has one.
    if (isSelf(row, col, sheet)) return std::nullopt;
    return inner_->getCellFormula(row, col, sheet);
  }
  RangeRead getRangeValues(const RangeRef& range, bool preserveEmptyText) override {
    // Ranges over the candidate's cell are read cell by cell, through getCellValue.
    if (covers(range)) return EvalContext::getRangeValues(range, preserveEmptyText);
    return inner_->getRangeValues(range, preserveEmptyText);
  }
  // Splits as getRangeValues does: the inner context knows nothing of the candidate, so a range
  // over the own cell has to take the base class path.
  RangeRead getDenseRangeValues(const RangeRef& range, bool distinguishBlank) override {
    if (covers(range)) return EvalContext::getDenseRangeValues(range, distinguishBlank);
    return inner_->getDenseRangeValues(range, distinguishBlank);
  }
  RowVisibility getRowVisibility(int32_t row, std::string_view sheet) override {
    return inner_->getRowVisibility(row, sheet);
  }
  void markVolatile() override { inner_->markVolatile(); }
  std::optional<Value> resolveName(std::string_view upperName) override {
    return inner_->resolveName(upperName);
  }
  Value resolveStructuredReference(std::string_view tableName, std::string_view spec) override {
    return inner_->resolveStructuredReference(tableName, spec);
  }
  ClockReading now() override { return inner_->now(); }
  std::optional<int> sheetPosition(std::string_view sheet) override {
    return inner_->sheetPosition(sheet);
  }
  int sheetCount() override { return inner_->sheetCount(); }

 private:
  // An empty name means the formula's own sheet. Case is folded for ASCII letters only, so
  // "SHEET1" equals "Sheet1", while accented letters must match exactly.
  bool ownSheet(std::string_view sheet) const {
    return sheet.empty() || toLowerAscii(sheet) == toLowerAscii(inner_->currentSheetName());
  }
  static std::string toLowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
  }
  // False when the context has no current cell; every read then goes to the inner context.
  bool isSelf(int32_t row, int32_t col, std::string_view sheet) const {
    const auto at = inner_->currentCell();
    return at && at->row == row && at->col == col && ownSheet(sheet);
  }
  // Both ends of the range are inclusive: with the formula in row 5, a range over rows 5 to 9 in
  // its column covers it.
  bool covers(const RangeRef& range) const {
    const auto at = inner_->currentCell();
    return at && !range.isSpan() && ownSheet(range.sheetName()) && at->row >= range.minRow() &&
           at->row <= range.maxRow() && at->col >= range.minCol() && at->col <= range.maxCol();
  }

  std::unique_ptr<EvalContext> inner_;
  Value candidate_;
};

}  // namespace

// Kinds not tested here, such as a blank or an array, count as false; describeValue therefore
// passes the top-left element of an array, not the array itself.
bool countsAsTrue(const Value& value) {
  if (isError(value)) return false;
  if (const bool* b = std::get_if<bool>(&value)) return *b;
  // NaN needs the isfinite test, since NaN != 0 holds and would otherwise count as true.
  if (const double* d = std::get_if<double>(&value)) return std::isfinite(*d) && *d != 0;
  if (const std::string* s = std::get_if<std::string>(&value)) {
    const std::string_view t = trimText(*s);
    return !t.empty() && t != "FALSE" && t != "0";
  }
  return false;
}

FormulaResult describeValue(const Value& value) {
  FormulaResult r;
  Value top = value;
  // An array is described by its size and its first element: a 3 by 2 array gives rows 3, cols 2
  // and the kind of its top-left value. An empty array is described as a blank.
  if (const ArrayPtr* a = std::get_if<ArrayPtr>(&value); a && *a) {
    r.rows = (*a)->rows;
    r.cols = (*a)->cols;
    top = (*a)->values.empty() ? Value(Blank{}) : (*a)->values.front();
  }
  if (isError(top)) {
    r.kind = ResultKind::Error;
    r.text = std::string(errorText(top));
  } else if (const double* d = std::get_if<double>(&top)) {
    r.kind = ResultKind::Number;
    r.number = *d;
  } else if (const bool* b = std::get_if<bool>(&top)) {
    r.kind = ResultKind::Logical;
    r.logical = *b;
  } else if (const std::string* s = std::get_if<std::string>(&top)) {
    r.kind = ResultKind::Text;
    r.text = *s;
  }
  // A blank matches no branch above, so kind keeps its default and isTrue comes out false.
  r.isTrue = countsAsTrue(top);
  return r;
}

Value evaluateFormulaAt(calc::CalculationEngine& engine, std::string_view sheetId, int row, int col,
                        std::string_view formula, const Value* candidate) {
  std::string text(formula);
  // Callers may pass the formula with or without its equals sign; empty text becomes a lone "=".
  if (text.empty() || text.front() != '=') text.insert(text.begin(), '=');
  auto ctx = engine.namedFormulaContext(sheetId, row, col);
  if (candidate) {
    // The wrapper now owns the context, so ctx must not be used after this line.
    CandidateContext wrapped(std::move(ctx), *candidate);
    return evaluateFormula(text, wrapped);
  }
  return evaluateFormula(text, *ctx);
}

Outcome<FormulaResult> formulaAt(const model::WorkbookModel& model, calc::CalculationEngine& engine,
                                 const FormulaAtRequest& request) {
  using R = Outcome<FormulaResult>;
  if (model.sheetById(request.sheet) == nullptr) return R::refused("The sheet does not exist.");
  if (!model::insideSheet(request.row, request.col))
    return R::refused("The cell is outside the sheet.");
  // The limit applies to the text as received, before an equals sign is added or references are
  // shifted.
  if (request.formula.size() > 8192) return R::refused("The formula is too long.");
  std::string text = request.formula;
  if (text.empty() || text.front() != '=') text.insert(text.begin(), '=');
  // The shift is target minus origin: from row 2 to row 5 moves references by 3 rows. If only one
  // of the two origins is given, the other defaults to the target and its shift is 0.
  if (request.fromRow || request.fromCol)
    text = shiftFormulaForCopy(text, request.row - request.fromRow.value_or(request.row),
                               request.col - request.fromCol.value_or(request.col));
  const Value v = evaluateFormulaAt(engine, request.sheet, request.row, request.col, text);
  return R::done(describeValue(v));
}

}  // namespace tavro::ranges
