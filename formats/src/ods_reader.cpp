/*
 * Reads an OpenDocument spreadsheet archive into a workbook builder. readOds loads the named
 * styles, then the frozen panes, then streams content.xml, because cells and table ends look up
 * what the earlier steps collected. While streaming, automatic styles go to the style sheet, and
 * rows and cells move a position (row_, col_) forward by their repeat counts. A cell is gathered
 * between its start and end tags and written when it closes; further copies of a repeated row are
 * written when the row closes. Named ranges wait until the content is read, since they refer to
 * tables by name.
 */
#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <vector>

#include "formula_text.hpp"
#include "iso_time.hpp"
#include "number_format_map.hpp"
#include "ods_layout.hpp"
#include "odf_names.hpp"
#include "ods_style_sheet.hpp"
#include "readers.hpp"
#include "xml_stream.hpp"

namespace tavro::formats::detail {
namespace {

using tavro::model::JsonValue;

// Namespace URIs as the parser joins them to local names.
constexpr std::string_view kOffice = "urn:oasis:names:tc:opendocument:xmlns:office:1.0|";
constexpr std::string_view kTable = "urn:oasis:names:tc:opendocument:xmlns:table:1.0|";
constexpr std::string_view kText = "urn:oasis:names:tc:opendocument:xmlns:text:1.0|";
constexpr std::string_view kCalcext =
    "urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0|";
constexpr std::string_view kDraw = "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0|";
// Formatted empty cells are kept only in runs this short: files repeat a formatted blank over
// whole rows and columns, which would be a million cells.
constexpr std::uint64_t kMaxStyledBlankRun = 64;

bool is(std::string_view name, std::string_view ns, std::string_view local) {
  return odfIs(name, ns, local);
}

// Reads a count that is 1 unless the attribute says otherwise; merge spans use it too. A missing,
// zero, negative, unreadable or overflowing number gives 1, so the position moves on by at least
// one. Characters after the digits are ignored: "3x" gives 3.
std::uint64_t repeatCount(XmlAttributes attributes, std::string_view local) {
  const auto text = odfAttribute(attributes, kTable, local);
  if (!text) return 1;
  std::uint64_t count = 0;
  const auto result = std::from_chars(text->data(), text->data() + text->size(), count);
  return result.ec == std::errc() && count > 0 ? count : 1;
}

// Adds without wrapping round, as repeat counts come from the file and can be huge. The test
// subtracts because a + b could itself overflow: with a two below the maximum and b = 5 the result
// is the maximum, not 2.
std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b) {
  return b > UINT64_MAX - a ? UINT64_MAX : a + b;
}

// What a cell carries apart from its position. Value, formula and style are independent: a formula
// cell can have its stored result as value too, and a cell with a style alone is a formatted
// blank.
struct CellContent {
  bool hasValue = false;
  JsonValue value;
  ValueHint hint = ValueHint::None;
  std::string formula;  // converted; empty when none
  std::string style;    // the cell style's name; empty for the default
};

// A run of equal cells in one row: columns [col, col + count).
struct CellRun {
  // Zero-based, as col_ starts each row at 0.
  std::uint64_t col;
  std::uint64_t count;
  CellContent content;
};

// Keeps references to the builder, the style sheet and the frozen panes, so these must outlive it.
// Its state is reset at different levels: the layout and row_ per table, runs_ and col_ per row,
// text_ and cell_ per cell. The variants, table names and pending ranges last for the whole
// document.
class ContentHandler : public XmlHandler {
 public:
  ContentHandler(WorkbookBuilder& builder, OdsStyleSheet& styles,
                 const std::map<std::string, std::pair<std::uint64_t, std::uint64_t>>& frozen)
      : builder_(builder), styles_(styles), frozen_(frozen) {}

