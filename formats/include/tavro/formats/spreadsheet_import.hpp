// Opens Excel (.xlsx) and OpenDocument (.ods) spreadsheets as a workbook document: values,
// formulas and the date, time and text hints of their number formats. Nothing else is read.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "tavro/model/json_value.hpp"
#include "tavro/model/load_budget.hpp"

namespace tavro::formats {

enum class SpreadsheetKind { Xlsx, Ods };

struct ImportResult {
  bool ok = false;
  std::string error;
  tavro::model::JsonValue document;
  // What the file holds that the document does not take, by kind ("charts": 3).
  std::map<std::string, std::size_t> leftOut;
};

inline constexpr std::size_t kMaxImportSheets = 128;
// The cell limits are set by memory. Opening a workbook in the desktop program holds, per cell,
// the imported document and its JSON text in the host (about 530 bytes, measured with
// tavro-import-bench and tavro-calc on mixed values, texts, dates and formulas), the text again
// in the page, and the editor's model with its calculation state (about 600 bytes): some
// 1,400 bytes, taken as 1,800 for the web view's own copies. A cell with a style record of its
// own costs about 1,700 bytes more (the record in the document, in the text and in the model;
// measured the same way with every cell formatted). The program itself needs about 256 MiB,
// which leaves 768 MiB of a 1 GiB ceiling for the cells.
inline constexpr std::size_t kDesktopBytesPerImportedCell = 1800;
inline constexpr std::size_t kDesktopBytesPerStyledCell = 1700;
inline constexpr std::size_t kImportMemoryBudget = std::size_t{768} << 20;
inline constexpr std::size_t kMaxImportCells = 440000;
inline constexpr std::size_t kMaxImportStyledCells = 230000;
static_assert(kMaxImportCells * kDesktopBytesPerImportedCell <= kImportMemoryBudget,
              "the largest accepted workbook must fit the memory budget");
static_assert(kMaxImportStyledCells * (kDesktopBytesPerImportedCell + kDesktopBytesPerStyledCell) <=
                  kImportMemoryBudget,
              "the largest accepted formatted workbook must fit the memory budget");
// Bytes of texts and formulas over all cells of the imported document.
inline constexpr std::size_t kMaxImportTextBytes = model::kMaxLoadTextBytes;

struct ImportOptions {
  // Distinct cells over the whole workbook; the host always uses the default.
  std::size_t maxCells = kMaxImportCells;
  // Formula cells keep the value the file saved with them as `v` (the conformance report
  // compares against it); the editor's documents never carry it.
  bool keepSavedFormulaValues = false;
};

inline constexpr std::string_view kImportSheetCountMessage =
    "The workbook must have between 1 and 128 worksheets.";
inline constexpr std::string_view kImportOutsideSheetMessage =
    "A cell lies outside the supported sheet dimensions.";
inline constexpr std::string_view kImportCellLimitMessage =
    "The workbook exceeds the 440,000-cell limit of this build.";
inline constexpr std::string_view kImportMemoryMessage = model::kLoadMemoryMessage;
inline constexpr std::string_view kImportStyledCellLimitMessage =
    "The workbook exceeds the limit of 230,000 formatted cells of this build.";
inline constexpr std::string_view kImportUnknownFormatMessage = "Unknown spreadsheet format.";

// `title` becomes the document's title (the caller passes the file's stem, or "Workbook").
// The first failure ends the import: no partial document is returned.
ImportResult importSpreadsheet(std::string_view bytes, SpreadsheetKind kind,
                               std::string_view title);
ImportResult importSpreadsheet(std::string_view bytes, SpreadsheetKind kind, std::string_view title,
                               const ImportOptions& options);

// "xlsx" or "ods" (any letter case) to a kind; anything else gives nothing.
std::optional<SpreadsheetKind> spreadsheetKindFromName(std::string_view name);

}  // namespace tavro::formats
