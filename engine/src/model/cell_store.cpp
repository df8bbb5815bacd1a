#include "tavro/model/cell_store.hpp"

#include <algorithm>

namespace tavro::model {

namespace {

std::uint32_t blockKey(int row, int col) {
  return (static_cast<std::uint32_t>(row >> CellStore::kBlockShift) << 9) |
         static_cast<std::uint32_t>(col >> CellStore::kBlockShift);
}

int slotOf(int row, int col) {
  return ((row & (CellStore::kBlockSide - 1)) << CellStore::kBlockShift) |
         (col & (CellStore::kBlockSide - 1));
}

std::size_t rankOf(const CellStore::Block& b, int slot) {
  const int word = slot >> 6;
  const std::uint64_t below = (std::uint64_t{1} << (slot & 63)) - 1;
  return b.before[static_cast<std::size_t>(word)] +
         static_cast<std::size_t>(countBits(b.bits[static_cast<std::size_t>(word)] & below));
}

void countFrom(CellStore::Block& b, int slot, int delta) {
  for (std::size_t w = static_cast<std::size_t>(slot >> 6) + 1; w < b.before.size(); ++w)
    b.before[w] = static_cast<std::uint16_t>(b.before[w] + delta);
}

bool hasSlot(const CellStore::Block& b, int slot) {
  return (b.bits[slot >> 6] >> (slot & 63)) & 1u;
}

template <class IndexT>
auto lowerBound(IndexT& index, std::uint32_t key) {
  return std::lower_bound(index.begin(), index.end(), key,
                          [](const CellStore::Entry& e, std::uint32_t k) { return e.key < k; });
}

}  // namespace

const Cell* CellStore::find(int row, int col) const {
  if (!index_ || !insideSheet(row, col)) return nullptr;
  const std::uint32_t k = blockKey(row, col);
  Recent& recent = recent_[(k ^ (k >> 9)) & (recent_.size() - 1)];
  if (recent.key != k) {
    auto it = lowerBound(*index_, k);
    if (it == index_->end() || it->key != k) return nullptr;
    recent = Recent{k, it->block.get()};
  }
  const Block& block = *recent.block;
  const int slot = slotOf(row, col);
  if (!hasSlot(block, slot)) return nullptr;
  return &block.cells[rankOf(block, slot)];
}

CellStore::Index& CellStore::mutableIndex() {
  recent_.fill(Recent{});
  if (!index_) {
    index_ = std::make_shared<Index>();
  } else if (index_.use_count() > 1) {
    index_ = std::make_shared<Index>(*index_);
  }
  return *index_;
}

void CellStore::put(int row, int col, Cell cell) {
  if (!insideSheet(row, col)) return;
  Index& index = mutableIndex();
  const std::uint32_t k = blockKey(row, col);
  auto it = lowerBound(index, k);
  if (it == index.end() || it->key != k) it = index.insert(it, Entry{k, std::make_shared<Block>()});
  if (it->block.use_count() > 1) it->block = std::make_shared<Block>(*it->block);
  Block& b = *it->block;
  const int slot = slotOf(row, col);
  const std::size_t rank = rankOf(b, slot);
  if (hasSlot(b, slot)) {
    cell.seq = b.cells[rank].seq;
    b.cells[rank] = cell;
    return;
  }
  cell.seq = nextSeq_++;
  b.bits[slot >> 6] |= std::uint64_t{1} << (slot & 63);
  countFrom(b, slot, 1);
  b.cells.insert(b.cells.begin() + static_cast<std::ptrdiff_t>(rank), cell);
  ++count_;
}

bool CellStore::erase(int row, int col) {
  if (!find(row, col)) return false;
  Index& index = mutableIndex();
  const std::uint32_t k = blockKey(row, col);
  auto it = lowerBound(index, k);
  if (it->block.use_count() > 1) it->block = std::make_shared<Block>(*it->block);
  Block& b = *it->block;
  const int slot = slotOf(row, col);
  b.cells.erase(b.cells.begin() + static_cast<std::ptrdiff_t>(rankOf(b, slot)));
  b.bits[slot >> 6] &= ~(std::uint64_t{1} << (slot & 63));
  countFrom(b, slot, -1);
  if (b.cells.empty()) index.erase(it);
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

bool CellStore::sameCells(const CellStore& other) const {
  if (index_ == other.index_) return true;
  if (count_ != other.count_) return false;
  const Index empty;
  const Index& a = index_ ? *index_ : empty;
  const Index& b = other.index_ ? *other.index_ : empty;
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].key != b[i].key) return false;
    if (a[i].block == b[i].block) continue;
    if (a[i].block->bits != b[i].block->bits || a[i].block->cells != b[i].block->cells)
      return false;
  }
  return true;
}

namespace {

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

CellStore::BlockDifference compareBlocks(std::uint32_t key, const CellStore::Block* a,
                                         const CellStore::Block* b) {
  CellStore::BlockDifference d;
  const int br = static_cast<int>(key >> 9) << CellStore::kBlockShift;
  const int bc = static_cast<int>(key & 511u) << CellStore::kBlockShift;
  d.rect = Range{br, br + CellStore::kBlockSide - 1, bc, bc + CellStore::kBlockSide - 1};
  std::size_t ra = 0, rb = 0;
  for (std::size_t w = 0; w < CellStore::kBlockSlots / 64; ++w) {
    const std::uint64_t wa = a ? a->bits[w] : 0;
    const std::uint64_t wb = b ? b->bits[w] : 0;
    std::uint64_t any = wa | wb;
    while (any) {
      const std::uint64_t bit = any & (~any + 1);
      any &= any - 1;
      const Cell* ca = (wa & bit) ? &a->cells[ra++] : nullptr;
      const Cell* cb = (wb & bit) ? &b->cells[rb++] : nullptr;
      compareCells(ca, cb, d);
    }
  }
  return d;
}

}  // namespace

std::vector<CellStore::BlockDifference> CellStore::differentBlocks(const CellStore& before) const {
  std::vector<BlockDifference> out;
  if (index_ == before.index_) return out;
  const Index empty;
  const Index& a = index_ ? *index_ : empty;
  const Index& b = before.index_ ? *before.index_ : empty;
  std::size_t i = 0, j = 0;
  const auto add = [&](std::uint32_t key, const Block* now, const Block* then) {
    BlockDifference d = compareBlocks(key, now, then);
    if (d.values || d.formulas || d.styles) out.push_back(d);
  };
  while (i < a.size() || j < b.size()) {
    if (j == b.size() || (i < a.size() && a[i].key < b[j].key)) {
      add(a[i].key, a[i].block.get(), nullptr);
      ++i;
    } else if (i == a.size() || b[j].key < a[i].key) {
      add(b[j].key, nullptr, b[j].block.get());
      ++j;
    } else {
      if (a[i].block != b[j].block) add(a[i].key, a[i].block.get(), b[j].block.get());
      ++i;
      ++j;
    }
  }
  return out;
}

}  // namespace tavro::model
