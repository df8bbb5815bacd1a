// Block writes for paste and fill: compact cells go straight into the store, with styles and
// texts interned once per distinct value, and the whole block is recorded as one change.
#include <algorithm>
#include <map>
#include <unordered_map>

#include "tavro/bit_cast.hpp"
#include "tavro/model/workbook_model.hpp"

namespace tavro::model {

namespace {

// Two-bit codes for the keys of a cell record, packed into the layout from the lowest bits up; 0
// marks a free slot. Value, formula, style gives 1 + (2 << 2) + (3 << 4) = 57. The values must
// match those in the cell codec, which reads the layout back.
constexpr std::uint8_t kKeyV = 1, kKeyF = 2, kKeyS = 3;

// Patch values are set first and drop keys erased last, so a key in both is gone from the result.
// Any of the three pointers may be null; a null base starts from an empty style.
JsonObject patched(const JsonObject* base, const JsonObject* patch,
                   const std::vector<std::string>* drop) {
  JsonObject s = base ? *base : JsonObject{};
  if (patch)
    for (const auto& m : patch->members()) s.set(m.key, m.value);
  if (drop)
    for (const auto& k : *drop) s.erase(k);
  return s;
}

}  // namespace

bool WorkbookModel::writeBlock(std::string_view sheetId, const std::vector<CellWrite>& cells,
                               const Range& bounds) {
  if (!sheetById(sheetId)) return false;
  // All cells are checked before the first write, so a false return leaves the sheet as it was.
  // Each cell must also lie in bounds, because bounds is the area reported as changed at the end.
  for (const CellWrite& w : cells)
    if (!insideSheet(w.row, w.col) || !bounds.contains(w.row, w.col)) return false;
  Sheet* sheet = editSheet(sheetId);
  // Caches for one call, keyed by the address of the style object, so a style shared by many
  // writes is interned once. A patch result also depends on the style the cell had, hence the pair
  // in the second key.
  std::unordered_map<const JsonObject*, std::uint32_t> replaced;
  std::map<std::pair<std::uint32_t, const JsonObject*>, std::uint32_t> patchedIds;
  std::uint8_t parts = 0;

  for (const CellWrite& w : cells) {
    const Cell* existing = sheet->cells.find(w.row, w.col);
    // Rich records (keys beyond v, f, s) keep their other keys; they are rare.
    if (existing && existing->kind == ValueKind::Rich) {
      JsonValue record = cellRecord(*existing);
      JsonObject& o = record.asObject();
      // The old value and formula both go before the new content is set. A formula takes
      // precedence over a value, and a kind that is not listed leaves the record without content.
      if (w.content == CellWrite::Content::Set) {
        o.erase("v");
        o.erase("f");
        if (!w.formula.empty())
          o.set("f", w.formula);
        else if (w.kind == ValueKind::Number)
          o.set("v", w.number);
        else if (w.kind == ValueKind::Text)
          o.set("v", w.text);
        else if (w.kind == ValueKind::True || w.kind == ValueKind::False)
          o.set("v", w.kind == ValueKind::True);
      }
      // Applies the style to the record itself, since a rich cell has its style there and not in
      // cell.style. An empty result removes the key.
      if (w.styleOp != CellWrite::StyleOp::Keep) {
        const JsonValue* s = o.find("s");
        JsonObject next =
            w.styleOp == CellWrite::StyleOp::Replace
                ? (w.style ? *w.style : JsonObject{})
                : patched(s && s->isObject() ? &s->asObject() : nullptr, w.style, w.dropStyleKeys);
        if (next.empty())
          o.erase("s");
        else
          o.set("s", std::move(next));
      }
      // Encoding again stores the changed record as a new pool entry. The cell may also become
      // compact here, for instance when its only unusual part was a value that has now been
      // replaced.
      if (auto encoded = encodeCell(record)) sheet->cells.put(w.row, w.col, *encoded);
      // All parts are reported, as old and new contents of a rich record are not compared.
      parts |= CellValues | CellFormulas | CellStyles;
      continue;
    }

    // Starts from a copy of the stored cell, so whatever the write keeps, content or style,
    // carries over by itself.
    Cell cell = existing ? *existing : Cell{};
    bool hasValue = cell.kind != ValueKind::None;
    bool hasFormula = cell.formula != 0;
    if (w.content == CellWrite::Content::Set) {
      // Resets formula, kind and payload together; a leftover payload would otherwise stay beside
      // a new kind that has no use for it.
      cell.formula = 0;
      cell.kind = ValueKind::None;
      cell.payload = 0;
      hasValue = hasFormula = false;
      if (!w.formula.empty()) {
        // Formula ids are stored one higher than in the pool, so that 0 can mean no formula.
        cell.formula = pools_->formulas.intern(w.formula) + 1;
        hasFormula = true;
      } else if (w.kind != ValueKind::None) {
        // The payload depends on the kind: the bits of the double for a number, the pool id for a
        // text. True and false are told by the kind alone.
        cell.kind = w.kind;
        if (w.kind == ValueKind::Number) cell.payload = tavro::bitCast<std::uint64_t>(w.number);
        if (w.kind == ValueKind::Text) cell.payload = pools_->texts.intern(w.text);
        hasValue = true;
      }
      parts |= CellValues | CellFormulas;
    }
    if (w.styleOp == CellWrite::StyleOp::Replace) {
      // Style id 0 stands for no style, so a null or empty replacement clears the style without
      // interning anything.
      auto it = replaced.find(w.style);
      if (it == replaced.end())
        it = replaced
                 .emplace(w.style,
                          w.style && !w.style->empty() ? pools_->styles.intern(*w.style) : 0u)
                 .first;
      cell.style = it->second;
      parts |= CellStyles;
    } else if (w.styleOp == CellWrite::StyleOp::Patch) {
      const auto key = std::make_pair(cell.style, w.style);
      auto it = patchedIds.find(key);
      if (it == patchedIds.end()) {
        // The patch is built on the cell's current style, and a patch that removes the last key
        // gives id 0.
        JsonObject next = patched(cell.style ? &pools_->styles.style(cell.style) : nullptr, w.style,
                                  w.dropStyleKeys);
        it = patchedIds.emplace(key, next.empty() ? 0u : pools_->styles.intern(next)).first;
      }
      cell.style = it->second;
      parts |= CellStyles;
    }
    // Nothing is left to store, so the cell is removed instead of being kept as an empty record.
    if (!hasValue && !hasFormula && cell.style == 0) {
      if (existing) sheet->cells.erase(w.row, w.col);
      continue;
    }
    // Keys in the order typed cells have them: the content, then the style.
    KeyLayout layout = 0;
    int shift = 0;
    if (hasFormula) {
      // A loaded formula may carry its cached value before or after it; keep that order.
      const KeyLayout old = existing ? existing->layout : 0;
      // Value and formula occur together only if the content was kept, since setting content
      // leaves at most one of them. An old layout that starts with the value gives value, formula
      // (1 + 8 = 9); otherwise it becomes formula, value (2 + 4 = 6).
      if (hasValue && (old & 3) == kKeyV) {
        layout = static_cast<KeyLayout>(layout | (kKeyV << shift));
        shift += 2;
      }
      layout = static_cast<KeyLayout>(layout | (kKeyF << shift));
      shift += 2;
      if (hasValue && (old & 3) != kKeyV) {
        layout = static_cast<KeyLayout>(layout | (kKeyV << shift));
        shift += 2;
      }
    } else if (hasValue) {
      layout = static_cast<KeyLayout>(layout | (kKeyV << shift));
      shift += 2;
    }
    if (cell.style) layout = static_cast<KeyLayout>(layout | (kKeyS << shift));
    cell.layout = layout;
    sheet->cells.put(w.row, w.col, cell);
  }
  // A block that set neither content nor style, or an empty list, is still noted as one change.
  if (parts == 0) parts = CellValues;
  noteCells(sheetId, bounds, parts);
  touch();
  return true;
}

// Removes contents and styles alike. The range is reported as changed even if no cell was stored
// in it.
void WorkbookModel::eraseBlock(std::string_view sheetId, const Range& range) {
  const Sheet* sheet = sheetById(sheetId);
  if (!sheet) return;
  // Positions are gathered first because erasing during the walk would change the store being
  // walked.
  std::vector<std::pair<int, int>> doomed;
  sheet->cells.forEachInRange(
      range, [&](int row, int col, const Cell&) { doomed.emplace_back(row, col); });
  if (!doomed.empty()) {
    Sheet* edit = editSheet(sheetId);
    for (const auto& [row, col] : doomed) edit->cells.erase(row, col);
  }
  noteCells(sheetId, range, CellValues | CellFormulas | CellStyles);
  touch();
}

// The new list is built apart and checked in full, so a false return leaves the merges untouched.
// Ranges in removed that are not merged are ignored.
bool WorkbookModel::replaceMerges(std::string_view sheetId, const std::vector<Range>& removed,
                                  const std::vector<Range>& added) {
  const Sheet* sheet = sheetById(sheetId);
  if (!sheet) return false;
  std::vector<Range> next;
  for (const Range& m : sheet->features->merges)
    if (std::find(removed.begin(), removed.end(), m) == removed.end()) next.push_back(m);
  for (const Range& a : added) {
    // A merge needs more than one cell and must fit on the sheet.
    if (a.isSingleCell() || !insideSheet(a.minRow, a.minCol) || !insideSheet(a.maxRow, a.maxCol))
      return false;
    // next holds the surviving merges and the ones added so far, so two added ranges that overlap
    // each other, or the same range given twice, are refused as well. Removed ranges are already
    // out, so their area can be merged anew.
    for (const Range& m : next)
      if (rangesOverlap(m, a)) return false;
    next.push_back(a);
  }
  if (removed.empty() && added.empty()) return true;
  editFeatures(*editSheet(sheetId)).merges = std::move(next);
  noteSheet(sheetId, SheetMerges);
  touch();
  return true;
}

// source lies on the source sheet, skip on the destination sheet.
void WorkbookModel::followMovedBlock(std::string_view sourceSheetId, const Range& source,
                                     std::string_view destSheetId, int deltaRow, int deltaCol,
                                     const Range& skip) {
  followBlock(sourceSheetId, destSheetId, skip,
              [&](std::string_view f, const MoveRewriteOptions& options) {
                return adjustFormulaForMove(f, source, deltaRow, deltaCol, options);
              });
}

void WorkbookModel::followTransposedBlock(std::string_view sheetId, const Range& source,
                                          const Range& skip) {
  followBlock(sheetId, sheetId, skip, [&](std::string_view f, const MoveRewriteOptions& options) {
    return transposeFormulaForMove(f, source, options);
  });
}

// Runs one rewrite over the formulas of all sheets and of the defined names. The rewrite is told
// the source, destination and holding sheet by name, because a reference without a sheet name
// means the sheet that holds the formula.
void WorkbookModel::followBlock(std::string_view sourceSheetId, std::string_view destSheetId,
                                const Range& skip, const BlockRewrite& rewrite) {
  const std::string sourceName = sheetNameOf(sourceSheetId);
  const std::string destName = sheetNameOf(destSheetId);
  if (sourceName.empty() || destName.empty()) return;
  for (std::size_t i = 0; i < state_.sheets.size(); ++i) {
    // Name and id are copied since both are still read after the sheet itself has been edited.
    const std::string holder = state_.sheets[i]->name;
    const std::string holderId = state_.sheets[i]->id;
    MoveRewriteOptions options;
    options.sourceSheetName = sourceName;
    options.destinationSheetName = destName;
    options.formulaSheetName = holder;
    const FormulaRewrite fn = [&](std::string_view f) -> std::optional<std::string> {
      std::string next = rewrite(f, options);
      // An empty result tells the caller that this formula stays as it is.
      if (next == f) return std::nullopt;
      return next;
    };
    if (holderId != destSheetId) {
      rewriteSheetFormulas(i, fn);
      continue;
    }
    // The moved cells already point where they should: keep them as written.
    std::vector<std::pair<std::pair<int, int>, Cell>> kept;
    // Saves the cells under skip, lets the rewrite pass over the whole sheet and then puts them
    // back. Rich cells are saved too, because their formula, if any, sits inside the record and
    // does not show in c.formula.
    state_.sheets[i]->cells.forEachInRange(skip, [&](int row, int col, const Cell& c) {
      if (c.formula || c.kind == ValueKind::Rich) kept.push_back({{row, col}, c});
    });
    rewriteSheetFormulas(i, fn);
    if (!kept.empty()) {
      Sheet* sheet = editSheet(holderId);
      for (const auto& [at, c] : kept) sheet->cells.put(at.first, at.second, c);
    }
  }
  rewriteNamedFormulas([&](std::string_view f, const std::string& holder) {
    MoveRewriteOptions options;
    options.sourceSheetName = sourceName;
    options.destinationSheetName = destName;
    // formulaSheetName is set only if the name has a holding sheet.
    if (!holder.empty()) options.formulaSheetName = holder;
    std::string next = rewrite(f, options);
    return next == f ? std::nullopt : std::optional<std::string>(std::move(next));
  });
  noteAll();
  touch();
}

}  // namespace tavro::model
