/*
 * Holds a sheet's cells as sorted row bands; a band views some local rows of a strip, and a strip
 * lists square blocks by block column. A block marks used slots in a bitmap and packs its cells in
 * slot order, with running counts that turn a slot into a position. Stores share these pieces, so
 * a write works from the top down through mutableIndex, the band and writableBlock, copying what
 * others also hold, before bits, counts and cells change together. Reads take the same path
 * without copying.
 */
#include "tavro/model/cell_store.hpp"

#include <algorithm>

namespace tavro::model {

namespace {

void countFrom(CellStore::Block& b, int slot, int delta) {
  // before[w] counts the cells in the words ahead of w, so the slot's own word keeps its count:
  // slot 70 lies in word 1, and words from 2 on change.
  for (std::size_t w = static_cast<std::size_t>(slot >> 6) + 1; w < b.before.size(); ++w)
    b.before[w] = static_cast<std::uint16_t>(b.before[w] + delta);
}

bool hasSlot(const CellStore::Block& b, int slot) {
  return (b.bits[static_cast<std::size_t>(slot >> 6)] >> (slot & 63)) & 1u;
}

// The cells of local rows lo .. hi - 1 only.
std::shared_ptr<CellStore::Block> trimmed(const CellStore::Block& b, int lo, int hi) {
  auto out = std::make_shared<CellStore::Block>();
  const int from = lo << CellStore::kBlockShift;
  const int to = hi << CellStore::kBlockShift;
  std::uint16_t count = 0;
  for (std::size_t w = 0; w < out->bits.size(); ++w) {
    const int first = static_cast<int>(w) << 6;
    std::uint64_t bits = b.bits[w];
    if (first + 64 <= from || first >= to) bits = 0;
    // With 32-column blocks, lo 1 and hi 3 give from 32 and to 96: word 0 keeps its upper half and
    // word 1 its lower half. The conditions hold the shifts to 1 to 63, since a shift by 64 is
    // undefined.
    if (from > first && from < first + 64) bits &= ~std::uint64_t{0} << (from - first);
    if (to > first && to < first + 64) bits &= (std::uint64_t{1} << (to - first)) - 1;
    out->bits[w] = bits;
    out->before[w] = count;
    count = static_cast<std::uint16_t>(count + countBits(bits));
  }
  const auto begin = static_cast<std::ptrdiff_t>(CellStore::rankAt(b, from));
  const auto end = static_cast<std::ptrdiff_t>(CellStore::rankAt(b, to));
  out->cells.assign(b.cells.begin() + begin, b.cells.begin() + end);
  return out;
}

}  // namespace

std::size_t CellStore::bandOf(const Index& index, int row) {
  auto it = firstBandEndingAfter(index, row);
  if (it == index.end() || it->start > row) return index.size();
  return static_cast<std::size_t>(it - index.begin());
}

void CellStore::splitAt(Index& index, int row) {
  const std::size_t i = bandOf(index, row);
  if (i == index.size() || index[i].start == row) return;
  Band tail = index[i];
  // Splitting rows 32 to 63 at row 40 gives local rows 0 to 7 and 8 to 31 of one shared strip.
  // start - lo stays 32 in both, so no block is touched.
  const int cut = index[i].lo + (row - index[i].start);
  index[i].hi = cut;
  tail.lo = cut;
  tail.start = row;
  index.insert(index.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(tail));
}

CellStore::Block& CellStore::writableBlock(Band& band, Strip::iterator& entry) {
  // Copying the strip makes its blocks shared as well, so this comes before the block's use count
  // is read. The iterator moves to the copy, or the new block would land in the shared strip.
  if (band.strip.use_count() > 1) {
    const auto at = entry - band.strip->begin();
    band.strip = std::make_shared<Strip>(*band.strip);
    entry = band.strip->begin() + at;
  }
  const Block& b = *entry->block;
  // A block split off a wider band may still hold the rows of its neighbours.
  const bool foreignRows =
      (band.lo > 0 || band.hi < kBlockSide) &&
      rankAt(b, band.hi << kBlockShift) - rankAt(b, band.lo << kBlockShift) != b.cells.size();
  // trimmed returns a fresh block holding the band's own cells alone, so it needs no second copy,
  // and erase can take an empty block to mean the band has nothing left there.
  if (foreignRows)
    entry->block = trimmed(b, band.lo, band.hi);
  else if (entry->block.use_count() > 1)
    entry->block = std::make_shared<Block>(b);
  return *entry->block;
}

const Cell* CellStore::find(int row, int col) const {
  if (!index_ || !insideSheet(row, col)) return nullptr;
  const auto bc = static_cast<std::uint32_t>(col) >> kBlockShift;
  Recent& recent =
      recent_[((static_cast<std::uint32_t>(row) >> kBlockShift) ^ bc) & (recent_.size() - 1)];
  // Many positions share one entry, so the block column and the band's row range must both match.
  if (!recent.block || recent.col != bc || row < recent.from || row >= recent.to) {
    const std::size_t i = bandOf(*index_, row);
    if (i == index_->size()) return nullptr;
    const Band& band = (*index_)[i];
    auto e = firstEntryFrom(*band.strip, bc);
    if (e == band.strip->end() || e->col != bc) return nullptr;
    recent = Recent{band.start, band.end(), bc, band.base(), e->block.get()};
  }
  const Block& block = *recent.block;
  const int slot = ((row - recent.base) << kBlockShift) | (col & (kBlockSide - 1));
  if (!hasSlot(block, slot)) return nullptr;
  return &block.cells[rankAt(block, slot)];
}

CellStore::Index& CellStore::mutableIndex() {
  // Entries hold bare block pointers and row ranges of the old index, so they go before an edit
  // can make them stale.
  recent_.fill(Recent{});
  if (!index_) {
    index_ = std::make_shared<Index>();
  } else if (index_.use_count() > 1) {
    index_ = std::make_shared<Index>(*index_);
  }
  return *index_;
}

void CellStore::put(int row, int col, Cell cell) {
  putCell(row, col, cell, false);
}

void CellStore::putCell(int row, int col, Cell cell, bool keepSeq) {
  if (!insideSheet(row, col)) return;
  Index& index = mutableIndex();
  std::size_t i = bandOf(index, row);
  if (i == index.size()) {
    // A new band on the row's 32-row square, as far as its neighbours leave room.
    auto next = std::upper_bound(index.begin(), index.end(), row,
                                 [](int r, const Band& b) { return r < b.start; });
    int from = row & ~(kBlockSide - 1);
    int to = std::min(from + kBlockSide, MAX_ROWS);
    // Row 45 between a band whose end() is 40 and one starting at 60 gets rows 40 to 59, as local
    // rows 0 to 19.
    if (next != index.begin()) from = std::max(from, std::prev(next)->end());
    if (next != index.end()) to = std::min(to, next->start);
    next = index.insert(next, Band{from, 0, to - from, std::make_shared<Strip>()});
    i = static_cast<std::size_t>(next - index.begin());
  }
  Band& band = index[i];
  const auto bc = static_cast<std::uint32_t>(col) >> kBlockShift;
  auto it = std::lower_bound(band.strip->begin(), band.strip->end(), bc,
                             [](const Entry& e, std::uint32_t c) { return e.col < c; });
  if (it == band.strip->end() || it->col != bc) {
    if (band.strip.use_count() > 1) {
      const auto at = it - band.strip->begin();
      band.strip = std::make_shared<Strip>(*band.strip);
      it = band.strip->begin() + at;
    }
    it = band.strip->insert(it, Entry{bc, std::make_shared<Block>()});
  }
  Block& b = writableBlock(band, it);
  const int slot = ((row - band.base()) << kBlockShift) | (col & (kBlockSide - 1));
  const std::size_t rank = rankAt(b, slot);
  if (hasSlot(b, slot)) {
    // An overwritten cell keeps its number and so its place in insertionOrder; with keepSeq the
    // caller's number stands.
    if (!keepSeq) cell.seq = b.cells[rank].seq;
    b.cells[rank] = cell;
    return;
  }
  if (!keepSeq) cell.seq = nextSeq_++;
  b.bits[static_cast<std::size_t>(slot >> 6)] |= std::uint64_t{1} << (slot & 63);
  countFrom(b, slot, 1);
  b.cells.insert(b.cells.begin() + static_cast<std::ptrdiff_t>(rank), cell);
  ++count_;
}

bool CellStore::erase(int row, int col) {
  // A missing cell returns before anything is copied, and the lookups below can then count on a
  // hit.
  if (!find(row, col)) return false;
  Index& index = mutableIndex();
  const std::size_t i = bandOf(index, row);
  Band& band = index[i];
  auto it = firstEntryFrom(*band.strip, static_cast<std::uint32_t>(col) >> kBlockShift);
  auto entry = band.strip->begin() + (it - band.strip->cbegin());
  Block& b = writableBlock(band, entry);
  const int slot = ((row - band.base()) << kBlockShift) | (col & (kBlockSide - 1));
  b.cells.erase(b.cells.begin() + static_cast<std::ptrdiff_t>(rankAt(b, slot)));
  b.bits[static_cast<std::size_t>(slot >> 6)] &= ~(std::uint64_t{1} << (slot & 63));
  countFrom(b, slot, -1);
  if (b.cells.empty()) {
    band.strip->erase(entry);
    if (band.strip->empty()) index.erase(index.begin() + static_cast<std::ptrdiff_t>(i));
  }
  --count_;
  return true;
}

std::vector<CellStore::Position> CellStore::insertionOrder() const {
  std::vector<Position> out;
  out.reserve(count_);
  forEach([&](int row, int col, const Cell& c) { out.push_back(Position{c.seq, row, col}); });
  std::sort(out.begin(), out.end(),
            [](const Position& a, const Position& b) { return a.seq < b.seq; });
  return out;
}

std::size_t CellStore::addStorage(std::unordered_set<const void*>& seen) const {
  // seen carries over between calls, so storage shared by several stores is counted once. An index
  // seen before is skipped whole, as its strips and blocks were counted with it.
  if (!index_ || !seen.insert(index_.get()).second) return 0;
  std::size_t bytes = sizeof(Index) + index_->capacity() * sizeof(Band);
  for (const Band& band : *index_) {
    if (!seen.insert(band.strip.get()).second) continue;
    bytes += sizeof(Strip) + band.strip->capacity() * sizeof(Entry);
    for (const Entry& e : *band.strip)
      if (seen.insert(e.block.get()).second)
        bytes += sizeof(Block) + e.block->cells.capacity() * sizeof(Cell);
  }
  return bytes;
}

}  // namespace tavro::model
