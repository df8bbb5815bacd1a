// The cells of one sheet: compact 24-byte cells in 32 x 32 blocks that are shared between
// snapshots and copied only when written (copy-on-write at block and index level).
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "tavro/bit_cast.hpp"
#include "tavro/model/range.hpp"

namespace tavro::model {

// Set bits of a word. std::popcount is a library call where the target lacks the instruction
// (the x86-64 baseline does), and a cell's rank is counted at every lookup.
constexpr int countBits(std::uint64_t x) {
#if defined(__POPCNT__) || defined(__wasm__)
  return std::popcount(x);
#else
  x = x - ((x >> 1) & 0x5555555555555555ull);
  x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
  x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0full;
  return static_cast<int>((x * 0x0101010101010101ull) >> 56);
#endif
}

enum class ValueKind : std::uint8_t { None, Number, Text, False, True, Null, Rich };

// Order of the keys v, f and s in the record, two bits per key (1 = v, 2 = f, 3 = s).
using KeyLayout = std::uint8_t;

struct Cell {
  std::uint64_t payload = 0;  // double bits, text id or rich-record id
  std::uint32_t formula = 0;  // formula pool id + 1; 0 = none
  std::uint32_t style = 0;    // style pool id; 0 = none
  std::uint32_t seq = 0;      // insertion order, as the cell map's order
  ValueKind kind = ValueKind::None;
  KeyLayout layout = 0;

  [[nodiscard]] double number() const { return tavro::bitCast<double>(payload); }
  [[nodiscard]] std::uint32_t ref() const { return static_cast<std::uint32_t>(payload); }
  friend bool operator==(const Cell& a, const Cell& b) {
    return a.payload == b.payload && a.formula == b.formula && a.style == b.style &&
           a.kind == b.kind && a.layout == b.layout;
  }
};

class CellStore {
 public:
  static constexpr int kBlockShift = 5;
  static constexpr int kBlockSide = 1 << kBlockShift;
  static constexpr int kBlockSlots = kBlockSide * kBlockSide;

  struct Block {
    std::array<std::uint64_t, kBlockSlots / 64> bits{};
    // Cells in the words before each word, so that finding a cell's place costs one count.
    std::array<std::uint16_t, kBlockSlots / 64> before{};
    std::vector<Cell> cells;  // in slot order
  };
  // One block of a strip, by block column (col >> kBlockShift).
  struct Entry {
    std::uint32_t col;
    std::shared_ptr<Block> block;
  };
  // Blocks side by side, sorted by block column; shared by every band that views it.
  using Strip = std::vector<Entry>;
  // Sheet rows start .. end() - 1, held by the local rows lo .. hi - 1 of a strip's blocks.
  // Inserting or deleting rows splits, narrows and moves bands; the blocks stay where they are,
  // so snapshots on either side of a structural edit share them.
  struct Band {
    int start = 0;
    int lo = 0;
    int hi = 0;
    std::shared_ptr<Strip> strip;
    [[nodiscard]] int end() const { return start + hi - lo; }
    // Sheet row of local row 0.
    [[nodiscard]] int base() const { return start - lo; }
  };
  // Sorted by start; bands never overlap.
  using Index = std::vector<Band>;

  [[nodiscard]] const Cell* find(int row, int col) const;
  // Stores a cell; an existing cell keeps its place in the insertion order.
  void put(int row, int col, Cell cell);
  bool erase(int row, int col);
  [[nodiscard]] std::size_t size() const { return count_; }
  [[nodiscard]] std::size_t blockCount() const {
    std::size_t n = 0;
    if (index_)
      for (const Band& b : *index_) n += b.strip->size();
    return n;
  }
  [[nodiscard]] std::size_t bandCount() const { return index_ ? index_->size() : 0; }
  // The last row and column that may hold a cell, to band and block precision; -1 for an empty
  // store.
  [[nodiscard]] std::pair<int, int> blockExtent() const {
    if (!index_ || index_->empty()) return {-1, -1};
    std::uint32_t lastBlockCol = 0;
    for (const Band& b : *index_) lastBlockCol = std::max(lastBlockCol, b.strip->back().col);
    return {index_->back().end() - 1,
            (static_cast<int>(lastBlockCol) << kBlockShift) + kBlockSide - 1};
  }

