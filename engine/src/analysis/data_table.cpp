// Data tables: every pair of input values tried on a copy of the workbook. A pair recomputes
// everything between the inputs and the formulas, so a large table over a long model is
// shared out among threads natively, each with its own copy and calculation engine. The
// WebAssembly build has no threads and runs the pairs in order.
#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "analysis/trial_order.hpp"
#include "analysis/trial_results.hpp"
#include "tavro/analysis/what_if.hpp"

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define TAVRO_DATA_TABLE_THREADS 0
#else
#define TAVRO_DATA_TABLE_THREADS 1
#endif

namespace tavro::analysis {
namespace {

// Cells an order may visit before the table runs without one.
constexpr std::size_t kMaxOrderCells = 1'000'000;

// A table as trials: one assignment of the input values each. With both inputs a trial is one
// pair (row i takes the i-th column value, column j the j-th row value) and reads the formula;
// with one input a trial is one value and reads every formula.
struct Table {
  const DataTableCells& spec;
  std::size_t rows = 0;
  std::size_t cols = 0;
  std::vector<CellRef> order;

  [[nodiscard]] bool both() const { return spec.rowInput && spec.colInput; }
  [[nodiscard]] std::size_t trials() const {
    return both() ? rows * cols : spec.rowInput ? cols : rows;
  }

  void write(CellTrials& trials, std::size_t t, std::size_t& lastI, std::size_t& lastJ) const {
    const std::size_t i = both() ? t / cols : t, j = both() ? t % cols : t;
    if (spec.colInput && i != lastI) trials.write(*spec.colInput, spec.colValues[i]);
    if (spec.rowInput && j != lastJ) trials.write(*spec.rowInput, spec.rowValues[j]);
    lastI = i;
    lastJ = j;
  }

