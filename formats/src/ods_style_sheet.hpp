// OpenDocument styles as the model's style records: cell styles (with their parents and data
// styles), column widths, row heights and table visibility, read from the styles part and
// the automatic styles of the content part.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "number_format_map.hpp"
#include "tavro/model/json_value.hpp"
#include "workbook_builder.hpp"
#include "xml_stream.hpp"

namespace tavro::formats::detail {

// "1.8in", "4.57cm", "12pt" to pixels at 96 dots per inch; nothing for other texts.
std::optional<double> odfLengthPixels(std::string_view text);

class OdsStyleSheet {
 public:
  // Feeds the elements of the styles part and of the content part's automatic styles and
  // font declarations.
  void startElement(std::string_view name, XmlAttributes attributes);
  void endElement(std::string_view name);
  void characters(std::string_view text);

  // The style record of a cell style, with its parents' keys and its data style; shared by
  // every cell of that style. Null for the default look.
  const tavro::model::JsonValue& cellStyle(const std::string& name);
  [[nodiscard]] ValueHint hintOf(const std::string& name) const;
  [[nodiscard]] std::optional<double> columnWidth(const std::string& name) const;
  // A row height set by hand, or a fitted one taller than the default.
  [[nodiscard]] std::optional<double> rowHeight(const std::string& name) const;
  [[nodiscard]] bool tableHidden(const std::string& name) const;

 private:
  struct Style {
    std::string parent;
    std::string dataStyle;
    tavro::model::JsonObject keys;
  };
  struct DataStyle {
    MappedFormat format;
    ValueHint hint = ValueHint::None;
    bool hours = false, dayName = false, monthName = false, symbolSeen = false, numberSeen = false;
  };
  void cellProperties(std::string_view local, XmlAttributes a, tavro::model::JsonObject& keys);

  std::map<std::string, Style> cells_;
  std::map<std::string, DataStyle> data_;
  std::map<std::string, std::string> fontFamilies_;  // font face name to family
  std::map<std::string, double> columns_, rows_;
  std::map<std::string, bool> tables_;
  std::map<std::string, tavro::model::JsonValue> resolved_;
  // The element being read.
  std::string family_, current_, dataName_;
  bool inDefault_ = false;
  bool inSymbol_ = false;
};

}  // namespace tavro::formats::detail
