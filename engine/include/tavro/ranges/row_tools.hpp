// The Data tab's row tools: deleting empty rows, removing duplicate rows and splitting texts
// into columns. None of them touches data outside the selected range: inside a range the kept
// rows move up and the freed rows at its bottom are cleared; whole sheet rows are deleted only
// when the selection spans whole rows, and then a row counts as empty or duplicate across all
// of its cells.
#pragma once

#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "tavro/calc/calculation_engine.hpp"
#include "tavro/described.hpp"
#include "tavro/model/workbook_model.hpp"
#include "tavro/outcome.hpp"

namespace tavro::ranges {

struct RowToolRequest {
  std::string sheet;
  model::Range range;
};

struct RowToolResult {
  int removed = 0;         // rows deleted or freed
  bool wholeRows = false;  // whole sheet rows were deleted
};

inline constexpr std::string_view kRowToolStructured =
    "The range holds merged cells or a Pivot Table; select whole rows or a range without them.";

Outcome<RowToolResult> deleteEmptyRows(model::WorkbookModel& model, calc::CalculationEngine& engine,
                                       const RowToolRequest& request);
Outcome<RowToolResult> removeDuplicateRows(model::WorkbookModel& model,
                                           calc::CalculationEngine& engine,
                                           const RowToolRequest& request);

// Text to Columns: the texts of the range's first column split at the delimiter (empty: a
// comma); with mergeDelimiters a run of delimiters is one.
struct TextToColumnsRequest {
  std::string sheet;
  model::Range range;
  std::string delimiter;
  bool mergeDelimiters = false;
};

struct TextToColumnsResult {
  int rows = 0;   // rows split
  int parts = 0;  // the most parts of one row
};

struct TextSplitPreview {
  std::vector<std::vector<std::string>> rows;  // the first six texts, split
};

inline constexpr std::string_view kSplitNeedsText = "Select text cells for Text to Columns.";
inline constexpr std::string_view kSplitOutside = "Text to Columns exceeds the sheet limits.";
inline constexpr std::string_view kSplitOverwrite =
    "Text to Columns would overwrite existing data or a structured range.";

std::vector<std::string> splitTextParts(std::string_view text, std::string_view delimiter,
                                        bool mergeDelimiters);
Outcome<TextSplitPreview> previewTextToColumns(const model::WorkbookModel& model,
                                               const TextToColumnsRequest& request);
Outcome<TextToColumnsResult> textToColumns(model::WorkbookModel& model,
                                           calc::CalculationEngine& engine,
                                           const TextToColumnsRequest& request);

}  // namespace tavro::ranges

namespace tavro {

template <>
struct Described<ranges::RowToolRequest> {
  static constexpr auto fields = std::make_tuple(field("sheet", &ranges::RowToolRequest::sheet),
                                                 field("range", &ranges::RowToolRequest::range));
};

template <>
struct Described<ranges::RowToolResult> {
  static constexpr auto fields =
      std::make_tuple(field("removed", &ranges::RowToolResult::removed),
                      field("wholeRows", &ranges::RowToolResult::wholeRows));
};

template <>
struct Described<ranges::TextToColumnsRequest> {
  using R = ranges::TextToColumnsRequest;
  static constexpr auto fields = std::make_tuple(
      field("sheet", &R::sheet), field("range", &R::range), field("delimiter", &R::delimiter),
      field("mergeDelimiters", &R::mergeDelimiters));
};

template <>
struct Described<ranges::TextToColumnsResult> {
  static constexpr auto fields =
      std::make_tuple(field("rows", &ranges::TextToColumnsResult::rows),
                      field("parts", &ranges::TextToColumnsResult::parts));
};

template <>
struct Described<ranges::TextSplitPreview> {
  static constexpr auto fields = std::make_tuple(field("rows", &ranges::TextSplitPreview::rows));
};

}  // namespace tavro