  // Inserts `count` empty lines before `index`, or deletes lines index .. index + count - 1;
  // later lines move. Cells on deleted lines and cells pushed past the sheet's end are dropped.
  // Rows move without copying a block; columns rebuild the blocks right of `index`.
  void shiftRows(int index, int count, bool deleting);
  void shiftCols(int index, int count, bool deleting);

  // Visits cells band by band, block by block: f(row, col, const Cell&).
  template <class F>
  void forEach(F&& f) const {
    if (!index_) return;
    for (const Band& band : *index_) {
      const int rowBase = band.base();
      for (const Entry& e : *band.strip) {
        const int colBase = static_cast<int>(e.col) << kBlockShift;
        visitRows(*e.block, band.lo, band.hi,
                  [&](int lr, int c, const Cell& cell) { f(rowBase + lr, colBase + c, cell); });
      }
    }
  }
  template <class F>
  void forEachInRange(const Range& r, F&& f) const {
    if (!index_) return;
    const std::uint32_t bcMin = static_cast<std::uint32_t>(r.minCol) >> kBlockShift;
    const std::uint32_t bcMax = static_cast<std::uint32_t>(r.maxCol) >> kBlockShift;
    for (auto band = firstBandEndingAfter(*index_, r.minRow);
         band != index_->end() && band->start <= r.maxRow; ++band) {
      const int rowBase = band->base();
      const int from = std::max(r.minRow, band->start) - rowBase;
      const int to = std::min(r.maxRow + 1, band->end()) - rowBase;
      for (auto e = firstEntryFrom(*band->strip, bcMin); e != band->strip->end() && e->col <= bcMax;
           ++e) {
        const int colBase = static_cast<int>(e->col) << kBlockShift;
        visitRows(*e->block, from, to, [&](int lr, int c, const Cell& cell) {
          const int col = colBase + c;
          if (col >= r.minCol && col <= r.maxCol) f(rowBase + lr, col, cell);
        });
      }
    }
  }

  // Visits the cells of a rectangle row by row, left to right, skipping empty positions
  // without looking at them: f(row, col, const Cell&).
  template <class F>
  void forEachRowMajorInRange(const Range& r, F&& f) const {
    if (!index_) return;
    const std::uint32_t bcMin = static_cast<std::uint32_t>(r.minCol) >> kBlockShift;
    const std::uint32_t bcMax = static_cast<std::uint32_t>(r.maxCol) >> kBlockShift;
    for (auto band = firstBandEndingAfter(*index_, r.minRow);
         band != index_->end() && band->start <= r.maxRow; ++band) {
      const Strip& strip = *band->strip;
      const auto first = firstEntryFrom(strip, bcMin);
      auto last = first;
      while (last != strip.end() && last->col <= bcMax) ++last;
      if (first == last) continue;
      const int rowBase = band->base();
      const int rowTo = std::min(r.maxRow, band->end() - 1);
      for (int row = std::max(r.minRow, band->start); row <= rowTo; ++row) {
        const int local = row - rowBase;
        for (auto e = first; e != last; ++e) {
          const Block& b = *e->block;
          std::uint64_t bits = rowBits(b, local);
          if (!bits) continue;
          std::size_t rank = rankAt(b, local << kBlockShift);
          const int bc = static_cast<int>(e->col) << kBlockShift;
          while (bits) {
            const int slotCol = std::countr_zero(bits);
            bits &= bits - 1;
            const int col = bc + slotCol;
            const Cell& cell = b.cells[rank++];
            if (col >= r.minCol && col <= r.maxCol) f(row, col, cell);
          }
        }
      }
    }
  }

  // Rearranges the rows of a rectangle in one pass over its blocks: target row r.minRow + i
  // takes the cells that row order[i] held inside the rectangle's columns (order must be a
  // permutation of the rectangle's rows). `adjust(cell, rowDelta)` sees every formula cell (compact
  // or rich) that moves.
  // Cells outside the rectangle stay; blocks outside it stay shared.
  using RowMoveAdjust = std::function<void(Cell&, int)>;
  void permuteRows(const Range& r, const std::vector<int>& order, const RowMoveAdjust& adjust);

  struct Position {
    std::uint32_t seq;
    int row;
    int col;
  };
  // Every cell's position in insertion order (the order the document lists them).
  [[nodiscard]] std::vector<Position> insertionOrder() const;

