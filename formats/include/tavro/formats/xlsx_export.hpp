#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tavro/model/json_value.hpp"

namespace tavro::formats {

inline constexpr std::size_t kMaxExportSheets = 128;
// Counted over the lengths of every sheet's cell list, before any cell of a sheet is written.
// As large as the import's limit, so that every workbook opened can be saved as a copy.
inline constexpr std::size_t kMaxExportCells = 440000;

struct ExportResult {
  bool ok = false;
  std::string error;
  std::string bytes;
  // What the file could not keep as it was (ODS: formulas written as results, control
  // characters left out), one sentence each.
  std::vector<std::string> warnings;
};

// Turns a workbook document into XLSX bytes: sheets, values, formulas (without cached results,
// so the reader computes them), cell styles, line sizes, hidden lines and sheets, merges, frozen
// panes and defined names. Everything else is dropped.
ExportResult exportXlsx(const tavro::model::JsonValue& document);

}  // namespace tavro::formats
