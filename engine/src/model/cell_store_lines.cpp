// Inserting and deleting whole rows or columns of a store. Rows only move bands: the blocks
// stay shared with every snapshot taken before. Columns rebuild the blocks right of the edit.
#include <algorithm>
#include <cstdint>

#include "tavro/model/cell_store.hpp"

namespace tavro::model {

namespace {

// Cells of local rows lo .. hi - 1 of a strip.
std::size_t cellsIn(const CellStore::Strip& strip, int lo, int hi) {
  std::size_t n = 0;
  // Two ranks give each block's share, so no cell is read.
  for (const CellStore::Entry& e : strip)
    n += CellStore::rankAt(*e.block, hi << CellStore::kBlockShift) -
         CellStore::rankAt(*e.block, lo << CellStore::kBlockShift);
  return n;
}

}  // namespace

// Moves bands by changing start alone, so local rows and blocks stay put. Deleting 5 rows at 10
// from a band on rows 0 to 31 leaves rows 0 to 9 and a tail whose start goes from 15 to 10 while
// lo stays 15; row 10 then reads local row 15.
void CellStore::shiftRows(int index, int count, bool deleting) {
  if (!index_ || index_->empty() || count < 1 || index < 0 || index >= MAX_ROWS) return;
  Index& bands = mutableIndex();
  const std::int64_t end = std::int64_t{index} + count;
  // After the splits each band lies wholly on one side of each edit border, so the loop can keep,
  // drop or move it whole.
  splitAt(bands, index);
  if (deleting && end < MAX_ROWS) splitAt(bands, static_cast<int>(end));
  Index next;
  next.reserve(bands.size());
  for (Band& band : bands) {
    if (band.start < index) {
      next.push_back(std::move(band));
      continue;
    }
    if (deleting) {
      if (band.start < end) {
        count_ -= cellsIn(*band.strip, band.lo, band.hi);
        continue;
      }
      band.start -= count;
      next.push_back(std::move(band));
      continue;
    }
    const std::int64_t start = std::int64_t{band.start} + count;
    if (start >= MAX_ROWS) {
      count_ -= cellsIn(*band.strip, band.lo, band.hi);
      continue;
    }
    band.start = static_cast<int>(start);
    if (band.end() > MAX_ROWS) {
      // A band of local rows 0 to 31 that would end 10 rows past the sheet keeps rows 0 to 21; the
      // cells of the rest leave count_ but stay in the shared blocks.
      const int hi = band.hi - (band.end() - MAX_ROWS);
      count_ -= cellsIn(*band.strip, hi, band.hi);
      band.hi = hi;
    }
    next.push_back(std::move(band));
  }
  // Views cut down to rows without cells go.
  next.erase(std::remove_if(next.begin(), next.end(),
                            [](const Band& b) { return cellsIn(*b.strip, b.lo, b.hi) == 0; }),
             next.end());
  // The kept bands were moved from, so the old list must not be read between the loop and here.
  bands = std::move(next);
}

// Rebuilds, for each band, the strip from the block holding index onwards; blocks left of it stay
// shared. Cells are copied with their seq, so insertion order survives.
void CellStore::shiftCols(int index, int count, bool deleting) {
  if (!index_ || index_->empty() || count < 1 || index < 0 || index >= MAX_COLS) return;
  Index& bands = mutableIndex();
  const std::int64_t end = std::int64_t{index} + count;
  const auto firstCol = static_cast<std::uint32_t>(index) >> kBlockShift;
  struct Moved {
    int local;
    int col;
    // Points into the old strip's blocks, which live until band.strip is replaced at the end of
    // the loop body.
    const Cell* cell;
  };
  std::vector<Moved> moved;
  for (Band& band : bands) {
    const Strip& old = *band.strip;
    const auto from = firstEntryFrom(old, firstCol);
    if (from == old.end()) continue;
    // The cells of the blocks from the edit's block on, row by row, at their new columns.
    moved.clear();
    for (int lr = band.lo; lr < band.hi; ++lr)
      for (auto e = from; e != old.end(); ++e) {
        const Block& b = *e->block;
        std::uint64_t bits = rowBits(b, lr);
        std::size_t rank = rankAt(b, lr << kBlockShift);
        const int colBase = static_cast<int>(e->col) << kBlockShift;
        while (bits) {
          const int col = colBase + std::countr_zero(bits);
          bits &= bits - 1;
          const Cell* cell = &b.cells[rank++];
          std::int64_t target = col;
          // Columns left of index but in its block are copied unchanged. With index 2 and count 3,
          // a delete drops columns 2 to 4 and moves column 6 to 3.
          if (col >= index) {
            if (deleting && col < end) {
              --count_;
              continue;
            }
            target = deleting ? col - count : std::int64_t{col} + count;
            if (target >= MAX_COLS) {
              --count_;
              continue;
            }
          }
          moved.push_back(Moved{lr, static_cast<int>(target), cell});
        }
      }
    auto strip = std::make_shared<Strip>(old.begin(), from);
    const std::size_t kept = strip->size();
    // Rows come in order and columns ascend within a row, so each block fills in slot order.
    for (const Moved& m : moved) {
      const auto bc = static_cast<std::uint32_t>(m.col) >> kBlockShift;
      // Targets never fall left of the edit's block, so the search skips the shared entries, whose
      // blocks must not be written.
      auto it = std::lower_bound(strip->begin() + static_cast<std::ptrdiff_t>(kept), strip->end(),
                                 bc, [](const Entry& e, std::uint32_t c) { return e.col < c; });
      if (it == strip->end() || it->col != bc)
        it = strip->insert(it, Entry{bc, std::make_shared<Block>()});
      Block& b = *it->block;
      const int slot = (m.local << kBlockShift) | (m.col & (kBlockSide - 1));
      b.bits[static_cast<std::size_t>(slot >> 6)] |= std::uint64_t{1} << (slot & 63);
      b.cells.push_back(*m.cell);
    }
    // The cells were appended without keeping before up to date, so the counts are built here in
    // one pass; rankAt is not usable on these blocks until then.
    for (auto it = strip->begin() + static_cast<std::ptrdiff_t>(kept); it != strip->end(); ++it) {
      Block& b = *it->block;
      std::uint16_t n = 0;
      for (std::size_t w = 0; w < b.bits.size(); ++w) {
        b.before[w] = n;
        n = static_cast<std::uint16_t>(n + countBits(b.bits[w]));
      }
    }
    band.strip = std::move(strip);
  }
  bands.erase(std::remove_if(bands.begin(), bands.end(),
                             [](const Band& b) {
                               return b.strip->empty() || cellsIn(*b.strip, b.lo, b.hi) == 0;
                             }),
              bands.end());
}

}  // namespace tavro::model
