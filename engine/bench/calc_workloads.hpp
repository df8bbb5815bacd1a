// The calculation workloads shared by the native benchmark; engine/bench/peer/workloads.mjs
// builds the same sheets for the WebAssembly build and the comparison peer.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tavro/address.hpp"

namespace tavro::bench {

struct Workload {
  std::string name;
  std::string document;                       // workbook document with one sheet "s1"
  std::vector<std::pair<int, int>> formulas;  // every formula cell, row by row
  int changeRow = 0, changeCol = 0;           // the input the change benchmark edits
  std::string changeA, changeB;               // the two inputs it alternates
};

class CellWriter {
 public:
  void value(int row, int col, double v) {
    sep();
    out_ += "[" + std::to_string(row) + "," + std::to_string(col) + ",{\"v\":" + std::to_string(v) +
            "}]";
  }
  void formula(int row, int col, const std::string& f) {
    sep();
    out_ += "[" + std::to_string(row) + "," + std::to_string(col) + ",{\"f\":\"" + f + "\"}]";
    cells.emplace_back(row, col);
  }
  std::string document() const {
    return R"({"sheets":[{"id":"s1","name":"Sheet1","cells":[)" + out_ + "]}]}";
  }
  std::vector<std::pair<int, int>> cells;

 private:
  void sep() {
    if (!out_.empty()) out_ += ',';
  }
  std::string out_;
};

// A1 = 1; A(n) = A(n-1) + 1.
inline Workload chainWorkload(int links) {
  CellWriter w;
  w.value(0, 0, 1);
  for (int r = 1; r < links; ++r) w.formula(r, 0, "=A" + std::to_string(r) + "+1");
  return {"chain", w.document(), w.cells, 0, 0, "2", "1"};
}

// Inputs in row 1 and column A; every other cell averages its left and upper neighbours.
inline Workload gridWorkload(int rows, int cols) {
  CellWriter w;
  for (int c = 0; c <= cols; ++c) w.value(0, c, c + 1);
  for (int r = 1; r <= rows; ++r) {
    w.value(r, 0, r + 1);
    for (int c = 1; c <= cols; ++c)
      w.formula(r, c, "=(" + cellRef(r, c - 1) + "+" + cellRef(r - 1, c) + ")/2");
  }
  return {"grid", w.document(), w.cells, 0, cols / 2, "7", "3"};
}

// Keys 1..n in A with values in B; C holds the keys looked up, D the lookups.
inline Workload vlookupWorkload(int lookups, int rows) {
  CellWriter w;
  for (int r = 0; r < rows; ++r) {
    w.value(r, 0, r + 1);
    w.value(r, 1, (r + 1) * 3);
  }
  for (int i = 0; i < lookups; ++i) w.value(i, 2, (i * 7919) % rows + 1);
  const std::string table = "$A$1:$B$" + std::to_string(rows);
  for (int i = 0; i < lookups; ++i)
    w.formula(i, 3, "=VLOOKUP(C" + std::to_string(i + 1) + "," + table + ",2,FALSE)");
  return {"vlookup", w.document(), w.cells, rows / 2, 1, "1", "2"};
}

// Categories 0..99 in A and amounts in B; F sums one category per formula.
inline Workload sumifsWorkload(int formulas, int rows) {
  CellWriter w;
  for (int r = 0; r < rows; ++r) {
    w.value(r, 0, r % 100);
    w.value(r, 1, r % 17);
  }
  const std::string n = std::to_string(rows);
  for (int i = 0; i < formulas; ++i)
    w.formula(i, 5, "=SUMIFS($B$1:$B$" + n + ",$A$1:$A$" + n + "," + std::to_string(i % 100) + ")");
  return {"sumifs", w.document(), w.cells, 7, 1, "100", "7"};
}

}  // namespace tavro::bench
