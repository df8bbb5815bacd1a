/*
 * Rewrites the A1 references of formula texts when blocks are copied, moved or transposed, and
 * when rows or columns are inserted or deleted. Each text function passes an edit callback to
 * rewriteSites or appendSites, which scan the formula, offer it one reference at a time and splice
 * in the replacements, so all other text stays as written. The callbacks work out new zero-based
 * coordinates per endpoint and leave the spelling to the rewrite helpers. transformLine and
 * transformInterval hold the arithmetic for inserted and deleted lines, while
 * transposeRangeForMove handles a bare range without text. Nothing here keeps state between calls.
 */
#include "tavro/reference_rewrite.hpp"

#include <algorithm>
#include <cmath>

#include "formula/reference_scan.hpp"
#include "tavro/address.hpp"

namespace tavro {

using rewrite::Endpoint;
using rewrite::RefSite;

namespace {

// The scan yields nothing when no reference changed; callers that promise a full text then get a
// copy of the original.
std::string keepOrSelf(std::optional<std::string> rewritten, std::string_view formula) {
  return rewritten ? std::move(*rewritten) : std::string(formula);
}

// Sheet an endpoint points at; nothing when unqualified and the holder is unknown.
const std::string* sheetOf(const Endpoint& e, const std::optional<std::string>& holder) {
  // The pointer refers into the endpoint or the holder's name, so it must not outlive either.
  // rewriteForStructure also relies on getting the holder's own address back for unqualified
  // endpoints.
  if (e.qualified) return &e.sheet;
  return holder ? &*holder : nullptr;
}

// Both bounds are inclusive, so a one-cell range has minRow == maxRow.
bool inside(const model::Range& r, std::int64_t row, std::int64_t col) {
  return row >= r.minRow && row <= r.maxRow && col >= r.minCol && col <= r.maxCol;
}

std::string joinRange(std::string a, const std::string& b) {
  a += ':';
  a += b;
  return a;
}

// True when some run of digits in the text reads as a number >= bound.
bool hasNumberAtLeast(std::string_view text, std::int64_t bound) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] < '0' || text[i] > '9') {
      ++i;
      continue;
    }
    // Only the first 12 digits are summed, which keeps the value far from overflow. A run of 12 or
    // more digits answers true whatever its value. Digits in strings or function names count as
    // well; a needless true only costs the caller a scan.
    std::int64_t value = 0;
    std::size_t digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits)
      if (digits < 12) value = value * 10 + (text[i] - '0');
    if (digits >= 12 || value >= bound) return true;
  }
  return false;
}

}  // namespace

// Maps one zero-based line; nothing means the line itself was deleted. Deleting 2 lines at 3 keeps
// 2, drops 3 and 4, and turns 5 into 3. Inserting 2 lines at 3 turns 3 into 5, because new lines
// go in before the index.
std::optional<std::int64_t> transformLine(std::int64_t line, std::int64_t index, std::int64_t count,
                                          bool deleting) {
  if (!deleting) return line >= index ? line + count : line;
  if (line < index) return line;
  if (line <= index + count - 1) return std::nullopt;
  return line - count;
}

// Maps an interval with inclusive ends and needs lo <= hi. Unlike a single line, an interval that
// loses only part of its lines shrinks and survives.
std::optional<LineInterval> transformInterval(LineInterval v, std::int64_t index,
                                              std::int64_t count, bool deleting) {
  if (!deleting) {
    if (index <= v.lo) return LineInterval{v.lo + count, v.hi + count};
    // An insertion inside the interval widens it: 2..5 with 2 lines inserted at 4 becomes 2..7.
    // Inserting at 6, just past the end, changes nothing.
    if (index <= v.hi) return LineInterval{v.lo, v.hi + count};
    return v;
  }
  const std::int64_t end = index + count - 1;
  if (v.hi < index) return v;
  if (v.lo > end) return LineInterval{v.lo - count, v.hi - count};
  const bool before = v.lo < index;
  const bool after = v.hi > end;
  // With no line left on either side of the deleted block, the whole interval is gone.
  if (!before && !after) return std::nullopt;
  // Deleting 4..6 turns 2..5 into 2..3, 5..9 into 4..6 and 2..9 into 2..6. A lost start lands on
  // the first line after the gap, which now has number index; a lost end falls back to the line
  // before it.
  return LineInterval{before ? v.lo : index, after ? v.hi - count : index - 1};
}

