/*
 * Collects the stop rules covering the cells about to be set, runs the change on the model between
 * a snapshot and a restore, and checks the resulting values. An empty answer also results when the
 * change could not be applied.
 */
#include "stop_rule_trial.hpp"

#include "tavro/calc/calculation_engine.hpp"
#include "tavro/coerce.hpp"
#include "tavro/ranges/validation_check.hpp"

namespace tavro::ranges {

namespace {

// A missing or non-text errorStyle counts as stop; only a different text turns the rule away.
bool isStop(const model::JsonValue& rule) {
  const model::JsonValue* style = rule.get("errorStyle");
  return !(style && style->isString() && style->asString() != "stop");
}

model::JsonValue inputOf(const Value& v) {
  if (const double* d = std::get_if<double>(&v)) return *d;
  if (const bool* b = std::get_if<bool>(&v)) return *b;
  if (std::holds_alternative<Blank>(v)) return nullptr;
  // An array is judged by its first value; a null or empty one falls through to its text.
  if (const ArrayPtr* a = std::get_if<ArrayPtr>(&v); a && *a && !(*a)->values.empty())
    return inputOf((*a)->values.front());
  return toText(v);
}

}  // namespace

std::string stopRuleTrial(model::WorkbookModel& model, const std::string& sheetId,
                          const std::vector<model::WorkbookModel::CellWrite>& writes,
                          const std::function<bool()>& apply) {
  const model::Sheet* sheet = model.sheetById(sheetId);
  if (!sheet || sheet->features->dataValidations.empty()) return {};
  // The rules are those of the destination before the change.
  struct Checked {
    int row, col;
    // Held as a copy, so the check does not depend on what apply does to the sheet's rules.
    model::JsonValue rule;
  };
  std::vector<Checked> checked;
  for (const auto& w : writes) {
    if (w.content != model::WorkbookModel::CellWrite::Content::Set) continue;
    const model::JsonValue* rule = validationRuleAt(*sheet, w.row, w.col);
    if (rule && isStop(*rule)) checked.push_back({w.row, w.col, *rule});
  }
  if (checked.empty()) return {};
  const model::WorkbookSnapshot before = model.snapshot();
  std::string refusal;
  if (apply()) {
    calc::CalculationEngine trial(&model);
    for (const Checked& c : checked) {
      const model::JsonValue input = inputOf(trial.evaluateCell(sheetId, c.row, c.col));
      if (!inputPasses(model, trial, sheetId, c.row, c.col, c.rule, input)) {
        refusal = refusalOf(c.rule).message;
        break;
      }
    }
  }
  // Also reached when apply answers false, which undoes anything it changed before failing.
  model.restore(before);
  return refusal;
}

}  // namespace tavro::ranges
