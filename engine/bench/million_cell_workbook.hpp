// The benchmarks' million-cell workbook, shared by the ODS export benchmarks of the engine and
// of the formats library.
#pragma once

#include <cstdlib>
#include <string>

#include "tavro/model/workbook_model.hpp"

namespace tavro::bench {

// 1,000,000 cells over four sheets of 25,000 rows and 10 columns: numbers, texts, dates with a
// style, and one formula per row.
inline tavro::model::WorkbookModel& millionCells() {
  static tavro::model::WorkbookModel wb = [] {
    std::string doc = R"({"sheets":[)";
    for (int s = 0; s < 4; ++s) {
      if (s) doc += ',';
      doc += R"({"name":"S)" + std::to_string(s + 1) + R"(","cells":[)";
      for (int r = 0; r < 25000; ++r) {
        for (int c = 0; c < 10; ++c) {
          if (r || c) doc += ',';
          doc += '[' + std::to_string(r) + ',' + std::to_string(c) + ',';
          const std::string row = std::to_string(r + 1);
          switch (c) {
            case 0:
              doc += R"({"v":)" + std::to_string(r * 0.25) + "}";
              break;
            case 1:
              doc += R"({"v":"Student )" + row + R"("})";
              break;
            case 2:
              doc += R"({"v":)" + std::to_string(45000 + r % 365) + R"(,"s":{"numFormat":"date"}})";
              break;
            case 9:
              doc += R"({"f":"=A)" + row + "*2+D" + row + "\"}";
              break;
            default:
              doc += R"({"v":)" + std::to_string(r * c) + "}";
          }
          doc += ']';
        }
      }
      doc += "]}";
    }
    doc += "]}";
    tavro::model::WorkbookModel m;
    if (!m.load(doc).ok) std::abort();
    return m;
  }();
  return wb;
}

}  // namespace tavro::bench
