// Reading a block of cells into the record the editor keeps as its clipboard.
#include <algorithm>
#include <unordered_map>

#include "cut_objects.hpp"
#include "tavro/coerce.hpp"
#include "tavro/ranges/block_paste.hpp"
#include "tavro/ranges/display_text.hpp"

namespace tavro::ranges {

namespace {

// Takes the first alternative that matches: numbers, booleans and strings pass as they are, an
// error becomes its text, and an array is reduced to its first element by a recursive call. A
// blank, a null array pointer or an empty array ends up as JSON null.
model::JsonValue jsonOf(const Value& v) {
  if (const double* d = std::get_if<double>(&v)) return *d;
  if (const bool* b = std::get_if<bool>(&v)) return *b;
  if (const std::string* s = std::get_if<std::string>(&v)) return *s;
  if (isError(v)) return std::string(errorText(v));
  if (const ArrayPtr* a = std::get_if<ArrayPtr>(&v); a && *a && !(*a)->values.empty())
    return jsonOf((*a)->values.front());
  return nullptr;
}

// Only the three scalar kinds survive the way back. Null, and also an object or array value,
// becomes Blank, so such a cell is displayed like an empty one.
Value valueOf(const model::JsonValue& v) {
  if (v.isNumber()) return v.asNumber();
  if (v.isBool()) return v.asBool();
  if (v.isString()) return v.asString();
  return Blank{};
}

// A formula wins over any value. A spilled cell has no value of its own, so its text comes from
// what it shows; null and structured values give an empty string.
std::string rawText(const BlockCell& c) {
  if (!c.formula.empty()) return c.formula;
  const model::JsonValue& v = c.stored ? c.value : c.shown;
  if (v.isBool()) return v.asBool() ? "TRUE" : "FALSE";
  if (v.isNumber()) return numberToText(v.asNumber());
  if (v.isString()) return v.asString();
  return {};
}

}  // namespace

Outcome<CopiedBlock> copyBlock(const model::WorkbookModel& model, calc::CalculationEngine& engine,
                               const CopyRequest& request) {
  using R = Outcome<CopiedBlock>;
  const model::Sheet* sheet = model.sheetById(request.sheet);
  if (!sheet) return R::refused(std::string(kUnknownSheet));
  model::Range range = request.range;
  // The order of the bounds is tested too, because with ordered bounds two corners inside the
  // sheet prove that the whole range is.
  if (range.minRow > range.maxRow || range.minCol > range.maxCol ||
      !model::insideSheet(range.minRow, range.minCol) ||
      !model::insideSheet(range.maxRow, range.maxCol))
    return R::refused("The range is outside the sheet.");
  // Whole rows or columns are cut down to the used range.
  const bool wholeCols = range.minRow == 0 && range.maxRow == model::MAX_ROWS - 1;
  const bool wholeRows = range.minCol == 0 && range.maxCol == model::MAX_COLS - 1;
  // Selecting the whole sheet sets both flags, and then both axes are cut.
  if (wholeCols || wholeRows) {
    const model::Range used = model.usedRange(request.sheet);
    // With no cells there is no used range to cut to, so the block shrinks to one cell: columns C
    // to E of an empty sheet become C1.
    if (sheet->cells.size() == 0) {
      range.maxRow = range.minRow;
      range.maxCol = range.minCol;
    } else {
      // Only the rows change here; the columns stay as requested. With B2:D10 in use, copying
      // column F gives F2:F10, a block of blank cells.
      if (wholeCols) {
        range.minRow = used.minRow;
        range.maxRow = used.maxRow;
      }
      if (wholeRows) {
        range.minCol = used.minCol;
        range.maxCol = used.maxCol;
      }
    }
  }
  // Counts the cells that exist, not the area, so a large but sparse range can pass. It runs
  // before any formula is evaluated.
  long long used = 0;
  sheet->cells.forEachInRange(range, [&](int, int, const model::Cell&) { ++used; });
  if (used > kMaxCopyCells) return R::refused(std::string(kCopyLimit));

  if (request.cut)
    if (auto why = cutSplitsObjects(*sheet, range); !why.empty()) return R::refused(why);

  CopiedBlock block;
  block.sheet = request.sheet;
  block.range = range;
  block.cut = request.cut;
  // Merges are kept in sheet coordinates, unlike the cells, whose row and column count from the
  // block's corner. pasteBlock subtracts the corner itself.
  for (const model::Range& m : sheet->features->merges) {
    if (!model::rangesOverlap(m, range)) continue;
    if (!(range.contains(m.minRow, m.minCol) && range.contains(m.maxRow, m.maxCol)))
      return R::refused(std::string(kCopySplitsMerge));
    block.merges.push_back(m);
  }

  const int width = range.maxCol - range.minCol + 1;
  // Keyed by the address of the style object: cells that share one object share one entry in
  // block.styles, while equal styles at different addresses get an entry each.
  std::unordered_map<const model::JsonObject*, int> styleIndex;
  const auto styleOf = [&](const model::JsonObject* s) {
    // An index of -1 means "no style", for a missing style and an empty one alike; cutUnchanged
    // relies on the two being treated the same.
    if (!s || s->empty()) return -1;
    auto it = styleIndex.find(s);
    if (it != styleIndex.end()) return it->second;
    const int i = static_cast<int>(block.styles.size());
    block.styles.emplace_back(*s);
    styleIndex.emplace(s, i);
    return i;
  };
  // Row-major order matters: the spill search and the text loop below walk block.cells with an
  // index that only goes forward.
  sheet->cells.forEachRowMajorInRange(range, [&](int row, int col, const model::Cell& cell) {
    BlockCell c;
    c.row = row - range.minRow;
    c.col = col - range.minCol;
    // Rich cells are read through their JSON record so that the structured value is kept whole.
    // Their style is appended directly, without the lookup in styleIndex.
    if (cell.kind == model::ValueKind::Rich) {
      const auto record = model.getCell(request.sheet, row, col);
      if (const model::JsonValue* v = record->get("v")) c.value = *v;
      if (const model::JsonValue* f = record->get("f"); f && f->isString())
        c.formula = f->asString();
      if (const model::JsonValue* s = record->get("s");
          s && s->isObject() && !s->asObject().empty()) {
        c.style = static_cast<int>(block.styles.size());
        block.styles.push_back(*s);
      }
    } else {
      const model::CellView view = model.cellView(request.sheet, row, col);
      switch (view.kind) {
        case model::ValueKind::Number:
          c.value = view.number;
          break;
        case model::ValueKind::Text:
          c.value = *view.text;
          break;
        case model::ValueKind::True:
          c.value = true;
          break;
        case model::ValueKind::False:
          c.value = false;
          break;
        default:
          break;
      }
      if (view.formula) c.formula = *view.formula;
      c.style = styleOf(view.style);
    }
    // A literal shows its own value; a formula shows its evaluated result, which keeps result and
    // formula apart for the paste modes that want only one of them.
    c.shown = c.formula.empty() ? c.value : jsonOf(engine.evaluateCell(request.sheet, row, col));
    block.cells.push_back(std::move(c));
  });
  // Empty cells inside spilled arrays show their spilled value; the formulas evaluated above
  // have placed their spills.
  if (range.cellCount() <= kMaxCopyCells) {
    // Collected apart, because adding to block.cells now would break the order the search depends
    // on.
    std::vector<BlockCell> spilled;
    std::size_t next = 0;
    for (int r = 0; r <= range.maxRow - range.minRow; ++r)
      for (int c = 0; c < width; ++c) {
        // Skips the cells that lie before this position. With cells at (0,0) and (2,1), the index
        // rests on the second one from (0,1) until (2,1) is reached.
        while (next < block.cells.size() &&
               (block.cells[next].row < r ||
                (block.cells[next].row == r && block.cells[next].col < c)))
          ++next;
        // A cell that exists is never replaced by a spilled value, even if it holds only a style.
        if (next < block.cells.size() && block.cells[next].row == r && block.cells[next].col == c)
          continue;
        auto spill = engine.spillInfoAt(request.sheet, range.minRow + r, range.minCol + c);
        if (!spill || std::holds_alternative<Blank>(spill->value)) continue;
        BlockCell s;
        s.row = r;
        s.col = c;
        s.shown = jsonOf(spill->value);
        // This flag makes rawText use the shown value, keeps cutUnchanged from looking for the
        // cell in the sheet, and stops pasteBlock from treating it as content to copy.
        s.stored = false;
        spilled.push_back(std::move(s));
      }
    if (!spilled.empty()) {
      block.cells.insert(block.cells.end(), spilled.begin(), spilled.end());
      // Brings the appended cells into place: stored rows 0 and 2 followed by spilled row 1 become
      // 0, 1, 2. Without this the text loop would stop at the first cell out of order and leave
      // out the rest.
      std::stable_sort(block.cells.begin(), block.cells.end(),
                       [](const BlockCell& a, const BlockCell& b) {
                         return a.row != b.row ? a.row < b.row : a.col < b.col;
                       });
    }
  }
  for (int col = range.minCol; col <= range.maxCol; ++col)
    block.colWidths.push_back(model.columnWidth(request.sheet, col));
  // A rule that touches the range is taken whole, with its own range uncut; a rule without a range
  // is passed over.
  const auto meeting = [&](const std::vector<model::JsonValue>& rules,
                           std::vector<model::JsonValue>& out) {
    for (const model::JsonValue& rule : rules)
      if (const model::JsonValue* r = rule.get("range");
          r && model::rangesOverlap(model::normalizeRange(*r), range))
        out.push_back(rule);
  };
  meeting(sheet->features->conditionalFormats, block.conditionalFormats);
  meeting(sheet->features->dataValidations, block.dataValidations);

  // Rows joined by line feeds, cells by tabs.
  DisplayText display;
  std::size_t next = 0;
  // Visits each position, cell or not, so every line has width - 1 tabs and the columns stay
  // aligned when the text is split again.
  for (int r = 0; r <= range.maxRow - range.minRow; ++r) {
    if (r) {
      block.text += '\n';
      block.shownText += '\n';
    }
    for (int c = 0; c < width; ++c) {
      if (c) {
        block.text += '\t';
        block.shownText += '\t';
      }
      if (next < block.cells.size() && block.cells[next].row == r && block.cells[next].col == c) {
        const BlockCell& cell = block.cells[next++];
        block.text += rawText(cell);
        const model::JsonObject* style =
            cell.style >= 0 && block.styles[static_cast<std::size_t>(cell.style)].isObject()
                ? &block.styles[static_cast<std::size_t>(cell.style)].asObject()
                : nullptr;
        std::string shown = display(valueOf(cell.shown), style);
        // A tab or line break inside a displayed value would be read as a separator, so each
        // becomes a space.
        for (char& ch : shown)
          if (ch == '\t' || ch == '\n' || ch == '\r') ch = ' ';
        block.shownText += shown;
      }
    }
  }
  return R::done(std::move(block));
}

}  // namespace tavro::ranges
