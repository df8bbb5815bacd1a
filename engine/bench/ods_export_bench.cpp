// Building the ODS package parts (content, styles, meta, manifest) of a large workbook: the
// calculation of every formula's cached result and the XML text, without the zipping.
#include <benchmark/benchmark.h>

#include <string>

#include "tavro/calc/calculation_engine.hpp"
#include "tavro/document/csv_export.hpp"
#include "tavro/document/ods_export.hpp"
#include "tavro/model/workbook_model.hpp"

namespace {

// 1,000,000 cells over four sheets of 25,000 rows and 10 columns: numbers, texts, dates with a
// style, and one formula per row.
const tavro::model::WorkbookModel& millionCells() {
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

void BM_OdsPartsMillionCells(benchmark::State& state) {
  const auto& wb = millionCells();
  for (auto _ : state) {
    tavro::calc::CalculationEngine engine(&wb);
    auto built = tavro::document::buildOdsParts(wb, engine);
    if (!built.ok) state.SkipWithError(built.error.c_str());
    benchmark::DoNotOptimize(built.parts[1].bytes.size());
  }
}
BENCHMARK(BM_OdsPartsMillionCells)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_CsvSheet250kCells(benchmark::State& state) {
  const auto& wb = millionCells();
  for (auto _ : state) {
    tavro::calc::CalculationEngine engine(&wb);
    auto text = tavro::document::exportSheetCsv(wb, engine, wb.sheets()[0]->id, {});
    benchmark::DoNotOptimize(text->size());
  }
}
BENCHMARK(BM_CsvSheet250kCells)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
