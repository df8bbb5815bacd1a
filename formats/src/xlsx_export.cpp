/*
 * Writes a workbook document as XLSX bytes through libxlsxwriter. exportXlsx checks the sheet
 * records and the cell total, opens a writer workbook in a private temporary directory, and for
 * each sheet prepares the line formats, writes the layout and then the cells. The file is then
 * closed, passed to dropFormulaResultsInFile and read back into memory. One FormatCache serves the
 * whole workbook, so equal styles share a format across sheets. Helpers return a message on
 * failure, and the first one ends the export.
 */
#include "tavro/formats/xlsx_export.hpp"

#include <xlsxwriter.h>

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

#include "private_temp_dir.hpp"
#include "xlsx_cell_style.hpp"
#include "xlsx_sheet_export.hpp"
#include "xlsx_formula_results.hpp"
#include "xlsx_formula_text.hpp"

namespace tavro::formats {
namespace {

using tavro::model::JsonArray;
using tavro::model::JsonValue;

// The first value too large for a 32-bit index. It is compared as a double, before the cast,
// because an out-of-range cast would be undefined.
constexpr double kIndexCeiling = 4294967296.0;  // 2^32
// Zero-based, for a sheet of 1,048,576 rows and 16,384 columns.
constexpr std::uint32_t kLastRow = 1048575;
constexpr std::uint32_t kLastCol = 16383;

ExportResult failure(std::string message) {
  ExportResult r;
  r.error = std::move(message);
  return r;
}

bool isHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Text and formula text as the writer takes it: a C string, whose NUL would end the text, and whose
// literal
// "_xHHHH_" a reader would decode as an escape. A NUL becomes "_x0000_" and the underscore of a
// literal escape "_x005F_"; the writer escapes the other control characters itself.
std::string writerText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\0') {
      out += "_x0000_";
    } else if (c == '_' && i + 6 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
               isHex(text[i + 2]) && isHex(text[i + 3]) && isHex(text[i + 4]) &&
               isHex(text[i + 5]) && text[i + 6] == '_') {
      // Only the underscore is replaced, and the rest follows on the next turns: "_x0041_" becomes
      // "_x005F_x0041_", which a reader decodes back to the original text. The closing underscore
      // is looked at again on its own turn, so in "_x0041_x0042_" both escapes are caught.
      out += "_x005F_";
    } else {
      out += c;
    }
  }
  return out;
}

std::string writerError(lxw_error error) {
  return lxw_strerror(error);
}

// Owns the writer's workbook until it is closed; an abandoned export frees it unwritten.
struct WorkbookFree {
  void operator()(lxw_workbook* wb) const { lxw_workbook_free(wb); }
};
using WorkbookHandle = std::unique_ptr<lxw_workbook, WorkbookFree>;

// Takes a whole number from 0 up to 2^32 - 1; 3.5, -1, text or a missing item gives nothing. The
// sheet's own bounds are left to the caller.
std::optional<std::uint32_t> cellIndex(const JsonArray& entry, std::size_t item) {
  if (entry.size() <= item || !entry[item].isFiniteNumber()) return std::nullopt;
  const double n = entry[item].asNumber();
  if (n < 0 || n >= kIndexCeiling || std::floor(n) != n) return std::nullopt;
  return static_cast<std::uint32_t>(n);
}

// Hands out one writer format per distinct style, found by the style's key. The workbook owns the
// formats and the map holds plain pointers, so neither the cache nor a format taken from it may be
// used once the workbook is closed or freed.
class FormatCache {
 public:
  explicit FormatCache(lxw_workbook* wb) : wb_(wb) {}

