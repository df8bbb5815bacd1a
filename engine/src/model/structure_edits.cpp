// Inserting and deleting rows and columns: cells move, every formula of the workbook is
// rewritten, and every feature that holds coordinates follows.
#include <algorithm>
#include <cmath>
#include <vector>

#include "model/line_edit.hpp"
#include "model/structure_features.hpp"
#include "tavro/model/workbook_model.hpp"

namespace tavro::model {

namespace {

// Rewrites formula texts once per distinct text of a sheet. Texts are noted in a first pass
// over the cells and interned together, then looked up by the cells' formula fields.
class FormulaMemo {
 public:
  FormulaMemo(CellPools& pools, const WorkbookModel::FormulaRewrite& rewrite)
      : pools_(pools), rewrite_(rewrite), known_(pools.formulas.size() + 1) {}

  // Formula field of a compact cell (pool id + 1), seen before resolve().
  void note(std::uint32_t field) {
    if (field >= known_) return;  // added by this edit: already rewritten
    if (memo_.empty()) memo_.assign(known_, 0);
    if (memo_[field]) return;
    auto text = rewrite_(pools_.formulas.text(field - 1));
    if (!text) {
      memo_[field] = field;
      return;
    }
    memo_[field] = kPending;
    pendingFields_.push_back(field);
    pendingTexts_.push_back(std::move(*text));
  }

  void resolve() {
    std::vector<std::uint32_t> ids;
    pools_.formulas.internAll(pendingTexts_, ids);
    for (std::size_t i = 0; i < ids.size(); ++i) memo_[pendingFields_[i]] = ids[i] + 1;
    pendingFields_.clear();
    pendingTexts_.clear();
  }

  // The field after rewriting; only after resolve().
  [[nodiscard]] std::uint32_t formula(std::uint32_t field) const {
    return field >= known_ || memo_.empty() ? field : memo_[field];
  }