// Shifts only coordinates without "$": one column right and two rows down, =A1+C$1+$B$1 becomes
// =B3+D$1+$B$1. Whole columns and rows need no case of their own, since their unwritten axis is
// marked absolute and so stays put.
std::string shiftFormulaForCopy(std::string_view formula, std::int64_t deltaRow,
                                std::int64_t deltaCol) {
  const auto shifted = [&](const Endpoint& e) {
    return rewrite::endpointText(formula, e, e.rowAbs ? e.row : e.row + deltaRow,
                                 e.colAbs ? e.col : e.col + deltaCol);
  };
  return keepOrSelf(rewrite::rewriteSites(formula,
                                          [&](const RefSite& s) -> std::optional<std::string> {
                                            if (!s.b) return shifted(s.a);
                                            return joinRange(shifted(s.a), shifted(*s.b));
                                          }),
                    formula);
}

// Makes references follow a block that moved. Here "$" does not hold a coordinate back: with A1:B2
// moved down 3 rows, =$A$1+C1 becomes =$A$4+C1. The two ends of a range are tested against the
// block separately.
std::string adjustFormulaForMove(std::string_view formula, const model::Range& source,
                                 std::int64_t deltaRow, std::int64_t deltaCol,
                                 const MoveRewriteOptions& options) {
  const std::optional<std::string>& src = options.sourceSheetName;
  const std::string destination = options.destinationSheetName.value_or(src.value_or(""));
  // Both names are needed to see a change of sheet; if either is missing, the move counts as
  // staying on one sheet and qualifiers are kept as written.
  const bool otherSheet = src && options.destinationSheetName &&
                          !rewrite::sameSheetName(*src, *options.destinationSheetName);
  // Returns the new text and whether the endpoint moved.
  const auto moved = [&](const Endpoint& e,
                         const std::string* sheet) -> std::pair<std::string, bool> {
    // Without a source name the block matches on every sheet. With one, an endpoint whose sheet is
    // unknown is left alone.
    const bool applies = !src || (sheet && rewrite::sameSheetName(*sheet, *src));
    if (!applies || !inside(source, e.row, e.col))
      return {std::string(formula.substr(e.begin, e.end - e.begin)), false};
    const std::int64_t row = e.row + deltaRow;
    const std::int64_t col = e.col + deltaCol;
    // This test has to come before the cross-sheet branch, which builds its text with cellText
    // from the bare coordinates.
    if (!rewrite::onSheet(row, col)) return {"#REF!", true};
    if (!otherSheet) return {rewrite::endpointText(formula, e, row, col), true};
    // The destination is spelled out even for an endpoint that had no qualifier, whichever sheet
    // holds the formula.
    return {formulaSheetToken(destination) + "!" + rewrite::cellText(e.colAbs, e.rowAbs, row, col),
            true};
  };
  return keepOrSelf(
      rewrite::rewriteSites(formula,
                            [&](const RefSite& s) -> std::optional<std::string> {
                              // Whole columns or rows are never inside a moved block.
                              if (s.whole) return std::nullopt;
                              const std::string* sheetA = sheetOf(s.a, options.formulaSheetName);
                              auto [a, movedA] = moved(s.a, sheetA);
                              if (!s.b) return a;
                              // An unqualified second end lies on the first end's sheet.
                              const std::string* sheetB = s.b->qualified ? &s.b->sheet : sheetA;
                              auto [b, movedB] = moved(*s.b, sheetB);
                              // Each moved end carries the new qualifier, so the second one is cut
                              // to give Sheet2!A4:B5 instead of Sheet2!A4:Sheet2!B5. "#REF!" is
                              // excluded because cutting after its "!" would leave an empty text.
                              if (otherSheet && movedA && movedB && !s.b->qualified && b != "#REF!")
                                b = b.substr(b.rfind('!') + 1);
                              return joinRange(std::move(a), b);
                            }),
      formula);
}

