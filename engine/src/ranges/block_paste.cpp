// Pasting a copied block or plain text: every check runs before the first change, and the
// workbook is put back as it was when a write fails half-way.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

#include "cut_objects.hpp"
#include "stop_rule_trial.hpp"
#include "tavro/coerce.hpp"
#include "tavro/ranges/block_paste.hpp"
#include "tavro/ranges/formula_at.hpp"
#include "tavro/ranges/validation_check.hpp"
#include "tavro/raw_input.hpp"
#include "tavro/reference_rewrite.hpp"

namespace tavro::ranges {

namespace {

using CellWrite = model::WorkbookModel::CellWrite;
using model::JsonObject;
using model::JsonValue;
using model::Range;

// For the modes that carry number formats, each of these keys is either set from the source style
// or dropped from the target, so old and new settings cannot mix.
constexpr std::string_view kNumberFormatKeys[] = {
    "numFormat",      "decimals",         "currencyCode",   "currencyDisplay",
    "currencySymbol", "currencyPosition", "odfNumberStyle", "xlsxNumberFormat"};
constexpr std::string_view kBorderKeys[] = {"borderTop", "borderRight", "borderBottom",
                                            "borderLeft"};

struct Destination {
  Range area;
  int rows = 0;
  int cols = 0;
};

// Refusals shared by block and text pastes; nothing changes here.
std::string checkDestination(const model::WorkbookModel& model, calc::CalculationEngine& engine,
                             const std::string& sheetId, const Range& area,
                             const std::vector<Range>& movingMerges, bool formatting) {
  // Used without a null test: both callers have already refused an unknown sheet.
  const model::Sheet* sheet = model.sheetById(sheetId);
  if (sheet->features->isProtected) return std::string(kSheetProtected);
  // Formatting leaves content alone, so merges, pivots and spills do not stand in its way; sheet
  // protection still does.
  if (formatting) return {};
  for (const Range& m : sheet->features->merges) {
    if (!model::rangesOverlap(m, area)) continue;
    // These merges are lifted from the sheet before the cells are written, so they cannot block
    // their own move.
    if (std::find(movingMerges.begin(), movingMerges.end(), m) != movingMerges.end()) continue;
    // Meeting only a merge's top-left cell is allowed.
    const Range meet{std::max(m.minRow, area.minRow), std::min(m.maxRow, area.maxRow),
                     std::max(m.minCol, area.minCol), std::min(m.maxCol, area.maxCol)};
    // With a merge over A1:B2, pasting into A1 alone passes, but pasting into A1:A2 or into B2 is
    // refused, as it would write to covered cells.
    if (!(meet.isSingleCell() && meet.minRow == m.minRow && meet.minCol == m.minCol))
      return std::string(kPasteMeetsMerge);
  }
  for (const JsonValue& pivot : sheet->features->pivots)
    if (const JsonValue* out = pivot.get("outputRange"); out && out->isObject())
      if (model::rangesOverlap(model::normalizeRange(*out), area))
        return std::string(kPasteMeetsPivot);
  // An offset of zero in both directions is the cell that holds the array formula itself; it may
  // be overwritten, while the cells it spills into may not.
  for (int row = area.minRow; row <= area.maxRow; ++row)
    for (int col = area.minCol; col <= area.maxCol; ++col)
      if (auto spill = engine.spillInfoAt(sheetId, row, col);
          spill && (spill->rowOffset != 0 || spill->colOffset != 0))
        return std::string(kPasteMeetsSpill);
  return {};
}

// Null and structured values match no branch and leave the write as the caller set it up.
void setContent(CellWrite& w, const JsonValue& v) {
  if (v.isNumber()) {
    w.kind = model::ValueKind::Number;
    w.number = v.asNumber();
  } else if (v.isString()) {
    w.kind = model::ValueKind::Text;
    w.text = v.asString();
  } else if (v.isBool()) {
    w.kind = v.asBool() ? model::ValueKind::True : model::ValueKind::False;
  }
}

// The number a paste operation gives: the target's number (blank as 0) combined with the
// pasted number; a target formula becomes a formula of its own result; text targets and blank
// sources leave the target's content alone.
void combineWithTarget(const model::WorkbookModel& model, const std::string& sheetId, CellWrite& w,
                       const JsonValue& pasted, PasteOperation op) {
  if (w.content != CellWrite::Content::Set) return;
  // Positions without a source cell arrive here as null too, so they also leave the target's
  // content as it is.
  if (pasted.isNull()) {
    w.content = CellWrite::Content::Keep;
    return;
  }
  // Pasted text or a boolean is not combined: the write stays as the paste mode filled it and
  // replaces the target.
  if (!pasted.isNumber()) return;
  const double s = pasted.asNumber();
  const char sign = op == PasteOperation::Add        ? '+'
                    : op == PasteOperation::Subtract ? '-'
                    : op == PasteOperation::Multiply ? '*'
                                                     : '/';
  std::string formula;
  double t = 0;
  bool number = false;
  if (const auto record = model.getCell(sheetId, w.row, w.col)) {
    const JsonValue* f = record->get("f");
    const JsonValue* v = record->get("v");
    // A formula needs something after the equals sign; a lone "=" falls through to the value
    // tests.
    if (f && f->isString() && f->asString().size() > 1) {
      formula = f->asString();
    } else if (v && v->isNumber()) {
      t = v->asNumber();
      number = true;
    } else if (v && !v->isNull()) {
      // Only the content is kept. A style the mode has put into this write still applies.
      w.content = CellWrite::Content::Keep;
      return;
    } else {
      number = true;
    }
  } else {
    number = true;
  }
  // The mode may already have put the source's formula or value here. The combination uses the
  // pasted result instead, so both are cleared first.
  w.formula.clear();
  w.kind = model::ValueKind::None;
  if (!formula.empty()) {
    // The brackets keep the old formula together: =A1+B1 multiplied by 2 becomes =(A1+B1)*2, where
    // plain joining would multiply only B1.
    w.formula = "=(" + formula.substr(1) + ")" + sign + numberToText(s);
    return;
  }
  if (!number) return;
  double out = 0;
  switch (op) {
    case PasteOperation::Add:
      out = t + s;
      break;
    case PasteOperation::Subtract:
      out = t - s;
      break;
    case PasteOperation::Multiply:
      out = t * s;
      break;
    default:
      // Tested before dividing, so 0/0 also gives this error text and not a NaN.
      if (s == 0) {
        w.kind = model::ValueKind::Text;
        w.text = "#DIV/0!";
        return;
      }
      out = t / s;
      break;
  }
  // Catches overflow: 1e308 multiplied by 10 is infinite in a double, and the cell gets the error
  // text instead of a number.
  if (!std::isfinite(out)) {
    w.kind = model::ValueKind::Text;
    w.text = "#NUM!";
    return;
  }
  w.kind = model::ValueKind::Number;
  w.number = out;
}

// The formatting a foreign table may bring: a few keys with strictly checked values.
JsonObject pastedStyle(const JsonValue& raw) {
  JsonObject out;
  if (!raw.isObject()) return out;
  // Accepts a hash sign followed by exactly three or six hex digits: "#1a2b3c" passes, "red" and
  // "#12345" do not. The cast matters because isxdigit is undefined for negative char values.
  const auto color = [](const JsonValue& v) {
    if (!v.isString()) return false;
    const std::string& s = v.asString();
    if ((s.size() != 4 && s.size() != 7) || s[0] != '#') return false;
    return std::all_of(s.begin() + 1, s.end(),
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
  };
  // A key is judged on its own: an unknown one, or one whose value has the wrong type, is left out
  // without affecting the others. A "bold" holding the string "yes" is dropped, for example.
  for (const auto& m : raw.asObject().members()) {
    if ((m.key == "bold" || m.key == "italic" || m.key == "underline") && m.value.isBool()) {
      out.set(m.key, m.value);
    } else if ((m.key == "textColor" || m.key == "fillColor") && color(m.value)) {
      out.set(m.key, m.value);
    } else if (m.key == "align" && m.value.isString() &&
               (m.value.asString() == "left" || m.value.asString() == "center" ||
                m.value.asString() == "right")) {
      out.set(m.key, m.value);
    }
  }
  return out;
}

// Whether the source cells still hold what the cut remembered.
bool cutUnchanged(const model::WorkbookModel& model, const CopiedBlock& block) {
  // Walks the sheet's cells and the remembered cells in step, both in row-major order, so one
  // forward index is enough to compare them.
  std::size_t next = 0;
  bool same = true;
  // Moves past spilled entries, which have no cell in the sheet, and returns the next stored one
  // without consuming it. Asking twice therefore gives the same cell until next is advanced; null
  // means none are left.
  const auto stored = [&]() -> const BlockCell* {
    while (next < block.cells.size() && !block.cells[next].stored) ++next;
    return next < block.cells.size() ? &block.cells[next] : nullptr;
  };
  const model::Sheet* sheet = model.sheetById(block.sheet);
  sheet->cells.forEachRowMajorInRange(block.range, [&](int row, int col, const model::Cell&) {
    // After the first difference the remaining calls have nothing to decide.
    if (!same) return;
    const BlockCell* c = stored();
    // A mismatch in position means that a cell was added or removed since the cut, even if all the
    // others are equal.
    if (!c || c->row != row - block.range.minRow || c->col != col - block.range.minCol) {
      same = false;
      return;
    }
    ++next;
    const auto record = model.getCell(block.sheet, row, col);
    const JsonValue* v = record->get("v");
    const JsonValue* f = record->get("f");
    const JsonValue* s = record->get("s");
    // Named so that both arms of the choice below are lvalues and the reference binds without
    // copying the style.
    const JsonValue noStyle(nullptr);
    const JsonValue& remembered =
        c->style >= 0 && static_cast<std::size_t>(c->style) < block.styles.size()
            ? block.styles[static_cast<std::size_t>(c->style)]
            : noStyle;
    // An empty style object counts as no style, matching the index of -1 that copyBlock gives it.
    const bool styleSame = (s == nullptr || (s->isObject() && s->asObject().empty()))
                               ? remembered.isNull()
                               : *s == remembered;
    // A missing value compares as null and a missing formula as an empty string, which is how
    // copyBlock left them. The shown result takes no part in the comparison.
    if ((v ? *v : JsonValue(nullptr)) != c->value ||
        (f && f->isString() ? f->asString() : std::string()) != c->formula || !styleSame)
      same = false;
  });
  // Remembered cells left over here were cleared after the cut, which the walk over existing cells
  // cannot notice by itself.
  return same && stored() == nullptr;
}

}  // namespace

// Ends a row at CR, LF or the pair CR LF, and starts a new cell at each tab; quotes have no
// special meaning. Rows may differ in length. The result has at least one row and each row at
// least one cell, so empty text gives a single empty cell.
std::vector<std::vector<std::string>> splitPastedText(std::string_view text) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (ch == '\r' || ch == '\n') {
      // Takes the pair as one break; otherwise each such line end would add an empty row.
      if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      rows.push_back(std::move(row));
      // The row was moved from, so it is given one empty cell again; the last branch below needs a
      // cell to append to.
      row.assign(1, std::string());
    } else if (ch == '\t') {
      row.emplace_back();
    } else {
      row.back() += ch;
    }
  }
  rows.push_back(std::move(row));
  // Drops the empty row that a closing line break leaves behind, but only one: "a" followed by two
  // breaks still gives two rows.
  if (rows.size() > 1 && rows.back().size() == 1 && rows.back().front().empty()) rows.pop_back();
  return rows;
}

