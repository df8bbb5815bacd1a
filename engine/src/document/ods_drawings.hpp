// Floating objects and charts of a sheet in OpenDocument form, anchored to their cells:
// pictures (PNG, JPEG, GIF) stored in the package, editable charts as embedded chart objects
// with their snapshot, text boxes, lines and shapes with de-duplicated graphic styles.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "tavro/document/ods_export.hpp"

namespace tavro::model {
struct Sheet;
class WorkbookModel;
}  // namespace tavro::model
namespace tavro::calc {
class CalculationEngine;
}

namespace tavro::document {

// Workbook-wide state: numbering of pictures and chart objects, styles, parts, manifest.
struct OdsDrawingState {
  // Pictures the editor drew, by chart or object id.
  std::unordered_map<std::string, std::string> given;
  std::size_t pictures = 0;
  std::size_t objects = 0;
  std::map<std::string, std::string> graphicStyles;  // properties → "gr" + n
  std::map<std::string, std::string> textStyles;     // properties → "rt" + n
  std::vector<PackagePart> parts;                    // Pictures/… and Object N/…
  std::string manifest;                              // file entries
  bool arrowMarker = false;
  bool dashes = false;
  std::size_t editableCharts = 0, linkedCharts = 0, chartSnapshots = 0;
  [[nodiscard]] std::string automaticStylesXml() const;
};

struct OdsSheetDrawings {
  std::unordered_map<std::uint64_t, std::string> cellContent;  // frames at their anchor cells
  std::vector<std::string> warnings;
};

OdsSheetDrawings odsSheetDrawings(const model::WorkbookModel& workbook,
                                  calc::CalculationEngine& engine, const model::Sheet& sheet,
                                  OdsDrawingState& state);

// styles.xml: the arrow marker and the dash styles the drawings use.
std::string odsDrawingStylesXml(const OdsDrawingState& state);

// Formatted text of a text box read without executing anything: paragraphs of runs with their
// bold, italic, underline and strike-through (exposed for tests).
struct RichRun {
  std::string text;
  bool bold = false, italic = false, underline = false, strike = false;
  bool lineBreak = false;
};
std::vector<std::vector<RichRun>> richParagraphs(std::string_view html);

}  // namespace tavro::document
