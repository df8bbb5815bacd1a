// Automatic cell and number styles of an OpenDocument spreadsheet, one per distinct reduced
// cell style, so that thousands of equally formatted cells share one.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "tavro/model/json_value.hpp"

namespace tavro::document {

class OdsStyles {
 public:
  // The style name for a cell style record ("" when nothing of it is written).
  const std::string& nameFor(const model::JsonObject* style);
  // The number and cell styles, for office:automatic-styles.
  [[nodiscard]] std::string xml() const;

 private:
  std::string numberStyleFor(const model::JsonObject& style);

  std::unordered_map<const model::JsonObject*, std::string> byRecord_;
  std::unordered_map<std::string, std::string> byKey_;
  std::unordered_map<std::string, std::string> numberByKey_;
  std::string cellXml_;
  std::string numberXml_;
  const std::string none_;
};

}  // namespace tavro::document