  // The tests go from the outermost context inwards: comment, styles, workbook level, table, row,
  // cell. Each context that swallows its content returns early, and endElement tests them in the
  // same order so that the depths stay in step.
  void startElement(std::string_view name, XmlAttributes attributes) override {
    if (annotationDepth_ > 0) {
      ++annotationDepth_;
      return;
    }
    // The two container tags only switch the routing; their children are what the style sheet
    // receives.
    if (is(name, kOffice, "automatic-styles") || is(name, kOffice, "font-face-decls")) {
      inStyles_ = true;
      return;
    }
    if (inStyles_) {
      styles_.startElement(name, attributes);
      return;
    }
    // A range declared inside a table is passed over here, which is why addNames can give each
    // record the workbook scope.
    if (tableDepth_ == 0 && is(name, kTable, "named-range")) {
      namedRange(attributes);
      return;
    }
    // Runs before the depth test below, so that things declared outside the tables or inside a
    // nested one are reported too.
    countLeftOut(name);
    if (is(name, kTable, "table")) {
      // Depth 1 is a sheet. A deeper table just raises the count, so that its end tag does not
      // close the sheet around it.
      if (++tableDepth_ == 1) startTable(attributes);
      return;
    }
    if (tableDepth_ != 1) return;  // tables nested in cells are not read
    if (is(name, kTable, "table-column")) {
      // Columns have to be recorded before the cells under them, since startCell asks the layout
      // for a column's default cell style.
      layout_.column(attributes, styles_);
    } else if (is(name, kTable, "table-row")) {
      // The repeat must be known before a cell of the row closes: finishCell uses it to judge
      // blanks and to decide whether to keep runs. Runs left from the previous row are dropped, or
      // they would be copied into this one.
      rowRepeat_ = repeatCount(attributes, "number-rows-repeated");
      runs_.clear();
      col_ = 0;
      layout_.row(row_, rowRepeat_, attributes, styles_);
    } else if (is(name, kTable, "table-cell") || is(name, kTable, "covered-table-cell")) {
      startCell(attributes);
      // A cell under a merge shows the merge's first cell, style and all.
      if (is(name, kTable, "covered-table-cell")) cell_.style.clear();
    } else if (!inCell_) {
      return;
    } else if (is(name, kOffice, "annotation")) {
      // Counts the annotation's own tag. Each start tag inside adds one and each end tag takes one
      // off, so the depth is back at 0 just when the annotation closes.
      annotationDepth_ = 1;  // comments are not cell text
    } else if (is(name, kText, "p") || is(name, kText, "h")) {
      // The line break goes between paragraphs, not before the first one.
      if (paragraphs_++ > 0) text_.push_back('\n');
    } else if (is(name, kText, "s")) {
      const auto count = odfAttribute(attributes, kText, "c");
      std::size_t spaces = 1;
      // When the count cannot be read, spaces keeps its 1. The cap below keeps one element with a
      // huge count from filling memory.
      if (count) std::from_chars(count->data(), count->data() + count->size(), spaces);
      text_.append(std::min<std::size_t>(spaces, 1024), ' ');
    } else if (is(name, kText, "tab")) {
      text_.push_back('\t');
    } else if (is(name, kText, "line-break")) {
      text_.push_back('\n');
    }
  }

  void endElement(std::string_view name) override {
    if (annotationDepth_ > 0) {
      --annotationDepth_;
      return;
    }
    if (is(name, kOffice, "automatic-styles") || is(name, kOffice, "font-face-decls")) {
      inStyles_ = false;
      return;
    }
    if (inStyles_) {
      styles_.endElement(name);
      return;
    }
    if (is(name, kTable, "table")) {
      if (--tableDepth_ == 0) finishTable();
      return;
    }
    if (tableDepth_ != 1) return;
    if (is(name, kTable, "table-cell") || is(name, kTable, "covered-table-cell")) {
      finishCell();
    } else if (is(name, kTable, "table-row")) {
      // The copies are placed relative to row_, so they go out before it moves past the repeated
      // block. With row_ = 5 and a repeat of 3, finishCell has filled row 5, emitRows fills 6 and
      // 7, and the next row starts at 8.
      if (auto failure = emitRows()) this->failureText = std::move(failure);
      row_ = saturatingAdd(row_, rowRepeat_);
    }
  }

  void characters(std::string_view text) override {
    if (inStyles_) styles_.characters(text);
    // Text before the first paragraph, such as white space between tags, is ignored.
    if (inCell_ && annotationDepth_ == 0 && paragraphs_ > 0) text_.append(text);
  }

 private:
  void startTable(XmlAttributes attributes) {
    tableName_ = std::string(odfAttribute(attributes, kTable, "name").value_or(""));
    if (auto failure = builder_.beginSheet(tableName_)) {
      this->failureText = std::move(failure);
      return;
    }
    // Added after the builder has accepted the sheet, because addNames turns positions in this
    // list into sheet ids.
    tableNames_.push_back(tableName_);
    tableHidden_ =
        styles_.tableHidden(std::string(odfAttribute(attributes, kTable, "style-name").value_or("")));
    // A fresh layout, or the columns and merges of the previous table would carry over.
    layout_ = OdsSheetLayout{};
    row_ = 0;
  }

