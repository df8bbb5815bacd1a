// Per-cell state by key. Every read of a formula looks its node up, and reads go to
// neighbouring cells, so cells are grouped in tiles of 32 rows by 2 columns: a small hash of
// tiles, each mapping its cells to node numbers, keeps neighbours' lookups in the same few
// cache lines (a hash per cell scattered them over the whole table). Nodes live in chunks,
// where references stay valid while other nodes are added during an evaluation.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

#include "calc/cell_key.hpp"

namespace tavro::calc {

template <class Node>
class NodeTable {
 public:
  Node* find(Key k) {
    const std::uint32_t i = indexOf(k);
    return i ? &at(i - 1) : nullptr;
  }
  const Node* find(Key k) const {
    const std::uint32_t i = indexOf(k);
    return i ? &at(i - 1) : nullptr;
  }
  bool contains(Key k) const { return indexOf(k) != 0; }

  Node& operator[](Key k) {
    std::uint32_t& slot = tileFor(tileKey(k)).cells[cellOf(k)];
    if (!slot) {
      if (size_ % kChunk == 0) chunks_.push_back(std::make_unique<Node[]>(kChunk));
      keys_.push_back(k);
      slot = std::uint32_t(++size_);
    }
    return at(slot - 1);
  }

  [[nodiscard]] std::size_t size() const { return size_; }
  void clear() {
    chunks_.clear();
    keys_.clear();
    tiles_.clear();
    tileKeys_.clear();
    slots_.clear();
    size_ = 0;
    mask_ = 0;
    shift_ = 63;
    recent_.fill(Recent{});
  }
  // f(key, node) for every node.
  template <class F>
  void forEach(F&& f) const {
    for (std::size_t i = 0; i < size_; ++i) f(keys_[i], at(i));
  }

 private:
  // Tall tiles: sheets are mostly columns, and a column of formulas beside a column of values
  // fills half of each tile where a wider tile left three quarters empty.
  static constexpr unsigned kRowBits = 5, kColBits = 1;
  // Chunks stay well under the allocator's threshold for mapping pages of their own, which
  // are returned and faulted in again each time a table is rebuilt.
  static constexpr std::size_t kChunk =
      std::bit_floor(std::max<std::size_t>(16, 32768 / sizeof(Node)));
  static constexpr std::size_t kTileChunk = 64;
  static constexpr Key kNoTile = ~Key{0};
  struct Tile {
    std::array<std::uint32_t, 1u << (kRowBits + kColBits)> cells{};  // node number + 1, or 0
  };
  struct Slot {
    Key key = 0;
    std::uint32_t tile = 0;  // position in tiles_ + 1; 0 when free
  };

  static Key tileKey(Key k) {
    return makeKey(keySheet(k), keyRow(k) >> kRowBits, keyCol(k) >> kColBits);
  }
  static std::size_t cellOf(Key k) {
    return (std::size_t(keyRow(k)) & ((1u << kRowBits) - 1)) << kColBits |
           (std::size_t(keyCol(k)) & ((1u << kColBits) - 1));
  }
  Node& at(std::size_t i) { return chunks_[i / kChunk][i % kChunk]; }
  const Node& at(std::size_t i) const { return chunks_[i / kChunk][i % kChunk]; }

  // Fibonacci hashing: the top bits of the product mix every bit of the key.
  std::size_t home(Key t) const { return std::size_t((t * 0x9E3779B97F4A7C15ull) >> shift_); }

  // The tile's position + 1, or 0.
  std::uint32_t findTile(Key t) const {
    Recent& recent = recent_[recentOf(t)];
    if (recent.key == t) return recent.tile;
    if (slots_.empty()) return 0;
    for (std::size_t s = home(t);; s = (s + 1) & mask_) {
      const Slot& slot = slots_[s];
      if (!slot.tile) return 0;
      if (slot.key == t) {
        recent = Recent{t, slot.tile};
        return slot.tile;
      }
    }
  }
  // Neighbouring tiles, across a row or down a column, fall in different places.
  static std::size_t recentOf(Key t) { return std::size_t(t ^ (t >> 14)) & (kRecent - 1); }
  Tile& tileFor(Key t) {
    if (std::uint32_t i = findTile(t)) return tile(i - 1);
    if ((tileKeys_.size() + 1) * 2 > slots_.size()) grow();
    std::size_t s = home(t);
    while (slots_[s].tile) s = (s + 1) & mask_;
    if (tileKeys_.size() % kTileChunk == 0) tiles_.push_back(std::make_unique<Tile[]>(kTileChunk));
    tileKeys_.push_back(t);
    slots_[s] = Slot{t, std::uint32_t(tileKeys_.size())};
    recent_[recentOf(t)] = Recent{t, std::uint32_t(tileKeys_.size())};
    return tile(tileKeys_.size() - 1);
  }
  std::uint32_t indexOf(Key k) const {
    const std::uint32_t t = findTile(tileKey(k));
    return t ? tile(t - 1).cells[cellOf(k)] : 0;
  }
  void grow() {
    const std::size_t size = slots_.empty() ? 64 : slots_.size() * 2;
    slots_.assign(size, Slot{});
    mask_ = size - 1;
    shift_ = 64 - unsigned(std::countr_zero(size));
    for (std::size_t i = 0; i < tileKeys_.size(); ++i) {
      const Key t = tileKeys_[i];
      std::size_t s = home(t);
      while (slots_[s].tile) s = (s + 1) & mask_;
      slots_[s] = Slot{t, std::uint32_t(i + 1)};
    }
  }
  std::vector<std::unique_ptr<Node[]>> chunks_;
  std::vector<Key> keys_;  // by node number
  Tile& tile(std::size_t i) { return tiles_[i / kTileChunk][i % kTileChunk]; }
  const Tile& tile(std::size_t i) const { return tiles_[i / kTileChunk][i % kTileChunk]; }

  std::vector<std::unique_ptr<Tile[]>> tiles_;
  std::vector<Key> tileKeys_;  // by tile position
  std::vector<Slot> slots_;
  std::size_t size_ = 0;
  std::size_t mask_ = 0;
  unsigned shift_ = 63;
  // Tiles found lately, by a few bits of their place: reads of neighbouring cells follow each
  // other, and a row read across the grid passes a new tile every two columns.
  struct Recent {
    Key key = kNoTile;
    std::uint32_t tile = 0;
  };
  static constexpr std::size_t kRecent = 16;
  mutable std::array<Recent, kRecent> recent_{};
};

}  // namespace tavro::calc
