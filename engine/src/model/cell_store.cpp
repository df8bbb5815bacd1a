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

}  // namespace tavro::model
