/*
 * Turns the source columns of a pivot into small integer ids and uses them to sort the data rows
 * into groups. Each filter is first worked out per distinct value, so testing a row is a table
 * lookup. Accepted rows then get a row tuple number and a column tuple number, while rejected ones
 * keep kRejected in both lists. Rows, ids and measures share one index, the offset from the first
 * data row, so all columns must be read with the same limit.
 */
#include "pivot/pivot_grouping.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace tavro::pivot {

namespace {

// Numbers tuples level by level: (tuple of the first k fields, id of field k+1) -> tuple id.
// The last level's ids are the tuples' numbers, in order of first appearance.
class TupleNumbering {
 public:
  // Each map joins one more field to the tuple so far, so one field needs no map. The test keeps
  // an axis without fields from wrapping 0 - 1 to a huge size.
  explicit TupleNumbering(std::size_t fields) : levels_(fields > 1 ? fields - 1 : 0) {}

  // For two fields with id pairs (0,1), (0,2), (0,1), the level map gives 0, 1, 0, and so do the
  // tuple numbers. parts then holds 0,1,0,2: each tuple's ids once, in the layout TupleSet::value
  // reads.
  std::uint32_t number(const std::vector<FieldColumn>& fields, std::size_t row, TupleSet& set) {
    // An axis without fields puts every accepted row in tuple 0, and count becomes 1 with the
    // first of them.
    if (fields.empty()) {
      if (set.count == 0) set.count = 1;
      return 0;
    }
    std::uint32_t id = fields[0].ids[row];
    for (std::size_t f = 1; f < fields.size(); ++f) {
      const std::uint64_t key = (static_cast<std::uint64_t>(id) << 32) | fields[f].ids[row];
      auto& level = levels_[f - 1];
      const auto next = static_cast<std::uint32_t>(level.size());
      id = level.try_emplace(key, next).first->second;
    }
    // With a single field, id is the value's id in its column, and filtering can make those arrive
    // out of order: ids 3 then 0 become tuples 0 and 1.
    if (id >= seen_.size()) seen_.resize(id + 1, kRejected);
    if (seen_[id] == kRejected) {
      seen_[id] = set.count++;
      for (const FieldColumn& field : fields) set.parts.push_back(field.ids[row]);
    }
    return seen_[id];
  }

 private:
  std::vector<std::unordered_map<std::uint64_t, std::uint32_t>> levels_;
  std::vector<std::uint32_t> seen_;  // last-level id -> tuple number
};

std::vector<FieldColumn> readAxis(const model::WorkbookModel& model,
                                  calc::CalculationEngine& engine, const PivotDefinition& pivot,
                                  const std::vector<int>& fields, int limit) {
  std::vector<FieldColumn> out;
  for (int f : fields)
    out.push_back(
        readFieldColumn(model, engine, pivot.sourceSheetId, dataRows(pivot.sourceRange, f, limit)));
  return out;
}

}  // namespace

Grouping groupRows(const model::WorkbookModel& model, calc::CalculationEngine& engine,
                   const PivotDefinition& pivot, int limit) {
  Grouping g;
  const model::Range rows = dataRows(pivot.sourceRange, 0, limit);
  const auto n = static_cast<std::size_t>(std::max(0, rows.maxRow - rows.minRow + 1));
  g.rowsRead = static_cast<int>(n);
  const PivotLayout& layout = pivot.layout;
  g.rows.fields = readAxis(model, engine, pivot, layout.rows, limit);
  g.cols.fields = readAxis(model, engine, pivot, layout.columns, limit);
  for (const ValueField& v : layout.values)
    g.measures.push_back(readMeasureColumn(model, engine, pivot.sourceSheetId,
                                           dataRows(pivot.sourceRange, v.field, limit)));

  // A filter becomes a table of allowed ids of its field.
  struct Allowed {
    FieldColumn column;
    std::vector<std::uint8_t> ok;
  };
  std::vector<Allowed> filters;
  for (const FieldFilter& f : layout.filters) {
    // A filter with neither keys nor dates restricts nothing, so its column is not read.
    if (f.allowed.empty() && !f.dated()) continue;
    Allowed a{readFieldColumn(model, engine, pivot.sourceSheetId,
                              dataRows(pivot.sourceRange, f.field, limit)),
              {}};
    const std::unordered_set<std::string> keys(f.allowed.begin(), f.allowed.end());
    const bool dateFormat = isDateFormat(a.column.numFormat);
    for (const Value& v : a.column.distinct) {
      // When a filter has both keys and dates, a value must pass both.
      bool ok = f.allowed.empty() || keys.count(valueKey(v)) > 0;
      if (ok && f.dated()) ok = dateWithin(v, dateFormat, f.from, f.to);
      a.ok.push_back(ok ? 1 : 0);
    }
    filters.push_back(std::move(a));
  }

  g.rowOf.assign(n, kRejected);
  g.colOf.assign(n, kRejected);
  TupleNumbering rowNumbers(g.rows.fields.size());
  TupleNumbering colNumbers(g.cols.fields.size());
  for (std::size_t i = 0; i < n; ++i) {
    bool accepted = true;
    for (const Allowed& a : filters)
      if (!a.ok[a.column.ids[i]]) {
        accepted = false;
        break;
      }
    // Numbering comes after the filters, so a group whose rows are all rejected gets no tuple and
    // no line in the result.
    if (!accepted) continue;
    g.rowOf[i] = rowNumbers.number(g.rows.fields, i, g.rows);
    g.colOf[i] = colNumbers.number(g.cols.fields, i, g.cols);
    g.matched = true;
  }
  return g;
}

}  // namespace tavro::pivot