  void finishTable() {
    if (builder_.sheetCount() == 0) return;
    // Looked up by table name; the pair holds rows first, then columns.
    if (const auto f = frozen_.find(tableName_); f != frozen_.end()) {
      layout_.lines().freezeRows = f->second.first;
      layout_.lines().freezeCols = f->second.second;
    }
    layout_.lines().writeInto(builder_.sheetKeys());
    if (tableHidden_) builder_.sheetKeys().set("hidden", JsonValue(true));
  }

  // Keeps the range for addNames. One without a name or address, or with an address that cannot be
  // parsed, is dropped, and after 1000 kept ranges the rest are ignored.
  void namedRange(XmlAttributes attributes) {
    const auto name = odfAttribute(attributes, kTable, "name");
    const auto address = odfAttribute(attributes, kTable, "cell-range-address");
    if (!name || name->empty() || !address || names_ >= 1000) return;
    const auto area = parseOdsArea(*address);
    if (!area) return;
    pendingNames_.push_back({std::string(*name), *area});
    ++names_;
  }

  void countLeftOut(std::string_view name) {
    if (is(name, kDraw, "object") || is(name, kDraw, "object-ole")) builder_.leaveOut("charts");
    if (is(name, kDraw, "image")) builder_.leaveOut("pictures");
    if (is(name, kOffice, "annotation")) builder_.leaveOut("comments");
    if (is(name, kTable, "data-pilot-table")) builder_.leaveOut("pivotTables");
    if (is(name, kTable, "content-validation")) builder_.leaveOut("dataValidations");
    if (is(name, kCalcext, "conditional-format")) builder_.leaveOut("conditionalFormats");
  }

 public:
  // Named ranges come after the tables; each is kept on the sheet it names.
  void addNames() {
    for (const auto& [name, area] : pendingNames_) {
      // The first table wins when two share a name; a range on an unknown sheet is skipped.
      const auto at = std::find(tableNames_.begin(), tableNames_.end(), area.sheet);
      if (at == tableNames_.end()) continue;
      tavro::model::JsonObject record;
      record.set("name", JsonValue(name));
      tavro::model::JsonObject range;
      range.set("minRow", JsonValue(static_cast<double>(area.minRow)));
      range.set("maxRow", JsonValue(static_cast<double>(area.maxRow)));
      range.set("minCol", JsonValue(static_cast<double>(area.minCol)));
      range.set("maxCol", JsonValue(static_cast<double>(area.maxCol)));
      record.set("range", JsonValue(std::move(range)));
      // Ids count from 1: a range on the third table gets "import-3".
      record.set("sheetId", JsonValue("import-" + std::to_string(at - tableNames_.begin() + 1)));
      record.set("scope", JsonValue("workbook"));
      builder_.addDefinedName(std::move(record));
    }
  }

 private:

  // Resets the cell state and takes what the attributes give. Values held as paragraph text are
  // not known yet, so finishCell fills them in.
  void startCell(XmlAttributes attributes) {
    inCell_ = true;
    paragraphs_ = 0;
    text_.clear();
    cellRepeat_ = repeatCount(attributes, "number-columns-repeated");
    cell_ = CellContent{};
    cell_.style = std::string(odfAttribute(attributes, kTable, "style-name").value_or(""));
    // The cell's own style goes before its column's. "Default" counts as no style, since cellStyle
    // keeps just the differences from it.
    if (cell_.style.empty()) cell_.style = layout_.columnCellStyle(col_);
    if (cell_.style == "Default") cell_.style.clear();
    const std::uint64_t spanRows = repeatCount(attributes, "number-rows-spanned");
    const std::uint64_t spanCols = repeatCount(attributes, "number-columns-spanned");
    if (spanRows > 1 || spanCols > 1) layout_.merge(row_, col_, spanRows, spanCols);
    valueType_ = std::string(odfAttribute(attributes, kOffice, "value-type").value_or(""));
    // The error mark wins over the plain value type, so the cell shows its error text, taken from
    // the paragraphs in finishCell.
    const bool error = odfAttribute(attributes, kCalcext, "value-type") == "error";
    if (const auto formula = odfAttribute(attributes, kTable, "formula")) {
      cell_.formula = odsFormula(*formula);
    }
    if (error) {
      valueType_ = "error";
    } else if (valueType_ == "float" || valueType_ == "percentage" || valueType_ == "currency") {
      number(odfAttribute(attributes, kOffice, "value").value_or(""));
    } else if (valueType_ == "date") {
      const auto text = odfAttribute(attributes, kOffice, "date-value").value_or("");
      timeValue(text, isoDateSerial(text), ValueHint::DateTime);
    } else if (valueType_ == "time") {
      const auto text = odfAttribute(attributes, kOffice, "time-value").value_or("");
      timeValue(text, isoDurationDays(text), ValueHint::Time);
    } else if (valueType_ == "boolean") {
      const auto text = odfAttribute(attributes, kOffice, "boolean-value").value_or("");
      set(JsonValue(text == "true" || text == "1"), ValueHint::None);
    } else if (valueType_ == "string") {
      // The attribute goes before the paragraphs: once set has run, finishCell leaves the value
      // alone, even an empty one.
      if (const auto text = odfAttribute(attributes, kOffice, "string-value")) {
        set(JsonValue(*text), ValueHint::Text);
        valueType_ = "given";
      }
    }
  }