  // Same cells (positions and contents, ignoring insertion order) without serialising;
  // shared blocks at the same place compare by pointer.
  [[nodiscard]] bool sameCells(const CellStore& other) const;

  // A rectangle whose cells differ between two versions of a store, and what differs in it.
  struct BlockDifference {
    Range rect;  // a block's square (cut to the rows of its band), or rows that moved
    bool values = false;
    bool formulas = false;
    bool styles = false;
  };
  // The places that differ from `before`, top to bottom. Blocks the two share at the same
  // rows are skipped without looking inside, so the cost follows the blocks written since
  // `before`. Rows that moved against `before` (a structural edit between the two) are named
  // as one rectangle each run, with everything marked as changed.
  [[nodiscard]] std::vector<BlockDifference> differentBlocks(const CellStore& before) const;

  // Adds the allocations this store holds to `seen` and returns the bytes of those not seen
  // before: what a snapshot costs beyond the ones already counted.
  std::size_t addStorage(std::unordered_set<const void*>& seen) const;

  // The cell rank of a slot within its block.
  static std::size_t rankAt(const Block& b, int slot) {
    if (slot >= kBlockSlots) return b.cells.size();
    const auto word = static_cast<std::size_t>(slot >> 6);
    const std::uint64_t below = (std::uint64_t{1} << (slot & 63)) - 1;
    return b.before[word] + static_cast<std::size_t>(countBits(b.bits[word] & below));
  }
  // The slot bits of one local row, column 0 in bit 0.
  static std::uint64_t rowBits(const Block& b, int local) {
    return (b.bits[static_cast<std::size_t>(local >> 1)] >> ((local & 1) * kBlockSide)) &
           0xffffffffu;
  }
  // Cells of local rows from .. to - 1 of a block in slot order: f(localRow, colInBlock, cell).
  template <class F>
  static void visitRows(const Block& b, int from, int to, F&& f) {
    if (from >= to) return;
    const int slotFrom = from << kBlockShift;
    const int slotTo = to << kBlockShift;
    std::size_t rank = rankAt(b, slotFrom);
    for (int w = slotFrom >> 6; w << 6 < slotTo; ++w) {
      std::uint64_t bits = b.bits[static_cast<std::size_t>(w)];
      const int first = w << 6;
      if (slotFrom > first) bits &= ~std::uint64_t{0} << (slotFrom - first);
      if (slotTo < first + 64) bits &= (std::uint64_t{1} << (slotTo - first)) - 1;
      while (bits) {
        const int slot = first + std::countr_zero(bits);
        bits &= bits - 1;
        f(slot >> kBlockShift, slot & (kBlockSide - 1), b.cells[rank++]);
      }
    }
  }

 private:
  static Index::const_iterator firstBandEndingAfter(const Index& index, int row) {
    auto it = std::upper_bound(index.begin(), index.end(), row,
                               [](int r, const Band& b) { return r < b.start; });
    if (it != index.begin() && std::prev(it)->end() > row) --it;
    return it;
  }
  static Strip::const_iterator firstEntryFrom(const Strip& strip, std::uint32_t col) {
    return std::lower_bound(strip.begin(), strip.end(), col,
                            [](const Entry& e, std::uint32_t c) { return e.col < c; });
  }
  Index& mutableIndex();
  // The band holding `row`, or index.size().
  static std::size_t bandOf(const Index& index, int row);
  // Makes `row` the start of a band when a band runs across it (both parts view one strip).
  static void splitAt(Index& index, int row);
  // A block of a band ready for writing: strip and block owned by this band, no cells outside
  // its rows.
  static Block& writableBlock(Band& band, Strip::iterator& entry);
  void putCell(int row, int col, Cell cell, bool keepSeq);

  std::shared_ptr<Index> index_;
  // Blocks found lately, by a few bits of their place: reads of neighbouring cells follow each
  // other, and a formula's reads alternate between a few places. Cleared whenever the index
  // may change.
  struct Recent {
    int from = 0;  // rows from .. to - 1 of the band that holds the block
    int to = 0;
    std::uint32_t col = 0;
    int base = 0;  // sheet row of local row 0
    const Block* block = nullptr;
  };
  mutable std::array<Recent, 8> recent_{};
  std::size_t count_ = 0;
  std::uint32_t nextSeq_ = 0;
};

}  // namespace tavro::model
