// Comparing two versions of a store: equal contents, and where they differ. Rows that both
// versions view through the same strip at the same place are skipped without reading them.
#include <algorithm>

#include "tavro/model/cell_store.hpp"

namespace tavro::model {

namespace {

using Band = CellStore::Band;
using Block = CellStore::Block;
using Entry = CellStore::Entry;

// Cuts the rows of two indexes into runs where each side is one band or none:
// f(const Band* a, const Band* b, from, to) for rows from .. to - 1, top to bottom.
template <class F>
void forRuns(const CellStore::Index& a, const CellStore::Index& b, F&& f) {
  std::size_t i = 0, j = 0;
  int p = 0;
  while (true) {
    while (i < a.size() && a[i].end() <= p) ++i;
    while (j < b.size() && b[j].end() <= p) ++j;
    if (i == a.size() && j == b.size()) return;
    const bool inA = i < a.size() && a[i].start <= p;
    const bool inB = j < b.size() && b[j].start <= p;
    if (!inA && !inB) {
      p = std::min(i < a.size() ? a[i].start : MAX_ROWS, j < b.size() ? b[j].start : MAX_ROWS);
      continue;
    }
    int q = MAX_ROWS;
    if (i < a.size()) q = std::min(q, inA ? a[i].end() : a[i].start);
    if (j < b.size()) q = std::min(q, inB ? b[j].end() : b[j].start);
    f(inA ? &a[i] : nullptr, inB ? &b[j] : nullptr, p, q);
    p = q;
  }
}

bool sameView(const Band* a, const Band* b) {
  return a && b && a->strip == b->strip && a->base() == b->base();
}

// Pairs the cells of rows from .. to - 1 held by two blocks (either may be missing):
// f(const Cell* a, const Cell* b) for every position either holds; stops when f returns false.
template <class F>
bool forPairs(const Block* a, int baseA, const Block* b, int baseB, int from, int to, F&& f) {
  for (int row = from; row < to; ++row) {
    const int la = row - baseA, lb = row - baseB;
    const std::uint64_t wa = a ? CellStore::rowBits(*a, la) : 0;
    const std::uint64_t wb = b ? CellStore::rowBits(*b, lb) : 0;
    std::uint64_t any = wa | wb;
    if (!any) continue;
    std::size_t ra = a ? CellStore::rankAt(*a, la << CellStore::kBlockShift) : 0;
    std::size_t rb = b ? CellStore::rankAt(*b, lb << CellStore::kBlockShift) : 0;
    while (any) {
      const std::uint64_t bit = any & (~any + 1);
      any &= any - 1;
      const Cell* ca = (wa & bit) ? &a->cells[ra++] : nullptr;
      const Cell* cb = (wb & bit) ? &b->cells[rb++] : nullptr;
      if (!f(ca, cb)) return false;
    }
  }
  return true;
}

// Walks the block columns of two runs together: f(col, const Block* a, const Block* b).
template <class F>
bool forColumns(const Band* a, const Band* b, F&& f) {
  static const CellStore::Strip none;
  const CellStore::Strip& sa = a ? *a->strip : none;
  const CellStore::Strip& sb = b ? *b->strip : none;
  std::size_t i = 0, j = 0;
  while (i < sa.size() || j < sb.size()) {
    bool go = true;
    if (j == sb.size() || (i < sa.size() && sa[i].col < sb[j].col)) {
      go = f(sa[i].col, sa[i].block.get(), nullptr);
      ++i;
    } else if (i == sa.size() || sb[j].col < sa[i].col) {
      go = f(sb[j].col, nullptr, sb[j].block.get());
      ++j;
    } else {
      go = f(sa[i].col, sa[i].block.get(), sb[j].block.get());
      ++i;
      ++j;
    }
    if (!go) return false;
  }
  return true;
}

// Adds what differs between two cells (either may be missing) to `d`.
void compareCells(const Cell* a, const Cell* b, CellStore::BlockDifference& d) {
  if (!a || !b) {
    const Cell& only = a ? *a : *b;
    d.values = true;
    d.formulas = d.formulas || only.formula != 0 || only.kind == ValueKind::Rich;
    d.styles = d.styles || only.style != 0 || only.kind == ValueKind::Rich;
    return;
  }
  if (a->kind == ValueKind::Rich || b->kind == ValueKind::Rich) {
    // Rich records hold formula, value and style together.
    if (!(*a == *b)) d.values = d.formulas = d.styles = true;
    return;
  }
  if (a->formula != b->formula) d.formulas = true;
  if (a->payload != b->payload || a->kind != b->kind) d.values = true;
  if (a->style != b->style) d.styles = true;
}

}  // namespace

bool CellStore::sameCells(const CellStore& other) const {
  if (index_ == other.index_) return true;
  if (count_ != other.count_) return false;
  const Index empty;
  bool same = true;
  forRuns(index_ ? *index_ : empty, other.index_ ? *other.index_ : empty,
          [&](const Band* a, const Band* b, int from, int to) {
            if (!same || sameView(a, b)) return;
            const int baseA = a ? a->base() : 0, baseB = b ? b->base() : 0;
            same = forColumns(a, b, [&](std::uint32_t, const Block* x, const Block* y) {
              if (x == y && baseA == baseB) return true;
              return forPairs(x, baseA, y, baseB, from, to,
                              [](const Cell* p, const Cell* q) { return p && q && *p == *q; });
            });
          });
  return same;
}

std::vector<CellStore::BlockDifference> CellStore::differentBlocks(const CellStore& before) const {
  std::vector<BlockDifference> out;
  if (index_ == before.index_) return out;
  const Index empty;
  bool lastMoved = false;  // the last rectangle names moved rows and may grow
  forRuns(index_ ? *index_ : empty, before.index_ ? *before.index_ : empty,
          [&](const Band* a, const Band* b, int from, int to) {
            if (sameView(a, b)) return;
            if (a && b && a->base() != b->base()) {
              // Rows that moved: comparing them cell by cell would cost as much as the sheet
              // below a structural edit, and nearly everything differs anyway.
              std::uint32_t lo = ~0u, hi = 0;
              for (const Band* band : {a, b})
                for (const Entry& e : *band->strip) {
                  lo = std::min(lo, e.col);
                  hi = std::max(hi, e.col);
                }
              const Range rect{from, to - 1, static_cast<int>(lo) << kBlockShift,
                               (static_cast<int>(hi) << kBlockShift) + kBlockSide - 1};
              if (lastMoved && out.back().rect.maxRow == from - 1) {
                Range& r = out.back().rect;
                r.maxRow = to - 1;
                r.minCol = std::min(r.minCol, rect.minCol);
                r.maxCol = std::max(r.maxCol, rect.maxCol);
              } else {
                out.push_back(BlockDifference{rect, true, true, true});
              }
              lastMoved = true;
              return;
            }
            const int base = a ? a->base() : b->base();
            forColumns(a, b, [&](std::uint32_t col, const Block* x, const Block* y) {
              if (x == y) return true;
              BlockDifference d;
              const int colBase = static_cast<int>(col) << kBlockShift;
              d.rect = Range{from, to - 1, colBase, colBase + kBlockSide - 1};
              forPairs(x, base, y, base, from, to, [&](const Cell* p, const Cell* q) {
                compareCells(p, q, d);
                return !(d.values && d.formulas && d.styles);
              });
              if (d.values || d.formulas || d.styles) {
                out.push_back(d);
                lastMoved = false;
              }
              return true;
            });
          });
  return out;
}

}  // namespace tavro::model
