// Sheet features beyond cells in OpenDocument form: comments as cell annotations, data
// validation rules, the active filter as a database range, and conditional formats in the
// Calc extension form. Each is written only where a reader understands it the same way; the
// rest is named in the export warnings.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace tavro::model {
struct Sheet;
class WorkbookModel;
}  // namespace tavro::model

namespace tavro::document {

// Conditional styles shared by the workbook ("ConditionalStyle_" + n in styles.xml).
class OdsConditionalStyles {
 public:
  const std::string& nameFor(const std::string& properties);
  [[nodiscard]] std::string xml() const { return xml_; }

 private:
  std::unordered_map<std::string, std::string> names_;
  std::string xml_;
};

struct OdsSheetFeatures {
  // Per cell position (row << 14 | col): its validation name, and content written before its
  // paragraph (an annotation).
  std::unordered_map<std::uint64_t, std::string> validationNames;
  std::unordered_map<std::uint64_t, std::string> cellContent;
  std::string validationsXml;  // table:content-validation elements
  std::string databaseRange;   // one table:database-range, or empty
  std::string conditionalXml;  // calcext:conditional-formats, or empty
  std::vector<std::string> warnings;
};

inline std::uint64_t odsPositionKey(int row, int col) {
  return (static_cast<std::uint64_t>(row) << 14) | static_cast<std::uint64_t>(col);
}

OdsSheetFeatures odsSheetFeatures(const model::WorkbookModel& workbook, const model::Sheet& sheet,
                                  std::size_t sheetNumber, OdsConditionalStyles& styles);

// The filter condition of a criteria record over a range starting at `firstCol` (for tests):
// the table:filter element, or empty when nothing is supported; `skipped` counts the columns
// left out.
std::string odsFilterXml(const model::Sheet& sheet, std::size_t& skipped);

}  // namespace tavro::document
