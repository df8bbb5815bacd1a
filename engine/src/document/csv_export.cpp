/*
 * Writes rows of text or a sheet's shown cells as CSV, with an optional byte order mark, CRLF
 * between rows and none after the last. exportSheetCsv takes the row-major list from exportCells
 * and walks it once, filling the gaps with delimiters so that each row spans the same columns,
 * from the smallest to the largest one in use. Both builders pass their fields through appendField
 * for quoting.
 */
#include "tavro/document/csv_export.hpp"

#include <algorithm>

#include "document/export_cells.hpp"
#include "tavro/calc/calculation_engine.hpp"
#include "tavro/model/workbook_model.hpp"

namespace tavro::document {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

void appendField(std::string& out, std::string_view text, char delimiter) {
  // The length 4 below leaves out the closing null. A field with one of these characters is quoted
  // and its quotes doubled: a"b becomes "a""b".
  const char specials[] = {delimiter, '"', '\r', '\n', '\0'};
  if (text.find_first_of(std::string_view(specials, 4)) == std::string_view::npos) {
    out += text;
    return;
  }
  out += '"';
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

bool looksLikeFormula(std::string_view text) {
  return !text.empty() && (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@');
}

}  // namespace

char csvDelimiter(std::string_view name) {
  if (name == "semicolon") return ';';
  if (name == "tab") return '\t';
  return ',';
}

std::string buildCsv(const std::vector<std::vector<std::string>>& rows, const CsvOptions& options) {
  const char delimiter = csvDelimiter(options.delimiter);
  std::string out;
  if (options.bom) out += kBom;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (r > 0) out += "\r\n";
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      if (c > 0) out += delimiter;
      appendField(out, rows[r][c], delimiter);
    }
  }
  return out;
}

std::optional<std::string> exportSheetCsv(const model::WorkbookModel& workbook,
                                          calc::CalculationEngine& engine, std::string_view sheetId,
                                          const CsvOptions& options) {
  const model::Sheet* sheet = workbook.sheetById(sheetId);
  if (sheet == nullptr) return std::nullopt;
  const char delimiter = csvDelimiter(options.delimiter);
  std::string out;
  if (options.bom) out += kBom;
  const std::vector<ExportCell> cells = exportCells(engine, *sheet);
  if (cells.empty()) return out;
  // The list is sorted by row first, so its front has the smallest row; the columns need the scan.
  const int minRow = cells.front().row;
  int minCol = cells.front().col, maxCol = minCol;
  for (const ExportCell& c : cells) {
    minCol = std::min(minCol, c.col);
    maxCol = std::max(maxCol, c.col);
  }
  std::string text;
  int row = minRow;
  int col = minCol;  // the next field's column in the current row
  // Delimiters up to (and before) the field of column k; empty fields between write nothing.
  auto reach = [&](int k) {
    // The first field of a row has no delimiter before it. With minCol 2, reaching column 4 takes
    // 2 delimiters from the row's start, and also 2 after column 2 is written, when col is 3.
    const int count = col == minCol ? k - minCol : k - col + 1;
    if (count > 0) out.append(static_cast<std::size_t>(count), delimiter);
  };
  for (const ExportCell& at : cells) {
    while (row < at.row) {
      // When col is past maxCol the row is already full.
      if (col <= maxCol) reach(maxCol);
      out += "\r\n";
      ++row;
      col = minCol;
    }
    reach(at.col);
    const Value v = shownValue(engine, *sheet, at);
    std::string_view numFormat;
    if (at.stored) {
      const model::CellView view = workbook.cellView(sheet->id, at.row, at.col);
      if (view.style != nullptr) {
        if (const auto* f = view.style->find("numFormat"); f != nullptr && f->isString()) {
          numFormat = f->asString();
        }
      }
    }
    text = exportText(v, numFormat);
    // Only text values get the apostrophe, so the number -5 stays a number.
    if (options.guardFormulaText && isText(v) && looksLikeFormula(text)) text.insert(0, 1, '\'');
    appendField(out, text, delimiter);
    col = at.col + 1;
  }
  if (col <= maxCol) reach(maxCol);
  return out;
}

}  // namespace tavro::document
