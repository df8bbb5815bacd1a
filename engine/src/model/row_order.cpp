// Rows of a range put in a new order (sorting): the cell store rebuilds each touched block once
// instead of moving cell by cell, and the model carries formulas, comments and calculated-column
// exceptions along.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <unordered_map>

#include "tavro/model/cell_store.hpp"
#include "tavro/model/workbook_model.hpp"
#include "tavro/reference_rewrite.hpp"

namespace tavro::model {

namespace {

// A cell of the rectangle where it was; the blocks it lies in are kept until the end.
struct Moved {
  // The column is kept because the source row follows from the position in the list, while the
  // pointer alone says nothing of the column.
  int col;
  const Cell* cell;
};

// The cells of one local row of a block, left to right: f(col offset, const Cell&).
template <class F>
void forRowOf(const CellStore::Block& b, int localRow, F&& f) {
  // A block stores only its filled cells, packed in slot order, with one bit per slot. The rank of
  // the row's first slot is therefore the index of its first cell, and each set bit moves it on by
  // one.
  std::uint64_t bits = CellStore::rowBits(b, localRow);
  std::size_t rank = CellStore::rankAt(b, localRow << CellStore::kBlockShift);
  while (bits) {
    const int c = std::countr_zero(bits);
    // Clears the lowest set bit, the leftmost column left: bits 1010 give column 1, then 3.
    bits &= bits - 1;
    f(c, b.cells[rank++]);
  }
}

}  // namespace

// order[i] is the sheet row whose cells go to row r.minRow + i: with minRow 10, {12, 10, 11}
// brings row 12 to the top. Only the size is checked here. The caller must make sure that each row
// of the range appears exactly once, or cells would be lost or doubled.
void CellStore::permuteRows(const Range& r, const std::vector<int>& order,
                            const RowMoveAdjust& adjust) {
  const int n = r.maxRow - r.minRow + 1;
  if (!index_ || n <= 0 || order.size() != static_cast<std::size_t>(n)) return;

  // The rectangle's cells grouped by source row (the visit is row-major, so rows come in order).
  std::vector<std::uint32_t> start(static_cast<std::size_t>(n) + 1, 0);
  std::vector<Moved> moved;
  moved.reserve(static_cast<std::size_t>(std::min(static_cast<long long>(count_), r.cellCount())));
  forEachRowMajorInRange(r, [&](int row, int col, const Cell& c) {
    // Counted one place further on, so that the running sum below turns counts into start
    // positions.
    ++start[static_cast<std::size_t>(row - r.minRow) + 1];
    moved.push_back(Moved{col, &c});
  });
  if (moved.empty()) return;
  // Counts of 2, 0 and 3 become starts 0, 2, 2, 5. The cells of source offset k are then
  // moved[start[k]] up to, but not including, moved[start[k + 1]].
  for (std::size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];

  // Must be taken before mutableIndex and the strip swaps below, which could otherwise release the
  // last hold on the old blocks.
  const std::shared_ptr<const Index> held = index_;  // keeps the blocks `moved` points into
  Index& index = mutableIndex();
  // Bands lie wholly inside or outside the rectangle's rows.
  splitAt(index, r.minRow);
  if (r.maxRow + 1 < MAX_ROWS) splitAt(index, r.maxRow + 1);
  // The moved cells leave the count here and come back one at a time as they are placed; those in
  // `late` are left to putCell.
  count_ -= moved.size();

  // The first and last block columns that the rectangle touches. Blocks outside them are carried
  // over whole.
  const auto bcMin = static_cast<std::uint32_t>(r.minCol) >> kBlockShift;
  const auto bcMax = static_cast<std::uint32_t>(r.maxCol) >> kBlockShift;
  // Target rows that no band holds take their cells afterwards.
  struct Late {
    int row;
    int col;
    Cell cell;
  };
  std::vector<Late> late;
  // Hands f the cells that belong in target row t, each as an adjusted copy. The distance is
  // target minus source, so a row going from 12 to 10 passes -2.
  const auto movedRow = [&](int t, auto&& f) {
    const int s = order[static_cast<std::size_t>(t - r.minRow)];
    const int d = t - s;
    for (auto i = start[static_cast<std::size_t>(s - r.minRow)];
         i < start[static_cast<std::size_t>(s - r.minRow) + 1]; ++i) {
      Cell cell = *moved[i].cell;
      // A plain value does not depend on its row, so only formulas and rich cells are adjusted.
      if (d != 0 && adjust && (cell.formula || cell.kind == ValueKind::Rich)) adjust(cell, d);
      f(moved[i].col, cell);
    }
  };

  // One slot per local row of the current band: the next moved cell, the end of its source row,
  // and the distance moved. They are filled anew for each band.
  std::array<std::uint32_t, kBlockSide> cursor{};
  std::array<std::uint32_t, kBlockSide> stop{};
  std::array<int, kBlockSide> delta{};
  int covered = r.minRow;  // rows before this are done
  // Rows between bands have no block to rebuild. Their cells wait in `late`, because storing them
  // now would write to the index while the loop below walks it.
  const auto fillGap = [&](int to) {
    if (to <= covered) return;
    for (int t = covered; t < to; ++t)
      movedRow(t, [&](int col, const Cell& cell) { late.push_back(Late{t, col, cell}); });
    covered = to;
  };
  for (auto band = index.begin(); band != index.end(); ++band) {
    // Bands are in row order, and after the splits none straddles an edge of the range, so whole
    // bands can be skipped.
    if (band->end() <= r.minRow) continue;
    if (band->start > r.maxRow) break;
    // The gap before the band must be filled first, since the next line moves `covered` past it.
    fillGap(band->start);
    covered = band->end();
    const int base = band->base();
    for (int lr = band->lo; lr < band->hi; ++lr) {
      const int s = order[static_cast<std::size_t>(base + lr - r.minRow)];
      cursor[static_cast<std::size_t>(lr)] = start[static_cast<std::size_t>(s - r.minRow)];
      stop[static_cast<std::size_t>(lr)] = start[static_cast<std::size_t>(s - r.minRow) + 1];
      delta[static_cast<std::size_t>(lr)] = base + lr - s;
      // The source rows lie anywhere once sorted: start their loads together, not one by one.
      __builtin_prefetch(moved.data() + cursor[static_cast<std::size_t>(lr)]);
    }
    // A separate pass, because a cell's address can be read only once its `moved` entry is loaded.
    for (int lr = band->lo; lr < band->hi; ++lr)
      if (cursor[static_cast<std::size_t>(lr)] < stop[static_cast<std::size_t>(lr)])
        __builtin_prefetch(moved[cursor[static_cast<std::size_t>(lr)]].cell);
    const Strip& old = *band->strip;
    // The new strip is built beside the old one, whose blocks are still being read through
    // `moved`.
    auto strip = std::make_shared<Strip>();
    strip->reserve(old.size() + (bcMax - bcMin + 1));
    auto oldIt = old.begin();
    for (; oldIt != old.end() && oldIt->col < bcMin; ++oldIt) strip->push_back(*oldIt);
    for (std::uint32_t bc = bcMin; bc <= bcMax; ++bc) {
      const Block* prior = nullptr;
      // The old strip is walked in step and advances only on a match, so a block column without
      // cells has no prior and the rest stays in line.
      if (oldIt != old.end() && oldIt->col == bc) prior = (oldIt++)->block.get();
      const int colBase = static_cast<int>(bc) << kBlockShift;
      const int colEnd = colBase + kBlockSide;
      auto block = std::make_shared<Block>();
      Block& b = *block;
      if (prior) b.cells.reserve(prior->cells.size());
      // Must be called in rising slot order: the bit may go anywhere, but the cell is appended,
      // and its position has to equal its rank. Slot 70 would set bit 6 of word 1.
      const auto place = [&](int lr, int c, const Cell& cell) {
        const int slot = (lr << kBlockShift) | c;
        b.bits[static_cast<std::size_t>(slot >> 6)] |= std::uint64_t{1} << (slot & 63);
        b.cells.push_back(cell);
      };
      for (int lr = band->lo; lr < band->hi; ++lr) {
        // Cells left and right of the rectangle stay; the moved row fills the columns inside.
        auto& cur = cursor[static_cast<std::size_t>(lr)];
        const auto end = stop[static_cast<std::size_t>(lr)];
        // The cursor carries over from one block column to the next, so a source row is read once
        // from left to right.
        const auto takeMovedBefore = [&](int limitCol) {
          while (cur < end && moved[cur].col < limitCol) {
            Cell cell = *moved[cur].cell;
            const int d = delta[static_cast<std::size_t>(lr)];
            if (d != 0 && adjust && (cell.formula || cell.kind == ValueKind::Rich)) adjust(cell, d);
            place(lr, moved[cur].col - colBase, cell);
            ++count_;
            ++cur;
          }
        };
        if (prior)
          forRowOf(*prior, lr, [&](int c, const Cell& cell) {
            const int col = colBase + c;
            // What the rectangle held in this row has been collected in `moved` and goes to its
            // own target row.
            if (col >= r.minCol && col <= r.maxCol) return;
            // Merges by column: with kept cells at 1 and 9 and a moved one at 4, the row is
            // written as 1, 4, 9.
            takeMovedBefore(col);
            place(lr, c, cell);
          });
        // Takes what lies right of the last kept cell, or the whole row when there was no prior
        // block.
        takeMovedBefore(colEnd);
      }
      if (b.cells.empty()) continue;
      std::uint16_t count = 0;
      // before[w] is the number of cells in the words ahead of w, which rank lookups build on:
      // words with 3 and 5 cells give 0, 3, 8.
      for (std::size_t w = 0; w < b.bits.size(); ++w) {
        b.before[w] = count;
        count = static_cast<std::uint16_t>(count + countBits(b.bits[w]));
      }
      strip->push_back(Entry{bc, std::move(block)});
    }
    for (; oldIt != old.end(); ++oldIt) strip->push_back(*oldIt);
    band->strip = std::move(strip);
  }
  fillGap(r.maxRow + 1);
  // Bands left without blocks go only now, because erasing inside the loop would upset its
  // iterator.
  index.erase(
      std::remove_if(index.begin(), index.end(), [](const Band& b) { return b.strip->empty(); }),
      index.end());
  // These cells were already adjusted in movedRow.
  for (const Late& l : late) putCell(l.row, l.col, l.cell, true);
}

// Checks everything before the first change, then moves the cells and after them the records that
// name rows: comments and calculated-column exceptions.
bool WorkbookModel::permuteRows(std::string_view sheetId, const Range& range,
                                const std::vector<int>& order) {
  const Sheet* current = sheetById(sheetId);
  const int n = range.maxRow - range.minRow + 1;
  if (!current || n <= 0 || range.minCol > range.maxCol ||
      !insideSheet(range.minRow, range.minCol) || !insideSheet(range.maxRow, range.maxCol) ||
      order.size() != static_cast<std::size_t>(n))
    return false;
  // inverse[source offset] = target row
  std::vector<int> inverse(static_cast<std::size_t>(n), -1);
  // With exactly n entries, all in the range and none repeated, `order` must be a permutation. For
  // minRow 10, {12, 10, 11} gives the inverse {11, 12, 10}.
  for (int i = 0; i < n; ++i) {
    const int s = order[static_cast<std::size_t>(i)];
    if (s < range.minRow || s > range.maxRow) return false;
    int& slot = inverse[static_cast<std::size_t>(s - range.minRow)];
    if (slot != -1) return false;
    slot = range.minRow + i;
  }

  Sheet* sheet = editSheet(sheetId);
  CellPools& pools = *pools_;
  // Relative references follow the row; a formula text and distance seen before is not parsed
  // again (filled columns repeat the same text at the same distance).
  std::unordered_map<std::uint64_t, std::uint32_t> shifted;
  const CellStore::RowMoveAdjust adjust = [&](Cell& cell, int delta) {
    // A rich cell keeps its formula in its pool record, not in cell.formula.
    if (cell.kind == ValueKind::Rich) {
      const JsonValue& record = pools.rich[cell.payload];
      const JsonValue* f = record.get("f");
      if (!f || !f->isString()) return;
      // The pool record is left as it is and a changed copy is encoded, since other cells may
      // refer to the same record.
      JsonValue next = record;
      next.asObject().set("f", shiftFormulaForCopy(f->asString(), delta, 0));
      // The encoded cell replaces the old one whole, so its seq has to be put back. If encoding
      // fails, the cell moves with its old formula.
      const std::uint32_t seq = cell.seq;
      if (auto encoded = encodeCell(next)) {
        cell = *encoded;
        cell.seq = seq;
      }
      return;
    }
    // Zero means no formula, so the stored number is the pool index plus one; hence the - 1 and +
    // 1 below.
    if (!cell.formula) return;
    // Formula number in the high half, distance in the low. The cast to 32 bits stops a negative
    // distance from spilling into the high half.
    const std::uint64_t memoKey =
        (static_cast<std::uint64_t>(cell.formula) << 32) | static_cast<std::uint32_t>(delta);
    auto [it, fresh] = shifted.try_emplace(memoKey, 0);
    if (fresh)
      it->second = pools.formulas.intern(
                       shiftFormulaForCopy(pools.formulas.text(cell.formula - 1), delta, 0)) +
                   1;
    cell.formula = it->second;
  };
  sheet->cells.permuteRows(range, order, adjust);
  noteCells(sheetId, range, CellValues | CellFormulas | CellStyles);

  // Valid only for rows inside the range, so callers test that first.
  const auto targetOf = [&](int row) {
    return inverse[static_cast<std::size_t>(row - range.minRow)];
  };
  const SheetFeatures& features = *sheet->features;
  bool commentsMove = false;
  // This pass only looks, so the features are not opened for editing when no comment changes its
  // row.
  for (const JsonValue& c : features.comments) {
    const JsonValue* row = c.get("row");
    const JsonValue* col = c.get("col");
    if (row && col && row->isFiniteNumber() && col->isFiniteNumber() &&
        range.contains(static_cast<int>(row->asNumber()), static_cast<int>(col->asNumber())) &&
        targetOf(static_cast<int>(row->asNumber())) != static_cast<int>(row->asNumber()))
      commentsMove = true;
  }
  if (commentsMove) {
    for (JsonValue& c : editFeatures(*sheet).comments) {
      const JsonValue* row = c.get("row");
      const JsonValue* col = c.get("col");
      if (row && col && row->isFiniteNumber() && col->isFiniteNumber() &&
          range.contains(static_cast<int>(row->asNumber()), static_cast<int>(col->asNumber())))
        c.asObject().set("row", targetOf(static_cast<int>(row->asNumber())));
    }
    noteSheet(sheetId, SheetComments);
  }

  bool tablesChanged = false;
  // Worked on as a copy and stored only if some exception moved.
  std::vector<JsonValue> tables = sheet->features->tables;
  for (JsonValue& table : tables) {
    if (!table.isObject()) continue;
    const JsonValue* tr = table.get("range");
    JsonValue* cols = table.asObject().find("calculatedColumns");
    if (!tr || !cols || !cols->isObject()) continue;
    const Range tableRange = normalizeRange(*tr);
    std::vector<std::string> offsets;
    for (const auto& m : cols->asObject().members()) offsets.push_back(m.key);
    for (const std::string& offset : offsets) {
      JsonValue* entry = cols->asObject().find(offset);
      JsonValue* ex = entry && entry->isObject() ? entry->asObject().find("exceptions") : nullptr;
      if (!ex || !ex->isArray()) continue;
      // The keys are column offsets within the table, as text: key "2" in a table starting at
      // column 3 means column 5.
      const int col = tableRange.minCol + std::atoi(offset.c_str());
      if (col < range.minCol || col > range.maxCol) continue;
      for (JsonValue& x : ex->asArray()) {
        if (!x.isFiniteNumber()) continue;
        // Exceptions hold sheet rows, not offsets into the table, so they can be mapped directly.
        const int row = static_cast<int>(x.asNumber());
        if (row < range.minRow || row > range.maxRow || targetOf(row) == row) continue;
        x = JsonValue(targetOf(row));
        tablesChanged = true;
      }
      std::sort(ex->asArray().begin(), ex->asArray().end(),
                [](const JsonValue& a, const JsonValue& b) {
                  return a.isFiniteNumber() && b.isFiniteNumber() && a.asNumber() < b.asNumber();
                });
    }
  }
  if (tablesChanged) {
    editFeatures(*sheet).tables = std::move(tables);
    noteSheet(sheetId, SheetTables);
  }
  touch();
  return true;
}

}  // namespace tavro::model