// Works in stages: check the request, plan all writes, merges and objects, try them against the
// stop rules, then apply them with a snapshot at hand. The block comes in with the request, so its
// indices are checked here and not taken for granted.
Outcome<PasteResult> pasteBlock(model::WorkbookModel& model, calc::CalculationEngine& engine,
                                const PasteRequest& request) {
  using R = Outcome<PasteResult>;
  const CopiedBlock& block = request.block;
  const PasteMode mode = request.mode;
  const model::Sheet* dest = model.sheetById(request.sheet);
  if (!dest) return R::refused(std::string(kUnknownSheet));
  const Range& src = block.range;
  if (src.minRow > src.maxRow || src.minCol > src.maxCol) return R::refused("The block is empty.");
  const bool transpose = mode == PasteMode::Transpose;
  // Widened before subtracting, since the bounds come from the request and their difference might
  // not fit an int.
  const long long srcRows = static_cast<long long>(src.maxRow) - src.minRow + 1;
  const long long srcCols = static_cast<long long>(src.maxCol) - src.minCol + 1;
  const long long rows = transpose ? srcCols : srcRows;
  const long long cols = transpose ? srcRows : srcCols;
  // Tested before the lookup table is sized from these numbers, and once more when repetitions are
  // known.
  if (rows * cols > kMaxPasteCells) return R::refused(std::string(kPasteLimit));
  // The positions index the table of source cells and the style number indexes the styles, so
  // anything beyond either is refused. A negative style is allowed and means none.
  for (const BlockCell& c : block.cells)
    if (c.row < 0 || c.col < 0 || c.row >= srcRows || c.col >= srcCols ||
        c.style >= static_cast<int>(block.styles.size()))
      return R::refused("The copied block is not valid.");
  if (request.row < 0 || request.col < 0) return R::refused(std::string(kPasteOutsideSheet));

  // Finishes here without touching a cell: the target selection, the operation and a pending cut
  // play no part, and the result reports no cells written and no move.
  if (mode == PasteMode::ColumnWidths) {
    if (request.col + cols - 1 >= model::MAX_COLS || request.row >= model::MAX_ROWS)
      return R::refused(std::string(kPasteOutsideSheet));
    if (dest->features->isProtected) return R::refused(std::string(kSheetProtected));
    for (long long c = 0; c < cols; ++c) {
      // A block that brings fewer widths than columns gets the default width for the rest.
      const double w = static_cast<std::size_t>(c) < block.colWidths.size()
                           ? block.colWidths[static_cast<std::size_t>(c)]
                           : model::DEFAULT_COL_WIDTH;
      model.setColumnWidth(request.sheet, request.col + static_cast<int>(c), JsonValue(w));
    }
    return R::done(PasteResult{
        Range{request.row, request.row, request.col, static_cast<int>(request.col + cols - 1)}, 0,
        false});
  }

  const PasteOperation operation =
      mode == PasteMode::Formatting ? PasteOperation::None : request.operation;
  // Skipping blanks or combining with the target is a copy even after a cut.
  const bool move = block.cut && (mode == PasteMode::All || transpose) &&
                    operation == PasteOperation::None && !request.skipBlanks;
  // A selected target that is a whole multiple of the block repeats it.
  long long repRows = 1, repCols = 1;
  int destRow = request.row, destCol = request.col;
  // A move is placed once, at the requested cell, because the source cells can only end up in one
  // place.
  if (request.target && !move) {
    const Range& t = *request.target;
    const long long tRows = static_cast<long long>(t.maxRow) - t.minRow + 1;
    const long long tCols = static_cast<long long>(t.maxCol) - t.minCol + 1;
    // A block of 2 by 3 fills a target of 4 by 3 twice. A target of 5 by 3 is no whole multiple,
    // so the block is pasted once at the requested cell. The test for a larger target leaves an
    // equal size to the normal path.
    if (t.minRow >= 0 && t.minCol >= 0 && tRows >= rows && tCols >= cols && tRows % rows == 0 &&
        tCols % cols == 0 && (tRows > rows || tCols > cols)) {
      repRows = tRows / rows;
      repCols = tCols / cols;
      destRow = t.minRow;
      destCol = t.minCol;
    }
  }
  // Counts the repetitions as well, since a small block can fill a very large target.
  if (rows * cols * repRows * repCols > kMaxPasteCells) return R::refused(std::string(kPasteLimit));
  // Computed wide and compared with the sheet size first, so the narrowing to int in the area
  // below loses nothing.
  const long long lastRow = destRow + rows * repRows - 1;
  const long long lastCol = destCol + cols * repCols - 1;
  if (lastRow >= model::MAX_ROWS || lastCol >= model::MAX_COLS)
    return R::refused(std::string(kPasteOutsideSheet));
  const Range area{destRow, static_cast<int>(lastRow), destCol, static_cast<int>(lastCol)};

  // May be null, for instance when the sheet has been deleted since the copy. A copy can go on
  // without it; only a move needs the source sheet.
  const model::Sheet* source = model.sheetById(block.sheet);
  if (move) {
    if (!source) return R::refused(std::string(kUnknownSheet));
    if (source->features->isProtected) return R::refused(std::string(kSheetProtected));
    // Must follow the test for a missing source, because cutUnchanged uses the sheet without
    // asking whether it exists.
    if (!cutUnchanged(model, block)) return R::refused(std::string(kCutChanged));
  }
  // Only planned at this point and carried out inside apply, so a refusal here leaves the workbook
  // untouched.
  MovingObjects objects;
  if (move) {
    auto planned =
        planObjectMove(model, block.sheet, src, request.sheet, destRow, destCol, transpose);
    if (!planned.ok()) return R::refused(planned.refusal);
    objects = std::move(*planned.value);
  }
  const bool formatting = mode == PasteMode::Formatting;
  const bool sameSheet = block.sheet == request.sheet;
  // Merges being moved free their place only on their own sheet. When moving to another sheet the
  // list is empty and all merges there stand in the way.
  const std::vector<Range> moving = move && sameSheet ? block.merges : std::vector<Range>{};
  if (auto why = checkDestination(model, engine, request.sheet, area, moving, formatting);
      !why.empty())
    return R::refused(why);

  // Merges come along with "all" and "transpose", once per repetition.
  std::vector<Range> newMerges;
  if (mode == PasteMode::All || transpose) {
    for (long long rr = 0; rr < repRows; ++rr)
      for (long long rc = 0; rc < repCols; ++rc) {
        const int baseRow = destRow + static_cast<int>(rr * rows);
        const int baseCol = destCol + static_cast<int>(rc * cols);
        for (const Range& m : block.merges) {
          // Both the shifting and the transposing assume a merge that lies wholly inside the
          // block.
          if (!(src.contains(m.minRow, m.minCol) && src.contains(m.maxRow, m.maxCol)))
            return R::refused(std::string(kPasteMeetsExistingMerge));
          std::optional<Range> next;
          if (transpose) {
            next = transposeRangeForMove(m, src, baseRow, baseCol);
          } else {
            // Keeps the distance to the block's corner: with source B2:C3 and the base at A10, the
            // merge B2:C2 becomes A10:B10.
            next = Range{m.minRow - src.minRow + baseRow, m.maxRow - src.minRow + baseRow,
                         m.minCol - src.minCol + baseCol, m.maxCol - src.minCol + baseCol};
          }
          if (!next) return R::refused(std::string(kPasteOutsideSheet));
          // Needed besides checkDestination, which lets a paste meet the top-left cell of a merge.
          // A new merge laid over that cell would overlap the old one.
          for (const Range& existing : dest->features->merges) {
            if (std::find(moving.begin(), moving.end(), existing) != moving.end()) continue;
            if (model::rangesOverlap(existing, *next))
              return R::refused(std::string(kPasteMeetsExistingMerge));
          }
          newMerges.push_back(*next);
        }
      }
  }

  // Styles as each mode writes them.
  std::vector<JsonObject> styles;
  // Keeps the order of block.styles, so one index serves both. The writes hold pointers into this
  // vector, so it must neither grow nor go out of scope before they are applied.
  styles.reserve(block.styles.size());
  for (const JsonValue& s : block.styles) {
    JsonObject o = s.isObject() ? s.asObject() : JsonObject{};
    if (mode == PasteMode::NoBorders)
      for (std::string_view k : kBorderKeys) o.erase(std::string(k));
    styles.push_back(std::move(o));
  }
  const bool numberFormats = mode == PasteMode::ValuesFormats || mode == PasteMode::FormulasFormats;
  std::vector<JsonObject> formatPatches;
  std::vector<std::vector<std::string>> formatDrops;
  if (numberFormats) {
    // Runs one step past the last style on purpose. With two styles, entry 2 has an empty patch
    // and drops all the number format keys; cells without a style use it.
    for (std::size_t i = 0; i <= styles.size(); ++i) {
      JsonObject patch;
      std::vector<std::string> drop;
      for (std::string_view k : kNumberFormatKeys) {
        const JsonValue* v = i < styles.size() ? styles[i].find(std::string(k)) : nullptr;
        if (v)
          patch.set(std::string(k), *v);
        else
          drop.emplace_back(k);
      }
      formatPatches.push_back(std::move(patch));
      formatDrops.push_back(std::move(drop));
    }
  }
  const std::string sourceName = source ? source->name : std::string();
  const std::string destName = dest->name;

  std::vector<CellWrite> writes;
  // A flat table of the source positions, null where there is no cell. With three source columns,
  // the cell at row 1, column 2 sits at index 5.
  std::vector<const BlockCell*> at(static_cast<std::size_t>(srcRows * srcCols), nullptr);
  for (const BlockCell& c : block.cells)
    at[static_cast<std::size_t>(c.row) * static_cast<std::size_t>(srcCols) + c.col] = &c;
  writes.reserve(static_cast<std::size_t>(rows * cols * repRows * repCols));
  // Source rows lie outside the column repetitions, so without transposing the writes come out row
  // by row across the whole area, not block by block.
  for (long long rr = 0; rr < repRows; ++rr) {
    for (long long sr = 0; sr < srcRows; ++sr) {
      for (long long rc = 0; rc < repCols; ++rc) {
        const int baseRow = destRow + static_cast<int>(rr * rows);
        const int baseCol = destCol + static_cast<int>(rc * cols);
        for (long long sc = 0; sc < srcCols; ++sc) {
          const BlockCell* c = at[static_cast<std::size_t>(sr * srcCols + sc)];
          const bool storedCell = c && c->stored;
          // The value that counts as pasted for blanks and operations: a literal's own value, or
          // the shown result of a formula or spilled cell. It is null without a source cell.
          const JsonValue* content =
              !c ? nullptr : (storedCell && c->formula.empty() ? &c->value : &c->shown);
          // A cell with only a style is blank here, while a formula is not, even if its result is
          // empty. The test for a missing cell comes first because content is then null.
          if (request.skipBlanks && (!c || (c->formula.empty() && content->isNull()))) continue;
          CellWrite w;
          w.row = baseRow + static_cast<int>(transpose ? sc : sr);
          w.col = baseCol + static_cast<int>(transpose ? sr : sc);
          // Measured per cell, because transposing gives each cell its own offset. When A1:C1 is
          // transposed to A3, the cell C1 lands in A5: four rows down and two columns left.
          const long long dr = w.row - (src.minRow + sr);
          const long long dc = w.col - (src.minCol + sc);
          const JsonObject* style =
              storedCell && c->style >= 0 ? &styles[static_cast<std::size_t>(c->style)] : nullptr;
          const auto formulaFor = [&](const std::string& f) {
            // Transposing after a cut takes this way too, because the cells do not share one
            // offset, which the move rewriting below would need.
            if (!move || transpose) return shiftFormulaForCopy(f, dr, dc);
            // A moved formula keeps pointing at the same cells, except those that moved with it.
            if (sameSheet) {
              MoveRewriteOptions options;
              options.sourceSheetName = sourceName;
              options.destinationSheetName = destName;
              options.formulaSheetName = sourceName;
              return adjustFormulaForMove(f, src, dr, dc, options);
            }
            return adjustMovedFormulaAcrossSheets(f, src, dr, dc, sourceName, destName);
          };
          // Decides what each write carries. In the branches, continue belongs to the loop over
          // source columns and gives up the write altogether, while break goes on to the operation
          // and number format steps.
          switch (mode) {
            case PasteMode::All:
            case PasteMode::Transpose:
            case PasteMode::NoBorders:
              // This also holds for positions without a source cell: they get a write as well, so
              // gaps in the block are not simply passed over at the target.
              w.styleOp = CellWrite::StyleOp::Replace;
              w.style = style;
              // A spilled cell gets no content, because the value belongs to the array formula.
              // Writing it as a literal would put a fixed value where that formula spills.
              if (storedCell) {
                if (!c->formula.empty())
                  w.formula = formulaFor(c->formula);
                else
                  setContent(w, c->value);
              }
              break;
            case PasteMode::Formatting:
              // Without this the write would carry content, and the target's values would not
              // survive.
              w.content = CellWrite::Content::Keep;
              w.styleOp = CellWrite::StyleOp::Replace;
              w.style = style;
              break;
            case PasteMode::Formulas:
            case PasteMode::FormulasFormats:
              // Gaps and spilled cells produce no write in these modes, so the target keeps both
              // content and formatting there.
              if (!storedCell) continue;
              if (!c->formula.empty())
                w.formula = shiftFormulaForCopy(c->formula, dr, dc);
              else
                setContent(w, c->value);
              break;
            case PasteMode::Values:
            case PasteMode::ValuesFormats:
              if (c) setContent(w, c->shown);
              break;
            // Handled by the early return above; the case is here so that the switch names the
            // mode.
            case PasteMode::ColumnWidths:
              break;
          }
          // Runs after the mode has filled the write, since it may replace that content or turn it
          // into a write that keeps the target's.
          if (operation != PasteOperation::None)
            combineWithTarget(model, request.sheet, w, content ? *content : JsonValue(nullptr),
                              operation);
          // Changes only the number format keys and leaves the target's other formatting alone.
          // The patch lists are complete by now, so the pointers into them stay valid.
          if (numberFormats) {
            const std::size_t i =
                storedCell && c->style >= 0 ? static_cast<std::size_t>(c->style) : styles.size();
            w.styleOp = CellWrite::StyleOp::Patch;
            w.style = &formatPatches[i];
            w.dropStyleKeys = &formatDrops[i];
          }
          writes.push_back(std::move(w));
        }
      }
    }
  }

  // Every write is planned from the copied block and the target as it was, so a destination
  // that overlaps the source reads nothing that the paste has already changed.
  const auto apply = [&]() {
    // Handed to the trial and also run for real, so it reads the plans without moving anything out
    // of them.
    bool ok = true;
    // The source has to be cleared before writing: when A1:A3 moves down by one row, clearing it
    // afterwards would wipe the new A2 and A3. Its old merges go first for the same reason.
    if (move) {
      model.moveScenarioInputs(block.sheet, src, request.sheet, destRow, destCol, transpose);
      ok = model.replaceMerges(block.sheet, block.merges, {});
      model.eraseBlock(block.sheet, src);
    }
    ok = ok && model.writeBlock(request.sheet, writes, area);
    // New merges are added only after the old ones are gone and the cells are written; a failed
    // step skips the later ones through ok.
    if (ok && !newMerges.empty()) ok = model.replaceMerges(request.sheet, {}, newMerges);
    ok = ok && (!move || moveObjects(model, objects, block.sheet, request.sheet, transpose));
    if (ok && move) {
      // Following a move takes a single row and column offset for the whole block, which a
      // transposed block does not have.
      if (!transpose)
        model.followMovedBlock(block.sheet, src, request.sheet, area.minRow - src.minRow,
                               area.minCol - src.minCol, area);
      model.moveBlockFeatures(block.sheet, src, request.sheet, destRow, destCol, transpose);
    }
    return ok;
  };
  // Formatting changes no content, so there is nothing for the trial to judge.
  if (!formatting)
    if (auto why = stopRuleTrial(model, request.sheet, writes, apply); !why.empty())
      return R::refused(why);

  // Taken after the last refusal, so it holds the state to return to if apply stops between its
  // steps, when the source may already be empty.
  const model::WorkbookSnapshot before = model.snapshot();
  if (!apply()) {
    model.restore(before);
    engine.invalidateAll();
    return R::refused("The paste could not be applied.");
  }
  // A move also changes the source and may rewrite references elsewhere, so one range would not
  // cover it. A copy changes only the area it was pasted into.
  if (move) {
    engine.invalidateAll();
  } else {
    engine.invalidateRange(request.sheet, area);
  }
  // The count is that of planned writes: repetitions are included, skipped blanks and gaps left
  // out by the formula modes are not.
  return R::done(PasteResult{area, static_cast<long long>(writes.size()), move});
}

