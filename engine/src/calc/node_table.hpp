// Per-cell engine state by key. Every read of a formula looks its node up, so the index is a
// flat open-addressing table; nodes live in a deque, where references stay valid while other
// nodes are added during an evaluation.
#pragma once

#include <bit>
#include <cstdint>
#include <deque>
#include <vector>

#include "calc/dependency_graph.hpp"

namespace tavro::calc {

template <class Node>
class NodeTable {
 public:
  Node* find(Key k) {
    const std::uint32_t i = indexOf(k);
    return i ? &nodes_[i - 1] : nullptr;
  }
  const Node* find(Key k) const {
    const std::uint32_t i = indexOf(k);
    return i ? &nodes_[i - 1] : nullptr;
  }
  bool contains(Key k) const { return indexOf(k) != 0; }

  Node& operator[](Key k) {
    if ((nodes_.size() + 1) * 2 > slots_.size()) grow();
    for (std::size_t s = home(k);; s = (s + 1) & mask_) {
      Slot& slot = slots_[s];
      if (slot.index && slot.key == k) return nodes_[slot.index - 1];
      if (!slot.index) {
        nodes_.emplace_back();
        keys_.push_back(k);
        slot = Slot{k, std::uint32_t(nodes_.size())};
        return nodes_.back();
      }
    }
  }

  [[nodiscard]] std::size_t size() const { return nodes_.size(); }
  void clear() {
    nodes_.clear();
    keys_.clear();
    slots_.clear();
    mask_ = 0;
    shift_ = 63;
  }
  // f(key, node) for every node.
  template <class F>
  void forEach(F&& f) const {
    for (std::size_t i = 0; i < keys_.size(); ++i) f(keys_[i], nodes_[i]);
  }

 private:
  struct Slot {
    Key key = 0;
    std::uint32_t index = 0;  // position in nodes_ + 1; 0 when free
  };
  // Fibonacci hashing: the top bits of the product mix every bit of the key.
  std::size_t home(Key k) const { return std::size_t((k * 0x9E3779B97F4A7C15ull) >> shift_); }
  std::uint32_t indexOf(Key k) const {
    if (slots_.empty()) return 0;
    for (std::size_t s = home(k);; s = (s + 1) & mask_) {
      const Slot& slot = slots_[s];
      if (!slot.index) return 0;
      if (slot.key == k) return slot.index;
    }
  }
  void grow() {
    const std::size_t size = slots_.empty() ? 64 : slots_.size() * 2;
    slots_.assign(size, Slot{});
    mask_ = size - 1;
    shift_ = 64 - unsigned(std::countr_zero(size));
    for (std::size_t i = 0; i < keys_.size(); ++i) {
      std::size_t s = home(keys_[i]);
      while (slots_[s].index) s = (s + 1) & mask_;
      slots_[s] = Slot{keys_[i], std::uint32_t(i + 1)};
    }
  }

  std::deque<Node> nodes_;
  std::vector<Key> keys_;
  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
  unsigned shift_ = 63;
};

}  // namespace tavro::calc
