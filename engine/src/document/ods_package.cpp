/*
 * Builds the parts of an OpenDocument spreadsheet package from a workbook. One SheetWriter goes
 * through the sheets in order and appends their tables to a shared string, while the style,
 * conditional and drawing collectors fill up along the way; their XML is therefore taken only
 * after the last table. Within a sheet, merges, validations, annotations and frames first add
 * their positions to the cell list, then one ascending walk writes the rows and hands each listed
 * position to the cell writer. Passing a size limit or the engine's memory budget ends the build
 * early with an error text.
 */
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <optional>
#include <unordered_map>

#include "document/export_cells.hpp"
#include "document/ods_drawings.hpp"
#include "document/ods_named_ranges.hpp"
#include "document/ods_page_styles.hpp"
#include "document/ods_sheet_features.hpp"
#include "document/ods_sheet_layout.hpp"
#include "document/ods_styles.hpp"
#include "document/xml_text.hpp"
#include "tavro/calc/calculation_engine.hpp"
#include "tavro/coerce.hpp"
#include "tavro/dates.hpp"
#include "tavro/document/ods_export.hpp"
#include "tavro/document/open_formula.hpp"
#include "tavro/model/workbook_model.hpp"

namespace tavro::document {
namespace {

using model::CellView;
using model::JsonObject;
using model::JsonValue;
using model::Sheet;
using model::ValueKind;

// Positions written over the whole workbook, spilled results included; far above anything the
// editor holds, it keeps a runaway array from producing an unbounded file.
constexpr std::size_t kMaxOdsCells = 16'000'000;
constexpr const char* kTooLarge = "ODS export: workbook exceeds the supported export size.";
// Counted per sheet, unlike kMaxOdsCells, whose budget is shared by the whole workbook.
constexpr std::size_t kMaxCoveredCells = 250'000;
constexpr const char* kTooManyMerged = "ODS export: too many merged cells.";

// Packs a position into one map key with the column in the low 14 bits, enough for columns 0 to
// 16383. Row 2, column 3 gives 2 * 16384 + 3 = 32771. The sheet writer unpacks keys with >> 14 and
// & 0x3FFF, so the three places must change together.
std::uint64_t positionKey(int row, int col) {
  return (static_cast<std::uint64_t>(row) << 14) | static_cast<std::uint64_t>(col);
}

// Each declaration starts with a space because the string is appended straight after a root
// element's name.
constexpr const char* kNamespaces =
    " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
    " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
    " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
    " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
    " xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\""
    " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
    " xmlns:xlink=\"http://www.w3.org/1999/xlink\""
    " xmlns:dc=\"http://purl.org/dc/elements/1.1/\""
    " xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\""
    " xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\""
    " xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\""
    " xmlns:of=\"urn:oasis:names:tc:opendocument:xmlns:of:1.2\""
    " xmlns:calcext=\"urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0\"";

constexpr const char* kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// Leaves out "dateTime", which the value writer handles apart because it always needs a time of
// day.
bool isDateKind(std::string_view f) {
  return f == "shortDate" || f == "longDate" || f == "date";
}

// Pads to two digits, so 7 becomes "07"; callers pass no negative numbers.
void appendTwo(std::string& out, long long n) {
  if (n < 10) out += '0';
  out += std::to_string(n);
}

// Days since 1899-12-30 as an ISO date, with the time of day when there is one (or always, for
// date-time formats); nothing outside the years 1 to 9999.
std::optional<std::string> isoDateValue(double serial, bool withTime) {
  // The bounds are 0001-01-01 and the day after 9999-12-31. Written as a negated conjunction, the
  // test also turns away NaN, for which both comparisons are false.
  if (!(serial >= -693593.0 && serial < 2958466.0)) return std::nullopt;
  double day = std::floor(serial);
  long long ms = std::llround((serial - day) * 86'400'000.0);
  // Rounding to milliseconds can reach a full day, as with a time less than half a millisecond
  // before midnight. It is carried into the next day, since T24:00:00 would otherwise come out.
  if (ms >= 86'400'000) {
    day += 1;
    ms = 0;
  }
  const CivilDate d = civilFromSerial(static_cast<int64_t>(day));
  // Needed in spite of the first range test: the carry above can push the last moment of 9999 into
  // the year 10000. It also keeps the year to four digits, which fits the buffer.
  if (d.year < 1 || d.year > 9999) return std::nullopt;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-", static_cast<int>(d.year));
  std::string out = buf;
  appendTwo(out, d.month);
  out += '-';
  appendTwo(out, d.day);
  // A plain date format still keeps a fraction it holds: 45292.75 has 64,800,000 ms and becomes
  // 2024-01-01T18:00:00, while 45292 stays 2024-01-01.
  if (withTime || ms != 0) {
    out += 'T';
    appendTwo(out, ms / 3'600'000);
    out += ':';
    appendTwo(out, ms / 60'000 % 60);
    out += ':';
    appendTwo(out, ms / 1000 % 60);
    if (ms % 1000 != 0) {
      std::snprintf(buf, sizeof buf, ".%03lld", ms % 1000);
      out += buf;
    }
  }
  return out;
}

// Elapsed time: whole days are kept as hours.
std::string isoDuration(double days) {
  const long long s = std::llround(days * 86400.0);
  return "PT" + std::to_string(s / 3600) + "H" + std::to_string(s / 60 % 60) + "M" +
         std::to_string(s % 60) + "S";
}

// The value attributes and the paragraph of a cell.
void appendValue(std::string& attrs, std::string& body, const Value& v,
                 std::string_view numFormat) {
  if (const auto* d = std::get_if<double>(&v)) {
    // Infinity and NaN have no form in office:value, so both strings stay as they were.
    if (!std::isfinite(*d)) return;
    std::optional<std::string> date;
    if (isDateKind(numFormat)) date = isoDateValue(*d, false);
    // Negative serials under "dateTime" get no date and fall through to a plain float, as do
    // negative "time" values and dates outside the supported years.
    if (numFormat == "dateTime" && *d >= 0) date = isoDateValue(*d, true);
    if (date) {
      attrs += " office:value-type=\"date\" office:date-value=\"" + *date + "\"";
    } else if (numFormat == "time" && *d >= 0) {
      attrs += " office:value-type=\"time\" office:time-value=\"" + isoDuration(*d) + "\"";
    } else if (numFormat == "text") {
      // No office:value is written here; the paragraph alone carries the number as text.
      attrs += " office:value-type=\"string\"";
    } else {
      attrs += " office:value-type=\"";
      attrs += numFormat == "percent" ? "percentage" : "float";
      attrs += "\" office:value=\"";
      appendNumberText(attrs, *d);
      attrs += '"';
    }
    appendOdsParagraph(body, exportText(v, numFormat));
  } else if (const auto* b = std::get_if<bool>(&v)) {
    attrs += *b ? " office:value-type=\"boolean\" office:boolean-value=\"true\""
                : " office:value-type=\"boolean\" office:boolean-value=\"false\"";
    appendOdsParagraph(body, *b ? "TRUE" : "FALSE");
  } else if (const auto* s = std::get_if<std::string>(&v)) {
    attrs += " office:value-type=\"string\"";
    appendOdsParagraph(body, *s);
  } else if (isError(v)) {
    // The empty string-value keeps the error text from being read as the cell's content, while
    // calcext:value-type marks it as an error for programs that know that extension. The paragraph
    // still shows the error.
    attrs += " office:value-type=\"string\" office:string-value=\"\" calcext:value-type=\"error\"";
    appendOdsParagraph(body, errorText(v));
  }
}

// An absent style, an absent numFormat and one that is not a string all give an empty format,
// which writes numbers as floats.
std::string numFormatOf(const JsonObject* style) {
  if (style == nullptr) return {};
  const JsonValue* f = style->find("numFormat");
  return f != nullptr && f->isString() ? f->asString() : std::string();
}

// Holds references to the collectors it fills, so they must outlive it. It is built by position in
// the braces of buildOdsParts, which means that a field added, removed or moved here needs the
// same change there. Spans, covered, features and pageWarnings are replaced for each sheet; the
// counters, validations and databaseRanges run on over the workbook.
struct SheetWriter {
  const model::WorkbookModel& wb;
  calc::CalculationEngine& engine;
  OdsStyles& styles;
  OdsLineStyles& lines;
  OdsConditionalStyles& conditional;
  OdsDrawingState& drawings;
  std::string& out;
  std::string validations;     // of every sheet, written before the tables
  std::string databaseRanges;  // of every sheet, written after them
  OdsSheetFeatures features;   // the current sheet's
  std::size_t number = 0;      // the sheet being written, from 1
  std::vector<std::string> pageWarnings;
  std::size_t fixed = 0;  // formulas written as their results alone
  std::size_t cells = 0;
  std::string error;
  // The current sheet's merges: spans at their top-left cells, and the cells they cover.
  std::unordered_map<std::uint64_t, std::pair<int, int>> spans;
  std::unordered_map<std::uint64_t, bool> covered;

  // Writes a run of blank rows as one repeated element, so a gap of a million rows costs one line
  // of XML. A count of zero or less writes nothing, which lets the row walk call it without
  // testing for a gap.
  void emptyRows(long long count, int width) {
    if (count <= 0) return;
    out += "<table:table-row";
    if (count > 1) out += " table:number-rows-repeated=\"" + std::to_string(count) + "\"";
    out += "><table:table-cell";
    if (width > 1) out += " table:number-columns-repeated=\"" + std::to_string(width) + "\"";
    out += "/></table:table-row>";
  }

  // Collects attributes and body first and writes the element last, because its name, its span and
  // whether it closes itself depend on both. Positions that are not stored, such as spilled
  // results or the filler of a merge, have no style and take their value from the engine.
  void cell(const Sheet& sheet, const ExportCell& at) {
    std::string attrs, body;
    const JsonObject* style = nullptr;
    Value value;
    if (at.stored) {
      const CellView view = wb.cellView(sheet.id, at.row, at.col);
      style = view.style;
      // A cell without a style of its own shows its row's or column's default.
      if (style == nullptr) {
        // Zero means that neither the row nor the column has a default style.
        if (const std::uint32_t line =
                model::WorkbookModel::lineStyleAt(*sheet.features, at.row, at.col))
          style = &wb.pools().styles.style(line);
      }
      if (view.formula != nullptr) {
        value = shownValue(engine, sheet, at);
        // A formula that cannot be put into OpenFormula syntax is left out and counted in fixed;
        // its computed value is still written below, so the cell shows the same result.
        if (auto of = openFormula(*view.formula)) {
          attrs += " table:formula=\"";
          appendXmlAttribute(attrs, *of);
          attrs += '"';
          // The anchor of a spilled array declares the size of its result. An area from row 0 to 2
          // in column 1 gives 1 column and 3 rows.
          if (auto area = engine.spillRangeForAnchor(sheet.id, at.row, at.col)) {
            attrs += " table:number-matrix-columns-spanned=\"" +
                     std::to_string(area->maxCol - area->minCol + 1) +
                     "\" table:number-matrix-rows-spanned=\"" +
                     std::to_string(area->maxRow - area->minRow + 1) + "\"";
          }
        } else {
          ++fixed;
        }
      } else if (view.kind == ValueKind::Number) {
        value = view.number;
      } else if (view.kind == ValueKind::Text && view.text != nullptr) {
        value = *view.text;
      } else if (view.kind == ValueKind::True || view.kind == ValueKind::False) {
        value = view.kind == ValueKind::True;
      } else if (view.kind == ValueKind::Rich) {
        value = shownValue(engine, sheet, at);
      }
    } else {
      value = shownValue(engine, sheet, at);
    }
    appendValue(attrs, body, value, numFormatOf(style));
    const std::string& styleName = styles.nameFor(style);
    const std::uint64_t key = positionKey(at.row, at.col);
    if (auto v = features.validationNames.find(key); v != features.validationNames.end())
      attrs += " table:content-validation-name=\"" + v->second + "\"";
    // Taken before annotations and frames join the body, so that a cell holding only those is not
    // counted as a cell with a value.
    const bool hasParagraph = !body.empty();
    if (auto c = features.cellContent.find(key); c != features.cellContent.end())
      body.insert(0, c->second);
    // A covered cell keeps its value, style and formula and only changes its element name.
    const bool hidden = !covered.empty() && covered.count(key) != 0;
    const char* element = hidden ? "table:covered-table-cell" : "table:table-cell";
    out += '<';
    out += element;
    if (!styleName.empty()) out += " table:style-name=\"" + styleName + "\"";
    // The pair holds rows first and columns second, the reverse of the order in which the
    // attributes are written.
    if (auto span = spans.find(key); span != spans.end()) {
      out += " table:number-columns-spanned=\"" + std::to_string(span->second.second) +
             "\" table:number-rows-spanned=\"" + std::to_string(span->second.first) + "\"";
    }
    out += attrs;
    if (body.empty()) {
      out += "/>";
    } else {
      out += '>';
      out += body;
      out += "</";
      out += element;
      out += '>';
      if (hasParagraph) ++cells;
    }
  }

  // Appends one complete table to out, or returns false with error set when a limit is passed.
  // Positions must all be gathered and sorted before the budget test and the row walk, as both
  // work on the final list. The budget is lowered for the sheets that follow.
  bool sheet(const Sheet& sheet, std::size_t& budget) {
    std::vector<ExportCell> at = exportCells(engine, sheet);
    spans.clear();
    covered.clear();
    std::size_t coveredCount = 0;
    for (const model::Range& m : sheet.features->merges) {
      // The top-left cell stays visible, hence the minus one: a merge of 2 rows by 3 columns
      // covers 5. The total is tested before the maps below are filled, so a huge merge is refused
      // before it takes memory.
      coveredCount += static_cast<std::size_t>(m.maxRow - m.minRow + 1) *
                          static_cast<std::size_t>(m.maxCol - m.minCol + 1) -
                      1;
      if (coveredCount > kMaxCoveredCells) {
        error = kTooManyMerged;
        return false;
      }
    }
    if (!sheet.features->merges.empty()) {
      // Existing cells enter as not covered, so that the emplace in the loop below tells them from
      // positions still missing in the list. Without this a merge would list its stored cells
      // twice.
      for (const ExportCell& c : at) covered.emplace(positionKey(c.row, c.col), false);
      for (const model::Range& m : sheet.features->merges) {
        spans[positionKey(m.minRow, m.minCol)] = {m.maxRow - m.minRow + 1, m.maxCol - m.minCol + 1};
        for (int r = m.minRow; r <= m.maxRow; ++r) {
          for (int c = m.minCol; c <= m.maxCol; ++c) {
            // Positions without a cell join the list, so each covered cell is written.
            const bool isCovered = r != m.minRow || c != m.minCol;
            const auto [it, added] = covered.emplace(positionKey(r, c), isCovered);
            if (added) {
              // This also adds a missing top-left cell, which needs an element of its own to carry
              // the span.
              at.push_back({r, c, false});
            } else if (isCovered) {
              it->second = true;
            }
          }
        }
      }
      // Only the covered ones stay in the map.
      for (auto it = covered.begin(); it != covered.end();) {
        // The top-left cells and the ones outside merges were needed only to spot duplicates.
        // Erasing them lets the cell writer test for mere presence in the map.
        it = it->second ? std::next(it) : covered.erase(it);
      }
      std::sort(at.begin(), at.end(), [](const ExportCell& a, const ExportCell& b) {
        return a.row != b.row ? a.row < b.row : a.col < b.col;
      });
    }
    // Raised before the features are built, as they take the number, and used again for the
    // table's style name: the first sheet gets "ta1".
    ++number;
    features = odsSheetFeatures(wb, sheet, number, conditional);
    // Frames follow a cell's annotation.
    OdsSheetDrawings frames = odsSheetDrawings(wb, engine, sheet, drawings);
    // Appending keeps an annotation already at that cell in front of the frame, and creates the
    // entry where there is none.
    for (auto& [key, xml] : frames.cellContent) features.cellContent[key] += xml;
    features.warnings.insert(features.warnings.end(), frames.warnings.begin(),
                             frames.warnings.end());
    // Positions that carry only a validation or an annotation are written too.
    if (!features.validationNames.empty() || !features.cellContent.empty()) {
      std::unordered_map<std::uint64_t, bool> present;
      present.reserve(at.size());
      for (const ExportCell& c : at) present.emplace(positionKey(c.row, c.col), true);
      const std::size_t before = at.size();
      const auto add = [&](std::uint64_t key) {
        // The emplace succeeds only for a position not yet listed, so a cell with both a
        // validation and an annotation is added once.
        if (present.emplace(key, true).second)
          at.push_back({static_cast<int>(key >> 14), static_cast<int>(key & 0x3FFF), false});
      };
      for (const auto& [key, name] : features.validationNames) add(key);
      for (const auto& [key, xml] : features.cellContent) add(key);
      // The additions went to the end of the list in map order. The walk below needs rows and
      // columns ascending, and the sort is skipped when nothing was added.
      if (at.size() != before) {
        std::sort(at.begin(), at.end(), [](const ExportCell& a, const ExportCell& b) {
          return a.row != b.row ? a.row < b.row : a.col < b.col;
        });
      }
    }
    validations += features.validationsXml;
    databaseRanges += features.databaseRange;
    // Tested before the subtraction, since the unsigned budget would wrap round to a huge number.
    // Covered and annotation-only positions count too.
    if (at.size() > budget) {
      error = kTooLarge;
      return false;
    }
    budget -= at.size();
    const model::SheetFeatures& lineFeatures = *sheet.features;
    const OdsSheetPage page = odsSheetPage(sheet);
    // Assigned, not appended, so the previous sheet's warnings do not carry over to this one.
    pageWarnings = page.warnings;
    pageWarnings.insert(pageWarnings.end(), features.warnings.begin(), features.warnings.end());
    int maxCol = lastLayoutColumn(lineFeatures);
    for (const ExportCell& c : at) maxCol = std::max(maxCol, c.col);
    // The number of columns, at least one even on an empty sheet. With the last cell in column 4
    // the width is 5, and appendColumns below gets the last index, 4.
    const int width = std::max(maxCol, 0) + 1;
    out += "<table:table table:name=\"";
    appendXmlAttribute(out, sheet.name);
    out += "\" table:style-name=\"ta" + std::to_string(number) + "\"";
    if (!page.printRanges.empty()) {
      out += " table:print-ranges=\"";
      appendXmlAttribute(out, page.printRanges);
      out += '"';
    }
    out += '>';
    const CellStyleName cellStyle = [&](std::uint32_t id) {
      return styles.nameFor(&wb.pools().styles.style(id));
    };
    appendColumns(out, lineFeatures, width - 1, lines, cellStyle, &page);
    // Rows with cells and rows that only carry a height, a default style or are hidden, in one
    // ascending walk.
    const std::vector<SpecialRow> special = specialRows(lineFeatures, lines, cellStyle, &page);
    // -1 matches no row, so a sheet without title rows gets no header group. The opening and
    // closing tags are written only when the walk stops at these exact rows; both must be in one
    // of the two lists or the XML loses its nesting.
    const int titleFirst = page.titleRows ? page.titleRows->first : -1;
    const int titleLast = page.titleRows ? page.titleRows->second : -1;
    // Gives a sheet with neither cells nor special rows one blank row, so its table is not left
    // without rows.
    if (at.empty() && special.empty()) emptyRows(1, width);
    int nextRow = 0;
    std::size_t i = 0;
    std::size_t s = 0;
    while (i < at.size() || s < special.size()) {
      // INT_MAX stands for a list that is used up, so the minimum below picks the other one. The
      // loop condition makes sure that at least one is real.
      const int cellRow = i < at.size() ? at[i].row : INT_MAX;
      const int specialRow = s < special.size() ? special[s].row : INT_MAX;
      const int row = std::min(cellRow, specialRow);
      // With a special row 2 and cells in row 4, this writes rows 0 and 1 as one run, then row 2,
      // then row 3 alone. It runs before the header group opens, which keeps the blank rows ahead
      // of the titles outside it.
      emptyRows(row - nextRow, width);
      if (row == titleFirst) out += "<table:table-header-rows>";
      out += "<table:table-row";
      if (specialRow == row) out += special[s++].attributes;
      out += '>';
      if (cellRow != row) {
        out += "<table:table-cell";
        if (width > 1) out += " table:number-columns-repeated=\"" + std::to_string(width) + "\"";
        out += "/>";
      }
      int nextCol = 0;
      for (; i < at.size() && at[i].row == row; ++i) {
        // Blank cells before the next one: after column 0, a cell in column 3 leaves a gap of 2.
        // Duplicates or a wrong order in the list would make this negative and shift the cells
        // that follow.
        const int gap = at[i].col - nextCol;
        if (gap > 0) {
          out += "<table:table-cell";
          if (gap > 1) out += " table:number-columns-repeated=\"" + std::to_string(gap) + "\"";
          out += "/>";
        }
        cell(sheet, at[i]);
        nextCol = at[i].col + 1;
      }
      out += "</table:table-row>";
      if (row == titleLast) out += "</table:table-header-rows>";
      nextRow = row + 1;
    }
    // Names scoped to this sheet go inside its table, after the rows; the workbook's own names are
    // written once after all tables.
    out += odsNamedRangesXml(wb, sheet.id);
    out += features.conditionalXml;
    out += "</table:table>";
    return true;
  }
};

// An untitled workbook is called "Workbook"; without an author both creator elements are left out
// instead of written empty.
std::string metaXml(const model::WorkbookModel& wb) {
  std::string out = kXmlDeclaration;
  out += "<office:document-meta";
  out += kNamespaces;
  out +=
      " office:version=\"1.3\"><office:meta><meta:generator>Tavro Calculate Orv</meta:generator>";
  out += "<dc:title>";
  appendXmlText(out, wb.title().empty() ? std::string_view("Workbook") : wb.title());
  out += "</dc:title>";
  if (!wb.properties().author.empty()) {
    out += "<meta:initial-creator>";
    appendXmlText(out, wb.properties().author);
    out += "</meta:initial-creator><dc:creator>";
    appendXmlText(out, wb.properties().author);
    out += "</dc:creator>";
  }
  out += "</office:meta></office:document-meta>";
  return out;
}

// Needs the conditional and drawing collectors complete, so it may be called only after all sheets
// are written.
std::string stylesXml(const model::WorkbookModel& wb, const OdsConditionalStyles& conditional,
                      const OdsDrawingState& drawings) {
  std::string out = kXmlDeclaration;
  out += "<office:document-styles";
  out += kNamespaces;
  out +=
      " office:version=\"1.3\"><office:styles><style:default-style style:family=\"table-cell\"/>"
      "<style:style style:name=\"Default\" style:family=\"table-cell\"/>";
  out += conditional.xml();
  out += odsDrawingStylesXml(drawings);
  out += "</office:styles><office:automatic-styles>";
  out += odsPageLayoutsXml(wb);
  out += "</office:automatic-styles><office:master-styles>";
  out += odsMasterPagesXml(wb);
  out += "</office:master-styles></office:document-styles>";
  return out;
}

// The root entry "/" names the media type of the whole package. The drawing entries are inserted
// as they are, so they must arrive as finished, escaped XML.
std::string manifestXml(const std::string& drawings) {
  std::string out = kXmlDeclaration;
  out +=
      "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\""
      " manifest:version=\"1.3\">"
      "<manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.3\" "
      "manifest:media-type=\"";
  out += kOdsMime;
  out += "\"/>";
  for (const char* part : {"content.xml", "styles.xml", "meta.xml", "settings.xml"}) {
    out += "<manifest:file-entry manifest:full-path=\"";
    out += part;
    out += "\" manifest:media-type=\"text/xml\"/>";
  }
  out += drawings;
  out += "</manifest:manifest>";
  return out;
}

}  // namespace

// Sets ok only at the very end; each earlier return leaves an error text and no parts. Warnings
// gathered for sheets already written stay in the result in that case.
OdsBuild buildOdsParts(const model::WorkbookModel& workbook, calc::CalculationEngine& engine,
                       const std::vector<OdsPicture>& pictures) {
  OdsBuild result;
  if (workbook.sheetCount() == 0) {
    result.error = kOdsNoWorkbook;
    return result;
  }
  const DroppedCharacters dropped;
  OdsStyles styles;
  OdsLineStyles lines;
  std::string tables;
  OdsConditionalStyles conditional;
  OdsDrawingState drawings;
  // Where two pictures share an id, the later one replaces the earlier.
  for (const OdsPicture& p : pictures) drawings.given[p.id] = p.dataUrl;
  SheetWriter writer{workbook, engine, styles, lines, conditional, drawings, tables, {}, {},
                     {},       0,      {},     0,     0,           {},       {},     {}};
  std::size_t budget = kMaxOdsCells;
  for (const auto& sheet : workbook.sheets()) {
    const std::size_t fixedBefore = writer.fixed;
    if (!writer.sheet(*sheet, budget)) {
      result.error = writer.error;
      return result;
    }
    if (!writer.pageWarnings.empty()) {
      std::string line = (sheet->name.empty() ? std::string("Sheet") : sheet->name) + ": ";
      for (std::size_t i = 0; i < writer.pageWarnings.size(); ++i)
        line += (i ? ", " : "") + writer.pageWarnings[i];
      result.warnings.push_back(std::move(line));
    }
    // The writer's counter runs over the whole workbook, so the difference gives this sheet's
    // share.
    if (const std::size_t n = writer.fixed - fixedBefore) {
      result.warnings.push_back(
          sheet->name + ": " + std::to_string(n) +
          " formula(s) exported as fixed results. They will not recalculate in the exported file.");
    }
  }
  // Results refused for passing the engine's memory budget read "#CALC!": such a file would
  // not hold what the workbook computes.
  if (engine.resultMemoryExceeded()) {
    result.error = std::string(calc::kResultMemoryMessage);
    return result;
  }
  std::string content = kXmlDeclaration;
  content.reserve(tables.size() + 4096);
  content += "<office:document-content";
  content += kNamespaces;
  content += " office:version=\"1.3\"><office:automatic-styles>";
  content += odsTableStylesXml(workbook);
  // The drawing, line and cell styles are read here, after the tables, whose writing asked the
  // collectors for the names they use.
  content += drawings.automaticStylesXml();
  content += lines.xml();
  content += styles.xml();
  content += "</office:automatic-styles><office:body><office:spreadsheet>";
  // The wrapper is left out when there is nothing to put in it. Validations gathered from all
  // sheets must stand before the first table.
  if (!writer.validations.empty())
    content += "<table:content-validations>" + writer.validations + "</table:content-validations>";
  content += tables;
  // Lets go of the table text once it is copied, so that two full copies do not stay in memory for
  // the rest of the build.
  tables = std::string();
  content += odsNamedRangesXml(workbook);
  if (!writer.databaseRanges.empty())
    content += "<table:database-ranges>" + writer.databaseRanges + "</table:database-ranges>";
  content += "</office:spreadsheet></office:body></office:document-content>";

  // XML 1.0 cannot carry them, and OpenDocument has no escape for them.
  if (const std::size_t n = dropped.count()) {
    result.warnings.push_back(std::to_string(n) +
                              " control character(s) left out of texts: OpenDocument cannot "
                              "hold them.");
  }
  // OpenDocument wants the mimetype entry first in the package, so this must remain the first
  // part.
  result.parts.push_back({"mimetype", kOdsMime});
  result.parts.push_back({"content.xml", std::move(content)});
  result.parts.push_back({"styles.xml", stylesXml(workbook, conditional, drawings)});
  result.parts.push_back({"meta.xml", metaXml(workbook)});
  result.parts.push_back({"settings.xml", settingsXml(workbook)});
  result.parts.push_back({"META-INF/manifest.xml", manifestXml(drawings.manifest)});
  // Moves the pictures and chart objects out of the collector, which must not be read for parts
  // afterwards.
  for (PackagePart& part : drawings.parts) result.parts.push_back(std::move(part));
  result.sheetCount = workbook.sheetCount();
  result.cellCount = writer.cells;
  result.ok = true;
  return result;
}

}  // namespace tavro::document
