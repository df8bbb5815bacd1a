// Copying a block of cells out and pasting it back in: the block record is what the editor
// keeps as its own clipboard, so a paste can shift formulas and keep formatting and merges.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "tavro/boundary/json_codec.hpp"
#include "tavro/calc/calculation_engine.hpp"
#include "tavro/described.hpp"
#include "tavro/model/workbook_model.hpp"
#include "tavro/outcome.hpp"

namespace tavro::ranges {

inline constexpr long long kMaxCopyCells = 100000;
inline constexpr long long kMaxPasteCells = 100000;
inline constexpr std::string_view kCopyLimit =
    "Copy is limited to 100,000 used cells per operation.";
inline constexpr std::string_view kCopySplitsMerge =
    "Selection must contain complete merged cells before copying.";
inline constexpr std::string_view kPasteLimit = "Paste is limited to 100,000 cells per operation.";
inline constexpr std::string_view kPasteOutsideSheet = "Paste range exceeds worksheet limits.";
inline constexpr std::string_view kPasteMeetsMerge = "Paste intersects a merged cell.";
inline constexpr std::string_view kPasteMeetsExistingMerge =
    "Paste intersects an existing merged cell.";
inline constexpr std::string_view kPasteMeetsPivot = "Paste intersects a Pivot Table.";
inline constexpr std::string_view kPasteMeetsSpill =
    "Edit the source formula before changing part of a spilled range.";
inline constexpr std::string_view kSheetProtected =
    "The worksheet is protected against cell edits.";
inline constexpr std::string_view kCutChanged = "The cut cells have changed. Cut the range again.";
inline constexpr std::string_view kNotAllowedByValidation =
    "The value is not allowed by data validation.";
inline constexpr std::string_view kUnknownSheet = "The sheet does not exist.";

enum class PasteMode {
  All,
  Values,
  Formulas,
  Formatting,
  ValuesFormats,
  FormulasFormats,
  NoBorders,
  ColumnWidths,
  Transpose
};

// Arithmetic that combines a pasted number with the number already in the target cell.
enum class PasteOperation { None, Add, Subtract, Multiply, Divide };

// One stored or shown cell of a block, at (row, col) from the block's top-left.
struct BlockCell {
  int row = 0;
  int col = 0;
  model::JsonValue value;  // the stored value; null for none
  std::string formula;     // "" for none
  int style = -1;          // index into CopiedBlock::styles; -1 for none
  model::JsonValue shown;  // the evaluated value (a spilled value for an empty cell)
  bool stored = true;      // false for an empty cell that only shows a spilled value
};

struct CopiedBlock {
  std::string sheet;  // source sheet id
  model::Range range;
  bool cut = false;
  std::vector<BlockCell> cells;                      // row by row
  std::vector<model::JsonValue> styles;              // distinct styles of the cells
  std::vector<model::Range> merges;                  // merges wholly inside, absolute
  std::vector<double> colWidths;                     // one per column of the block
  std::vector<model::JsonValue> conditionalFormats;  // rules meeting the block, as stored
  std::vector<model::JsonValue> dataValidations;     // rules meeting the block, as stored
  std::string text;                                  // raw texts: formulas, values
  // What other programs get: the displayed texts, tab-separated (tabs and line breaks inside a
  // cell's text become spaces, so the text splits back into the block's cells).
  std::string shownText;
};

struct CopyRequest {
  std::string sheet;
  model::Range range;
  bool cut = false;
};

struct PasteRequest {
  CopiedBlock block;
  std::string sheet;  // destination sheet id
  int row = 0;        // destination top-left
  int col = 0;
  PasteMode mode = PasteMode::All;
  PasteOperation operation = PasteOperation::None;
  bool skipBlanks = false;  // empty source cells leave their target as it is
  // The selected destination: when it is a whole multiple of the block, the block repeats over
  // it; otherwise the block is pasted once at (row, col).
  std::optional<model::Range> target = std::nullopt;
};

struct TextPasteRequest {
  std::string sheet;
  int row = 0;
  int col = 0;
  std::string text;
  bool transpose = false;
  // Formatting read from another program's HTML table: distinct style patches and, per cell of
  // the text (row by row, before transposing), the index of its patch or -1. Only bold, italic,
  // underline, text and fill colours (#rgb or #rrggbb) and left, center or right alignment are
  // taken; anything else is dropped.
  std::vector<model::JsonValue> styles = {};
  std::vector<int> cellStyles = {};
};

struct PasteResult {
  model::Range range;  // the pasted area
  long long cells = 0;
  bool moved = false;  // a cut was moved
};

// Refused for an unknown sheet, more than kMaxCopyCells used cells, a merge only partly inside.
Outcome<CopiedBlock> copyBlock(const model::WorkbookModel& model, calc::CalculationEngine& engine,
                               const CopyRequest& request);

// Pastes a block at the destination in one of the nine modes; a cut pasted with "all" or
// "transpose" moves the cells. Every refusal leaves the workbook unchanged.
Outcome<PasteResult> pasteBlock(model::WorkbookModel& model, calc::CalculationEngine& engine,
                                const PasteRequest& request);

// Text from another program: lines (CR LF, CR, LF) of tab-separated cells, each typed in.
Outcome<PasteResult> pasteText(model::WorkbookModel& model, calc::CalculationEngine& engine,
                               const TextPasteRequest& request);

// The rows of a pasted text: one trailing empty line dropped.
std::vector<std::vector<std::string>> splitPastedText(std::string_view text);

}  // namespace tavro::ranges

