#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "formula_text.hpp"
#include "iso_time.hpp"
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

bool is(std::string_view name, std::string_view ns, std::string_view local) {
  return name.size() == ns.size() + local.size() && name.substr(0, ns.size()) == ns &&
         name.substr(ns.size()) == local;
}

std::optional<std::string_view> odfAttribute(XmlAttributes attributes, std::string_view ns,
                                             std::string_view local) {
  for (auto at = attributes; at != nullptr && *at != nullptr; at += 2) {
    if (is(at[0], ns, local)) return std::string_view(at[1]);
  }
  return std::nullopt;
}

std::uint64_t repeatCount(XmlAttributes attributes, std::string_view local) {
  const auto text = odfAttribute(attributes, kTable, local);
  if (!text) return 1;
  std::uint64_t count = 0;
  const auto result = std::from_chars(text->data(), text->data() + text->size(), count);
  return result.ec == std::errc() && count > 0 ? count : 1;
}

std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b) {
  return b > UINT64_MAX - a ? UINT64_MAX : a + b;
}

struct CellContent {
  bool hasValue = false;
  JsonValue value;
  ValueHint hint = ValueHint::None;
  std::string formula;  // converted; empty when none
};

// A run of equal cells in one row: columns [col, col + count).
struct CellRun {
  std::uint64_t col;
  std::uint64_t count;
  CellContent content;
};

class ContentHandler : public XmlHandler {
 public:
  explicit ContentHandler(WorkbookBuilder& builder) : builder_(builder) {}

  void startElement(std::string_view name, XmlAttributes attributes) override {
    if (annotationDepth_ > 0) {
      ++annotationDepth_;
      return;
    }
    if (is(name, kTable, "table")) {
      if (++tableDepth_ == 1) startTable(attributes);
      return;
    }
    if (tableDepth_ != 1) return;  // tables nested in cells are not read
    if (is(name, kTable, "table-row")) {
      rowRepeat_ = repeatCount(attributes, "number-rows-repeated");
      runs_.clear();
      col_ = 0;
    } else if (is(name, kTable, "table-cell") || is(name, kTable, "covered-table-cell")) {
      startCell(attributes);
    } else if (!inCell_) {
      return;
    } else if (is(name, kOffice, "annotation")) {
      annotationDepth_ = 1;  // comments are not cell text
    } else if (is(name, kText, "p") || is(name, kText, "h")) {
      if (paragraphs_++ > 0) text_.push_back('\n');
    } else if (is(name, kText, "s")) {
      const auto count = odfAttribute(attributes, kText, "c");
      std::size_t spaces = 1;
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
    if (is(name, kTable, "table")) {
      --tableDepth_;
      return;
    }
    if (tableDepth_ != 1) return;
    if (is(name, kTable, "table-cell") || is(name, kTable, "covered-table-cell")) {
      finishCell();
    } else if (is(name, kTable, "table-row")) {
      if (auto failure = emitRows()) this->failureText = std::move(failure);
      row_ = saturatingAdd(row_, rowRepeat_);
    }
  }

  void characters(std::string_view text) override {
    if (inCell_ && annotationDepth_ == 0 && paragraphs_ > 0) text_.append(text);
  }

 private:
  void startTable(XmlAttributes attributes) {
    if (auto failure = builder_.beginSheet(
            std::string(odfAttribute(attributes, kTable, "name").value_or("")))) {
      this->failureText = std::move(failure);
    }
    row_ = 0;
  }

  void startCell(XmlAttributes attributes) {
    inCell_ = true;
    paragraphs_ = 0;
    text_.clear();
    cellRepeat_ = repeatCount(attributes, "number-columns-repeated");
    cell_ = CellContent{};
    valueType_ = std::string(odfAttribute(attributes, kOffice, "value-type").value_or(""));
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

  void finishCell() {
    inCell_ = false;
    // Strings, errors and untyped cells with text take the cell's text.
    if (!cell_.hasValue && (valueType_ == "string" || valueType_ == "error" ||
                            (valueType_.empty() && !text_.empty()))) {
      if (!text_.empty()) set(JsonValue(text_), ValueHint::Text);
    }
    if (cell_.hasValue || !cell_.formula.empty()) {
      CellRun run{col_, cellRepeat_, std::move(cell_)};
      // The row's first copy goes in at once, so the limits stop an oversized row before it is
      // buffered; only rows that repeat keep their cells for the other copies.
      if (auto failure = emit(row_, run)) {
        failureText = std::move(failure);
      } else if (rowRepeat_ > 1) {
        runs_.push_back(std::move(run));
      }
    }
    col_ = saturatingAdd(col_, cellRepeat_);
  }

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
    }
    return std::nullopt;
  }

  // The remaining copies of a repeated row; each put checks the limits, so a repeat count in
  // the millions ends at the first refusal.
  std::optional<std::string> emitRows() {
    for (std::uint64_t r = 1; r < rowRepeat_ && !runs_.empty(); ++r) {
      for (const CellRun& run : runs_) {
        if (auto failure = emit(saturatingAdd(row_, r), run)) return failure;
      }
    }
    return std::nullopt;
  }

  WorkbookBuilder& builder_;
  int tableDepth_ = 0;
  int annotationDepth_ = 0;
  std::uint64_t row_ = 0, rowRepeat_ = 1, col_ = 0, cellRepeat_ = 1;
  std::vector<CellRun> runs_;
  bool inCell_ = false;
  int paragraphs_ = 0;
  std::string text_;
  std::string valueType_;
  CellContent cell_;
};

}  // namespace

std::optional<std::string> readOds(ZipEntries& archive, WorkbookBuilder& builder) {
  ContentHandler handler(builder);
  return parseXmlEntry(archive, "content.xml", handler);
}

}  // namespace tavro::formats::detail
