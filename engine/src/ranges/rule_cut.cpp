/*
 * Removes rectangles from the ranges of a sheet's conditional formats and data validations,
 * splitting a rule into pieces where a hole takes only part of it. Clearing either kind validates
 * the request, computes a whole new list and hands that list to the model in one call. Applying a
 * validation first cuts its target range out of the existing rules, then appends the new rule, so
 * it does not overlap any rule that has a range. The model is written only after the new count has
 * passed the limit.
 */
#include "tavro/ranges/rule_cut.hpp"

#include <algorithm>

#include "tavro/reference_rewrite.hpp"

namespace tavro::ranges {

using model::JsonValue;
using model::Range;

// Gives up to four pieces that share no cell: full-width bands above and below the hole, then left
// and right parts limited to the cut rows. For rows 0-9, columns 0-9 and a hole at rows 2-3,
// columns 4-5, they are rows 0-1 and 4-9 at full width, then rows 2-3 with columns 0-3 and 6-9. A
// hole covering all of r gives an empty list.
std::vector<Range> cutAround(const Range& r, const Range& hole) {
  const Range cut{std::max(r.minRow, hole.minRow), std::min(r.maxRow, hole.maxRow),
                  std::max(r.minCol, hole.minCol), std::min(r.maxCol, hole.maxCol)};
  // An inverted intersection means the two do not meet; r comes back as it was, which lets
  // cutRules recognise an untouched rule.
  if (cut.minRow > cut.maxRow || cut.minCol > cut.maxCol) return {r};
  std::vector<Range> out;
  if (r.minRow < cut.minRow) out.push_back({r.minRow, cut.minRow - 1, r.minCol, r.maxCol});
  if (cut.maxRow < r.maxRow) out.push_back({cut.maxRow + 1, r.maxRow, r.minCol, r.maxCol});
  if (r.minCol < cut.minCol) out.push_back({cut.minRow, cut.maxRow, r.minCol, cut.minCol - 1});
  if (cut.maxCol < r.maxCol) out.push_back({cut.minRow, cut.maxRow, cut.maxCol + 1, r.maxCol});
  return out;
}

namespace {

std::string textField(const JsonValue& rule, std::string_view key) {
  const JsonValue* v = rule.get(key);
  return v && v->isString() ? v->asString() : std::string();
}

void shiftField(JsonValue& rule, std::string_view key, int dr, int dc) {
  const std::string text = textField(rule, key);
  // Only text starting with '=' is shifted; constants and absent or non-text fields stay as they
  // are.
  if (text.empty() || text.front() != '=') return;
  rule.asObject().set(key, shiftFormulaForCopy(text, dr, dc));
}

// The rule moved onto a piece of its range, its formulas following the top-left cell.
JsonValue pieceOf(const JsonValue& rule, const Range& from, const Range& piece, RuleFamily family) {
  JsonValue out = rule;
  out.asObject().set("range", model::rangeToJson(piece));
  // One rule can become several pieces, so none of them may keep the original id.
  out.asObject().set("id", std::string());
  // A rule starting at row 0 whose piece starts at row 4 gets dr = 4; a piece that keeps the
  // top-left cell needs no shift.
  const int dr = piece.minRow - from.minRow, dc = piece.minCol - from.minCol;
  if (dr == 0 && dc == 0) return out;
  if (family == RuleFamily::Conditional) {
    if (textField(rule, "type") == "formula") shiftField(out, "value", dr, dc);
  } else if (textField(rule, "type") != "list") {
    shiftField(out, "formula1", dr, dc);
    shiftField(out, "formula2", dr, dc);
  }
  return out;
}

}  // namespace

std::vector<JsonValue> cutRules(const std::vector<JsonValue>& rules,
                                const std::vector<Range>& holes, RuleFamily family) {
  std::vector<JsonValue> out;
  for (const JsonValue& rule : rules) {
    const JsonValue* rangeField = rule.get("range");
    if (!rangeField) {
      out.push_back(rule);
      continue;
    }
    const Range from = model::normalizeRange(*rangeField);
    std::vector<Range> pieces{from};
    // Each hole cuts what the earlier holes left, so overlapping or repeated holes take nothing
    // twice.
    for (const Range& hole : holes) {
      std::vector<Range> next;
      for (const Range& p : pieces)
        for (const Range& q : cutAround(p, hole)) next.push_back(q);
      pieces = std::move(next);
    }
    // An untouched rule is copied whole, id included. When no piece is left, the loop below adds
    // nothing and the rule is dropped.
    if (pieces.size() == 1 && pieces.front() == from) {
      out.push_back(rule);
      continue;
    }
    for (const Range& p : pieces) out.push_back(pieceOf(rule, from, p, family));
  }
  return out;
}

namespace {

constexpr const char* kTooMany = "The change would leave more than 200 rules on the sheet.";

bool validRange(const Range& r) {
  return r.minRow >= 0 && r.minCol >= 0 && r.maxRow < model::MAX_ROWS &&
         r.maxCol < model::MAX_COLS && r.minRow <= r.maxRow && r.minCol <= r.maxCol;
}

Outcome<RuleCount> cutList(model::WorkbookModel& model, const RuleCut& cut, RuleFamily family) {
  using R = Outcome<RuleCount>;
  const model::Sheet* sheet = model.sheetById(cut.sheet);
  if (!sheet) return R::refused("The sheet does not exist.");
  if (cut.ranges.empty() || !std::all_of(cut.ranges.begin(), cut.ranges.end(), validRange))
    return R::refused("Invalid range.");
  const bool cf = family == RuleFamily::Conditional;
  const auto& list = cf ? sheet->features->conditionalFormats : sheet->features->dataValidations;
  std::vector<JsonValue> next = cutRules(list, cut.ranges, family);
  // Checked after the cut, because a hole in the middle of one rule turns it into four.
  if (next.size() > kMaxSheetRules) return R::refused(kTooMany);
  if (next != list) {
    const JsonValue rules(model::JsonArray(next.begin(), next.end()));
    if (!(cf ? model.setConditionalFormats(cut.sheet, rules)
             : model.setDataValidations(cut.sheet, rules)))
      return R::refused("The change could not be made.");
  }
  return R::done(RuleCount{static_cast<int>(next.size())});
}

}  // namespace

Outcome<RuleCount> clearConditionalFormats(model::WorkbookModel& model, const RuleCut& cut) {
  return cutList(model, cut, RuleFamily::Conditional);
}

Outcome<RuleCount> clearDataValidation(model::WorkbookModel& model, const RuleCut& cut) {
  return cutList(model, cut, RuleFamily::Validation);
}

Outcome<RuleCount> applyDataValidation(model::WorkbookModel& model, const ValidationApply& apply) {
  using R = Outcome<RuleCount>;
  const model::Sheet* sheet = model.sheetById(apply.sheet);
  if (!sheet) return R::refused("The sheet does not exist.");
  if (!validRange(apply.range)) return R::refused("Invalid range.");
  if (!apply.rule.isObject()) return R::refused("The rule must be a record.");
  std::vector<JsonValue> next =
      cutRules(sheet->features->dataValidations, {apply.range}, RuleFamily::Validation);
  JsonValue rule = apply.rule;
  // The target range replaces any range the caller's rule carried, so the rule covers exactly the
  // cells just cut free.
  rule.asObject().set("range", model::rangeToJson(apply.range));
  rule.asObject().set("id", std::string());
  next.push_back(std::move(rule));
  if (next.size() > kMaxSheetRules) return R::refused(kTooMany);
  if (!model.setDataValidations(apply.sheet, JsonValue(model::JsonArray(next.begin(), next.end()))))
    return R::refused("The change could not be made.");
  return R::done(RuleCount{static_cast<int>(next.size())});
}

}  // namespace tavro::ranges
