// The grid's reads: everything it paints for a visible rectangle in one call, as packed arrays
// (no per-cell records), the style table by id and line sizes for a span of rows or columns.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavro/model/range.hpp"
#include "tavro/view/conditional_format.hpp"

namespace tavro::model {
class WorkbookModel;
}
namespace tavro::calc {
class CalculationEngine;
}

namespace tavro::view {

// A read over more cells than this (after clipping to the sheet) is refused.
inline constexpr long long kMaxViewportCells = 1LL << 20;

enum class CellKind : std::uint8_t { Blank = 0, Number = 1, Text = 2, Logical = 3, Error = 4 };

// Bits of ViewportRead::flags.
namespace flag {
inline constexpr std::uint16_t kFormula = 1 << 0;
inline constexpr std::uint16_t kSpillAnchor = 1 << 1;   // a placed array starts here
inline constexpr std::uint16_t kSpillMember = 1 << 2;   // covered by a placed array, not its anchor
inline constexpr std::uint16_t kMergeAnchor = 1 << 3;   // top-left cell of a merged range
inline constexpr std::uint16_t kMergeCovered = 1 << 4;  // inside a merged range, not its top-left
inline constexpr std::uint16_t kComment = 1 << 5;       // an unresolved comment
inline constexpr std::uint16_t kListValidation =
    1 << 6;                                      // the validation rule that applies is a list
inline constexpr std::uint16_t kError = 1 << 7;  // the value is an error (or a text of error shape)
inline constexpr std::uint16_t kLink = 1 << 8;   // the cell's style carries a hyperlink
inline constexpr std::uint16_t kConditional = 1 << 9;  // a conditional-format rule covers it
}  // namespace flag

// One rectangle, row-major: cell (r, c) is at index (r - range.minRow) * cols + (c - range.minCol).
//
// Display texts: `text` holds every cell's displayed text back to back in UTF-16 code units;
// the text of cell i is text[textOffsets[i], textOffsets[i + 1]) (textOffsets has cells + 1
// entries, the first 0). JavaScript decodes the whole buffer once and slices it per cell.
struct ViewportRead {
  model::Range range;  // the rectangle read: the request clipped to the sheet
  int rows = 0;
  int cols = 0;
  std::vector<std::uint8_t> kinds;    // CellKind
  std::vector<double> numbers;        // number; logical 0/1; error: its ErrorCode; else 0
  std::vector<std::uint32_t> styles;  // style pool id; 0 = none; a spilled member: the anchor's
  std::vector<std::uint16_t> flags;   // flag:: bits
  std::u16string text;
  std::vector<std::uint32_t> textOffsets;
  // Conditional-format results: empty when no rule gives any cell of the rectangle a look;
  // else one entry per cell, 0 for none or 1 + the index of its effect in `effects`.
  std::vector<std::uint32_t> conditional;
  std::vector<ConditionalEffect> effects;
};

// Values come from the engine (formulas evaluated lazily and cached, arrays placed); texts are
// the number formatter's, per the cell's style. Nothing for an unknown sheet, an inverted
// rectangle, one wholly outside the sheet, or one over kMaxViewportCells after clipping.
std::optional<ViewportRead> readViewport(calc::CalculationEngine& engine, std::string_view sheetId,
                                         const model::Range& requested);

// Reads like readViewport for one grid, frame after frame: it keeps the texts of the numbers it
// formatted (by style id and value; style ids never change meaning within a model's pools), so
// an area read again formats nothing, and it reuses its buffers.
class ViewportReader {
 public:
  ViewportReader();
  ~ViewportReader();
  ViewportReader(const ViewportReader&) = delete;
  ViewportReader& operator=(const ViewportReader&) = delete;
  // The read, valid until the next one; null when refused (as readViewport).
  const ViewportRead* read(calc::CalculationEngine& engine, std::string_view sheetId,
                           const model::Range& requested);
  // Range statistics the conditional formats have computed (for tests and the benchmark).
  [[nodiscard]] long long conditionalStatsBuilt() const { return conditional_.statsBuilt(); }

  struct NumberTexts;

 private:
  std::unique_ptr<NumberTexts> texts_;
  ConditionalEvaluator conditional_;
  ViewportRead last_;
};

// A border edge as the style holds it: a colour text, or {color, width, style}.
struct BorderEdge {
  bool present = false;
  std::string color;  // "#69756f" when the record names none
  double width = 1;   // as stored (>= 0)
  std::string style;  // "solid", "dashed", "dotted" or "double"
};

// A style record with its fields resolved to what the grid paints.
struct CellStyleRecord {
  std::uint32_t id = 0;
  std::string fontFamily;  // "" = the default family
  double fontSize = 11;    // clamped to 8..72
  bool bold = false, italic = false, underline = false, strike = false;
  bool subscript = false, superscript = false;
  std::string textColor;  // "" = theme text colour
  std::string fillColor;  // "" = no fill
  std::string align;      // "" (by value), "left", "center", "right", "justify"
  std::string valign;     // "" (middle), "top", "middle", "bottom"
  bool wrap = false;
  double indent = 0;
  double rotation = 0;
  std::string numFormat;       // "" = general
  int decimals = 2;            // 0..10
  std::string currencySymbol;  // normalised; "" when the style names no currency
  bool currencyBefore = false;
  std::string link;
  BorderEdge borderTop, borderRight, borderBottom, borderLeft;
};

// Style records for pool ids [first, last), clipped to the pool; id 0 is the empty style.
std::vector<CellStyleRecord> readStyles(const model::WorkbookModel& model, std::uint32_t first,
                                        std::uint32_t last);
[[nodiscard]] CellStyleRecord resolveStyle(std::uint32_t id, const model::JsonObject& style);

enum class LineAxis { Rows, Cols };

// Bits of LineSizes::hidden.
inline constexpr std::uint8_t kLineHidden = 1;    // hidden (or in a collapsed group)
inline constexpr std::uint8_t kLineFiltered = 2;  // a row hidden by the filter

// Sizes of lines [first, first + count) as the model stores them (defaults where none is
// stored); a hidden line keeps its size and is marked in `hidden`.
struct LineSizes {
  int first = 0;
  std::vector<double> sizes;
  std::vector<std::uint8_t> hidden;
};

// Clipped to the sheet; nothing for an unknown sheet or a span outside it.
std::optional<LineSizes> readLineSizes(const model::WorkbookModel& model, std::string_view sheetId,
                                       LineAxis axis, int first, int count);

}  // namespace tavro::view
