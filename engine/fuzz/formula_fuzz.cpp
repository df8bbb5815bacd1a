// Fuzz target: tokenizer, parser, evaluator and trace over arbitrary formula text; the quick
// shared-form key must be the tokenizer's.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "formula/eval_budget.hpp"
#include "formula/shared_form.hpp"
#include "tavro/formula.hpp"

namespace {

// Answers depend only on the position or name asked for, so a failing input fails the same way
// when it is run again.
class FuzzContext : public tavro::EvalContext {
 public:
  tavro::Value getCellValue(int32_t row, int32_t col, std::string_view sheet) override {
    if (!sheet.empty() && sheet[0] == 'X') return tavro::makeError(tavro::ErrorCode::Ref);
    // Mixes value kinds by position: row 4, column 2 gives 6 % 5 = 1 and so the text "t2". Row 0,
    // column 0 gives the number 0.
    switch ((row + col) % 5) {
      case 0:
        return double(row - col);
      case 1:
        return std::string("t") + std::to_string(col);
      case 2:
        return (row & 1) == 0;
      case 3:
        return tavro::Blank{};
      default:
        // A text that merely looks like an error, unlike the real error value returned above.
        return std::string("#N/A");
    }
  }
  std::optional<tavro::Value> resolveName(std::string_view name) override {
    // The lambda's body names F again, so each level of recursion resolves through here. F(3)
    // counts down to 0 and gives 3, while a large argument exercises deep recursion.
    if (name == "F") return tavro::evaluateFormulaValue("=LAMBDA(n,IF(n<=0,0,F(n-1)+1))", *this);
    if (name == "R") {
      tavro::RangeRef r;
      r.start = {0, 0};
      r.end = {3, 2};
      return tavro::Value(r);
    }
    return std::nullopt;
  }
  std::optional<tavro::CellPoint> currentCell() const override { return tavro::CellPoint{4, 2}; }
  // Whole columns and rows hold cells in their first few lines only.
  tavro::RangeRef usedPart(const tavro::RangeRef& whole) override {
    tavro::RangeRef out = whole;
    out.start = {whole.minRow(), whole.minCol()};
    out.end = {whole.maxRow(), whole.maxCol()};
    // Reading row 0 as the start, a whole column shrinks to rows 0 to 7. The minimum keeps a
    // shorter range from growing.
    if (whole.whole & tavro::kWholeColumns) out.end.row = std::min(out.end.row, out.start.row + 7);
    if (whole.whole & tavro::kWholeRows) out.end.col = std::min(out.end.col, out.start.col + 7);
    return out;
  }
};

}  // namespace

// A runaway input (a LAMBDA calling itself twice per level) still reaches the budgets and
// their #CALC!, but after 200,000 steps and 16 MB of text rather than the full budgets, which
// take tens of seconds under the sanitizers and would leave little time for anything else.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tavro::capEvalBudgets(200'000, std::size_t{16} << 20);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  FuzzContext ctx;
  std::string formula = "=" + text;
  tavro::Value v = tavro::evaluateFormula(formula, ctx);
  (void)v;
  tavro::Value w = tavro::evaluateFormulaValue(formula, ctx);
  (void)w;
  tavro::TraceResult t = tavro::evaluateFormulaTrace(formula, ctx, 64);
  (void)t;
  (void)tavro::referencesDefinedName(formula, "F");
  if (tavro::sharedFormKey(text, 4, 2) != tavro::sharedFormKeyByTokens(text, 4, 2)) std::abort();
  return 0;
}