namespace tavro {

template <>
struct EnumNames<ranges::PasteMode> {
  using M = ranges::PasteMode;
  static constexpr std::array names{
      std::pair{M::All, std::string_view("all")},
      std::pair{M::Values, std::string_view("values")},
      std::pair{M::Formulas, std::string_view("formulas")},
      std::pair{M::Formatting, std::string_view("formatting")},
      std::pair{M::ValuesFormats, std::string_view("valuesFormats")},
      std::pair{M::FormulasFormats, std::string_view("formulasFormats")},
      std::pair{M::NoBorders, std::string_view("noBorders")},
      std::pair{M::ColumnWidths, std::string_view("columnWidths")},
      std::pair{M::Transpose, std::string_view("transpose")}};
};

template <>
struct EnumNames<ranges::PasteOperation> {
  using O = ranges::PasteOperation;
  static constexpr std::array names{std::pair{O::None, std::string_view("none")},
                                    std::pair{O::Add, std::string_view("add")},
                                    std::pair{O::Subtract, std::string_view("subtract")},
                                    std::pair{O::Multiply, std::string_view("multiply")},
                                    std::pair{O::Divide, std::string_view("divide")}};
};

template <>
struct Described<ranges::BlockCell> {
  using C = ranges::BlockCell;
  static constexpr auto fields =
      std::make_tuple(field("row", &C::row), field("col", &C::col), field("value", &C::value),
                      field("formula", &C::formula), field("style", &C::style),
                      field("shown", &C::shown), field("stored", &C::stored));
};

template <>
struct Described<ranges::CopiedBlock> {
  using B = ranges::CopiedBlock;
  static constexpr auto fields = std::make_tuple(
      field("sheet", &B::sheet), field("range", &B::range), field("cut", &B::cut),
      field("cells", &B::cells), field("styles", &B::styles), field("merges", &B::merges),
      field("colWidths", &B::colWidths), field("conditionalFormats", &B::conditionalFormats),
      field("dataValidations", &B::dataValidations), field("text", &B::text),
      field("shownText", &B::shownText));
};

template <>
struct Described<ranges::CopyRequest> {
  using R = ranges::CopyRequest;
  static constexpr auto fields =
      std::make_tuple(field("sheet", &R::sheet), field("range", &R::range), field("cut", &R::cut));
};

template <>
struct Described<ranges::PasteRequest> {
  using R = ranges::PasteRequest;
  static constexpr auto fields = std::make_tuple(
      field("block", &R::block), field("sheet", &R::sheet), field("row", &R::row),
      field("col", &R::col), field("mode", &R::mode), field("operation", &R::operation),
      field("skipBlanks", &R::skipBlanks), field("target", &R::target));
};

template <>
struct Described<ranges::TextPasteRequest> {
  using R = ranges::TextPasteRequest;
  static constexpr auto fields =
      std::make_tuple(field("sheet", &R::sheet), field("row", &R::row), field("col", &R::col),
                      field("text", &R::text), field("transpose", &R::transpose),
                      field("styles", &R::styles), field("cellStyles", &R::cellStyles));
};

template <>
struct Described<ranges::PasteResult> {
  using R = ranges::PasteResult;
  static constexpr auto fields = std::make_tuple(
      field("range", &R::range), field("cells", &R::cells), field("moved", &R::moved));
};

}  // namespace tavro