  lxw_format* formatFor(const JsonValue& style) {
    const XlsxCellStyle s = readXlsxCellStyle(style);
    const std::string key = s.key();
    if (auto it = formats_.find(key); it != formats_.end()) return it->second;
    lxw_format* f = workbook_add_format(wb_);
    // A failed allocation is not stored in the map; callers turn the null into an out-of-memory
    // message.
    if (f == nullptr) return nullptr;
    // The writer reserves 0 for "no colour"; black has its own value.
    const auto color = [](std::uint32_t rgb) {
      return rgb == 0 ? static_cast<lxw_color_t>(LXW_COLOR_BLACK) : static_cast<lxw_color_t>(rgb);
    };
    if (s.textColor) format_set_font_color(f, color(*s.textColor));
    if (s.fillColor) {
      format_set_pattern(f, LXW_PATTERN_SOLID);
      format_set_bg_color(f, color(*s.fillColor));
    }
    if (s.bold) format_set_bold(f);
    if (s.italic) format_set_italic(f);
    if (s.wrap) format_set_text_wrap(f);
    if (s.fontSize) format_set_font_size(f, *s.fontSize);
    if (!s.fontFamily.empty()) format_set_font_name(f, s.fontFamily.c_str());
    if (!s.numFormat.empty()) format_set_num_format(f, s.numFormat.c_str());
    applyExtendedStyle(f, s);
    formats_.emplace(key, f);
    return f;
  }

 private:
  lxw_workbook* wb_;
  std::map<std::string, lxw_format*> formats_;
};

// Writes one cell entry; returns the message that ends the export, if any.
// The [rows, columns] area an array formula record fills, when it stays on the sheet.
std::optional<std::pair<std::uint64_t, std::uint64_t>> arrayArea(const JsonValue& cell,
                                                                 std::uint64_t row,
                                                                 std::uint64_t col) {
  // Returning nothing is not an error here: the caller then writes an ordinary formula into the
  // single cell.
  const JsonValue* a = cell.get("array");
  if (a == nullptr || !a->isArray() || a->asArray().size() != 2) return std::nullopt;
  const JsonValue& rows = a->asArray()[0];
  const JsonValue& cols = a->asArray()[1];
  if (!rows.isNumber() || !cols.isNumber()) return std::nullopt;
  const double r = rows.asNumber(), c = cols.asNumber();
  // The first test is negated so that a NaN size fails as well. The bounds apply to the last line
  // filled: from row 1048574, two rows end at 1048575 and pass, while three would leave the sheet.
  if (!(r >= 1 && c >= 1) || r != std::floor(r) || c != std::floor(c) ||
      row + r - 1 > double(kLastRow) || col + c - 1 > double(kLastCol))
    return std::nullopt;
  return std::pair<std::uint64_t, std::uint64_t>{static_cast<std::uint64_t>(r),
                                                 static_cast<std::uint64_t>(c)};
}

// Default styles of whole rows and columns ("rowStyles", "colStyles": [index, style] pairs).
struct LineStyles {
  // The pointers lead into the document's own style records, so the document must outlive this
  // object and stay unchanged meanwhile.
  std::map<std::uint32_t, const JsonValue*> rows;
  std::map<std::uint32_t, const JsonValue*> cols;

  // A pair with a bad index, an index past `last` or a style that is no object is skipped without
  // ending the export. When an index occurs twice, the later pair wins.
  static void read(const JsonValue* list, std::uint32_t last,
                   std::map<std::uint32_t, const JsonValue*>& out) {
    if (list == nullptr || !list->isArray()) return;
    for (const JsonValue& e : list->asArray()) {
      if (!e.isArray()) continue;
      const auto index = cellIndex(e.asArray(), 0);
      if (index && *index <= last && e.asArray().size() > 1 && e.asArray()[1].isObject())
        out[*index] = &e.asArray()[1];
    }
  }
  explicit LineStyles(const JsonValue& sheet) {
    read(sheet.get("rowStyles"), kLastRow, rows);
    read(sheet.get("colStyles"), kLastCol, cols);
  }
  // What a cell without a style of its own shows: its row's default, else its column's.
  [[nodiscard]] const JsonValue* at(std::uint32_t row, std::uint32_t col) const {
    if (auto it = rows.find(row); it != rows.end()) return it->second;
    if (auto it = cols.find(col); it != cols.end()) return it->second;
    return nullptr;
  }
};

// Uses the same cache as the cells, so a row default and a cell with equal styles share one
// format. On failure `out` may be partly filled and is not to be used.
std::optional<std::string> lineFormatsOf(FormatCache& formats, const LineStyles& lines,
                                         LineFormats& out) {
  for (const auto& [col, style] : lines.cols) {
    lxw_format* format = formats.formatFor(*style);
    if (format == nullptr) return writerError(LXW_ERROR_MEMORY_MALLOC_FAILED);
    out.cols[col] = format;
  }
  for (const auto& [row, style] : lines.rows) {
    lxw_format* format = formats.formatFor(*style);
    if (format == nullptr) return writerError(LXW_ERROR_MEMORY_MALLOC_FAILED);
    out.rows[row] = format;
  }
  return std::nullopt;
}

