// Which formulas read which cells: direct precedents one by one, and ranges through a
// per-sheet index of row bands, so that finding a cell's dependents looks only at the
// rectangles that share its band.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "calc/cell_key.hpp"
#include "calc/node_table.hpp"
#include "tavro/model/range.hpp"

namespace tavro::calc {

// A set of keys with O(1) insertion and removal once it grows. Most cells have one or two
// readers: those are held inline, so visiting a cell's readers touches no other memory.
class KeySet {
 public:
  bool insert(Key k);
  bool erase(Key k);
  bool contains(Key k) const;
  [[nodiscard]] bool empty() const { return size_ == 0; }
  [[nodiscard]] std::size_t size() const { return size_; }
  // f(key) in insertion order, as changed by removals (the last key takes a removed one's place).
  template <class F>
  void forEach(F&& f) const {
    for (std::size_t i = 0; i < size_ && i < kInline; ++i) f(inline_[i]);
    if (more_)
      for (Key k : more_->rest) f(k);
  }

 private:
  static constexpr std::size_t kInline = 2;
  static constexpr std::size_t kIndexFrom = 24;
  // What only larger sets need, behind one pointer: every cell a formula reads holds a set.
  struct More {
    std::vector<Key> rest;                     // keys after the inline ones
    std::unique_ptr<KeyMap<std::size_t>> pos;  // made once the set reaches kIndexFrom
  };
  Key& at(std::size_t i) { return i < kInline ? inline_[i] : more_->rest[i - kInline]; }
  Key at(std::size_t i) const { return i < kInline ? inline_[i] : more_->rest[i - kInline]; }
  [[nodiscard]] KeyMap<std::size_t>* positions() const { return more_ ? more_->pos.get() : nullptr; }

  Key inline_[kInline] = {};
  std::uint32_t size_ = 0;
  std::unique_ptr<More> more_;
};

struct RegisteredRange {
  std::uint32_t sid = 0;
  model::Range range;
};

class DependencyGraph {
 public:
  // Self-references are not recorded.
  void registerDirect(Key formula, Key precedent);
  void registerRange(Key formula, std::uint32_t sid, const model::Range& range);
  // Drops everything the formula registered.
  void forget(Key formula);
  void clear();

  [[nodiscard]] bool hasDeps(Key formula) const {
    const FormulaDeps* d = deps_.find(formula);
    return d && d->live;
  }
  // f(precedentKey) for the cells the formula reads one by one.
  template <class F>
  void forEachDirect(Key formula, F&& f) const {
    const FormulaDeps* d = deps_.find(formula);
    if (!d || !d->live) return;
    for (std::uint32_t i = 0; i < d->directCount && i < kInlineDirect; ++i) f(d->first[i]);
    if (d->more)
      for (Key k : d->more->direct) f(k);
  }
  // Whether a range the formula registered contains the cell.
  [[nodiscard]] bool rangeCovers(Key formula, std::uint32_t sid, int row, int col) const;
  [[nodiscard]] std::vector<RegisteredRange> rangesOf(Key formula) const;

  // f(formulaKey) for the direct readers of the cell and the formulas with a registered range
  // containing it; a formula may be reported twice.
  template <class F>
  void forEachDependent(Key cell, F&& f) const {
    if (const KeySet* readers = directDependents_.find(cell)) readers->forEach(f);
    const int row = keyRow(cell), col = keyCol(cell);
    forEachRect(keySheet(cell), model::Range{row, row, col, col}, f);
  }
  // f(formulaKey) for the formulas with a registered range on the sheet meeting the range.
  template <class F>
  void forEachRangeReader(std::uint32_t sid, const model::Range& range, F&& f) const {
    forEachRect(sid, range, f);
  }
  // f(precedentKey) for every key on the sheet inside the range that some formula reads.
  template <class F>
  void forEachPrecedentIn(std::uint32_t sid, const model::Range& range, F&& f) const {
    if (std::size_t(range.cellCount()) <= directDependents_.size()) {
      for (int r = range.minRow; r <= range.maxRow; ++r)
        for (int c = range.minCol; c <= range.maxCol; ++c)
          if (const KeySet* readers = directDependents_.find(makeKey(sid, r, c));
              readers && !readers->empty())
            f(makeKey(sid, r, c));
      return;
    }
    directDependents_.forEach([&](Key k, const KeySet& readers) {
      if (!readers.empty() && keySheet(k) == sid && range.contains(keyRow(k), keyCol(k))) f(k);
    });
  }

  [[nodiscard]] std::size_t formulaNodes() const { return liveFormulas_; }
  [[nodiscard]] std::size_t directEdges() const { return directEdges_; }
  [[nodiscard]] std::size_t rangeEdges() const { return rangeEdges_; }

 private:
  static constexpr int kBandShift = 9;  // 512 rows per band
  // A formula's precedents: the first two cells inline (most formulas read few cells, and a
  // vector each cost an allocation and 48 bytes per formula), the others and the ranges behind
  // one pointer, kept with their capacity when forgotten: a formula usually registers again at
  // once.
  static constexpr std::uint32_t kInlineDirect = 2;
  struct FormulaDeps {
    struct More {
      std::vector<Key> direct;  // after `first`
      std::vector<std::uint32_t> rects;
    };
    Key first[kInlineDirect] = {};
    std::uint32_t directCount = 0;
    bool live = false;
    std::unique_ptr<More> more;
    More& extra() {
      if (!more) more = std::make_unique<More>();
      return *more;
    }
  };
  struct Rect {
    std::uint32_t sid = 0;
    model::Range range;
    KeySet formulas;
    bool live = false;
  };
  struct RectKeyHash {
    std::size_t operator()(const RegisteredRange& r) const;
  };
  struct RectKeyEq {
    bool operator()(const RegisteredRange& a, const RegisteredRange& b) const {
      return a.sid == b.sid && a.range == b.range;
    }
  };
  using Bands = std::vector<std::vector<std::uint32_t>>;

  template <class F>
  void forEachRect(std::uint32_t sid, const model::Range& range, F& f) const {
    if (sid >= bandsBySheet_.size()) return;
    const Bands& bands = bandsBySheet_[sid];
    const std::size_t from = std::size_t(range.minRow) >> kBandShift;
    const std::size_t to = std::size_t(range.maxRow) >> kBandShift;
    for (std::size_t b = from; b <= to && b < bands.size(); ++b)
      for (std::uint32_t id : bands[b]) {
        const Rect& rect = rects_[id];
        // A rectangle spanning several bands is reported from the first band it shares
        // with the query only.
        const std::size_t first = std::size_t(rect.range.minRow) >> kBandShift;
        if (b != std::max(from, first)) continue;
        if (model::rangesOverlap(rect.range, range)) rect.formulas.forEach(f);
      }
  }
  void dropRectFormula(std::uint32_t id, Key formula);

  FormulaDeps& live(Key formula);

  NodeTable<FormulaDeps> deps_;
  NodeTable<KeySet> directDependents_;  // empty sets stay
  std::size_t liveFormulas_ = 0;
  std::vector<Rect> rects_;
  std::vector<std::uint32_t> freeRects_;
  std::unordered_map<RegisteredRange, std::uint32_t, RectKeyHash, RectKeyEq> rectIds_;
  std::vector<Bands> bandsBySheet_;  // by sheet number
  std::size_t directEdges_ = 0;
  std::size_t rangeEdges_ = 0;
};

}  // namespace tavro::calc
