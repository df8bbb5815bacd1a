/*
 * Writes sheet and workbook layout from JSON records into a libxlsxwriter workbook, and sets the
 * optional parts of a cell format. Line numbers pass through index(), which drops malformed
 * values, so the writing code meets only whole numbers that fit the sheet. writeSheetLayout
 * handles one worksheet and hands back the writer's error text when a row or column cannot be set.
 * writeWorkbookLayout finds worksheets by name, so they must already have been added to the
 * workbook.
 */
#include "xlsx_sheet_export.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "xlsx_formula_text.hpp"

namespace tavro::formats {
namespace {

using tavro::model::JsonArray;
using tavro::model::JsonValue;

// Zero-based index of the last row and column an XLSX sheet can hold, the column being XFD.
constexpr double kLastRow = 1048575;
constexpr double kLastCol = 16383;

lxw_color_t writerColor(std::uint32_t rgb) {
  // The writer reserves 0 for "no colour"; black has its own value.
  return rgb == 0 ? static_cast<lxw_color_t>(LXW_COLOR_BLACK) : static_cast<lxw_color_t>(rgb);
}

// Gives nothing for a value that is missing, not finite, negative, above last or fractional, so
// 2.5 is dropped rather than rounded. The range is checked before the cast, which would be
// undefined for a double that does not fit.
std::optional<std::uint32_t> index(const JsonValue* v, double last) {
  if (v == nullptr || !v->isFiniteNumber()) return std::nullopt;
  const double n = v->asNumber();
  if (n < 0 || n > last || std::floor(n) != n) return std::nullopt;
  return static_cast<std::uint32_t>(n);
}

// Pairs [index, pixels] of the document; later entries win.
std::map<std::uint32_t, double> sizes(const JsonValue* list, double last) {
  std::map<std::uint32_t, double> out;
  if (list == nullptr || !list->isArray()) return out;
  for (const JsonValue& pair : list->asArray()) {
    if (!pair.isArray() || pair.asArray().size() < 2) continue;
    const auto i = index(&pair.asArray()[0], last);
    const JsonValue& size = pair.asArray()[1];
    if (i && size.isFiniteNumber() && size.asNumber() > 0) out[*i] = size.asNumber();
  }
  return out;
}

std::set<std::uint32_t> indices(const JsonValue* list, double last) {
  std::set<std::uint32_t> out;
  if (list == nullptr || !list->isArray()) return out;
  for (const JsonValue& v : list->asArray())
    if (const auto i = index(&v, last)) out.insert(*i);
  return out;
}

// Doubles apostrophes inside the name, so Bob's becomes 'Bob''s'; otherwise the quoted name would
// end at its own apostrophe.
std::string quotedSheet(const std::string& name) {
  std::string out = "'";
  for (char c : name) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

// Counts from 1 because the letters have no zero, and builds from the last letter. Column 27 gives
// n = 28: 27 % 26 = 1 adds B, then n = 27 / 26 = 1 puts A in front, making AB.
std::string columnName(std::uint32_t col) {
  std::string out;
  for (std::uint64_t n = std::uint64_t{col} + 1; n > 0; n = (n - 1) / 26)
    out.insert(out.begin(), static_cast<char>('A' + (n - 1) % 26));
  return out;
}

}  // namespace

void applyExtendedStyle(lxw_format* f, const XlsxCellStyle& s) {
  if (s.underline) format_set_underline(f, LXW_UNDERLINE_SINGLE);
  if (s.strike) format_set_font_strikeout(f);
  if (s.script == 1) format_set_font_script(f, LXW_FONT_SUPERSCRIPT);
  if (s.script == 2) format_set_font_script(f, LXW_FONT_SUBSCRIPT);
  if (s.align == "left") format_set_align(f, LXW_ALIGN_LEFT);
  if (s.align == "center") format_set_align(f, LXW_ALIGN_CENTER);
  if (s.align == "right") format_set_align(f, LXW_ALIGN_RIGHT);
  // Vertical alignment goes through the same setter as horizontal, but the writer keeps the two
  // apart, so neither undoes the other.
  if (s.valign == "top") format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
  if (s.valign == "middle" || s.valign == "center") format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
  if (s.indent > 0) format_set_indent(f, static_cast<std::uint8_t>(s.indent));
  if (s.rotation != 0) format_set_rotation(f, static_cast<std::int16_t>(s.rotation));
  using SetLine = void (*)(lxw_format*, std::uint8_t);
  using SetColor = void (*)(lxw_format*, lxw_color_t);
  const std::tuple<const XlsxCellStyle::Edge*, SetLine, SetColor> edges[] = {
      {&s.top, format_set_top, format_set_top_color},
      {&s.right, format_set_right, format_set_right_color},
      {&s.bottom, format_set_bottom, format_set_bottom_color},
      {&s.left, format_set_left, format_set_left_color}};
  for (const auto& [edge, setLine, setColor] : edges) {
    if (edge->line == 0) continue;
    setLine(f, static_cast<std::uint8_t>(edge->line));
    if (edge->color) setColor(f, writerColor(*edge->color));
  }
}

namespace {

lxw_format* formatOf(const std::map<std::uint32_t, lxw_format*>& formats, std::uint32_t index) {
  const auto found = formats.find(index);
  return found == formats.end() ? nullptr : found->second;
}

}  // namespace

// Stops at the first row or column the writer refuses and returns its message; what was set before
// stays set, and merges, panes and tab colour are not reached. An empty result means success.
std::optional<std::string> writeSheetLayout(lxw_worksheet* ws, const JsonValue& sheet,
                                            const LineFormats& lineFormats) {
  // The model's rows are 22 px high unless set; a reader's default is lower.
  worksheet_set_default_row(ws, 22.0 * 72 / 96, LXW_FALSE);
  const auto widths = sizes(sheet.get("colWidths"), kLastCol);
  const auto heights = sizes(sheet.get("rowHeights"), kLastRow);
  const auto hiddenCols = indices(sheet.get("hiddenCols"), kLastCol);
  auto hiddenRows = indices(sheet.get("hiddenRows"), kLastRow);
  // Rows a filter hides are hidden in the file as well.
  for (auto r : indices(sheet.get("filteredRows"), kLastRow)) hiddenRows.insert(r);

  // Collects the columns that are hidden, sized or formatted, because one call to the writer sets
  // all three properties. A second call for the same column would replace the first.
  std::set<std::uint32_t> cols(hiddenCols);
  for (const auto& [c, px] : widths) cols.insert(c);
  for (const auto& [c, format] : lineFormats.cols) cols.insert(c);
  for (auto c : cols) {
    lxw_row_col_options hidden{};
    hidden.hidden = hiddenCols.count(c) ? 1 : 0;
    const auto w = widths.find(c);
    // A column listed only for its format or hidden flag gets the model's 96 px. The writer takes
    // whole pixels, so 70.5 becomes 71.
    const auto px = static_cast<std::uint32_t>(std::lround(w != widths.end() ? w->second : 96));
    const lxw_error e =
        worksheet_set_column_pixels_opt(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                                        px, formatOf(lineFormats.cols, c), hidden.hidden ? &hidden : nullptr);
    if (e != LXW_NO_ERROR) return std::string(lxw_strerror(e));
  }
  std::set<std::uint32_t> rows(hiddenRows);
  for (const auto& [r, px] : heights) rows.insert(r);
  for (const auto& [r, format] : lineFormats.rows) rows.insert(r);
  for (auto r : rows) {
    lxw_row_col_options hidden{};
    hidden.hidden = hiddenRows.count(r) ? 1 : 0;
    // A row without a height of its own gets 22 px, or 16.5 points, matching the sheet default set
    // above.
    const auto h = heights.find(r);
    // In points, which keep a fraction of a pixel.
    const double points = (h != heights.end() ? h->second : 22) * 72 / 96;
    const lxw_error e = worksheet_set_row_opt(ws, static_cast<lxw_row_t>(r), points,
                                              formatOf(lineFormats.rows, r),
                                              hidden.hidden ? &hidden : nullptr);
    if (e != LXW_NO_ERROR) return std::string(lxw_strerror(e));
  }

  // Each merge is passed an empty text and no format, for which the writer stores no cell, so
  // values already written in the area stay.
  if (const JsonValue* merges = sheet.get("merges"); merges != nullptr && merges->isArray()) {
    for (const JsonValue& m : merges->asArray()) {
      const auto r1 = index(m.get("minRow"), kLastRow), r2 = index(m.get("maxRow"), kLastRow);
      const auto c1 = index(m.get("minCol"), kLastCol), c2 = index(m.get("maxCol"), kLastCol);
      // Bounds are inclusive, so equal corners mean a single cell, which the writer does not take
      // as a merge.
      if (!r1 || !r2 || !c1 || !c2 || *r2 < *r1 || *c2 < *c1 || (*r1 == *r2 && *c1 == *c2))
        continue;
      // An overlapping merge is refused by the writer; the first one stays.
      (void)worksheet_merge_range(ws, static_cast<lxw_row_t>(*r1), static_cast<lxw_col_t>(*c1),
                                  static_cast<lxw_row_t>(*r2), static_cast<lxw_col_t>(*c2), "",
                                  nullptr);
    }
  }
  if (const JsonValue* freeze = sheet.get("freeze"); freeze != nullptr && freeze->isObject()) {
    // The counts double as the zero-based position of the first scrolling cell: 1 row and 0
    // columns hold row 0 and scroll from row 1. A missing or malformed count becomes 0.
    const auto r = index(freeze->get("rows"), kLastRow).value_or(0);
    const auto c = index(freeze->get("cols"), kLastCol).value_or(0);
    if (r > 0 || c > 0)
      worksheet_freeze_panes(ws, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c));
  }
  if (const JsonValue* grid = sheet.get("showGridlines");
      grid != nullptr && grid->isBool() && !grid->asBool())
    worksheet_gridlines(ws, LXW_HIDE_ALL_GRIDLINES);
  if (const JsonValue* tab = sheet.get("tabColor"); tab != nullptr && tab->isString()) {
    if (auto rgb = parseHexColor(tab->asString())) worksheet_set_tab_color(ws, writerColor(*rgb));
  }
  return std::nullopt;
}

// The document must hold a sheets array, and each of its records a string name.
std::optional<std::string> writeWorkbookLayout(lxw_workbook* wb, const JsonValue& document) {
  const JsonArray& sheets = document.get("sheets")->asArray();
  std::map<std::string, std::string> namesById;
  std::vector<lxw_worksheet*> handles;
  std::vector<bool> hidden;
  for (const JsonValue& sheet : sheets) {
    const std::string& name = sheet.get("name")->asString();
    if (const JsonValue* id = sheet.get("id"); id != nullptr && id->isString())
      namesById[id->asString()] = name;
    // handles and hidden stay in step with sheets by position, so a worksheet that is not found
    // still takes its place as null.
    handles.push_back(workbook_get_worksheet_by_name(wb, name.c_str()));
    const JsonValue* h = sheet.get("hidden");
    hidden.push_back(h != nullptr && h->isTrue());
  }
  // The first visible sheet is shown; the writer cannot hide the sheet it shows.
  const auto shown = std::find(hidden.begin(), hidden.end(), false);
  // When every sheet is marked hidden, none is hidden. For the flags true, false, true, first is
  // 1: that sheet is activated and sheets 0 and 2 are hidden.
  if (shown != hidden.end()) {
    const auto first = static_cast<std::size_t>(shown - hidden.begin());
    if (handles[first] != nullptr) {
      worksheet_activate(handles[first]);
      worksheet_set_first_sheet(handles[first]);
    }
    for (std::size_t i = 0; i < handles.size(); ++i)
      if (hidden[i] && handles[i] != nullptr) worksheet_hide(handles[i]);
  }

  const JsonValue* names = document.get("namedRanges");
  if (names == nullptr || !names->isArray()) return std::nullopt;
  for (const JsonValue& n : names->asArray()) {
    const JsonValue* name = n.get("name");
    if (name == nullptr || !name->isString() || name->asString().empty()) continue;
    std::string formula;
    const JsonValue* sheetId = n.get("sheetId");
    // end() stands for a missing or unknown sheet. A range cannot be written without its sheet,
    // while a formula is written regardless.
    const auto owner = sheetId != nullptr && sheetId->isString()
                           ? namesById.find(sheetId->asString())
                           : namesById.end();
    if (const JsonValue* range = n.get("range"); range != nullptr && range->isObject()) {
      const auto r1 = index(range->get("minRow"), kLastRow),
                 r2 = index(range->get("maxRow"), kLastRow);
      const auto c1 = index(range->get("minCol"), kLastCol),
                 c2 = index(range->get("maxCol"), kLastCol);
      if (!r1 || !r2 || !c1 || !c2 || owner == namesById.end()) continue;
      // Zero-based bounds become absolute one-based references: rows 0 to 4 and columns 0 to 27 on
      // Bob's give ='Bob''s'!$A$1:$AB$5.
      formula = "=" + quotedSheet(owner->second) + "!$" + columnName(*c1) + "$" +
                std::to_string(*r1 + 1) + ":$" + columnName(*c2) + "$" + std::to_string(*r2 + 1);
    } else if (const JsonValue* f = n.get("formula");
               f != nullptr && f->isString() && !f->asString().empty()) {
      formula = "=" + xlsxFormulaText(f->asString());
    } else {
      continue;
    }
    std::string qualified = name->asString();
    const JsonValue* scope = n.get("scope");
    const JsonValue* scopeSheet = n.get("scopeSheetId");
    // A sheet in front of the name makes it local to that sheet, as in 'Data'!Total. If the sheet
    // id is unknown, the name stays workbook-wide.
    if (scope != nullptr && scope->isString() && scope->asString() == "worksheet" &&
        scopeSheet != nullptr && scopeSheet->isString()) {
      const auto local = namesById.find(scopeSheet->asString());
      if (local != namesById.end()) qualified = quotedSheet(local->second) + "!" + qualified;
    }
    // A name the writer refuses (reserved, or like a cell reference) is left out of the file.
    (void)workbook_define_name(wb, qualified.c_str(), formula.c_str());
  }
  return std::nullopt;
}

}  // namespace tavro::formats
