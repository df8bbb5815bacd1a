/*
 * Collects the layout of OpenDocument tables: line sizes, hidden lines, merges, column default
 * styles, frozen panes and area addresses. OdsSheetLayout is fed the attributes of column and row
 * elements and gathers the results in one SheetLines, cutting repeats at the import limits so that
 * a huge repeat count cannot flood it. Columns carry no index of their own, so they must be
 * reported in document order. Frozen panes come from a separate pass over the settings part and
 * are keyed by table name.
 */
#include "ods_layout.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "odf_names.hpp"
#include "workbook_builder.hpp"
#include "xlsx_parts.hpp"

namespace tavro::formats::detail {
namespace {

constexpr std::string_view kTable = "urn:oasis:names:tc:opendocument:xmlns:table:1.0|";
constexpr std::string_view kConfig = "urn:oasis:names:tc:opendocument:xmlns:config:1.0|";

// A missing, unreadable, zero or overflowing count becomes 1, so an element stands for at least
// one line.
std::uint64_t count(XmlAttributes a, std::string_view local) {
  const auto text = odfAttribute(a, kTable, local);
  if (!text) return 1;
  std::uint64_t n = 0;
  const auto r = std::from_chars(text->data(), text->data() + text->size(), n);
  return r.ec == std::errc() && n > 0 ? n : 1;
}

// Follows three nested levels: the map named "Tables", one entry for each table, and the items
// inside it. A non-empty table_ means an entry is open and a non-empty item_ means an item is
// open, which is why both are cleared at their end tags.
class SettingsHandler : public XmlHandler {
 public:
  explicit SettingsHandler(std::map<std::string, std::pair<std::uint64_t, std::uint64_t>>& out)
      : out_(out) {}
  void startElement(std::string_view name, XmlAttributes a) override {
    const auto local = localName(name);
    const std::string itemName(odfAttribute(a, kConfig, "name").value_or(""));
    if (local == "config-item-map-named") {
      inTables_ = itemName == "Tables";
    } else if (local == "config-item-map-entry" && inTables_) {
      table_ = itemName;
      // Without this reset, a table lacking split settings would inherit those of the table before
      // it.
      modes_ = {0, 0};
      positions_ = {0, 0};
    } else if (local == "config-item" && !table_.empty()) {
      item_ = itemName;
      text_.clear();
    }
  }
  void characters(std::string_view text) override {
    // Text may arrive in several pieces, so it is appended; the length check stops a long value
    // from piling up.
    if (!item_.empty() && text_.size() < 32) text_ += text;
  }
  void endElement(std::string_view name) override {
    const auto local = localName(name);
    if (local == "config-item" && !item_.empty()) {
      std::uint64_t v = 0;
      // Text that is not a number leaves 0, which is not the frozen mode.
      std::from_chars(text_.data(), text_.data() + text_.size(), v);
      if (item_ == "HorizontalSplitMode") modes_.first = v;
      if (item_ == "VerticalSplitMode") modes_.second = v;
      if (item_ == "HorizontalSplitPosition") positions_.first = v;
      if (item_ == "VerticalSplitPosition") positions_.second = v;
      item_.clear();
    } else if (local == "config-item-map-entry" && !table_.empty()) {
      // Mode 2 is a frozen split; the horizontal split counts columns, the vertical rows.
      const std::uint64_t cols =
          modes_.first == 2 ? std::min<std::uint64_t>(positions_.first, kLastImportCol) : 0;
      const std::uint64_t rows =
          modes_.second == 2 ? std::min<std::uint64_t>(positions_.second, kLastImportRow) : 0;
      // The pair is stored as rows then columns, the reverse of modes_ and positions_. Tables
      // without frozen lines get no entry.
      if (rows > 0 || cols > 0) out_[table_] = {rows, cols};
      table_.clear();
    } else if (local == "config-item-map-named") {
      inTables_ = false;
    }
  }

