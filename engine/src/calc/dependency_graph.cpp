/*
 * Records which formulas read which cells and rectangles, in both directions. Registering writes
 * the formula's own list, which serves to undo it, and the reader set that answers who depends on
 * a cell. Equal rectangles share one id, which is listed in each row band it touches and freed
 * with its last reader. Lists, sets and counters must change together, because forget relies on
 * the lists to find what to take back.
 */
#include "calc/dependency_graph.hpp"

#include <algorithm>
#include <functional>

namespace tavro::calc {

bool KeySet::contains(Key k) const {
  if (pos_) return pos_->count(k) != 0;
  for (std::size_t i = 0; i < size_; ++i)
    if (at(i) == k) return true;
  return false;
}

bool KeySet::insert(Key k) {
  if (contains(k)) return false;
  if (size_ < kInline)
    inline_[size_] = k;
  else
    rest_.push_back(k);
  ++size_;
  // The index maps each key to its position. It is built when the 24th key arrives and then kept
  // up to date, even if the set shrinks again.
  if (pos_) {
    pos_->emplace(k, size_ - 1);
  } else if (size_ >= kIndexFrom) {
    pos_ = std::make_unique<KeyMap<std::size_t>>();
    for (std::size_t i = 0; i < size_; ++i) pos_->emplace(at(i), i);
  }
  return true;
}

bool KeySet::erase(Key k) {
  std::size_t i = 0;
  if (pos_) {
    auto it = pos_->find(k);
    if (it == pos_->end()) return false;
    i = it->second;
    pos_->erase(it);
  } else {
    while (i < size_ && at(i) != k) ++i;
    if (i == size_) return false;
  }
  // The last key fills the hole, so removing B from A, B, C, D leaves A, D, C and the moved key
  // needs its new position in the index.
  if (i + 1 != size_) {
    at(i) = at(size_ - 1);
    if (pos_) (*pos_)[at(i)] = i;
  }
  // Tested before size_ drops: with 3 keys the last one lies in rest_, with 2 both are inline.
  if (size_ > kInline) rest_.pop_back();
  --size_;
  return true;
}

std::size_t DependencyGraph::RectKeyHash::operator()(const RegisteredRange& r) const {
  std::uint64_t h = r.sid;
  for (int v : {r.range.minRow, r.range.maxRow, r.range.minCol, r.range.maxCol})
    h = h * 0x9E3779B97F4A7C15ull + std::uint64_t(std::uint32_t(v));
  return std::hash<std::uint64_t>()(h);
}

DependencyGraph::FormulaDeps& DependencyGraph::live(Key formula) {
  FormulaDeps& d = deps_[formula];
  if (!d.live) {
    d.live = true;
    ++liveFormulas_;
  }
  return d;
}

void DependencyGraph::registerDirect(Key formula, Key precedent) {
  if (formula == precedent) return;
  FormulaDeps& d = live(formula);
  // The reader set doubles as the duplicate test, which keeps the formula's list and the edge
  // count free of repeats.
  if (!directDependents_[precedent].insert(formula)) return;
  d.direct.push_back(precedent);
  ++directEdges_;
}

void DependencyGraph::registerRange(Key formula, std::uint32_t sid, const model::Range& range) {
  FormulaDeps& d = live(formula);
  RegisteredRange rr{sid, range};
  std::uint32_t id = 0;
  if (auto it = rectIds_.find(rr); it != rectIds_.end()) {
    id = it->second;
  } else {
    if (!freeRects_.empty()) {
      id = freeRects_.back();
      freeRects_.pop_back();
    } else {
      id = std::uint32_t(rects_.size());
      rects_.emplace_back();
    }
    Rect& rect = rects_[id];
    rect.sid = sid;
    rect.range = range;
    rect.live = true;
    rectIds_.emplace(rr, id);
    if (bandsBySheet_.size() <= sid) bandsBySheet_.resize(sid + 1);
    Bands& bands = bandsBySheet_[sid];
    // Rows 500 to 1100 touch bands 0 to 2, as 500 >> 9 is 0 and 1100 >> 9 is 2.
    const std::size_t last = std::size_t(range.maxRow) >> kBandShift;
    if (bands.size() <= last) bands.resize(last + 1);
    for (std::size_t b = std::size_t(range.minRow) >> kBandShift; b <= last; ++b)
      bands[b].push_back(id);
  }
  if (std::find(d.rects.begin(), d.rects.end(), id) != d.rects.end()) return;
  d.rects.push_back(id);
  rects_[id].formulas.insert(formula);
  ++rangeEdges_;
}

void DependencyGraph::dropRectFormula(std::uint32_t id, Key formula) {
  Rect& rect = rects_[id];
  if (!rect.formulas.erase(formula)) return;
  --rangeEdges_;
  if (!rect.formulas.empty()) return;
  Bands& bands = bandsBySheet_[rect.sid];
  const std::size_t last = std::size_t(rect.range.maxRow) >> kBandShift;
  for (std::size_t b = std::size_t(rect.range.minRow) >> kBandShift; b <= last && b < bands.size();
       ++b) {
    auto& band = bands[b];
    // Order within a band carries no meaning, so the last id can take the removed one's place.
    auto it = std::find(band.begin(), band.end(), id);
    if (it != band.end()) {
      *it = band.back();
      band.pop_back();
    }
  }
  // Must precede the reset below, which wipes the sheet and range that form the key.
  rectIds_.erase(RegisteredRange{rect.sid, rect.range});
  rect = Rect{};
  freeRects_.push_back(id);
}

void DependencyGraph::forget(Key formula) {
  FormulaDeps* d = deps_.find(formula);
  if (!d || !d->live) return;
  for (Key p : d->direct)
    if (KeySet* readers = directDependents_.find(p); readers && readers->erase(formula))
      --directEdges_;
  // dropRectFormula leaves d->rects untouched, so the list can be walked here and cleared
  // afterwards.
  for (std::uint32_t id : d->rects) dropRectFormula(id, formula);
  d->direct.clear();
  d->rects.clear();
  d->live = false;
  --liveFormulas_;
}

void DependencyGraph::clear() {
  deps_.clear();
  directDependents_.clear();
  liveFormulas_ = 0;
  rects_.clear();
  freeRects_.clear();
  rectIds_.clear();
  bandsBySheet_.clear();
  directEdges_ = 0;
  rangeEdges_ = 0;
}

const std::vector<Key>* DependencyGraph::directOf(Key formula) const {
  const FormulaDeps* d = deps_.find(formula);
  return d && d->live ? &d->direct : nullptr;
}

bool DependencyGraph::rangeCovers(Key formula, std::uint32_t sid, int row, int col) const {
  const FormulaDeps* d = deps_.find(formula);
  // No check of live is needed, since forget empties the list of rectangles.
  if (!d) return false;
  for (std::uint32_t id : d->rects)
    if (rects_[id].sid == sid && rects_[id].range.contains(row, col)) return true;
  return false;
}

std::vector<RegisteredRange> DependencyGraph::rangesOf(Key formula) const {
  std::vector<RegisteredRange> out;
  const FormulaDeps* d = deps_.find(formula);
  if (!d) return out;
  for (std::uint32_t id : d->rects) out.push_back({rects_[id].sid, rects_[id].range});
  return out;
}

}  // namespace tavro::calc
