/*
 * Keeps the links between formulas and what they read in both directions, so a formula's reads can
 * be withdrawn without searching the graph. Each direct read is stored in the formula's entry and
 * in the precedent's reader set, while equal ranges share one rectangle, found by id through the
 * row bands. Registering only adds, so forget must run before a changed formula registers again,
 * or its old reads stay. The edge counters move only when a link is really added or removed.
 */
#include "calc/dependency_graph.hpp"

#include <algorithm>
#include <functional>

namespace tavro::calc {

bool KeySet::contains(Key k) const {
  if (const auto* pos = positions()) return pos->count(k) != 0;
  for (std::size_t i = 0; i < size_; ++i)
    if (at(i) == k) return true;
  return false;
}

bool KeySet::insert(Key k) {
  if (contains(k)) return false;
  if (size_ < kInline) {
    inline_[size_] = k;
  } else {
    if (!more_) more_ = std::make_unique<More>();
    more_->rest.push_back(k);
  }
  // Counted before indexing, so the new key's position is size_ - 1 and the 24th key triggers a
  // build that includes itself.
  ++size_;
  if (auto* pos = positions()) {
    pos->emplace(k, size_ - 1);
  } else if (size_ >= kIndexFrom) {
    more_->pos = std::make_unique<KeyMap<std::size_t>>();
    for (std::size_t i = 0; i < size_; ++i) more_->pos->emplace(at(i), i);
  }
  return true;
}

bool KeySet::erase(Key k) {
  std::size_t i = 0;
  auto* pos = positions();
  if (pos) {
    auto it = pos->find(k);
    if (it == pos->end()) return false;
    i = it->second;
    pos->erase(it);
  } else {
    while (i < size_ && at(i) != k) ++i;
    if (i == size_) return false;
  }
  // The last key fills the gap, so nothing else shifts: erasing slot 0 of three keys copies
  // rest[0] into inline_[0], then pops rest. The index must follow the moved key.
  if (i + 1 != size_) {
    at(i) = at(size_ - 1);
    if (pos) (*pos)[at(i)] = i;
  }
  if (size_ > kInline) more_->rest.pop_back();
  --size_;
  return true;
}

// Going through uint32_t keeps a negative bound from sign-extending over the upper half of the
// hash.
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
  // A repeated reference stops here, so forget later finds each precedent listed once.
  if (!directDependents_[precedent].insert(formula)) return;
  if (d.directCount < kInlineDirect)
    d.first[d.directCount] = precedent;
  else
    d.extra().direct.push_back(precedent);
  ++d.directCount;
  ++directEdges_;
}

void DependencyGraph::registerRange(Key formula, std::uint32_t sid, const model::Range& range) {
  FormulaDeps& d = live(formula);
  RegisteredRange rr{sid, range};
  std::uint32_t id = 0;
  if (auto it = rectIds_.find(rr); it != rectIds_.end()) {
    id = it->second;
  } else {
    // Freed ids are reused, which keeps rects_ from growing as ranges come and go.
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
    // Rows 500 to 1100 fall in bands 0 to 2 (500 >> 9 and 1100 >> 9). Rows must not be negative:
    // the cast would turn them into enormous band numbers.
    const std::size_t last = std::size_t(range.maxRow) >> kBandShift;
    if (bands.size() <= last) bands.resize(last + 1);
    for (std::size_t b = std::size_t(range.minRow) >> kBandShift; b <= last; ++b)
      bands[b].push_back(id);
  }
  std::vector<std::uint32_t>& rects = d.extra().rects;
  if (std::find(rects.begin(), rects.end(), id) != rects.end()) return;
  rects.push_back(id);
  rects_[id].formulas.insert(formula);
  ++rangeEdges_;
}

void DependencyGraph::dropRectFormula(std::uint32_t id, Key formula) {
  Rect& rect = rects_[id];
  if (!rect.formulas.erase(formula)) return;
  --rangeEdges_;
  // The rectangle stays indexed while another formula still reads it.
  if (!rect.formulas.empty()) return;
  Bands& bands = bandsBySheet_[rect.sid];
  const std::size_t last = std::size_t(rect.range.maxRow) >> kBandShift;
  for (std::size_t b = std::size_t(rect.range.minRow) >> kBandShift; b <= last && b < bands.size();
       ++b) {
    auto& band = bands[b];
    auto it = std::find(band.begin(), band.end(), id);
    if (it != band.end()) {
      *it = band.back();
      band.pop_back();
    }
  }
  // The lookup key is built from the rectangle's own fields, so this has to precede the reset.
  rectIds_.erase(RegisteredRange{rect.sid, rect.range});
  rect = Rect{};
  freeRects_.push_back(id);
}

void DependencyGraph::forget(Key formula) {
  FormulaDeps* d = deps_.find(formula);
  if (!d || !d->live) return;
  const auto drop = [&](Key p) {
    if (KeySet* readers = directDependents_.find(p); readers && readers->erase(formula))
      --directEdges_;
  };
  for (std::uint32_t i = 0; i < d->directCount && i < kInlineDirect; ++i) drop(d->first[i]);
  if (d->more) {
    for (Key p : d->more->direct) drop(p);
    for (std::uint32_t id : d->more->rects) dropRectFormula(id, formula);
    // rangeCovers and rangesOf don't check live; they rely on this list being empty after forget.
    d->more->direct.clear();
    d->more->rects.clear();
  }
  d->directCount = 0;
  d->live = false;
  --liveFormulas_;
}

// Bands, free list and rectIds_ all hold indexes into rects_, so they must be emptied together
// with it.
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

bool DependencyGraph::rangeCovers(Key formula, std::uint32_t sid, int row, int col) const {
  const FormulaDeps* d = deps_.find(formula);
  if (!d || !d->more) return false;
  for (std::uint32_t id : d->more->rects)
    if (rects_[id].sid == sid && rects_[id].range.contains(row, col)) return true;
  return false;
}

std::vector<RegisteredRange> DependencyGraph::rangesOf(Key formula) const {
  std::vector<RegisteredRange> out;
  const FormulaDeps* d = deps_.find(formula);
  if (!d || !d->more) return out;
  for (std::uint32_t id : d->more->rects) out.push_back({rects_[id].sid, rects_[id].range});
  return out;
}

}  // namespace tavro::calc
