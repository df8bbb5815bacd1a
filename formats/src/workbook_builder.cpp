/*
 * Gathers sheets, cells, styles and names during an import and at the end moves them into one JSON
 * document. New cells go through slot, which works on the sheet begun last, so beginSheet has to
 * come before them. Running counters for cells, text bytes and styled cells are held against
 * limits; a method that passes one returns the message, and an empty optional means success.
 * finish moves the collected data out, so it is the last step and runs once.
 */
#include "workbook_builder.hpp"

#include <utility>

#include "tavro/formats/spreadsheet_import.hpp"

namespace tavro::formats::detail {
namespace {

using tavro::model::JsonArray;
using tavro::model::JsonObject;
using tavro::model::JsonValue;

// The row sits above the low 14 bits, which hold exactly the columns 0 to 16383, so the map's key
// order is row by row and then by column. Row 2, column 3 gives 2 * 16384 + 3 = 32771. A larger
// column would spill into the row bits and name another cell.
std::uint64_t cellKey(std::uint64_t row, std::uint64_t col) {
  return (row << 14) | col;
}

JsonValue numFormatStyle(std::string_view numFormat) {
  JsonObject style;
  style.set("numFormat", JsonValue(numFormat));
  return JsonValue(std::move(style));
}

bool hasTextStyle(const JsonObject& cell) {
  const JsonValue* style = cell.find("s");
  if (style == nullptr) return false;
  const JsonValue* numFormat = style->get("numFormat");
  return numFormat != nullptr && numFormat->isString() && numFormat->asString() == "text";
}

}  // namespace

std::optional<std::string> WorkbookBuilder::beginSheet(std::string name) {
  if (sheets_.size() >= kMaxImportSheets) return std::string(kImportSheetCountMessage);
  sheets_.push_back(Sheet{std::move(name), {}, {}});
  return std::nullopt;
}

// Finds the record at a position of the current sheet, or makes an empty one, and points `cell` at
// it on success only. Just a new record raises the total, so writing one position twice uses up
// one cell of the limit.
std::optional<std::string> WorkbookBuilder::slot(std::uint64_t row, std::uint64_t col,
                                                 JsonObject*& cell) {
  if (sheets_.empty()) return std::string("The workbook has no worksheet for its cells.");
  if (row > kLastImportRow || col > kLastImportCol) {
    return std::string(kImportOutsideSheetMessage);
  }
  auto [it, inserted] = sheets_.back().cells.try_emplace(cellKey(row, col));
  if (inserted && ++cellTotal_ > maxCells_) return std::string(kImportCellLimitMessage);
  cell = &it->second;
  return std::nullopt;
}

std::optional<std::string> WorkbookBuilder::spend(std::size_t bytes) {
  // The sum is not taken back on refusal, so a caller must treat the message as the end of the
  // import. A total exactly at the limit still passes.
  textBytes_ += bytes;
  if (textBytes_ > kMaxImportTextBytes) return std::string(kImportMemoryMessage);
  return std::nullopt;
}

// Builds a fresh record and puts it in place of the old one, so a second value at a position also
// drops the earlier style or formula.
std::optional<std::string> WorkbookBuilder::putValue(std::uint64_t row, std::uint64_t col,
                                                     JsonValue value, ValueHint hint) {
  if (value.isString()) {
    if (auto failure = spend(value.asString().size())) return failure;
  }
  JsonObject* cell = nullptr;
  if (auto failure = slot(row, col, cell)) return failure;
  JsonObject record;
  record.set("v", std::move(value));
  switch (hint) {
    case ValueHint::None:
      break;
    case ValueHint::Text:
      record.set("s", numFormatStyle("text"));
      break;
    case ValueHint::DateTime:
      record.set("s", numFormatStyle("dateTime"));
      break;
    case ValueHint::Time:
      record.set("s", numFormatStyle("time"));
      break;
  }
  *cell = std::move(record);
  return std::nullopt;
}

std::optional<std::string> WorkbookBuilder::putFormula(std::uint64_t row, std::uint64_t col,
                                                       std::string formula) {
  if (auto failure = spend(formula.size())) return failure;
  JsonObject* cell = nullptr;
  if (auto failure = slot(row, col, cell)) return failure;
  // Looked up before the record is replaced, so that a second formula at the same position is not
  // counted again.
  const bool counted = cell->contains("f");
  JsonObject record;
  if (keepFormulaValues_) {
    if (JsonValue* value = cell->find("v")) record.set("v", std::move(*value));
  }
  record.set("f", JsonValue(std::move(formula)));
  if (!hasTextStyle(*cell)) {
    if (JsonValue* style = cell->find("s")) record.set("s", std::move(*style));
  }
  *cell = std::move(record);
  if (!counted) ++formulaCount_;
  return std::nullopt;
}

std::optional<std::string> WorkbookBuilder::setStyle(std::uint64_t row, std::uint64_t col,
                                                     JsonValue style) {
  if (sheets_.empty()) return std::nullopt;
  auto it = sheets_.back().cells.find(cellKey(row, col));
  // A position without a cell is passed over without an error and does not count as styled.
  if (it == sheets_.back().cells.end()) return std::nullopt;
  if (++styledCells_ > kMaxImportStyledCells) return std::string(kImportStyledCellLimitMessage);
  it->second.set("s", std::move(style));
  return std::nullopt;
}

std::optional<std::string> WorkbookBuilder::putStyledBlank(std::uint64_t row, std::uint64_t col,
                                                           JsonValue style) {
  JsonObject* cell = nullptr;
  if (auto failure = slot(row, col, cell)) return failure;
  // A cell that already holds something keeps it, and the new style is dropped. Because slot ran
  // first, a new blank counts both as a cell and as a styled cell.
  if (!cell->empty()) return std::nullopt;
  if (++styledCells_ > kMaxImportStyledCells) return std::string(kImportStyledCellLimitMessage);
  cell->set("s", std::move(style));
  return std::nullopt;
}

JsonObject* WorkbookBuilder::cellAt(std::size_t sheet, std::uint64_t row, std::uint64_t col) {
  if (sheet >= sheets_.size()) return nullptr;
  auto it = sheets_[sheet].cells.find(cellKey(row, col));
  return it == sheets_[sheet].cells.end() ? nullptr : &it->second;
}

std::optional<std::string> WorkbookBuilder::finish(std::string_view title, JsonValue& document) {
  if (sheets_.empty()) return std::string(kImportSheetCountMessage);
  JsonArray sheets;
  sheets.reserve(sheets_.size());
  for (std::size_t index = 0; index < sheets_.size(); ++index) {
    Sheet& sheet = sheets_[index];
    JsonArray cells;
    cells.reserve(sheet.cells.size());
    for (auto& [key, record] : sheet.cells) {
      JsonArray triple;
      triple.reserve(3);
      // Undoes cellKey: 32771 >> 14 is row 2 and 32771 & 16383 is column 3. The mask works because
      // the last column number is fourteen one bits.
      triple.emplace_back(static_cast<std::int64_t>(key >> 14));
      triple.emplace_back(static_cast<std::int64_t>(key & kLastImportCol));
      triple.emplace_back(std::move(record));
      cells.emplace_back(std::move(triple));
    }
    // Frees this sheet's map nodes before the next sheet's arrays are built, which keeps the peak
    // memory down.
    sheet.cells.clear();
    JsonObject record;
    record.set("id", JsonValue("import-" + std::to_string(index + 1)));
    record.set("name", JsonValue(std::move(sheet.name)));
    record.set("cells", JsonValue(std::move(cells)));
    for (auto& member : sheet.keys.members()) record.set(member.key, member.value);
    sheets.emplace_back(std::move(record));
  }
  JsonObject out;
  out.set("title", JsonValue(title));
  out.set("sheets", JsonValue(std::move(sheets)));
  // Ids count from 1 in sheet order, so this is the first sheet, which exists because an empty
  // workbook was refused above.
  out.set("activeSheetId", JsonValue("import-1"));
  if (!names_.empty()) {
    tavro::model::JsonArray names;
    for (auto& n : names_) names.emplace_back(std::move(n));
    out.set("namedRanges", JsonValue(std::move(names)));
  }
  out.set("importedFormulaCount", JsonValue(formulaCount_));
  document = JsonValue(std::move(out));
  return std::nullopt;
}

}  // namespace tavro::formats::detail
