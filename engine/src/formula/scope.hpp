/*
 * Lets a formula see local names on top of an existing context without changing that context. Each
 * scope holds its own bindings, a link to the enclosing scope and a pointer to the base context. A
 * name lookup climbs the chain of parents and then falls back to the base, while cell, range,
 * sheet and clock requests go straight to the base. Parents are held as const, so an inner scope
 * can read outer bindings but not add to them.
 */
#pragma once
// A scope wraps a context and local bindings (LET names, LAMBDA parameters). Its name
// resolution looks at the bindings first and then asks the wrapped context.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tavro/eval_context.hpp"

namespace tavro {

// A shared pointer to the scope can be taken from inside it, for instance to make it the parent of
// another, but only once a shared_ptr already owns it; on a plain stack object shared_from_this
// throws.
class Scope final : public EvalContext, public std::enable_shared_from_this<Scope> {
 public:
  // The base must not be null, since the forwarding methods call it unchecked, and it is not owned
  // unless own() is also called.
  Scope(EvalContext* base, std::shared_ptr<const Scope> parent, int depth)
      : base_(base), parent_(std::move(parent)), depth_(depth) {}

  // Appends without searching for the name, so a repeated name stays in the list and the later
  // binding hides the earlier.
  void bind(std::string name, Value value) {
    bindings_.emplace_back(std::move(name), std::move(value));
  }
  int depth() const { return depth_; }
  EvalContext* base() const { return base_; }
  const std::shared_ptr<const Scope>& parent() const { return parent_; }
  const std::vector<std::pair<std::string, Value>>& bindings() const { return bindings_; }
  // Keeps the base context alive while this scope lives.
  void own(std::shared_ptr<EvalContext> owner) { owner_ = std::move(owner); }
  // True for the scope of one evaluation's start: no bindings, no parent.
  bool isRoot() const { return !parent_ && bindings_.empty() && depth_ == 0; }

  std::optional<CellPoint> currentCell() const override { return base_->currentCell(); }
  std::string_view currentSheetName() const override { return base_->currentSheetName(); }
  Value getCellValue(int32_t row, int32_t col, std::string_view sheet) override {
    return base_->getCellValue(row, col, sheet);
  }
  RawCell getCellRaw(int32_t row, int32_t col, std::string_view sheet) override {
    return base_->getCellRaw(row, col, sheet);
  }
  std::optional<std::string> getCellFormula(int32_t row, int32_t col,
                                            std::string_view sheet) override {
    return base_->getCellFormula(row, col, sheet);
  }
  RangeRead getRangeValues(const RangeRef& range, bool preserveEmptyText) override {
    return base_->getRangeValues(range, preserveEmptyText);
  }
  RangeRead getDenseRangeValues(const RangeRef& range, bool distinguishBlank) override {
    return base_->getDenseRangeValues(range, distinguishBlank);
  }
  RangeRef usedPart(const RangeRef& whole) override { return base_->usedPart(whole); }
  std::optional<RangeRef> spillArea(const RangeRef& anchor) override {
    return base_->spillArea(anchor);
  }
  RowVisibility getRowVisibility(int32_t row, std::string_view sheet) override {
    return base_->getRowVisibility(row, sheet);
  }
  void markVolatile() override { base_->markVolatile(); }
  // The comparison is exact, so names have to be bound in upper case to be found. Walking
  // backwards lets the newest binding win: with X bound to 1 outside and to 2 inside, the inner
  // scope answers 2.
  std::optional<Value> resolveName(std::string_view upperName) override {
    for (const Scope* s = this; s; s = s->parent_.get())
      for (auto it = s->bindings_.rbegin(); it != s->bindings_.rend(); ++it)
        if (it->first == upperName) return it->second;
    return base_->resolveName(upperName);
  }
  Value resolveStructuredReference(std::string_view tableName, std::string_view spec) override {
    return base_->resolveStructuredReference(tableName, spec);
  }
  ClockReading now() override { return base_->now(); }
  std::optional<int> sheetPosition(std::string_view sheet) override {
    return base_->sheetPosition(sheet);
  }
  int sheetCount() override { return base_->sheetCount(); }
  LookupIndexCache* lookupIndexCache() override { return base_->lookupIndexCache(); }
  bool reuseLookupIndex(const RangeRef& range) override { return base_->reuseLookupIndex(range); }

 private:
  EvalContext* base_;
  std::shared_ptr<const Scope> parent_;
  std::vector<std::pair<std::string, Value>> bindings_;
  int depth_;
  std::shared_ptr<EvalContext> owner_;
};

}  // namespace tavro