// Serves a formula that itself went to another sheet, where its unqualified references would
// otherwise change meaning. With A1:B2 moved from Sheet1 to the same cells of Sheet2, =A1+D5
// becomes =A1+Sheet1!D5: A1 came along, D5 stayed behind.
std::string adjustMovedFormulaAcrossSheets(std::string_view formula, const model::Range& source,
                                           std::int64_t deltaRow, std::int64_t deltaCol,
                                           std::string_view sourceSheetName,
                                           std::string_view destinationSheetName) {
  if (rewrite::sameSheetName(sourceSheetName, destinationSheetName)) return std::string(formula);
  const std::string sourceToken = formulaSheetToken(sourceSheetName);
  const std::string destinationToken = formulaSheetToken(destinationSheetName);
  // inheritedQualifier: the end is the unqualified second end of a range whose first end is
  // qualified, so it follows that qualifier and never gains one of its own.
  const auto endpoint = [&](const Endpoint& e, bool onSource, bool inherited) {
    if (!onSource) return std::string(formula.substr(e.begin, e.end - e.begin));
    if (inside(source, e.row, e.col)) {
      const std::int64_t row = e.row + deltaRow;
      const std::int64_t col = e.col + deltaCol;
      if (!rewrite::onSheet(row, col)) return std::string("#REF!");
      const std::string cell = rewrite::cellText(e.colAbs, e.rowAbs, row, col);
      // An unqualified reference into the block stays unqualified, since formula and cell now
      // share the destination sheet.
      return e.qualified ? destinationToken + "!" + cell : cell;
    }
    if (e.qualified || inherited) return std::string(formula.substr(e.begin, e.end - e.begin));
    return sourceToken + "!" + std::string(formula.substr(e.begin, e.end - e.begin));
  };
  return keepOrSelf(
      rewrite::rewriteSites(
          formula,
          [&](const RefSite& s) -> std::optional<std::string> {
            if (s.whole) return std::nullopt;
            // Unqualified means the source sheet here, because the text was written there.
            const bool aOnSource =
                !s.a.qualified || rewrite::sameSheetName(s.a.sheet, sourceSheetName);
            std::string a = endpoint(s.a, aOnSource, false);
            if (!s.b) return a;
            const bool bOnSource =
                s.b->qualified ? rewrite::sameSheetName(s.b->sheet, sourceSheetName) : aOnSource;
            // The "!" search looks at the rewritten first end, which may just have gained a
            // qualifier: D5:E6 becomes Sheet1!D5:E6, with the name written once.
            const bool inherited =
                !s.b->qualified && (s.a.qualified || a.find('!') != std::string::npos);
            return joinRange(std::move(a), endpoint(*s.b, bOnSource, inherited));
          }),
      formula);
}