  void set(JsonValue value, ValueHint hint) {
    cell_.hasValue = true;
    cell_.value = std::move(value);
    cell_.hint = hint;
  }

  // The whole text must be a number: "12" gives 12, while "12abc" and the overflowing "1e999" are
  // kept as text. An empty text sets no value.
  void number(std::string_view text) {
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec == std::errc() && result.ptr == text.data() + text.size()) {
      // "NaN" and "inf" read as numbers but are none: the error a formula would give them.
      if (std::isfinite(value))
        set(JsonValue(value), ValueHint::None);
      else
        set(JsonValue("#NUM!"), ValueHint::Text);
    } else if (!text.empty()) {
      set(JsonValue(text), ValueHint::Text);
    }
  }

  void timeValue(std::string_view text, std::optional<double> serial, ValueHint hint) {
    if (serial) {
      set(JsonValue(*serial), hint);
    } else if (!text.empty()) {
      set(JsonValue(text), ValueHint::Text);  // kept as written when it cannot be read
    }
  }

  // Completes the cell, writes it for the row's first copy and moves col_ on.
  void finishCell() {
    inCell_ = false;
    // Strings, errors and untyped cells with text take the cell's text.
    if (!cell_.hasValue && (valueType_ == "string" || valueType_ == "error" ||
                            (valueType_.empty() && !text_.empty()))) {
      if (!text_.empty()) set(JsonValue(text_), ValueHint::Text);
    }
    // A blank is worth keeping only if its style differs from the default look, which cellStyle
    // reports as an object.
    const bool styledBlank = !cell_.style.empty() && styles_.cellStyle(cell_.style).isObject() &&
                             cellRepeat_ <= kMaxStyledBlankRun && rowRepeat_ <= kMaxStyledBlankRun;
    if (cell_.hasValue || !cell_.formula.empty() || styledBlank) {
      // cell_ is moved from here; startCell assigns a new one before it is used again.
      CellRun run{col_, cellRepeat_, std::move(cell_)};
      // The row's first copy goes in at once, so the limits stop an oversized row before it is
      // buffered; only rows that repeat keep their cells for the other copies.
      if (auto failure = emit(row_, run)) {
        failureText = std::move(failure);
      } else if (rowRepeat_ > 1) {
        runs_.push_back(std::move(run));
      }
    }
    // Moves on for skipped cells too, or later cells would shift left: a blank run of 5 at column
    // 2 puts the next cell at 7.
    col_ = saturatingAdd(col_, cellRepeat_);
  }

  // Writes one run into one row and stops at the first refusal, which is handed back as the
  // failure text.
  std::optional<std::string> emit(std::uint64_t row, const CellRun& run) {
    for (std::uint64_t k = 0; k < run.count; ++k) {
      const std::uint64_t col = saturatingAdd(run.col, k);
      if (run.content.hasValue) {
        if (auto failure = builder_.putValue(row, col, run.content.value, run.content.hint)) {
          return failure;
        }
      }
      if (!run.content.formula.empty()) {
        if (auto failure = builder_.putFormula(row, col, run.content.formula)) return failure;
      }
      if (!run.content.style.empty()) {
        if (auto failure = putStyle(row, col, run.content)) return failure;
      }
    }
    return std::nullopt;
  }