// Writes one [row, column, record] entry. A bad position ends the export, while an entry whose
// record is missing or no object is skipped. A non-empty formula comes before the value, and the
// value's JSON type picks the writer call.
std::optional<std::string> writeCell(lxw_worksheet* ws, FormatCache& formats,
                                     const LineStyles& lines, const JsonValue& entryValue) {
  // An entry that is no array is read as an empty one, so it ends in the invalid row message
  // below.
  static const JsonArray kNoEntry;
  const JsonArray& entry = entryValue.isArray() ? entryValue.asArray() : kNoEntry;
  const auto row = cellIndex(entry, 0);
  if (!row) return "Invalid cell row.";
  const auto col = cellIndex(entry, 1);
  if (!col) return "Invalid cell column.";
  if (*row > kLastRow || *col > kLastCol) {
    return "A cell lies outside the supported sheet dimensions.";
  }
  if (entry.size() < 3 || !entry[2].isObject()) return std::nullopt;
  const JsonValue& cell = entry[2];
  const JsonValue* style = cell.get("s");
  // A line's default stands in only when the cell has no style record of its own; the two are not
  // merged. A cell with just bold in a row with a red fill is written bold and without the fill.
  if (style == nullptr || !style->isObject()) style = lines.at(*row, *col);
  lxw_format* format = nullptr;
  if (style != nullptr && style->isObject()) {
    format = formats.formatFor(*style);
    if (format == nullptr) return writerError(LXW_ERROR_MEMORY_MALLOC_FAILED);
  }
  const auto r = static_cast<lxw_row_t>(*row);
  const auto c = static_cast<lxw_col_t>(*col);
  const JsonValue* f = cell.get("f");
  const JsonValue* v = cell.get("v");
  lxw_error err = LXW_NO_ERROR;
  if (f != nullptr && f->isString() && !f->asString().empty()) {
    // The last line is the first plus the count less one: three rows from row 5 end at row 7.
    if (const auto area = arrayArea(cell, *row, *col)) {
      // An array formula of older workbooks: written over its whole area, as it was read.
      err =
          worksheet_write_array_formula(ws, r, c, static_cast<lxw_row_t>(*row + area->first - 1),
                                        static_cast<lxw_col_t>(*col + area->second - 1),
                                        writerText(xlsxFormulaText(f->asString())).c_str(), format);
    } else {
      // The converted text is a temporary that lives until the call returns, which is what keeps
      // its c_str() pointer valid.
      err = worksheet_write_formula(ws, r, c, writerText(xlsxFormulaText(f->asString())).c_str(),
                                    format);
    }
  } else if (v != nullptr && v->isBool()) {
    err = worksheet_write_boolean(ws, r, c, v->asBool() ? 1 : 0, format);
  } else if (v != nullptr && v->isNumber()) {
    err = worksheet_write_number(ws, r, c, v->asNumber(), format);
  } else if (v != nullptr && v->isString() && !v->asString().empty()) {
    err = worksheet_write_string(ws, r, c, writerText(v->asString()).c_str(), format);
  } else if (format != nullptr) {
    // A cell with no formula and an empty, null or missing value still needs a blank to show its
    // format. Without a format there is nothing to write.
    err = worksheet_write_blank(ws, r, c, format);
  }
  if (err != LXW_NO_ERROR) return writerError(err);
  return std::nullopt;
}

std::optional<std::string> readFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "The exported workbook could not be read back.";
  std::ostringstream buffer;
  buffer << in.rdbuf();
  // Only bad() is tested: streaming an empty file sets failbit on the buffer, and that does not
  // count as a read error here.
  if (in.bad() || buffer.bad()) return "The exported workbook could not be read back.";
  out = std::move(buffer).str();
  return std::nullopt;
}

}  // namespace