// Turns references into a block about that block's top-left corner, swapping row and column
// offsets; no displacement to another place is applied. With source B2:C4, a reference to B4
// becomes D2.
std::string transposeFormulaForMove(std::string_view formula, const model::Range& source,
                                    const MoveRewriteOptions& options) {
  const std::optional<std::string>& src = options.sourceSheetName;
  const auto onSource = [&](const std::string* sheet) {
    return !src || (sheet && rewrite::sameSheetName(*sheet, *src));
  };
  const auto turned = [&](const Endpoint& e) {
    const std::int64_t row = source.minRow + (e.col - source.minCol);
    const std::int64_t col = source.minCol + (e.row - source.minRow);
    // A block taller than the sheet's remaining columns can turn cells past the last column.
    if (!rewrite::onSheet(row, col)) return std::string("#REF!");
    return rewrite::endpointText(formula, e, row, col);
  };
  return keepOrSelf(
      rewrite::rewriteSites(formula,
                            [&](const RefSite& s) -> std::optional<std::string> {
                              if (s.whole) return std::nullopt;
                              const std::string* sheetA = sheetOf(s.a, options.formulaSheetName);
                              if (!onSource(sheetA) || !inside(source, s.a.row, s.a.col))
                                return std::nullopt;
                              if (!s.b) return turned(s.a);
                              const std::string* sheetB = s.b->qualified ? &s.b->sheet : sheetA;
                              // A range reaching out of the block keeps naming what it named.
                              if (!onSource(sheetB) || !inside(source, s.b->row, s.b->col))
                                return std::nullopt;
                              // Opposite corners stay opposite when turned, so mapping the two
                              // ends is enough: B2:C4 becomes B2:D3.
                              return joinRange(turned(s.a), turned(*s.b));
                            }),
      formula);
}

// Places a range at its transposed position under a new corner. With source B2:C4, range B3:C3 and
// destination row 10, column 5 (zero-based), the result is rows 10 to 11 of column 6. A range not
// wholly within the source gives nothing.
std::optional<model::Range> transposeRangeForMove(const model::Range& range,
                                                  const model::Range& source, double destinationRow,
                                                  double destinationCol) {
  if (range.minRow < source.minRow || range.maxRow > source.maxRow ||
      range.minCol < source.minCol || range.maxCol > source.maxCol)
    return std::nullopt;
  // Fractions round down, and negative or non-finite values become 0. Finiteness is tested first
  // because casting NaN or infinity to an integer is undefined.
  const auto start = [](double v) {
    return std::isfinite(v) ? std::max<std::int64_t>(0, static_cast<std::int64_t>(std::floor(v)))
                            : 0;
  };
  const std::int64_t row = start(destinationRow);
  const std::int64_t col = start(destinationCol);
  const std::int64_t minRow = row + (range.minCol - source.minCol);
  const std::int64_t maxRow = row + (range.maxCol - source.minCol);
  const std::int64_t minCol = col + (range.minRow - source.minRow);
  const std::int64_t maxCol = col + (range.maxRow - source.minRow);
  // Checking the far corner suffices: the start is at least 0 and the offsets are not negative.
  if (!rewrite::onSheet(maxRow, maxCol)) return std::nullopt;
  return model::Range{static_cast<int>(minRow), static_cast<int>(maxRow), static_cast<int>(minCol),
                      static_cast<int>(maxCol)};
}

