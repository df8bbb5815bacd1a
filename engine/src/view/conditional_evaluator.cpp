// The effects of a sheet's conditional formats on the cells of a read rectangle, with the rules,
// their compiled formulas and the statistics of their ranges kept between reads.
#include <algorithm>
#include <map>

#include "formula/interpreter.hpp"
#include "formula/parser.hpp"
#include "tavro/calc/calculation_engine.hpp"
#include "tavro/model/workbook_model.hpp"
#include "tavro/ranges/formula_at.hpp"
#include "tavro/view/conditional_format.hpp"

namespace tavro::view {

using model::Range;

namespace {

// Measured in bytes and including the leading '='.
constexpr std::size_t kMaxRuleFormula = 8192;

// Must name each type whose matching or drawing reads RangeStats. A type left out would get a null
// pointer, and then it would match nothing or draw nothing.
bool needsStats(CfType t) {
  switch (t) {
    case CfType::Top:
    case CfType::Bottom:
    case CfType::AboveAverage:
    case CfType::BelowAverage:
    case CfType::Duplicate:
    case CfType::Unique:
    case CfType::DataBar:
    case CfType::ColorScale:
    case CfType::IconSet:
      return true;
    default:
      return false;
  }
}

// Bounds are inclusive, so rows 1 to 3 and rows 3 to 5 meet at row 3 if their columns meet too.
bool meets(const Range& a, const Range& b) {
  return a.minRow <= b.maxRow && b.minRow <= a.maxRow && a.minCol <= b.maxCol &&
         b.minCol <= a.maxCol;
}

// Statistics depend on the sheet and range alone, not on the rule, so rules over the same range
// share one entry.
struct StatsKey {
  std::string sheet;
  Range range;
  friend bool operator<(const StatsKey& a, const StatsKey& b) {
    return std::tie(a.sheet, a.range.minRow, a.range.maxRow, a.range.minCol, a.range.maxCol) <
           std::tie(b.sheet, b.range.minRow, b.range.maxRow, b.range.minCol, b.range.maxCol);
  }
};

// The parsed rules of one sheet. rules and trees run in parallel: the same index belongs to the
// same rule, and a tree is null where nothing was compiled.
struct SheetRules {
  // Holding the pointer keeps the old features alive, so a later object cannot reuse their address
  // and pass the identity test in evaluate.
  std::shared_ptr<const model::SheetFeatures> features;  // the features the rules were read from
  std::vector<CfRule> rules;
  std::vector<std::shared_ptr<const CompiledFormula>> trees;  // per rule; formula rules only
};

// The values of a range as rules read them: empty positions blank (evaluateRange reads them
// as 0), and whether any of them may follow other cells.
std::vector<Value> rangeValues(calc::CalculationEngine& engine, const model::Sheet& sheet,
                               std::string_view sheetId, const Range& range, bool& hasFormula) {
  std::vector<Value> values = engine.evaluateRange(sheetId, range);
  const std::size_t cols = std::size_t(range.maxCol - range.minCol + 1);
  std::vector<bool> present(values.size(), false);
  hasFormula = false;
  // Stored cells are marked at row-major offsets: in a range 3 columns wide, the cell one row down
  // and two across is 1 * 3 + 2 = 5.
  sheet.cells.forEachRowMajorInRange(range, [&](int r, int c, const model::Cell& cell) {
    present[std::size_t(r - range.minRow) * cols + std::size_t(c - range.minCol)] = true;
    if (cell.formula) hasFormula = true;
  });
  // Spilled positions may have no stored cell, yet their values are real and must not be blanked.
  // The loops clip the spill to the range, and hasFormula is set because these values come from a
  // formula.
  for (const calc::SpillPlacement& p : engine.spillsInRange(sheetId, range)) {
    hasFormula = true;
    for (int r = std::max(p.range.minRow, range.minRow);
         r <= std::min(p.range.maxRow, range.maxRow); ++r)
      for (int c = std::max(p.range.minCol, range.minCol);
           c <= std::min(p.range.maxCol, range.maxCol); ++c)
        present[std::size_t(r - range.minRow) * cols + std::size_t(c - range.minCol)] = true;
  }
  for (std::size_t i = 0; i < values.size(); ++i)
    if (!present[i]) values[i] = Blank{};
  return values;
}

}  // namespace

// The caches together with the model and revision they describe. follow must bring them up to date
// before either map is read.
struct ConditionalEvaluator::State {
  const model::WorkbookModel* model = nullptr;
  std::uint64_t revision = 0;
  std::map<std::string, SheetRules, std::less<>> sheets;
  std::map<StatsKey, RangeStats> stats;
};

ConditionalEvaluator::ConditionalEvaluator() : state_(std::make_unique<State>()) {}
ConditionalEvaluator::~ConditionalEvaluator() = default;

// Brings the caches from the last seen revision to the model's current one. Small edits drop just
// the affected statistics; a change of the whole model or workbook drops everything.
void ConditionalEvaluator::follow(const model::WorkbookModel& model) {
  State& s = *state_;
  const std::uint64_t now = model.revision();
  // Another model, or a revision lower than the one seen, means the change history cannot connect
  // the two states, so nothing is kept.
  if (s.model != &model || now < s.revision) {
    s.model = &model;
    s.revision = now;
    s.sheets.clear();
    s.stats.clear();
    return;
  }
  if (now == s.revision) return;
  const model::ChangeSet changes = model.changesSince(s.revision);
  s.revision = now;
  if (changes.all || changes.workbook != 0) {
    s.sheets.clear();
    s.stats.clear();
    return;
  }
  bool values = false;
  for (const model::CellChange& c : changes.cells)
    if (c.parts & (model::CellValues | model::CellFormulas)) values = true;
  for (auto it = s.stats.begin(); it != s.stats.end();) {
    // A range with formulas may depend on cells anywhere, so any value or formula change drops its
    // statistics. Ranges of plain values are dropped when a change on their own sheet overlaps
    // them.
    bool drop = values && it->second.hasFormula;
    for (const model::CellChange& c : changes.cells)
      if (!drop && (c.parts & (model::CellValues | model::CellFormulas)) &&
          c.sheetId == it->first.sheet && meets(c.range, it->first.range))
        drop = true;
    // Inserted or removed lines can shift cells under a fixed range, so every range of that sheet
    // is dropped.
    for (const model::LineChange& l : changes.lines)
      if (l.sheetId == it->first.sheet) drop = true;
    // erase returns the next entry, which keeps the iterator valid while entries are removed.
    it = drop ? s.stats.erase(it) : std::next(it);
  }
  // Rule edits without line changes are not handled here; evaluate notices them by comparing
  // features.
  for (const model::LineChange& l : changes.lines) s.sheets.erase(l.sheetId);
}

// Returns one effect per cell of the area in row-major order, or an empty vector when nothing
// applies. values must hold the area's values in that same order; a count that differs from the
// area's cells gives an empty result.
std::vector<ConditionalEffect> ConditionalEvaluator::evaluate(calc::CalculationEngine& engine,
                                                              std::string_view sheetId,
                                                              const Range& area,
                                                              const std::vector<Value>& values) {
  std::vector<ConditionalEffect> out;
  if (area.minRow > area.maxRow || area.minCol > area.maxCol ||
      static_cast<long long>(values.size()) != area.cellCount())
    return out;
  const model::WorkbookModel* model = engine.workbook();
  const model::Sheet* sheet = model ? model->sheetById(sheetId) : nullptr;
  if (!sheet) return out;
  follow(*model);
  State& s = *state_;
  if (sheet->features->conditionalFormats.empty()) {
    s.sheets.erase(std::string(sheetId));
    return out;
  }
  auto found = s.sheets.find(sheetId);
  if (found == s.sheets.end()) found = s.sheets.emplace(std::string(sheetId), SheetRules{}).first;
  SheetRules& sr = found->second;
  // The rules stay when the features object is the same, or when a new one holds equal conditional
  // formats. Edits to other features therefore cost no recompilation.
  if (sr.features != sheet->features &&
      !(sr.features && sr.features->conditionalFormats == sheet->features->conditionalFormats)) {
    sr.rules.clear();
    sr.trees.clear();
    for (const model::JsonValue& record : sheet->features->conditionalFormats) {
      auto rule = readConditionalRule(record);
      // Unreadable records are skipped in both vectors, so their indices stay aligned.
      if (!rule) continue;
      std::shared_ptr<const CompiledFormula> tree;
      // Compiled once for the range's top-left cell; each cell shifts it by its distance. Texts
      // longer than a cell formula may be are not compiled (the rule then matches nothing).
      if (rule->type == CfType::Formula && rule->formula.size() <= kMaxRuleFormula)
        tree = compileShared(std::string_view(rule->formula).substr(1));
      sr.rules.push_back(std::move(*rule));
      sr.trees.push_back(std::move(tree));
    }
  }
  // Stored even when the rules were kept, so the next read can succeed on the cheap pointer
  // comparison.
  sr.features = sheet->features;

  // The rules meeting the area, in priority order, with their statistics.
  struct Active {
    // These pointers refer into the cached rules, trees and statistics. std::map keeps its nodes
    // in place, so building statistics for a later rule does not invalidate those of an earlier
    // one.
    const CfRule* rule;
    const CompiledFormula* tree;
    const std::shared_ptr<const CompiledFormula>* owner;
    const RangeStats* stats;
  };
  std::vector<Active> active;
  for (std::size_t i = 0; i < sr.rules.size(); ++i) {
    const CfRule& rule = sr.rules[i];
    if (!meets(rule.range, area)) continue;
    const RangeStats* stats = nullptr;
    if (needsStats(rule.type)) {
      const bool counting = rule.type == CfType::Duplicate || rule.type == CfType::Unique;
      StatsKey key{std::string(sheetId), rule.range};
      auto it = s.stats.find(key);
      // Counting is done just for Duplicate and Unique. An entry first built without counts, say
      // for a Top rule, is rebuilt with them when such a rule needs it, and then serves both.
      if (it == s.stats.end() || (counting && !it->second.counted)) {
        bool hasFormula = false;
        std::vector<Value> v = rangeValues(engine, *sheet, sheetId, rule.range, hasFormula);
        RangeStats built = statsOf(v, counting);
        // Kept with the statistics so that follow can tell whether distant edits may affect them.
        built.hasFormula = hasFormula;
        ++statsBuilt_;
        it = s.stats.insert_or_assign(std::move(key), std::move(built)).first;
      }
      stats = &it->second;
    }
    active.push_back({&rule, sr.trees[i].get(), &sr.trees[i], stats});
  }
  if (active.empty()) return out;

  out.assign(values.size(), ConditionalEffect{});
  const std::size_t cols = std::size_t(area.maxCol - area.minCol + 1);
  for (int r = area.minRow; r <= area.maxRow; ++r) {
    for (int c = area.minCol; c <= area.maxCol; ++c) {
      const std::size_t i = std::size_t(r - area.minRow) * cols + std::size_t(c - area.minCol);
      const Value& v = values[i];
      ConditionalEffect& e = out[i];
      // Set by the first visual rule that draws in this cell; later visual rules then draw nothing
      // here.
      bool visual = false;
      for (const Active& a : active) {
        const CfRule& rule = *a.rule;
        if (!rule.range.contains(r, c)) continue;
        bool match;
        if (rule.type == CfType::Formula) {
          // A formula without a usable tree is passed over entirely, so its stopIfTrue has no
          // effect either.
          if (!a.tree || !a.tree->root) continue;
          auto ctx = engine.namedFormulaContext(sheetId, r, c);
          // The shared tree stays as compiled; the cell's distance from the rule's top-left is
          // applied during evaluation. For a rule starting at row 2, the cell in row 6 passes 4.
          const Value result =
              evaluateShared(*a.owner, *ctx, r - rule.range.minRow, c - rule.range.minCol);
          match = ranges::countsAsTrue(result);
        } else {
          match = valueMatches(rule, a.stats, v);
        }
        if (!match) continue;
        if (rule.isVisual()) {
          const auto x = ruleNumber(v);
          if (!visual && x && a.stats) {
            visual = true;
            if (rule.type == CfType::ColorScale) {
              // A fill from an earlier rule stays, but the scale still counts as this cell's
              // visual.
              if (!e.fill) e.fill = scaleColor(rule, *a.stats, *x);
            } else if (rule.type == CfType::DataBar) {
              const BarExtent bar = barExtent(rule, *a.stats, *x);
              e.bar = cf::kBar | (rule.gradient ? cf::kBarGradient : 0) |
                      (rule.border ? cf::kBarBorder : 0) | (bar.negative ? cf::kBarNegative : 0) |
                      (rule.showValue ? 0 : cf::kHideText);
              e.barFrom = float(bar.from);
              e.barTo = float(bar.to);
              e.barAxis = float(bar.axis);
              e.barColor = bar.negative ? rule.negativeColor : rule.barColor;
              e.barBorder = bar.negative ? rule.negativeColor : rule.borderColor;
              e.axisColor = rule.axisColor;
            } else {
              // Stored one above the preset's index, so preset 0 becomes 1.
              e.iconSet = std::uint8_t(rule.iconSet + 1);
              e.icon = std::uint8_t(iconBand(rule, *a.stats, *x));
              if (rule.showIconOnly) e.bar |= cf::kHideText;
            }
          }
        } else {
          // Higher-priority rules come first and win.
          if (!e.text && rule.textColor) e.text = rule.textColor;
          if (!e.fill && rule.fillColor) e.fill = rule.fillColor;
          // Font flags add up over all matching rules, whereas for colours the first rule that
          // sets one wins.
          if (rule.bold) e.font |= cf::kBold;
          if (rule.italic) e.font |= cf::kItalic;
        }
        // Reached by matching rules alone, so a rule that does not match never stops those after
        // it.
        if (rule.stopIfTrue) break;
      }
    }
  }
  // A result without any effect is emptied, so callers see the same answer as when no rule meets
  // the area.
  if (std::none_of(out.begin(), out.end(), [](const ConditionalEffect& e) { return e.any(); }))
    out.clear();
  return out;
}

}  // namespace tavro::view