ExportResult exportXlsx(const JsonValue& document) {
  const JsonValue* sheetsValue = document.get("sheets");
  if (sheetsValue == nullptr || !sheetsValue->isArray()) return failure("Workbook has no sheets.");
  const JsonArray& sheets = sheetsValue->asArray();
  if (sheets.empty() || sheets.size() > kMaxExportSheets) {
    return failure("The workbook must have between 1 and 128 worksheets.");
  }

  // Every sheet's record and the cell total are checked before anything is built, so that an
  // oversized workbook is refused without first writing a quarter of a million cells.
  std::size_t totalCells = 0;
  for (const JsonValue& sheet : sheets) {
    const JsonValue* name = sheet.get("name");
    // The writer would accept an empty name, and readers reject a file holding one.
    if (name == nullptr || !name->isString() || name->asString().empty()) {
      return failure("Worksheet has no name.");
    }
    const JsonValue* cells = sheet.get("cells");
    if (cells == nullptr || !cells->isArray()) return failure("Worksheet has no cells array.");
    // Entries are counted as they stand, including those writeCell would skip, and the loop stops
    // at the first sheet that passes the limit.
    totalCells += cells->asArray().size();
    if (totalCells > kMaxExportCells) {
      return failure("The workbook exceeds the 440,000-cell limit of this build.");
    }
  }

  std::string dirError;
  // Declared before the workbook handle, so on an early return the workbook is freed first and the
  // directory is removed after it.
  auto dir = PrivateTempDir::create(dirError);
  if (!dir) return failure(dirError);
  const std::string outPath = dir->path() + "/workbook.xlsx";
  // A NUL-terminated copy of the path for the writer's options. It puts the writer's own temporary
  // files into the private directory, so they go away with it.
  std::vector<char> tmpdir(dir->path().begin(), dir->path().end());
  tmpdir.push_back('\0');
  // The braces zero the other options. Constant memory mode must stay off, since it flushes rows
  // as it goes and a cell could not replace a blank that a merge wrote earlier.
  lxw_workbook_options options{};
  options.tmpdir = tmpdir.data();
  WorkbookHandle wb(workbook_new_opt(outPath.c_str(), &options));
  if (!wb) return failure(writerError(LXW_ERROR_MEMORY_MALLOC_FAILED));
  FormatCache formats(wb.get());

  for (const JsonValue& sheet : sheets) {
    const JsonValue* name = sheet.get("name");
    const JsonValue* cells = sheet.get("cells");
    // Adding a sheet reports a bad name only as null, so the name is checked first to get the
    // exact reason, such as a duplicate or one over 31 characters.
    const lxw_error nameError = workbook_validate_sheet_name(wb.get(), name->asString().c_str());
    if (nameError != LXW_NO_ERROR) return failure(writerError(nameError));
    lxw_worksheet* ws = workbook_add_worksheet(wb.get(), name->asString().c_str());
    if (ws == nullptr) return failure(writerError(LXW_ERROR_PARAMETER_VALIDATION));
    // Both are built anew for each sheet, since line defaults belong to one sheet; only the format
    // cache carries over.
    const LineStyles lines(sheet);
    LineFormats lineFormats;
    if (auto message = lineFormatsOf(formats, lines, lineFormats)) return failure(std::move(*message));
    // Before the cells: a merge writes blanks over its area, which the cells then replace.
    if (auto message = writeSheetLayout(ws, sheet, lineFormats)) return failure(std::move(*message));
    for (const JsonValue& entry : cells->asArray()) {
      if (auto message = writeCell(ws, formats, lines, entry)) return failure(std::move(*message));
    }
  }

  if (auto message = writeWorkbookLayout(wb.get(), document)) return failure(std::move(*message));
  // Closing writes the file and frees the workbook whatever the outcome.
  const lxw_error closeError = workbook_close(wb.release());
  if (closeError != LXW_NO_ERROR) return failure(writerError(closeError));
  // Must come after the close, which creates the file, and before the read, so that the returned
  // bytes include its changes.
  if (auto problem = dropFormulaResultsInFile(outPath)) return failure(std::move(*problem));
  ExportResult result;
  if (auto message = readFile(outPath, result.bytes)) return failure(std::move(*message));
  // Set only once the bytes are in memory, since the file itself is deleted with the directory on
  // return.
  result.ok = true;
  return result;
}

}  // namespace tavro::formats