  // The cells trial t reads, with the place of each result.
  template <class Read>
  bool read(std::size_t t, Read&& readOne) const {
    if (both()) return readOne(spec.formulas[0], t / cols, t % cols);
    for (std::size_t k = 0; k < spec.formulas.size(); ++k) {
      const bool ok =
          spec.rowInput ? readOne(spec.formulas[k], k, t) : readOne(spec.formulas[k], t, k);
      if (!ok) return false;
    }
    return true;
  }
};

// Trials [begin, end); false at the first result that is not one value, or once another
// thread found one.
bool runTrials(CellTrials& trials, const Table& table, std::size_t begin, std::size_t end,
               std::vector<std::vector<model::JsonValue>>& out, std::atomic<bool>& failed) {
  std::size_t lastI = SIZE_MAX, lastJ = SIZE_MAX;
  for (std::size_t t = begin; t < end; ++t) {
    if (failed.load(std::memory_order_relaxed)) return false;
    table.write(trials, t, lastI, lastJ);
    for (const CellRef& cell : table.order) (void)trials.value(cell);
    const bool ok = table.read(t, [&](const CellRef& formula, std::size_t i, std::size_t j) {
      std::optional<model::JsonValue> value = scalarOf(trials.value(formula));
      if (!value) return false;
      out[i][j] = std::move(*value);
      return true;
    });
    if (!ok) {
      failed.store(true, std::memory_order_relaxed);
      return false;
    }
  }
  return true;
}

// The schedule, found on the prepared copy after one evaluation of the formulas.
std::vector<CellRef> orderFor(CellTrials& trials, const DataTableCells& spec) {
  std::vector<CellRef> inputs;
  if (spec.rowInput) inputs.push_back(*spec.rowInput);
  if (spec.colInput) inputs.push_back(*spec.colInput);
  for (const CellRef& formula : spec.formulas) (void)trials.value(formula);
  return trialOrder(trials, inputs, spec.formulas, kMaxOrderCells);
}

#if TAVRO_DATA_TABLE_THREADS
constexpr std::size_t kMaxWorkers = 8;
// Below this many trials per thread the copies' cold first evaluations cost more than they save.
constexpr std::size_t kMinPairsPerWorker = 32;

// Copies on other threads share the workbook's text and formula pools, which writing a text
// would grow; numbers, logicals and clearing never do.
bool poolFreeValues(const std::vector<model::JsonValue>& values) {
  return std::all_of(values.begin(), values.end(), [](const model::JsonValue& v) {
    return v.isNumber() || v.isBool() || v.isNull();
  });
}

#endif

std::size_t workersFor(const Table& table, std::size_t limit) {
#if TAVRO_DATA_TABLE_THREADS
  if (!poolFreeValues(table.spec.rowValues) || !poolFreeValues(table.spec.colValues)) return 1;
  std::size_t workers = limit;
  if (workers == 0) workers = std::max(1u, std::thread::hardware_concurrency());
  workers = std::min({workers, kMaxWorkers, table.trials() / kMinPairsPerWorker});
  return std::max<std::size_t>(workers, 1);
#else
  (void)table;
  (void)limit;
  return 1;
#endif
}

bool runTable(CellTrials& trials, const Table& table, std::size_t workers,
              std::vector<std::vector<model::JsonValue>>& out) {
  const std::size_t count = table.trials();
  std::atomic<bool> failed{false};
  if (workers <= 1) return runTrials(trials, table, 0, count, out, failed);
#if TAVRO_DATA_TABLE_THREADS
  // A pass over every input value on the prepared copy first, so that the workers' writes
  // (the same values into the same cells) find everything they intern already pooled.
  if (table.spec.colInput)
    for (const model::JsonValue& v : table.spec.colValues) trials.write(*table.spec.colInput, v);
  if (table.spec.rowInput)
    for (const model::JsonValue& v : table.spec.rowValues) trials.write(*table.spec.rowInput, v);
  std::vector<std::unique_ptr<CellTrials>> copies;
  for (std::size_t w = 0; w < workers; ++w)
    copies.push_back(std::make_unique<CellTrials>(trials.model(), true));
  std::vector<std::exception_ptr> errors(workers);
  std::vector<char> done(workers, 0);
  const auto work = [&](std::size_t w) {
    try {
      done[w] =
          runTrials(*copies[w], table, count * w / workers, count * (w + 1) / workers, out, failed);
    } catch (...) {
      errors[w] = std::current_exception();
      failed.store(true);
    }
  };
  {
    std::vector<std::jthread> threads;
    threads.reserve(workers);
    std::size_t started = 0;
    try {
      for (; started < workers; ++started) threads.emplace_back(work, started);
    } catch (const std::system_error&) {
      // No more threads to be had: this one takes the remaining shares.
    }
    for (std::size_t w = started; w < workers; ++w) work(w);
  }
  for (const std::exception_ptr& e : errors)
    if (e) std::rethrow_exception(e);
  return std::all_of(done.begin(), done.end(), [](char d) { return d != 0; });
#else
  return false;
#endif
}

// The results written into the result area of a fresh copy, the inputs as they are: every
// result cell under a "stop" rule must pass it there.
bool resultsPassStopRules(const model::WorkbookModel& model, const DataTableCells& spec,
                          const std::vector<std::vector<model::JsonValue>>& rows) {
  if (!spec.resultArea) return true;
  const model::Sheet* sheet = model.sheetById(spec.sheet);
  if (!sheet || sheet->features->dataValidations.empty()) return true;
  CellTrials trials(model);
  const model::Range& area = *spec.resultArea;
  const auto cellAt = [&](std::size_t i, std::size_t j) {
    return CellRef{spec.sheet, area.minRow + static_cast<int>(i),
                   area.minCol + static_cast<int>(j)};
  };
  for (std::size_t i = 0; i < rows.size(); ++i)
    for (std::size_t j = 0; j < rows[i].size(); ++j) trials.writeValue(cellAt(i, j), rows[i][j]);
  for (std::size_t i = 0; i < rows.size(); ++i)
    for (std::size_t j = 0; j < rows[i].size(); ++j)
      if (stopRuleRefuses(trials, cellAt(i, j), rows[i][j])) return false;
  return true;
}

}  // namespace

Outcome<DataTableFound> dataTableCells(const model::WorkbookModel& model,
                                       const DataTableCells& spec) {
  return dataTableCellsOn(model, spec, 0);
}

Outcome<DataTableFound> dataTableCellsOn(const model::WorkbookModel& model,
                                         const DataTableCells& given, std::size_t maxThreads) {
  DataTableCells spec = given;
  if (!spec.rowInput && !spec.colInput)
    return Outcome<DataTableFound>::refused("A data table needs an input cell.");
  if ((spec.rowInput && !placeCell(model, spec.sheet, *spec.rowInput)) ||
      (spec.colInput && !placeCell(model, spec.sheet, *spec.colInput)))
    return Outcome<DataTableFound>::refused(kBadCellText);
  for (CellRef& f : spec.formulas)
    if (!placeCell(model, spec.sheet, f)) return Outcome<DataTableFound>::refused(kBadCellText);
  if (spec.formulas.empty() || (spec.rowInput && spec.colInput && spec.formulas.size() != 1))
    return Outcome<DataTableFound>::refused("A data table needs its formulas.");
  const std::size_t rows = spec.colInput ? spec.colValues.size() : spec.formulas.size();
  const std::size_t cols = spec.rowInput ? spec.rowValues.size() : spec.formulas.size();
  if (rows == 0 || cols == 0 || rows * cols > kMaxDataTableCells)
    return Outcome<DataTableFound>::refused("The data table's size is not supported.");
  const model::Range* area = spec.resultArea ? &*spec.resultArea : nullptr;
  if (area && (area->maxRow - area->minRow + 1 != static_cast<long long>(rows) ||
               area->maxCol - area->minCol + 1 != static_cast<long long>(cols)))
    return Outcome<DataTableFound>::refused("The data table's size is not supported.");

  CellTrials trials(model);
  if (spec.resultArea) trials.clear(spec.sheet, *spec.resultArea);
  Table table{spec, rows, cols, {}};
  table.order = orderFor(trials, spec);
  DataTableFound found;
  found.rows.assign(rows, std::vector<model::JsonValue>(cols));
  if (!runTable(trials, table, workersFor(table, maxThreads), found.rows)) {
    found.reason = "non-scalar";
    found.rows.clear();
    return Outcome<DataTableFound>::done(std::move(found));
  }
  if (!resultsPassStopRules(model, spec, found.rows)) {
    found.reason = "validation";
    found.rows.clear();
    return Outcome<DataTableFound>::done(std::move(found));
  }
  found.success = true;
  return Outcome<DataTableFound>::done(std::move(found));
}

}  // namespace tavro::analysis