// Splits the text, matches styles to cells, transposes if asked, and checks the destination. Then
// it interprets each cell as typed input, builds style patches and writes everything in one call
// after the trial.
Outcome<PasteResult> pasteText(model::WorkbookModel& model, calc::CalculationEngine& engine,
                               const TextPasteRequest& request) {
  using R = Outcome<PasteResult>;
  const model::Sheet* dest = model.sheetById(request.sheet);
  if (!dest) return R::refused(std::string(kUnknownSheet));
  // A text far beyond the cell limit cannot fit anyway: refuse it before splitting.
  if (request.text.size() > 64u * 1024u * 1024u) return R::refused(std::string(kPasteLimit));
  std::vector<std::vector<std::string>> rows = splitPastedText(request.text);
  // Rows can be uneven, so the longest one sets the width of the area. Only cells present in the
  // text are written: "a", tab, "b", line break, "c" covers 2 by 2 but writes three cells.
  std::size_t width = 0;
  for (const auto& r : rows) width = std::max(width, r.size());
  // The style of each cell, laid out as the rows are.
  std::vector<std::vector<int>> styleAt;
  // The styles come as one flat list in reading order of the text, so they have to be assigned
  // before rows and columns are swapped.
  if (!request.cellStyles.empty()) {
    std::size_t next = 0;
    for (const auto& r : rows) {
      std::vector<int> line(r.size(), -1);
      for (int& s : line) {
        // A list that is too short, or a number that names no style, gives -1 and the cell is
        // pasted without a style.
        const int i = next < request.cellStyles.size() ? request.cellStyles[next] : -1;
        s = i >= 0 && static_cast<std::size_t>(i) < request.styles.size() ? i : -1;
        ++next;
      }
      styleAt.push_back(std::move(line));
    }
  }
  if (request.transpose) {
    // The new grid is rectangular, so gaps of short rows become real empty cells: rows (a, b) and
    // (c) turn into (a, c) and (b, empty). Those are counted and written like the others.
    std::vector<std::vector<std::string>> swapped(width, std::vector<std::string>(rows.size()));
    std::vector<std::vector<int>> swappedStyles;
    if (!styleAt.empty()) swappedStyles.assign(width, std::vector<int>(rows.size(), -1));
    for (std::size_t r = 0; r < rows.size(); ++r)
      for (std::size_t c = 0; c < rows[r].size(); ++c) {
        swapped[c][r] = std::move(rows[r][c]);
        if (!styleAt.empty()) swappedStyles[c][r] = styleAt[r][c];
      }
    rows = std::move(swapped);
    styleAt = std::move(swappedStyles);
    width = 0;
    for (const auto& r : rows) width = std::max(width, r.size());
  }
  long long count = 0;
  for (const auto& r : rows) count += static_cast<long long>(r.size());
  if (count > kMaxPasteCells) return R::refused(std::string(kPasteLimit));
  // There is at least one row with one cell, so the last row and column never fall before the
  // first.
  const long long lastRow = static_cast<long long>(request.row) + rows.size() - 1;
  const long long lastCol = static_cast<long long>(request.col) + width - 1;
  if (request.row < 0 || request.col < 0 || lastRow >= model::MAX_ROWS ||
      lastCol >= model::MAX_COLS)
    return R::refused(std::string(kPasteOutsideSheet));
  const Range area{request.row, static_cast<int>(lastRow), request.col, static_cast<int>(lastCol)};
  // Nothing moves along with plain text, so no merge is exempt, and content changes, so every
  // check applies.
  if (auto why = checkDestination(model, engine, request.sheet, area, {}, false); !why.empty())
    return R::refused(why);

  // Typed in as entered: a cell formatted as text keeps the text; an inferred number format
  // is set only where the cell has none.
  std::vector<CellWrite> writes;
  writes.reserve(static_cast<std::size_t>(count));
  // Pairs the index of a write with its inferred format. The styles are merged in later, once all
  // the writes exist.
  std::vector<std::pair<std::size_t, std::string>> formatOf;
  std::vector<int> styleOfWrite;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      CellWrite w;
      w.row = request.row + static_cast<int>(r);
      w.col = request.col + static_cast<int>(c);
      const std::string& text = rows[r][c];
      const model::CellView view = model.cellView(request.sheet, w.row, w.col);
      const JsonValue* fmt = view.style ? view.style->find("numFormat") : nullptr;
      const std::string numFormat = fmt && fmt->isString() ? fmt->asString() : std::string();
      // Nothing is interpreted in a text cell, so "007" keeps its zeros and a leading equals sign
      // makes no formula.
      if (numFormat == "text") {
        if (!text.empty()) {
          w.kind = model::ValueKind::Text;
          w.text = text;
        }
      } else {
        const RawInput input = parseRawInput(Value(text));
        if (input.kind == RawInput::Kind::Formula) {
          w.formula = input.formula;
        } else if (input.kind == RawInput::Kind::Stored) {
          // Numbers and booleans keep their type; any other parsed value is stored as its text.
          setContent(w, [&] {
            if (const double* d = std::get_if<double>(&input.value)) return JsonValue(*d);
            if (const bool* b = std::get_if<bool>(&input.value)) return JsonValue(*b);
            return JsonValue(toText(input.value));
          }());
          // A "general" format counts as having none. The index is the current size because this
          // cell's write is appended just below.
          if (!input.inferredNumFormat.empty() && (numFormat.empty() || numFormat == "general"))
            formatOf.emplace_back(writes.size(), std::string(input.inferredNumFormat));
        }
      }
      // Added in step with writes, so both share one index. styleAt has the shape of rows, also
      // after transposing.
      styleOfWrite.push_back(styleAt.empty() ? -1 : styleAt[r][c]);
      writes.push_back(std::move(w));
    }
  }
  // One patch per distinct (pasted style, inferred format); the map keeps them in place.
  std::vector<JsonObject> cleaned;
  cleaned.reserve(request.styles.size());
  for (const JsonValue& raw : request.styles) cleaned.push_back(pastedStyle(raw));
  std::vector<std::string> formatNameOf(writes.size());
  for (const auto& [i, name] : formatOf) formatNameOf[i] = name;
  std::map<std::pair<int, std::string>, JsonObject> patches;
  for (std::size_t i = 0; i < writes.size(); ++i) {
    const int styleIndex = styleOfWrite[i];
    const std::string& format = formatNameOf[i];
    // Nothing to set, so the write keeps its initial style setting. The test for a negative index
    // comes first because it must not reach the cleaned list.
    if ((styleIndex < 0 || cleaned[static_cast<std::size_t>(styleIndex)].empty()) && format.empty())
      continue;
    // Only the first cell with a given pair builds the patch; a thousand cells with the same style
    // and format all point to one object.
    auto [it, added] = patches.try_emplace({styleIndex, format});
    if (added) {
      if (styleIndex >= 0) it->second = cleaned[static_cast<std::size_t>(styleIndex)];
      // Cannot clash with the pasted style, since pastedStyle never lets a number format through.
      if (!format.empty()) it->second.set("numFormat", format);
    }
    writes[i].styleOp = CellWrite::StyleOp::Patch;
    writes[i].style = &it->second;
  }
  if (auto why = stopRuleTrial(model, request.sheet, writes,
                               [&] { return model.writeBlock(request.sheet, writes, area); });
      !why.empty())
    return R::refused(why);
  if (!model.writeBlock(request.sheet, writes, area))
    return R::refused("The paste could not be applied.");
  engine.invalidateRange(request.sheet, area);
  return R::done(PasteResult{area, count, false});
}

}  // namespace tavro::ranges