 private:
  static constexpr std::uint32_t kPending = ~std::uint32_t{0};
  CellPools& pools_;
  const WorkbookModel::FormulaRewrite& rewrite_;
  std::size_t known_;                // fields below this existed before the edit
  std::vector<std::uint32_t> memo_;  // by formula field; 0 = not yet seen
  std::vector<std::uint32_t> pendingFields_;
  std::vector<std::string> pendingTexts_;
};

}  // namespace

std::string WorkbookModel::sheetNameOf(std::string_view id) const {
  const Sheet* s = sheetById(id);
  return s ? s->name : std::string();
}

// A rich record with a formula gets a new record; compact cells get a new formula id.
std::optional<Cell> WorkbookModel::rewrittenCell(const Cell& c, const CompactRewrite& compact,
                                                 const FormulaRewrite& rewrite) {
  if (c.kind == ValueKind::Rich) {
    const JsonValue& record = pools_->rich[c.payload];
    const JsonValue* f = record.get("f");
    if (!f || !f->isString()) return std::nullopt;
    auto text = rewrite(f->asString());
    if (!text) return std::nullopt;
    JsonValue next = record;
    next.asObject().set("f", std::move(*text));
    return encodeCell(next);
  }
  if (!c.formula) return std::nullopt;
  const std::uint32_t field = compact(c.formula);
  if (field == c.formula) return std::nullopt;
  Cell out = c;
  out.formula = field;
  return out;
}

void WorkbookModel::rewriteSheetFormulas(std::size_t sheetIndex, const FormulaRewrite& rewrite) {
  FormulaMemo memo(*pools_, rewrite);
  const CompactRewrite compact = [&](std::uint32_t field) { return memo.formula(field); };
  struct Change {
    int row;
    int col;
    Cell cell;
  };
  // Compact formula cells wait for their texts to be interned; rich records change at once.
  std::vector<Change> formulas;
  std::vector<Change> changes;
  state_.sheets[sheetIndex]->cells.forEach([&](int row, int col, const Cell& c) {
    if (c.kind == ValueKind::Rich) {
      if (auto next = rewrittenCell(c, compact, rewrite))
        changes.push_back(Change{row, col, *next});
    } else if (c.formula) {
      memo.note(c.formula);
      formulas.push_back(Change{row, col, c});
    }
  });
  memo.resolve();
  for (const Change& f : formulas)
    if (auto next = rewrittenCell(f.cell, compact, rewrite))
      changes.push_back(Change{f.row, f.col, *next});
  if (changes.empty()) return;
  Sheet* sheet = editSheet(state_.sheets[sheetIndex]->id);
  Range written{changes.front().row, changes.front().row, changes.front().col, changes.front().col};
  for (const Change& ch : changes) {
    sheet->cells.put(ch.row, ch.col, ch.cell);
    written.minRow = std::min(written.minRow, ch.row);
    written.maxRow = std::max(written.maxRow, ch.row);
    written.minCol = std::min(written.minCol, ch.col);
    written.maxCol = std::max(written.maxCol, ch.col);
  }
  // One rectangle around the rewritten formulas keeps the record small.
  noteCells(sheet->id, written, CellValues | CellFormulas);
}

void WorkbookModel::rewriteNamedFormulas(
    const std::function<std::optional<std::string>(std::string_view, const std::string&)>&
        rewrite) {
  std::vector<JsonValue> names = *state_.namedRanges;
  bool changed = false;
  for (JsonValue& n : names) {
    const JsonValue* f = n.get("formula");
    if (!f || !f->isString()) continue;
    const JsonValue* sid = n.get("sheetId");
    const std::string holder =
        sid && sid->isString() ? sheetNameOf(sid->asString()) : std::string();
    if (auto next = rewrite(f->asString(), holder)) {
      n.asObject().set("formula", std::move(*next));
      changed = true;
    }
  }
  if (changed) {
    state_.namedRanges = std::make_shared<const std::vector<JsonValue>>(std::move(names));
    noteWorkbook(WorkbookNames);
  }
}

void WorkbookModel::rewriteSheetReferences(const std::string& oldName,
                                           const std::optional<std::string>& newName) {
  const auto rename = [&](std::string_view f) -> std::optional<std::string> {
    std::string next = renameSheetReferences(
        f, oldName, newName ? std::optional<std::string_view>(*newName) : std::nullopt);
    if (next == f) return std::nullopt;
    return next;
  };
  for (std::size_t i = 0; i < state_.sheets.size(); ++i) rewriteSheetFormulas(i, rename);
  rewriteNamedFormulas([&](std::string_view f, const std::string&) { return rename(f); });
}

bool WorkbookModel::shiftCells(std::string_view sheetId, LineAxis axis, double index, double count,
                               bool deleting) {
  const int at = indexOf(sheetId);
  if (at < 0 || !std::isfinite(index) || !std::isfinite(count) || count < 1) return false;
  LineEdit edit;
  edit.axis = axis;
  edit.deleting = deleting;
  const double limit = edit.limit();
  edit.index = static_cast<int>(std::clamp(std::floor(index), 0.0, limit));
  edit.count = static_cast<int>(std::min(std::floor(count), limit));
  const std::string id(sheetId);
  const std::string name = state_.sheets[static_cast<std::size_t>(at)]->name;
  ChangeScope recording(*this);
  noteLines(id, axis, edit.index, edit.count, deleting);

  // 1: cells of this sheet move with their lines; blocks stay shared with earlier snapshots.
  Sheet* shifted = editSheet(id);
  if (edit.rows())
    shifted->cells.shiftRows(edit.index, edit.count, deleting);
  else
    shifted->cells.shiftCols(edit.index, edit.count, deleting);

  // 2: every formula of the workbook is rewritten; only formula cells are written.
  for (std::size_t i = 0; i < state_.sheets.size(); ++i) {
    StructureRewriteOptions options;
    options.targetSheetName = name;
    options.formulaSheetName = state_.sheets[i]->name;
    rewriteSheetFormulas(i, [&](std::string_view f) {
      return rewriteForStructure(f, axis, edit.index, edit.count, deleting, options);
    });
  }

  // 3 to 15: the features of every sheet.
  for (std::size_t i = 0; i < state_.sheets.size(); ++i) {
    Sheet& sheet = *state_.sheets[i];
    SheetFeatures next = *sheet.features;
    FeatureShift shift{edit, id, sheet.id, name, sheet.name};
    shift.apply(next);
    if (next == *sheet.features) continue;
    noteSheet(sheet.id, sheetFeatureDifference(next, *sheet.features));
    editFeatures(*editSheet(sheet.id)) = std::move(next);
  }

  // 16: tables of this sheet are refilled from their templates.
  refreshSheetTables(id);

  // 17: defined names.
  rewriteNamedFormulas([&](std::string_view f, const std::string& holder) {
    StructureRewriteOptions options;
    options.targetSheetName = name;
    options.formulaSheetName = holder.empty() ? name : holder;
    return rewriteForStructure(f, axis, edit.index, edit.count, deleting, options);
  });
  std::vector<JsonValue> names;
  bool namesChanged = false;
  for (const JsonValue& n : *state_.namedRanges) {
    const JsonValue* sid = n.get("sheetId");
    const bool onThisSheet = sid && sid->isString() && sid->asString() == id;
    if (onThisSheet && n.get("range")) {
      JsonValue copy = n;
      if (!shiftRangeField(copy, "range", edit)) {
        namesChanged = true;
        continue;
      }
      namesChanged = namesChanged || !(copy == n);
      names.push_back(std::move(copy));
      continue;
    }
    names.push_back(n);
  }
  if (namesChanged) {
    state_.namedRanges = std::make_shared<const std::vector<JsonValue>>(std::move(names));
    noteWorkbook(WorkbookNames);
  }
  touch();
  return true;
}

}  // namespace tavro::model
