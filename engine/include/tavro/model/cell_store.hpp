// The cells of one sheet: compact 24-byte cells in 32 x 32 blocks that are shared between
// snapshots and copied only when written (copy-on-write at block and index level).
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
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
  struct Entry {
    std::uint32_t key;
    std::shared_ptr<Block> block;
  };
  using Index = std::vector<Entry>;

  [[nodiscard]] const Cell* find(int row, int col) const;
  // Stores a cell; an existing cell keeps its place in the insertion order.
  void put(int row, int col, Cell cell);
  bool erase(int row, int col);
  [[nodiscard]] std::size_t size() const { return count_; }
  [[nodiscard]] std::size_t blockCount() const { return index_ ? index_->size() : 0; }
  // The last row and column that may hold a cell, to block precision; -1 for an empty store.
  [[nodiscard]] std::pair<int, int> blockExtent() const {
    if (!index_ || index_->empty()) return {-1, -1};
    // Blocks are sorted by key (band, then block column).
    const int lastRow = (static_cast<int>(index_->back().key >> 9) << kBlockShift) + kBlockSide - 1;
    std::uint32_t lastBlockCol = 0;
    for (const Entry& e : *index_) lastBlockCol = std::max(lastBlockCol, e.key & 511u);
    return {lastRow, (static_cast<int>(lastBlockCol) << kBlockShift) + kBlockSide - 1};
  }

  // Visits cells block by block: f(row, col, const Cell&).
  template <class F>
  void forEach(F&& f) const {
    if (!index_) return;
    for (const Entry& e : *index_) visitBlock(e, f);
  }
  template <class F>
  void forEachInRange(const Range& r, F&& f) const {
    if (!index_) return;
    for (const Entry& e : *index_) {
      const int br = static_cast<int>(e.key >> 9) << kBlockShift;
      const int bc = static_cast<int>(e.key & 511u) << kBlockShift;
      if (br > r.maxRow || br + kBlockSide <= r.minRow || bc > r.maxCol ||
          bc + kBlockSide <= r.minCol)
        continue;
      visitBlock(e, [&](int row, int col, const Cell& c) {
        if (r.contains(row, col)) f(row, col, c);
      });
    }
  }

  // Visits the cells of a rectangle row by row, left to right, skipping empty positions
  // without looking at them: f(row, col, const Cell&).
  template <class F>
  void forEachRowMajorInRange(const Range& r, F&& f) const {
    if (!index_) return;
    const Index& index = *index_;
    // Blocks are sorted by key (band, then block column).
    const auto lower = [&](Index::const_iterator from, std::uint32_t k) {
      return std::lower_bound(from, index.end(), k,
                              [](const Entry& e, std::uint32_t key) { return e.key < key; });
    };
    const std::uint32_t bcMin = static_cast<std::uint32_t>(r.minCol) >> kBlockShift;
    const std::uint32_t bcMax = static_cast<std::uint32_t>(r.maxCol) >> kBlockShift;
    const std::uint32_t bandMax = static_cast<std::uint32_t>(r.maxRow) >> kBlockShift;
    auto it = lower(index.begin(), (static_cast<std::uint32_t>(r.minRow) >> kBlockShift) << 9);
    while (it != index.end() && (it->key >> 9) <= bandMax) {
      const std::uint32_t band = it->key >> 9;
      auto first = lower(it, (band << 9) | bcMin);
      auto last = lower(first, (band << 9) | (bcMax + 1));
      const int bandRow = static_cast<int>(band) << kBlockShift;
      const int rowFrom = std::max(r.minRow, bandRow);
      const int rowTo = std::min(r.maxRow, bandRow + kBlockSide - 1);
      for (int row = rowFrom; first != last && row <= rowTo; ++row) {
        const int local = row - bandRow;
        for (auto e = first; e != last; ++e) {
          const Block& b = *e->block;
          const int word = local >> 1;
          const int shift = (local & 1) * kBlockSide;
          std::uint64_t bits = (b.bits[static_cast<std::size_t>(word)] >> shift) & 0xffffffffu;
          if (!bits) continue;
          std::size_t rank = b.before[static_cast<std::size_t>(word)];
          if (shift)
            rank += static_cast<std::size_t>(
                countBits(b.bits[static_cast<std::size_t>(word)] & 0xffffffffu));
          const int bc = static_cast<int>(e->key & 511u) << kBlockShift;
          while (bits) {
            const int slotCol = std::countr_zero(bits);
            bits &= bits - 1;
            const int col = bc + slotCol;
            const Cell& cell = b.cells[rank++];
            if (col >= r.minCol && col <= r.maxCol) f(row, col, cell);
          }
        }
      }
      it = lower(last, (band + 1) << 9);
    }
  }

  // Rearranges the rows of a rectangle in one pass over its blocks: target row r.minRow + i
  // takes the cells that row order[i] held inside the rectangle's columns (order must be a
  // permutation of the rectangle's rows). `adjust(cell, rowDelta)` sees every cell that moves.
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
  // shared blocks compare by pointer.
  [[nodiscard]] bool sameCells(const CellStore& other) const;

  // A block whose cells differ between two versions of a store, and what differs in it.
  struct BlockDifference {
    Range rect;  // the block's whole square
    bool values = false;
    bool formulas = false;
    bool styles = false;
  };
  // The blocks that differ from `before`, in key order. Blocks the two share are skipped
  // without looking inside, so the cost follows the blocks written since `before`.
  [[nodiscard]] std::vector<BlockDifference> differentBlocks(const CellStore& before) const;

 private:
  template <class F>
  static void visitBlock(const Entry& e, F&& f) {
    const int br = static_cast<int>(e.key >> 9) << kBlockShift;
    const int bc = static_cast<int>(e.key & 511u) << kBlockShift;
    std::size_t rank = 0;
    for (std::size_t w = 0; w < e.block->bits.size(); ++w) {
      std::uint64_t bits = e.block->bits[w];
      while (bits) {
        const int slot = static_cast<int>(w * 64) + std::countr_zero(bits);
        bits &= bits - 1;
        f(br + (slot >> kBlockShift), bc + (slot & (kBlockSide - 1)), e.block->cells[rank++]);
      }
    }
  }
  Index& mutableIndex();

  std::shared_ptr<Index> index_;
  // Blocks found lately, by a few bits of their key: reads of neighbouring cells follow each
  // other, and a formula's reads alternate between a few places. Cleared whenever the index
  // may change.
  struct Recent {
    std::uint32_t key = ~0u;
    const Block* block = nullptr;
  };
  mutable std::array<Recent, 8> recent_{};
  std::size_t count_ = 0;
  std::uint32_t nextSeq_ = 0;
};

}  // namespace tavro::model
