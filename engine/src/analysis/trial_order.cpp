#include "analysis/trial_order.hpp"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace tavro::analysis {
namespace {

// Sheet ids numbered as they are met, with the row and column packed beside them.
class CellKeys {
 public:
  std::uint64_t of(const std::string& sheet, int row, int col) {
    auto it = sheets_.try_emplace(sheet, static_cast<std::uint64_t>(sheets_.size())).first;
    return it->second << 40 | static_cast<std::uint64_t>(row) << 16 |
           static_cast<std::uint64_t>(col);
  }

 private:
  std::unordered_map<std::string, std::uint64_t> sheets_;
};

enum class Mark : std::uint8_t { Open, Plain, Affected };

struct Frame {
  CellRef cell;
  std::uint64_t key = 0;
  std::vector<calc::CellAddress> reads;
  std::size_t next = 0;
  bool affected = false;
};

}  // namespace

std::vector<CellRef> trialOrder(CellTrials& trials, const std::vector<CellRef>& inputs,
                                const std::vector<CellRef>& formulas, std::size_t limit) {
  CellKeys keys;
  std::unordered_map<std::uint64_t, Mark> marks;
  for (const CellRef& input : inputs)
    marks[keys.of(input.sheet, input.row, input.col)] = Mark::Affected;
  std::vector<CellRef> order;
  std::vector<Frame> stack;
  const auto open = [&](const CellRef& cell, std::uint64_t key) {
    marks[key] = Mark::Open;
    Frame frame{cell, key, {}, 0, false};
    frame.reads = trials.engine().precedentsForFormula(cell.sheet, cell.row, cell.col).direct;
    stack.push_back(std::move(frame));
  };
  // Depth first over direct reads without recursion (chains run to thousands of cells); a cell
  // goes into the order after its reads, when one of them is an input or depends on one.
  for (const CellRef& formula : formulas) {
    const std::uint64_t rootKey = keys.of(formula.sheet, formula.row, formula.col);
    if (marks.count(rootKey)) continue;
    open(formula, rootKey);
    while (!stack.empty()) {
      if (marks.size() > limit) return {};
      Frame& top = stack.back();
      if (top.next < top.reads.size()) {
        const calc::CellAddress& read = top.reads[top.next++];
        const std::uint64_t key = keys.of(read.sheet, read.row, read.col);
        const auto seen = marks.find(key);
        if (seen == marks.end()) {
          open(CellRef{read.sheet, read.row, read.col}, key);
        } else if (seen->second == Mark::Affected) {
          top.affected = true;
        }
        continue;
      }
      Frame done = std::move(top);
      stack.pop_back();
      marks[done.key] = done.affected ? Mark::Affected : Mark::Plain;
      if (done.affected) order.push_back(done.cell);
      if (!stack.empty() && done.affected) stack.back().affected = true;
    }
  }
  return order;
}

}  // namespace tavro::analysis