  // Sets the style adapted to the cell's kind of value. A blank has nothing to adapt to and gets
  // the plain record.
  std::optional<std::string> putStyle(std::uint64_t row, std::uint64_t col, const CellContent& c) {
    const JsonValue& base = styles_.cellStyle(c.style);
    if (!base.isObject()) return std::nullopt;
    if (!c.hasValue && c.formula.empty()) return builder_.putStyledBlank(row, col, base);
    const bool formula = !c.formula.empty();
    const ValueHint hint = c.hint;
    // The result depends on style, hint and formula flag, so all three form the key. The separator
    // keeps a style name ending in a digit apart from the hint number after it.
    const std::string key = c.style + '\x01' + std::to_string(static_cast<int>(hint)) + (formula ? "f" : "");
    auto made = variants_.find(key);
    if (made == variants_.end())
      made = variants_.emplace(key, JsonValue(styleForValue(base.asObject(), hint, formula))).first;
    return builder_.setStyle(row, col, made->second);
  }

  // The remaining copies of a repeated row; each put checks the limits, so a repeat count in
  // the millions ends at the first refusal.
  std::optional<std::string> emitRows() {
    // Starts at 1 because finishCell wrote copy 0. With no runs the loop ends at once, so a blank
    // row repeated a million times costs nothing.
    for (std::uint64_t r = 1; r < rowRepeat_ && !runs_.empty(); ++r) {
      for (const CellRun& run : runs_) {
        if (auto failure = emit(saturatingAdd(row_, r), run)) return failure;
      }
    }
    return std::nullopt;
  }

  WorkbookBuilder& builder_;
  OdsStyleSheet& styles_;
  const std::map<std::string, std::pair<std::uint64_t, std::uint64_t>>& frozen_;
  OdsSheetLayout layout_;
  // Adapted style records by the key built in putStyle, so that cells alike in style and kind
  // share one.
  std::map<std::string, JsonValue> variants_;
  std::vector<std::pair<std::string, OdsArea>> pendingNames_;
  std::vector<std::string> tableNames_;
  std::string tableName_;
  bool tableHidden_ = false;
  bool inStyles_ = false;
  std::size_t names_ = 0;
  int tableDepth_ = 0;
  int annotationDepth_ = 0;
  std::uint64_t row_ = 0, rowRepeat_ = 1, col_ = 0, cellRepeat_ = 1;
  // Cells of the current row, filled only when the row repeats.
  std::vector<CellRun> runs_;
  bool inCell_ = false;
  // Paragraphs seen in the current cell; 0 also means that text is not collected yet.
  int paragraphs_ = 0;
  std::string text_;
  // Decides in finishCell whether the paragraphs may become the value; a number cell without a
  // value attribute stays empty.
  std::string valueType_;
  CellContent cell_;
};

// The styles part's named styles and data styles, which the content's styles build on.
class StylesPartHandler : public XmlHandler {
 public:
  explicit StylesPartHandler(OdsStyleSheet& styles) : styles_(styles) {}
  void startElement(std::string_view name, XmlAttributes attributes) override {
    if (is(name, kOffice, "master-styles")) {
      done = true;  // page layouts follow
      return;
    }
    styles_.startElement(name, attributes);
  }
  void endElement(std::string_view name) override { styles_.endElement(name); }
  void characters(std::string_view text) override { styles_.characters(text); }

 private:
  OdsStyleSheet& styles_;
};

}  // namespace

// Returns the first failure text, or nothing on success. The styles part may be absent, but is
// read before the content because automatic styles there name its styles as parents.
std::optional<std::string> readOds(ZipEntries& archive, WorkbookBuilder& builder) {
  OdsStyleSheet styles;
  if (archive.has("styles.xml")) {
    StylesPartHandler handler(styles);
    if (auto failure = parseXmlEntry(archive, "styles.xml", handler)) return failure;
  }
  std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> frozen;
  if (auto failure = readOdsFrozenPanes(archive, frozen)) return failure;
  ContentHandler handler(builder, styles, frozen);
  if (auto failure = parseXmlEntry(archive, "content.xml", handler)) return failure;
  handler.addNames();
  return std::nullopt;
}

}  // namespace tavro::formats::detail
