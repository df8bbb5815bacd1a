// Rule formulas follow inserted and deleted lines like cell formulas. A rule's formula is written
// for its range's top-left cell; when that cell's line is deleted, the formula is first moved to
// the range's first surviving line, which becomes the new top-left.
#include <span>

#include "model/structure_features.hpp"
#include "tavro/reference_rewrite.hpp"

namespace tavro::model {

namespace {

constexpr std::string_view kConditionalFields[] = {"value", "value2"};
constexpr std::string_view kValidationFields[] = {"formula1", "formula2", "source"};

}  // namespace

void FeatureShift::ruleFormulas(SheetFeatures& f) const {
  StructureRewriteOptions options;
  options.targetSheetName = targetSheetName;
  options.formulaSheetName = holdingSheetName;
  const auto rewrite = [&](JsonValue& rule, std::span<const std::string_view> keys) {
    if (!rule.isObject()) return;
    const JsonValue* rangeField = rule.get("range");
    if (!rangeField || !rangeField->isObject()) return;
    const Range r = normalizeRange(*rangeField);
    // The first line of the range that survives the edit, in the old numbering.
    std::int64_t dr = 0, dc = 0;
    if (own() && edit.deleting) {
      const int first = edit.rows() ? r.minRow : r.minCol;
      const int last = edit.rows() ? r.maxRow : r.maxCol;
      if (first >= edit.index && first < edit.index + edit.count && edit.index + edit.count <= last)
        (edit.rows() ? dr : dc) = edit.index + edit.count - first;
    }
    for (std::string_view key : keys) {
      JsonValue* v = rule.asObject().find(key);
      if (!v || !v->isString() || v->asString().empty() || v->asString().front() != '=') continue;
      std::string text = v->asString();
      if (dr != 0 || dc != 0) text = shiftFormulaForCopy(text, dr, dc);
      if (auto next =
              rewriteForStructure(text, edit.axis, edit.index, edit.count, edit.deleting, options))
        text = std::move(*next);
      if (text != v->asString()) *v = std::move(text);
    }
  };
  for (JsonValue& rule : f.conditionalFormats) rewrite(rule, kConditionalFields);
  for (JsonValue& rule : f.dataValidations) rewrite(rule, kValidationFields);
}

}  // namespace tavro::model
