/*
 * Merges edit records into change sets and keeps a bounded history of them, so that a holder of an
 * old revision can learn what changed since. The journal's record functions lead to push, which
 * raises the revision and either widens the last entry or adds one. since folds the entries after
 * a revision together with ChangeSet::append, and reports a full change when the history no longer
 * reaches that far.
 */
#include "tavro/model/change_set.hpp"

#include <algorithm>

namespace tavro::model {

namespace {

// The union of two rectangles when it covers nothing else: side by side or one inside the
// other. Filling a column cell by cell then stays one record.
bool joinExactly(Range& into, const Range& next) {
  const bool sameCols = into.minCol == next.minCol && into.maxCol == next.maxCol;
  const bool sameRows = into.minRow == next.minRow && into.maxRow == next.maxRow;
  // The + 1 lets touching ranges join: rows 1 to 5 and row 6 of the same columns become rows 1 to
  // 6, while row 7 leaves a gap and stays apart.
  if (sameCols && next.minRow <= into.maxRow + 1 && next.maxRow + 1 >= into.minRow) {
    into.minRow = std::min(into.minRow, next.minRow);
    into.maxRow = std::max(into.maxRow, next.maxRow);
    return true;
  }
  if (sameRows && next.minCol <= into.maxCol + 1 && next.maxCol + 1 >= into.minCol) {
    into.minCol = std::min(into.minCol, next.minCol);
    into.maxCol = std::max(into.maxCol, next.maxCol);
    return true;
  }
  const bool inside = next.minRow >= into.minRow && next.maxRow <= into.maxRow &&
                      next.minCol >= into.minCol && next.maxCol <= into.maxCol;
  return inside;
}

}  // namespace

void ChangeSet::append(const ChangeSet& later) {
  // An unused set takes the start of later, as its own start means nothing yet.
  fromRevision = (empty() && toRevision == 0) ? later.fromRevision
                                              : std::min(fromRevision, later.fromRevision);
  toRevision = std::max(toRevision, later.toRevision);
  all = all || later.all;
  workbook |= later.workbook;
  for (const CellChange& c : later.cells) {
    // Only the last range is tried. Once the set holds line changes, one row number may mean
    // different rows before and after them, so ranges stay apart.
    if (!cells.empty() && lines.empty() && cells.back().sheetId == c.sheetId &&
        cells.back().parts == c.parts && joinExactly(cells.back().range, c.range))
      continue;
    cells.push_back(c);
  }
  lines.insert(lines.end(), later.lines.begin(), later.lines.end());
  for (const SheetChange& s : later.sheets) {
    auto it = std::find_if(sheets.begin(), sheets.end(),
                           [&](const SheetChange& x) { return x.sheetId == s.sheetId; });
    if (it == sheets.end())
      sheets.push_back(s);
    else
      it->parts |= s.parts;
  }
}

ChangeSet ChangeJournal::since(std::uint64_t revision) const {
  ChangeSet out;
  out.fromRevision = revision;
  out.toRevision = revision_;
  if (revision >= revision_) return out;
  // oldest_ is the earliest revision that entries can still answer: after the entry of revision 5
  // is dropped it is 5, and since(5) needs entries from 6 on, but since(4) lacks one.
  if (revision < oldest_) {
    out.all = true;
    return out;
  }
  for (const Entry& e : entries_) {
    if (e.revision <= revision) continue;
    ChangeSet part = e.change;
    part.fromRevision = revision;
    out.append(part);
  }
  out.fromRevision = revision;
  out.toRevision = revision_;
  return out;
}

void ChangeJournal::push(ChangeSet change) {
  ++revision_;
  change.toRevision = revision_;
  change.fromRevision = revision_ - 1;
  // Consecutive cell writes to one rectangle's neighbours share a record.
  if (!entries_.empty() && change.cells.size() == 1 && change.lines.empty() &&
      change.sheets.empty() && change.workbook == 0 && !change.all) {
    Entry& last = entries_.back();
    ChangeSet& prev = last.change;
    if (!prev.all && prev.lines.empty() && prev.sheets.empty() && prev.workbook == 0 &&
        prev.cells.size() == 1 && prev.cells.front().sheetId == change.cells.front().sheetId &&
        prev.cells.front().parts == change.cells.front().parts &&
        joinExactly(prev.cells.front().range, change.cells.front().range)) {
      // The revision rises although no entry is added. A caller whose revision falls between the
      // joined writes gets the whole joined range, more than it strictly needs.
      last.revision = revision_;
      prev.toRevision = revision_;
      return;
    }
  }
  entries_.push_back(Entry{revision_, std::move(change)});
  if (entries_.size() > kCapacity) {
    oldest_ = entries_.front().revision;
    entries_.pop_front();
  }
}

void ChangeJournal::recordCells(std::string_view sheetId, const Range& range, std::uint8_t parts) {
  ChangeSet c;
  c.cells.push_back(CellChange{std::string(sheetId), range, parts});
  push(std::move(c));
}

void ChangeJournal::recordLines(std::string_view sheetId, LineAxis axis, int index, int count,
                                bool deleted) {
  ChangeSet c;
  c.lines.push_back(LineChange{std::string(sheetId), axis, index, count, deleted});
  push(std::move(c));
}

void ChangeJournal::recordSheet(std::string_view sheetId, std::uint32_t parts) {
  ChangeSet c;
  c.sheets.push_back(SheetChange{std::string(sheetId), parts});
  push(std::move(c));
}

void ChangeJournal::recordWorkbook(std::uint32_t parts) {
  ChangeSet c;
  c.workbook = parts;
  push(std::move(c));
}

void ChangeJournal::record(ChangeSet change) {
  if (change.all) {
    recordAll();
    return;
  }
  if (change.empty()) return;
  push(std::move(change));
}

void ChangeJournal::recordAll() {
  ChangeSet c;
  c.all = true;
  entries_.clear();
  push(std::move(c));
  // push has raised revision_ by now. At revision 9, oldest_ becomes 8: since(8) reads the single
  // entry left, and since(7) reports a full change on its own.
  oldest_ = revision_ - 1;
}

}  // namespace tavro::model
