// Find and replace over the stored cells of a sheet or of the whole workbook. A cell matches
// when the text occurs in its raw text (formula or stored value) or in its displayed text;
// replacing rewrites the raw text as typed input, so formulas are read again.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tavro/calc/calculation_engine.hpp"
#include "tavro/described.hpp"
#include "tavro/model/workbook_model.hpp"
#include "tavro/outcome.hpp"

namespace tavro::ranges {

enum class LookIn { Both, Formulas, Values };

struct FindOptions {
  std::string text;
  std::string sheet;  // where the search starts (the whole search with wholeWorkbook false)
  bool wholeWorkbook = false;
  bool matchCase = false;
  bool wholeWords = false;  // not preceded or followed by a letter, digit or "_"
  bool wholeCell = false;   // the raw or displayed text is the search text
  LookIn lookIn = LookIn::Both;
  bool byColumns = false;  // column by column instead of row by row
};

struct FoundCell {
  std::string sheet;
  int row = 0;
  int col = 0;
  std::string text;  // the raw text when it matched, else the displayed text
};

struct FindNextRequest {
  FindOptions options;
  int row = 0;  // the current cell on options.sheet; the search starts after it
  int col = 0;
  bool backward = false;
};
struct FindNextResult {
  std::optional<FoundCell> found;
  bool wrapped = false;  // went past the end (or start) to get there
};

struct FindAllRequest {
  FindOptions options;
  int limit = 1000;
};
struct FindAllResult {
  std::vector<FoundCell> matches;
  int total = 0;
  bool truncated = false;
};

struct ReplaceRequest {
  FindOptions options;
  std::string replacement;
  int row = 0;  // replaceOne: the cell on options.sheet
  int col = 0;
};
struct ReplaceOneResult {
  bool replaced = false;
  std::optional<FoundCell> next;
};
struct ReplaceAllResult {
  int cells = 0;
};

inline constexpr std::string_view kFindNeedsText = "Enter text to find.";
inline constexpr std::string_view kReplaceProtected =
    "The worksheet is protected against cell edits.";
inline constexpr long long kMaxReplaceCells = 100000;
inline constexpr std::string_view kReplaceTooMany =
    "Replace All is limited to 100,000 cells per operation.";

Outcome<FindNextResult> findNext(const model::WorkbookModel& model, calc::CalculationEngine& engine,
                                 const FindNextRequest& request);
Outcome<FindAllResult> findAll(const model::WorkbookModel& model, calc::CalculationEngine& engine,
                               const FindAllRequest& request);
Outcome<ReplaceOneResult> replaceOne(model::WorkbookModel& model, calc::CalculationEngine& engine,
                                     const ReplaceRequest& request);
Outcome<ReplaceAllResult> replaceAll(model::WorkbookModel& model, calc::CalculationEngine& engine,
                                     const ReplaceRequest& request);

// The text with every match replaced (same rules as finding); nothing when nothing matched.
std::optional<std::string> replaceInText(std::string_view text, const FindOptions& options,
                                         std::string_view replacement);

}  // namespace tavro::ranges

namespace tavro {

template <>
struct EnumNames<ranges::LookIn> {
  static constexpr std::array names{std::pair{ranges::LookIn::Both, "both"},
                                    std::pair{ranges::LookIn::Formulas, "formulas"},
                                    std::pair{ranges::LookIn::Values, "values"}};
};
template <>
struct Described<ranges::FindOptions> {
  static constexpr auto fields = std::make_tuple(
      field("text", &ranges::FindOptions::text), field("sheet", &ranges::FindOptions::sheet),
      field("wholeWorkbook", &ranges::FindOptions::wholeWorkbook),
      field("matchCase", &ranges::FindOptions::matchCase),
      field("wholeWords", &ranges::FindOptions::wholeWords),
      field("wholeCell", &ranges::FindOptions::wholeCell),
      field("lookIn", &ranges::FindOptions::lookIn),
      field("byColumns", &ranges::FindOptions::byColumns));
};
template <>
struct Described<ranges::FoundCell> {
  static constexpr auto fields = std::make_tuple(
      field("sheet", &ranges::FoundCell::sheet), field("row", &ranges::FoundCell::row),
      field("col", &ranges::FoundCell::col), field("text", &ranges::FoundCell::text));
};
template <>
struct Described<ranges::FindNextRequest> {
  static constexpr auto fields = std::make_tuple(
      field("options", &ranges::FindNextRequest::options),
      field("row", &ranges::FindNextRequest::row), field("col", &ranges::FindNextRequest::col),
      field("backward", &ranges::FindNextRequest::backward));
};
template <>
struct Described<ranges::FindNextResult> {
  static constexpr auto fields =
      std::make_tuple(field("found", &ranges::FindNextResult::found),
                      field("wrapped", &ranges::FindNextResult::wrapped));
};
template <>
struct Described<ranges::FindAllRequest> {
  static constexpr auto fields = std::make_tuple(field("options", &ranges::FindAllRequest::options),
                                                 field("limit", &ranges::FindAllRequest::limit));
};
template <>
struct Described<ranges::FindAllResult> {
  static constexpr auto fields =
      std::make_tuple(field("matches", &ranges::FindAllResult::matches),
                      field("total", &ranges::FindAllResult::total),
                      field("truncated", &ranges::FindAllResult::truncated));
};
template <>
struct Described<ranges::ReplaceRequest> {
  static constexpr auto fields = std::make_tuple(
      field("options", &ranges::ReplaceRequest::options),
      field("replacement", &ranges::ReplaceRequest::replacement),
      field("row", &ranges::ReplaceRequest::row), field("col", &ranges::ReplaceRequest::col));
};
template <>
struct Described<ranges::ReplaceOneResult> {
  static constexpr auto fields =
      std::make_tuple(field("replaced", &ranges::ReplaceOneResult::replaced),
                      field("next", &ranges::ReplaceOneResult::next));
};
template <>
struct Described<ranges::ReplaceAllResult> {
  static constexpr auto fields = std::make_tuple(field("cells", &ranges::ReplaceAllResult::cells));
};

}  // namespace tavro