// Returns nothing when the formula stays the same, so a caller can tell untouched formulas without
// comparing texts.
std::optional<std::string> rewriteForStructure(std::string_view formula, LineAxis axis,
                                               std::int64_t index, std::int64_t count,
                                               bool deleting,
                                               const StructureRewriteOptions& options) {
  if (count < 1) return std::nullopt;
  const bool rows = axis == LineAxis::Row;
  // Only rows at or after `index` change, and a reference to row n is written with the digits
  // of n + 1: a formula whose numbers all stay below that needs no scan.
  if (rows && !hasNumberAtLeast(formula, index + 1)) return std::nullopt;
  const std::int64_t limit = rows ? model::MAX_ROWS : model::MAX_COLS;
  const auto lineOf = [&](const Endpoint& e) { return rows ? e.row : e.col; };
  // Appends the endpoint moved to `line`; false when it left the sheet.
  const auto put = [&](std::string& out, const Endpoint& e, std::int64_t line) {
    if (line >= limit) return false;
    if (rows) {
      rewrite::appendEndpointText(out, formula, e, line, e.col);
    } else {
      rewrite::appendEndpointText(out, formula, e, e.row, line);
    }
    return true;
  };
  const auto keep = [&](std::string& out, const Endpoint& e) {
    out.append(formula.substr(e.begin, e.end - e.begin));
  };
  // Assigning discards a first end already written, so a range that loses one end becomes a single
  // "#REF!". The buffer holds only the current reference's replacement, so nothing else is lost.
  const auto refError = [](std::string& out) {
    out.assign("#REF!");
    return true;
  };
  // Unqualified references count when the formula's own sheet is the target.
  const bool holderApplies =
      !options.targetSheetName ||
      (options.formulaSheetName &&
       rewrite::sameSheetName(*options.formulaSheetName, *options.targetSheetName));
  const auto applies = [&](const std::string* sheet) {
    if (!options.targetSheetName) return true;
    // sheetOf returns this very address for unqualified endpoints, so comparing pointers reuses
    // the name comparison made once above.
    if (options.formulaSheetName && sheet == &*options.formulaSheetName) return holderApplies;
    return sheet && rewrite::sameSheetName(*sheet, *options.targetSheetName);
  };
  return rewrite::appendSites(formula, [&](const RefSite& s, std::string& out) {
    // Whole columns stay whole when rows come or go, and whole rows when columns do.
    if (s.whole == (rows ? kWholeColumns : kWholeRows)) return false;
    const std::string* sheetA = sheetOf(s.a, options.formulaSheetName);
    const bool moveA = applies(sheetA);
    if (!s.b) {
      if (!moveA) return false;
      const auto line = transformLine(lineOf(s.a), index, count, deleting);
      if (!line || !put(out, s.a, *line)) return refError(out);
      return true;
    }
    const Endpoint& b = *s.b;
    const std::string* sheetB = b.qualified ? &b.sheet : sheetA;
    const bool moveB = applies(sheetB);
    if (!moveA && !moveB) return false;
    // Equal pointers cover an inherited sheet and also two unknown sheets, where both are null.
    const bool sameSheet =
        sheetA == sheetB || (sheetA && sheetB && rewrite::sameSheetName(*sheetA, *sheetB));
    if (sameSheet && moveA && moveB) {
      const std::int64_t first = lineOf(s.a);
      const std::int64_t second = lineOf(b);
      // The ends may be written backwards, but transformInterval needs them ordered. They go back
      // in their written order, so each keeps its own "$" marks: inserting 2 rows before row 4
      // turns A5:A2 into A7:A2.
      const bool reversed = first > second;
      auto next = transformInterval({std::min(first, second), std::max(first, second)}, index,
                                    count, deleting);
      if (!next || next->hi < next->lo || next->lo >= limit) return refError(out);
      // A range reaching the sheet's end keeps ending there instead of leaving the sheet.
      next->hi = std::min(next->hi, limit - 1);
      // The results of put can be ignored, as both lines are below the limit by now.
      put(out, s.a, reversed ? next->hi : next->lo);
      out += ':';
      put(out, b, reversed ? next->lo : next->hi);
      return true;
    }
    // Ends on different sheets form no common interval, so each moves as a single line, and losing
    // either one turns the whole range into "#REF!".
    if (moveA) {
      const auto line = transformLine(lineOf(s.a), index, count, deleting);
      if (!line || !put(out, s.a, *line)) return refError(out);
    } else {
      keep(out, s.a);
    }
    out += ':';
    if (moveB) {
      const auto line = transformLine(lineOf(b), index, count, deleting);
      if (!line || !put(out, b, *line)) return refError(out);
    } else {
      keep(out, b);
    }
    return true;
  });
}

// Same rewrite for callers that need a full text even when nothing changed.
std::string adjustFormulaForStructure(std::string_view formula, LineAxis axis, std::int64_t index,
                                      std::int64_t count, bool deleting,
                                      const StructureRewriteOptions& options) {
  return keepOrSelf(rewriteForStructure(formula, axis, index, count, deleting, options), formula);
}

}  // namespace tavro
