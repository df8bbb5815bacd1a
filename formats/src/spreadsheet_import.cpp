/*
 * Maps a file type name to a spreadsheet kind and runs an import from raw bytes to a JSON
 * document. The archive is checked, opened and then walked by the reader for its kind, which fills
 * a builder; the builder's finish makes the document. Each stage hands back an optional message,
 * and the first one present ends the import as its error.
 */
#include "tavro/formats/spreadsheet_import.hpp"

#include <cctype>
#include <span>

#include "readers.hpp"
#include "tavro/formats/archive_check.hpp"
#include "workbook_builder.hpp"
#include "zip_entries.hpp"

namespace tavro::formats {

std::optional<SpreadsheetKind> spreadsheetKindFromName(std::string_view name) {
  std::string lower;
  // tolower is undefined for negative values other than EOF, which a plain char may hold, hence
  // the unsigned cast.
  for (char c : name)
    lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  if (lower == "xlsx") return SpreadsheetKind::Xlsx;
  if (lower == "ods") return SpreadsheetKind::Ods;
  return std::nullopt;
}

ImportResult importSpreadsheet(std::string_view bytes, SpreadsheetKind kind,
                               std::string_view title) {
  return importSpreadsheet(bytes, kind, title, ImportOptions{});
}

ImportResult importSpreadsheet(std::string_view bytes, SpreadsheetKind kind, std::string_view title,
                               const ImportOptions& options) {
  ImportResult result;
  const char* format = kind == SpreadsheetKind::Xlsx ? "xlsx" : "ods";
  // A cast can put a value outside the named kinds into the enum; it is refused before the "ods"
  // chosen above is used.
  if (kind != SpreadsheetKind::Xlsx && kind != SpreadsheetKind::Ods) {
    result.error = kImportUnknownFormatMessage;
    return result;
  }
  const std::span<const std::uint8_t> view(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                           bytes.size());
  if (auto failure = checkWorkbookArchive(view, format)) {
    result.error = std::move(*failure);
    return result;
  }
  detail::ZipEntries archive;
  if (auto failure = archive.open(bytes)) {
    result.error = std::move(*failure);
    return result;
  }
  detail::WorkbookBuilder builder(options.maxCells, options.keepSavedFormulaValues);
  auto failure = kind == SpreadsheetKind::Xlsx ? detail::readXlsx(archive, builder)
                                               : detail::readOds(archive, builder);
  if (!failure) failure = builder.finish(title, result.document);
  if (failure) {
    result.error = std::move(*failure);
    result.document = tavro::model::JsonValue();
    return result;
  }
  result.leftOut = builder.leftOut();
  result.ok = true;
  return result;
}

}  // namespace tavro::formats
