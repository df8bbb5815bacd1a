/*
 * Imports an XLSX workbook into a WorkbookBuilder. The package relationships lead to the workbook
 * part, whose sheet list and own relationships decide which worksheets are read and how defined
 * names are tied to them. Styles are read before the cells, which need them, while shared strings
 * come last: cells that use one get an empty text and a pending entry, filled in once all the
 * sheets are parsed. A failure at any stage is returned as text and ends the import.
 */
#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <unordered_map>

#include "formula_text.hpp"
#include "readers.hpp"
#include "tavro/formats/spreadsheet_import.hpp"
#include "xlsx_parts.hpp"
#include "xlsx_sheet_layout.hpp"
#include "xlsx_styles.hpp"
#include "xml_stream.hpp"

namespace tavro::formats::detail {
namespace {

using tavro::model::JsonValue;

// Types are compared by their ending, since the transitional and strict forms of the format use
// different URIs that end alike.
constexpr std::string_view kWorksheetType = "/worksheet";
constexpr std::string_view kSharedStringsType = "/sharedStrings";
constexpr std::string_view kStylesType = "/styles";
constexpr std::string_view kThemeType = "/theme";
constexpr std::string_view kOfficeDocumentType = "/officeDocument";
// Days between the 1904 and the 1900 date systems.
constexpr double k1904Offset = 1462;

// A cell that waits for its shared string; sheet is the position in the list of imported
// worksheets.
struct PendingString {
  std::size_t sheet;
  std::uint64_t row, col;
  std::uint32_t index;
};

// The first cell of a shared formula, kept because the other cells of the group are derived from
// its text and their distance to it.
struct SharedMaster {
  std::uint64_t row, col;
  std::string formula;  // converted, with "="
};

// The whole text must be a number in range: "12a", "-1" and an empty text give nullopt.
std::optional<std::uint64_t> parseUnsigned(std::string_view text) {
  std::uint64_t value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

// Parses one worksheet. Elements outside sheetData go to layout_; inside it, startCell resets the
// cell state, characters() gathers text through target_, and finishCell passes the result to the
// builder at the closing tag. The put calls name no sheet, so the sheet has to be begun in the
// builder before the parse starts.
class SheetHandler : public XmlHandler {
 public:
  SheetHandler(WorkbookBuilder& builder, std::size_t sheetIndex,
               const std::vector<ValueHint>& hints, bool date1904,
               std::vector<PendingString>& strings, XlsxCellStyles& styles, double digitPixels)
      : builder_(builder),
        sheetIndex_(sheetIndex),
        hints_(hints),
        date1904_(date1904),
        strings_(strings),
        styles_(styles),
        layout_(digitPixels) {}

  [[nodiscard]] const XlsxSheetLayout& layout() const { return layout_; }

  void startElement(std::string_view name, XmlAttributes attributes) override {
    const auto local = localName(name);
    if (!inSheetData_) {
      inSheetData_ = local == "sheetData";
      if (!inSheetData_) layout_.element(local, attributes);
      return;
    }
    if (local == "c") {
      startCell(attributes);
    } else if (!inCell_) {
      if (local == "row") startRow(attributes);
    } else if (local == "v") {
      // Values and inline strings both collect in value_; type_ decides later how the text is
      // read.
      target_ = &value_;
    } else if (local == "f") {
      hasFormula_ = true;
      formulaKind_ = std::string(attribute(attributes, "t").value_or(""));
      sharedIndex_ = std::string(attribute(attributes, "si").value_or(""));
      arrayRef_ = std::string(attribute(attributes, "ref").value_or(""));
      target_ = &formula_;
    } else if (local == "rPh") {
      ++phonetic_;
    } else if (local == "t" && phonetic_ == 0) {
      target_ = &value_;
    }
  }

  void endElement(std::string_view name) override {
    const auto local = localName(name);
    if (local == "c" && inCell_) {
      inCell_ = false;
      // This callback returns nothing, so an error is passed on through failureText.
      if (auto failure = finishCell()) this->failureText = std::move(failure);
    } else if (local == "rPh") {
      --phonetic_;
    } else if (local == "v" || local == "f" || local == "t") {
      // Formula text is an escaped string of the format like any other ("_x0000_" a NUL).
      if (local == "f" && target_ == &formula_) formula_ = decodeOoxmlText(formula_);
      // Without a target, text between elements, such as line breaks and indentation, is ignored.
      target_ = nullptr;
    } else if (local == "sheetData") {
      inSheetData_ = false;  // merges and the like follow the cells
    }
  }

  void characters(std::string_view text) override {
    if (target_ != nullptr) target_->append(text);
  }

 private:
  void startRow(XmlAttributes attributes) {
    const auto r = attribute(attributes, "r");
    const auto number = r ? parseUnsigned(*r) : std::nullopt;
    // A row without a usable number follows the one before it: after r="5" it gets index 5, the
    // sixth row. Zero is refused because the subtraction would wrap.
    row_ = number && *number > 0 ? *number - 1 : nextRow_;
    nextRow_ = row_ + 1;
    nextCol_ = 0;
    layout_.row(row_, attributes);
  }

  // The cell members are reused, so whatever is not reset here would leak from the previous cell
  // into this one.
  void startCell(XmlAttributes attributes) {
    inCell_ = true;
    target_ = nullptr;
    phonetic_ = 0;
    value_.clear();
    formula_.clear();
    formulaKind_.clear();
    sharedIndex_.clear();
    arrayRef_.clear();
    hasFormula_ = false;
    positionError_ = false;
    // Cell metadata marks the array formulas of newer workbooks, which spill.
    dynamicArray_ = attribute(attributes, "cm").has_value();
    type_ = std::string(attribute(attributes, "t").value_or("n"));
    const auto s = attribute(attributes, "s");
    const auto styleIndex = s ? parseUnsigned(*s) : std::nullopt;
    // A style index outside the list is treated like a missing one: no hint, and format 0.
    hint_ = styleIndex && *styleIndex < hints_.size() ? hints_[*styleIndex] : ValueHint::None;
    format_ = styleIndex && *styleIndex < hints_.size() ? static_cast<std::size_t>(*styleIndex) : 0;
    // The position starts as the place after the previous cell, so a cell without "r" that follows
    // C2 lands in D2.
    cellRow_ = row_;
    cellCol_ = nextCol_;
    if (const auto r = attribute(attributes, "r")) {
      // The error is only noted here, because finishCell lets it pass for a cell without value or
      // formula.
      if (!parseCellName(*r, cellRow_, cellCol_)) positionError_ = true;
    }
    nextCol_ = cellCol_ + 1;
  }

  // Stores the collected value by cell type. Text that does not read completely as a number is
  // kept as text, not refused.
  std::optional<std::string> putValue() {
    if (type_ == "s") {
      const auto index = parseUnsigned(value_);
      if (!index || *index > UINT32_MAX) {
        return std::string("The workbook refers to a shared string it does not contain.");
      }
      // The text is not known yet, so the cell gets an empty string and an entry that readXlsx
      // resolves after the last sheet.
      strings_.push_back(
          PendingString{sheetIndex_, cellRow_, cellCol_, static_cast<std::uint32_t>(*index)});
      return builder_.putValue(cellRow_, cellCol_, JsonValue(""), ValueHint::Text);
    }
    if (type_ == "str" || type_ == "inlineStr") {
      return builder_.putValue(cellRow_, cellCol_, JsonValue(decodeOoxmlText(value_)),
                               ValueHint::Text);
    }
    if (type_ == "b")
      return builder_.putValue(cellRow_, cellCol_, JsonValue(value_ == "1" || value_ == "true"),
                               ValueHint::None);
    if (type_ == "e" || type_ == "d") {
      return builder_.putValue(cellRow_, cellCol_, JsonValue(value_), ValueHint::Text);
    }
    double number = 0;
    // The number must use up the whole text, so "1.5x" is stored as text.
    const auto result = std::from_chars(value_.data(), value_.data() + value_.size(), number);
    if (result.ec != std::errc() || result.ptr != value_.data() + value_.size()) {
      return builder_.putValue(cellRow_, cellCol_, JsonValue(value_), ValueHint::Text);
    }
    // "NaN" and "inf" read as numbers but are none: the error a formula would give them.
    if (!std::isfinite(number)) {
      return builder_.putValue(cellRow_, cellCol_, JsonValue("#NUM!"), ValueHint::Text);
    }
    // A date stored as 0 in a 1904 workbook becomes 1462, the same day in the 1900 system. Plain
    // numbers are not dates and must not be moved.
    if (hint_ == ValueHint::DateTime && date1904_) number += k1904Offset;
    return builder_.putValue(cellRow_, cellCol_, JsonValue(number), hint_);
  }

  // Runs after putValue, so where it returns without placing a formula, the cell keeps its stored
  // value.
  std::optional<std::string> putFormula() {
    if (formulaKind_ == "shared") {
      // The cell that carries the text defines the shared formula; the others of its group have
      // just the index.
      if (!formula_.empty()) {
        std::string converted = xlsxFormula(formula_);
        masters_[sharedIndex_] = SharedMaster{cellRow_, cellCol_, converted};
        return builder_.putFormula(cellRow_, cellCol_, std::move(converted));
      }
      const auto master = masters_.find(sharedIndex_);
      // Without a known master there is no text to derive the formula from.
      if (master == masters_.end()) return std::nullopt;
      // With the master "=A2*2" in C2, the cell C5 is three rows down and gets "=A5*2". The casts
      // come before the subtraction because a cell above or left of the master has a negative
      // distance.
      return builder_.putFormula(
          cellRow_, cellCol_,
          shiftFormula(
              master->second.formula,
              static_cast<std::int64_t>(cellRow_) - static_cast<std::int64_t>(master->second.row),
              static_cast<std::int64_t>(cellCol_) - static_cast<std::int64_t>(master->second.col)));
    }
    if (formula_.empty()) return std::nullopt;  // data tables and cells of an array's body
    if (formulaKind_ == "array") return putArrayFormula();
    return builder_.putFormula(cellRow_, cellCol_, xlsxFormula(formula_));
  }

  // An array formula over ref: the cells of its body hold only the values it computed, which
  // are not imported, so that the formula can place its own. An older workbook's array formula
  // keeps its area in the record ("array": [rows, columns]) and does not spill.
  std::optional<std::string> putArrayFormula() {
    // One cell is the area used when the reference has no colon or fails the checks below.
    std::uint64_t rows = 1, cols = 1;
    const auto colon = arrayRef_.find(':');
    if (colon != std::string::npos) {
      std::uint64_t r1 = 0, c1 = 0, r2 = 0, c2 = 0;
      // The area must start at this very cell and lie within the import limits. Those limits are
      // tested before the product, which keeps the multiplication from overflowing.
      if (parseCellName(std::string_view(arrayRef_).substr(0, colon), r1, c1) &&
          parseCellName(std::string_view(arrayRef_).substr(colon + 1), r2, c2) && r1 == cellRow_ &&
          c1 == cellCol_ && r2 >= r1 && c2 >= c1 && r2 <= kLastImportRow && c2 <= kLastImportCol &&
          (r2 - r1 + 1) * (c2 - c1 + 1) <= kMaxArrayCells) {
        // For A1:B3 the corners are rows 0 and 2 and columns 0 and 1, which gives 3 rows and 2
        // columns.
        rows = r2 - r1 + 1;
        cols = c2 - c1 + 1;
      }
    }
    // Recorded for dynamic arrays as well, since their body cells also hold computed values. A
    // single cell has no body.
    if (rows * cols > 1) arrayBodies_.push_back(ArrayBody{cellRow_, cellCol_, rows, cols});
    auto failure = builder_.putFormula(cellRow_, cellCol_, xlsxFormula(formula_));
    // A dynamic array spills by itself, so no fixed area is written for it.
    if (failure || dynamicArray_) return failure;
    if (auto* record = builder_.cellAt(sheetIndex_, cellRow_, cellCol_)) {
      tavro::model::JsonArray area;
      area.emplace_back(static_cast<double>(rows));
      area.emplace_back(static_cast<double>(cols));
      record->set("array", tavro::model::JsonValue(std::move(area)));
    }
    return std::nullopt;
  }

  // The cell with the formula is excluded from its own body. The check works while cells are still
  // arriving because that cell is the top left one and precedes its body in the file.
  bool insideArrayBody(std::uint64_t row, std::uint64_t col) const {
    for (const ArrayBody& a : arrayBodies_)
      if (row >= a.row && row < a.row + a.rows && col >= a.col && col < a.col + a.cols &&
          !(row == a.row && col == a.col))
        return true;
    return false;
  }

  // Decides what becomes of a completed cell. Value, formula and style are passed on in that
  // order: a formula has to come after the value to replace it, and the style is set on the cell
  // they produced.
  std::optional<std::string> finishCell() {
    const bool hasValue = !value_.empty();
    if (!hasValue && !hasFormula_) {
      // An empty cell matters just for its look, so without a style, or with an unreadable
      // position, it is skipped.
      if (positionError_ || !styles_.styled(format_)) return std::nullopt;
      return builder_.putStyledBlank(cellRow_, cellCol_, styles_.style(format_, ValueHint::None));
    }
    if (positionError_) return std::string("The workbook has a cell with an unreadable position.");
    // A cell inside the area that has a formula of its own is still imported.
    if (!hasFormula_ && !arrayBodies_.empty() && insideArrayBody(cellRow_, cellCol_))
      return std::nullopt;
    if (hasValue) {
      if (auto failure = putValue()) return failure;
    }
    if (hasFormula_) {
      if (auto failure = putFormula()) return failure;
    }
    if (styles_.styled(format_)) {
      // A formula's style never forces text: its value is computed.
      const bool text = type_ == "s" || type_ == "str" || type_ == "inlineStr" || type_ == "e" ||
                        type_ == "d";
      return builder_.setStyle(cellRow_, cellCol_,
                               styles_.style(format_, text ? ValueHint::Text : hint_, hasFormula_));
    }
    return std::nullopt;
  }

  WorkbookBuilder& builder_;
  std::size_t sheetIndex_;
  const std::vector<ValueHint>& hints_;
  bool date1904_;
  std::vector<PendingString>& strings_;
  // Shared by the handlers of all worksheets, as the styles belong to the workbook; readXlsx owns
  // it.
  XlsxCellStyles& styles_;
  XlsxSheetLayout layout_;
  std::size_t format_ = 0;
  // Shared formula indices are numbered per worksheet, and readXlsx creates a new handler for
  // each, so groups of different sheets do not mix.
  std::map<std::string, SharedMaster> masters_;

  std::uint64_t row_ = 0, nextRow_ = 0, nextCol_ = 0;
  std::uint64_t cellRow_ = 0, cellCol_ = 0;
  bool inSheetData_ = false;
  bool inCell_ = false;
  bool hasFormula_ = false;
  bool positionError_ = false;
  int phonetic_ = 0;
  ValueHint hint_ = ValueHint::None;
  std::string type_, value_, formula_, formulaKind_, sharedIndex_, arrayRef_;
  // Points to value_ or formula_ of this same object, or is null while text is ignored. A copied
  // handler would still write into the original.
  std::string* target_ = nullptr;
  bool dynamicArray_ = false;
  struct ArrayBody {
    std::uint64_t row, col, rows, cols;
  };
  // Largest area an array formula may fill, as for one range read.
  static constexpr std::uint64_t kMaxArrayCells = 200000;
  std::vector<ArrayBody> arrayBodies_;
};

// Returns the first match in order of id, or nullptr. The pointer refers into the map, which must
// outlive it.
const XlsxRelationship* relationshipOfType(const std::map<std::string, XlsxRelationship>& rels,
                                           std::string_view type) {
  for (const auto& [id, rel] : rels) {
    if (endsWith(rel.type, type)) return &rel;
  }
  return nullptr;
}

class CommentCounter : public XmlHandler {
 public:
  void startElement(std::string_view name, XmlAttributes) override {
    if (localName(name) == "comment") ++count;
  }
  void endElement(std::string_view) override {}
  std::size_t count = 0;
};

// Counts what hangs off a worksheet that the document does not take: charts and pictures of
// its drawing, pivot tables, tables and comments.
std::optional<std::string> countSheetObjects(ZipEntries& archive, const std::string& part,
                                             WorkbookBuilder& builder) {
  std::map<std::string, XlsxRelationship> rels;
  if (auto failure = readRelationships(archive, part, rels)) return failure;
  for (const auto& [id, rel] : rels) {
    if (endsWith(rel.type, "/pivotTable")) builder.leaveOut("pivotTables");
    if (endsWith(rel.type, "/table")) builder.leaveOut("tables");
    if (endsWith(rel.type, "/comments")) {
      CommentCounter counter;
      if (archive.has(rel.target)) {
        if (auto failure = parseXmlEntry(archive, rel.target, counter)) return failure;
      }
      builder.leaveOut("comments", counter.count);
    }
    // Charts and pictures are not linked from the sheet itself but from its drawing, so that
    // part's relationships are read in turn.
    if (!endsWith(rel.type, "/drawing")) continue;
    std::map<std::string, XlsxRelationship> drawing;
    if (auto failure = readRelationships(archive, rel.target, drawing)) return failure;
    for (const auto& [drawingId, target] : drawing) {
      if (endsWith(target.type, "/chart")) builder.leaveOut("charts");
      if (endsWith(target.type, "/image")) builder.leaveOut("pictures");
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> readXlsx(ZipEntries& archive, WorkbookBuilder& builder) {
  std::map<std::string, XlsxRelationship> rootRels;
  // The empty part name stands for the package, whose relationships name the workbook part.
  if (auto failure = readRelationships(archive, "", rootRels)) return failure;
  const auto* office = relationshipOfType(rootRels, kOfficeDocumentType);
  // The usual location is tried when the package does not name its workbook.
  const std::string workbookPart = office != nullptr ? office->target : "xl/workbook.xml";

  XlsxWorkbook workbook;
  if (auto failure = readWorkbookPart(archive, workbookPart, workbook)) return failure;
  std::map<std::string, XlsxRelationship> rels;
  if (auto failure = readRelationships(archive, workbookPart, rels)) return failure;

  // Chart sheets and dialog sheets hold no cells and are not worksheets.
  std::vector<std::pair<std::string, std::string>> worksheets;
  // Runs parallel to worksheets, so both lists must be extended together.
  std::vector<bool> hiddenSheets;
  for (const auto& sheet : workbook.sheets) {
    const auto rel = rels.find(sheet.relationshipId);
    // An entry whose relationship is unknown has no part to read and is left out.
    if (rel == rels.end()) continue;
    if (!endsWith(rel->second.type, kWorksheetType)) {
      if (endsWith(rel->second.type, "/chartsheet")) builder.leaveOut("charts");
      continue;
    }
    worksheets.emplace_back(sheet.name, rel->second.target);
    hiddenSheets.push_back(sheet.hidden);
  }
  // Checked after the filtering, so a workbook with nothing but chart sheets is refused too.
  if (worksheets.empty() || worksheets.size() > kMaxImportSheets) {
    return std::string(kImportSheetCountMessage);
  }

  // A name standing for one area of a worksheet ('Sheet 1'!$A$1:$B$2) is kept as that area,
  // so that it reads as a range wherever it is used.
  const auto areaOf = [&](std::string_view text, tavro::model::JsonObject& record) -> bool {
    // The last '!' separates sheet and area. For a list such as Data!A1,Data!B2 the text before it
    // matches no ordinary sheet name, so the name is kept as a formula.
    const auto bang = text.rfind('!');
    if (bang == std::string_view::npos || bang == 0) return false;
    std::string sheet;
    std::string_view head = text.substr(0, bang);
    if (head.size() >= 2 && head.front() == '\'' && head.back() == '\'') {
      head = head.substr(1, head.size() - 2);
      for (std::size_t i = 0; i < head.size(); ++i) {
        sheet += head[i];
        // An apostrophe inside a quoted sheet name is doubled, so 'It''s' names the sheet It's.
        if (head[i] == '\'' && i + 1 < head.size() && head[i + 1] == '\'') ++i;
      }
    } else {
      sheet = std::string(head);
    }
    std::string area;
    for (char c : text.substr(bang + 1))
      if (c != '$') area += c;
    const auto colon = area.find(':');
    std::uint64_t r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    // Whole columns such as $A:$A fail here for lack of a row and remain formulas. Without a colon
    // the complete text is one cell, which serves as both corners.
    if (!parseCellName(std::string_view(area).substr(0, colon), r1, c1)) return false;
    r2 = r1;
    c2 = c1;
    if (colon != std::string::npos &&
        !parseCellName(std::string_view(area).substr(colon + 1), r2, c2))
      return false;
    if (std::max(r1, r2) > kLastImportRow || std::max(c1, c2) > kLastImportCol) return false;
    for (std::size_t i = 0; i < worksheets.size(); ++i) {
      if (worksheets[i].first != sheet) continue;
      tavro::model::JsonObject range;
      // The corners may be given in either order. $A$1:$B$2 gives rows 0 to 1 and columns 0 to 1.
      range.set("minRow", tavro::model::JsonValue(double(std::min(r1, r2))));
      range.set("maxRow", tavro::model::JsonValue(double(std::max(r1, r2))));
      range.set("minCol", tavro::model::JsonValue(double(std::min(c1, c2))));
      range.set("maxCol", tavro::model::JsonValue(double(std::max(c1, c2))));
      record.set("range", tavro::model::JsonValue(std::move(range)));
      // Sheet ids count the imported worksheets from 1, so they depend on the order of that list.
      record.set("sheetId", tavro::model::JsonValue("import-" + std::to_string(i + 1)));
      return true;
    }
    return false;
  };

  // Defined names, local ones on the worksheet they belong to; the file's own names (print
  // areas, filter ranges) and names of sheets that are not worksheets are left out.
  for (const auto& n : workbook.names) {
    if (n.name.empty() || n.text.empty() || n.name.rfind("_xlnm.", 0) == 0) continue;
    tavro::model::JsonObject record;
    record.set("name", tavro::model::JsonValue(n.name));
    // The record is changed just before areaOf returns true, so after a false result it still
    // holds nothing but the name.
    const bool area = areaOf(n.text, record);
    if (!area) record.set("formula", tavro::model::JsonValue(xlsxFormula(n.text)));
    if (n.localSheet) {
      if (*n.localSheet >= workbook.sheets.size()) continue;
      // localSheetId counts all sheets of the file, ids just the imported worksheets. With Data, a
      // chart sheet and Totals, index 2 has one worksheet before it and becomes "import-2".
      std::size_t imported = 0;
      bool found = false;
      for (std::size_t i = 0; i < workbook.sheets.size(); ++i) {
        const auto rel = rels.find(workbook.sheets[i].relationshipId);
        const bool worksheet = rel != rels.end() && endsWith(rel->second.type, kWorksheetType);
        if (i == *n.localSheet) {
          found = worksheet;
          break;
        }
        if (worksheet) ++imported;
      }
      if (!found) continue;
      const std::string id = "import-" + std::to_string(imported + 1);
      // An area already carries the sheet it lies on, which may differ from the sheet the name
      // belongs to; that one goes into scopeSheetId.
      if (!area) record.set("sheetId", tavro::model::JsonValue(id));
      record.set("scope", tavro::model::JsonValue("worksheet"));
      record.set("scopeSheetId", tavro::model::JsonValue(id));
    } else {
      if (!area) record.set("sheetId", tavro::model::JsonValue("import-1"));
      record.set("scope", tavro::model::JsonValue("workbook"));
    }
    builder.addDefinedName(std::move(record));
  }

  std::vector<XlsxCellFormat> formats;
  XlsxDefaultFont defaultFont;
  if (const auto* styles = relationshipOfType(rels, kStylesType)) {
    // The theme is read first because readCellFormats takes its colors; without a theme part the
    // defaults apply.
    ThemeColors theme = defaultThemeColors();
    if (const auto* themePart = relationshipOfType(rels, kThemeType)) {
      if (auto failure = readThemeColors(archive, themePart->target, theme)) return failure;
    }
    if (auto failure = readCellFormats(archive, styles->target, theme, formats, defaultFont)) return failure;
  }
  std::vector<ValueHint> hints;
  hints.reserve(formats.size());
  // The hints are copied out before formats is moved into cellStyles. Both keep the same order, so
  // one style index serves for both.
  for (const auto& f : formats) hints.push_back(f.hint);
  XlsxCellStyles cellStyles(std::move(formats));

  std::vector<PendingString> strings;
  for (std::size_t index = 0; index < worksheets.size(); ++index) {
    const auto& [name, part] = worksheets[index];
    if (auto failure = builder.beginSheet(name)) return failure;
    if (!archive.has(part))
      return std::string("The xlsx file is missing the worksheet " + name + ".");
    SheetHandler handler(builder, index, hints, workbook.date1904, strings, cellStyles,
                         defaultFont.digitPixels());
    if (auto failure = parseXmlEntry(archive, part, handler)) return failure;
    // The layout is complete after the parse and no sooner, as elements after the cells add to it.
    handler.layout().writeInto(builder.sheetKeys());
    if (hiddenSheets[index]) builder.sheetKeys().set("hidden", JsonValue(true));
    for (const auto& [kind, count] : handler.layout().leftOut()) builder.leaveOut(kind, count);
    if (auto failure = countSheetObjects(archive, part, builder)) return failure;
  }

  // Shared strings are read last, keeping only those the cells use.
  if (strings.empty()) return std::nullopt;
  std::unordered_map<std::uint32_t, std::string> wanted;
  // Cells often share a string; a repeated index adds no second entry.
  for (const auto& pending : strings) wanted.try_emplace(pending.index);
  std::uint64_t count = 0;
  if (const auto* shared = relationshipOfType(rels, kSharedStringsType)) {
    if (auto failure = readSharedStrings(archive, shared->target, wanted, count)) return failure;
  }
  for (const auto& pending : strings) {
    // Without a shared strings part count is still 0, so the first pending cell ends the import
    // here.
    if (pending.index >= count) {
      return std::string("The workbook refers to a shared string it does not contain.");
    }
    auto* cell = builder.cellAt(pending.sheet, pending.row, pending.col);
    if (cell == nullptr) continue;
    // A formula placed over the cell has replaced its value.
    if (auto* value = cell->find("v")) {
      const std::string& text = wanted[pending.index];
      // Charged once for each cell, not for each distinct string, and before the text is copied
      // into the cell.
      if (auto failure = builder.spend(text.size())) return failure;
      *value = JsonValue(text);
    }
  }
  return std::nullopt;
}

}  // namespace tavro::formats::detail