 private:
  std::map<std::string, std::pair<std::uint64_t, std::uint64_t>>& out_;
  bool inTables_ = false;
  std::string table_, item_, text_;
  std::pair<std::uint64_t, std::uint64_t> modes_, positions_;
};

// ".$B$3", "$Sheet.B3" or "'My Sheet'.B3" to its sheet (empty when not given) and cell.
bool parsePoint(std::string_view text, std::string& sheet, std::uint64_t& row, std::uint64_t& col) {
  // The last dot separates the cell, since a sheet name may contain dots: "'v1.2'.B3" splits into
  // "'v1.2'" and "B3".
  const auto dot = text.rfind('.');
  std::string_view cell = text;
  if (dot != std::string_view::npos) {
    std::string_view head = text.substr(0, dot);
    cell = text.substr(dot + 1);
    if (!head.empty() && head.front() == '$') head.remove_prefix(1);
    if (head.size() >= 2 && head.front() == '\'' && head.back() == '\'') {
      head = head.substr(1, head.size() - 2);
      sheet.clear();
      for (std::size_t i = 0; i < head.size(); ++i) {
        sheet += head[i];
        // A doubled quote stands for one, so 'It''s' becomes It's.
        if (head[i] == '\'' && i + 1 < head.size() && head[i + 1] == '\'') ++i;
      }
    } else if (!head.empty()) {
      // An empty head leaves the caller's sheet untouched; parseOdsArea relies on this for the
      // second corner.
      sheet = std::string(head);
    }
  }
  std::string plain;
  for (char c : cell)
    if (c != '$') plain += c;
  return parseCellName(plain, row, col);
}

}  // namespace

void OdsSheetLayout::column(XmlAttributes a, const OdsStyleSheet& styles) {
  const std::uint64_t n = count(a, "number-columns-repeated");
  const std::uint64_t first = nextCol_;
  // The position advances even past the limit, so later columns are still recognised as outside;
  // capping each step keeps huge repeats from wrapping the sum.
  nextCol_ = first + std::min<std::uint64_t>(n, kLastImportCol + 1);
  if (first > kLastImportCol) return;
  const std::uint64_t used =
      std::min<std::uint64_t>({n, kLastImportCol + 1 - first, SheetLines::kMaxLines});
  const std::string cellStyle(odfAttribute(a, kTable, "default-cell-style-name").value_or(""));
  // The style run keeps its full repeat count, as it costs a single entry however long it is.
  if (!cellStyle.empty() && cellStyle != "Default") columns_.push_back({first, n, cellStyle});
  const bool hidden = odfAttribute(a, kTable, "visibility").value_or("visible") == "collapse";
  const auto width =
      styles.columnWidth(std::string(odfAttribute(a, kTable, "style-name").value_or("")));
  for (std::uint64_t c = first; c < first + used && lines_.colWidths.size() < SheetLines::kMaxLines;
       ++c) {
    if (hidden) lines_.hiddenCols.push_back(c);
    // Widths within 0.01 of the default are left out; others are rounded and held between 28 and
    // 480, so 12.4 becomes 28.
    if (width && std::fabs(*width - SheetLines::kDefaultColPixels) > 0.01)
      lines_.colWidths.emplace_back(c, std::clamp(std::round(*width), 28.0, 480.0));
  }
}

void OdsSheetLayout::row(std::uint64_t row, std::uint64_t repeat, XmlAttributes a,
                         const OdsStyleSheet& styles) {
  // This check also keeps the subtraction for the repeat below from wrapping.
  if (row > kLastImportRow) return;
  const bool hidden = odfAttribute(a, kTable, "visibility").value_or("visible") == "collapse";
  const auto height =
      styles.rowHeight(std::string(odfAttribute(a, kTable, "style-name").value_or("")));
  const bool sized = height && std::fabs(*height - SheetLines::kDefaultRowPixels) > 0.01;
  // Plain rows leave before the loop, so a long run of default rows costs nothing.
  if (!hidden && !sized) return;
  const std::uint64_t used = std::min<std::uint64_t>(repeat, kLastImportRow + 1 - row);
  for (std::uint64_t r = row; r < row + used; ++r) {
    if (lines_.rowHeights.size() >= SheetLines::kMaxLines ||
        lines_.hiddenRows.size() >= SheetLines::kMaxLines)
      break;
    if (hidden) lines_.hiddenRows.push_back(r);
    if (sized) lines_.rowHeights.emplace_back(r, std::clamp(*height, 16.0, 546.0));
  }
}

void OdsSheetLayout::merge(std::uint64_t row, std::uint64_t col, std::uint64_t rows,
                           std::uint64_t cols) {
  // A zero span also ends here, before the "- 1" below could wrap.
  if (rows * cols <= 1 || lines_.merges.size() >= SheetLines::kMaxMerges) return;
  // An area reaching past the limits is cut, not refused. A merge at row 2, column 1 of 3 rows by
  // 2 columns covers rows 2 to 4 and columns 1 to 2.
  const std::uint64_t lastRow = std::min(row + rows - 1, kLastImportRow);
  const std::uint64_t lastCol = std::min(col + cols - 1, kLastImportCol);
  if (row > kLastImportRow || col > kLastImportCol) return;
  lines_.merges.push_back({row, lastRow, col, lastCol});
}

// Returns a reference, into columns_ or to a static empty string; a later call to column may move
// the runs and invalidate it.
const std::string& OdsSheetLayout::columnCellStyle(std::uint64_t col) const {
  static const std::string kNone;
  for (const auto& run : columns_)
    if (col >= run.first && col - run.first < run.count) return run.cellStyle;
  return kNone;
}

std::optional<std::string> readOdsFrozenPanes(
    ZipEntries& archive, std::map<std::string, std::pair<std::uint64_t, std::uint64_t>>& out) {
  // The settings part is optional; without it the map stays as it was.
  if (!archive.has("settings.xml")) return std::nullopt;
  SettingsHandler handler(out);
  return parseXmlEntry(archive, "settings.xml", handler);
}

std::optional<OdsArea> parseOdsArea(std::string_view address) {
  // Only the first of a list of areas is kept; a quoted sheet name may hold spaces.
  bool quoted = false;
  for (std::size_t i = 0; i < address.size(); ++i) {
    // A doubled quote inside a name toggles twice and so leaves the state correct.
    if (address[i] == '\'') quoted = !quoted;
    if (address[i] == ' ' && !quoted) {
      address = address.substr(0, i);
      break;
    }
  }
  const auto colon = address.find(':');
  OdsArea area;
  std::string sheet;
  std::uint64_t r1 = 0, c1 = 0, r2 = 0, c2 = 0;
  if (!parsePoint(address.substr(0, colon), sheet, r1, c1)) return std::nullopt;
  // A single cell, with no colon, is an area of one.
  r2 = r1;
  c2 = c1;
  if (colon != std::string_view::npos) {
    // The second corner starts with the first one's sheet, so ":.$B$2" inherits it, while naming a
    // different sheet is refused.
    std::string second = sheet;
    if (!parsePoint(address.substr(colon + 1), second, r2, c2) || second != sheet)
      return std::nullopt;
  }
  // Unlike a merge, an area beyond the limits is refused rather than cut, and so is one without a
  // sheet.
  if (sheet.empty() || std::max(r1, r2) > kLastImportRow || std::max(c1, c2) > kLastImportCol)
    return std::nullopt;
  // Corners may come in either order: "$Sheet.B3:.A1" gives rows 0 to 2 and columns 0 to 1.
  return OdsArea{sheet, std::min(r1, r2), std::max(r1, r2), std::min(c1, c2), std::max(c1, c2)};
}

}  // namespace tavro::formats::detail
