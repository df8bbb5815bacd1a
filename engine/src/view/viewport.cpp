// One read of a visible rectangle: values from the calculation engine, texts from the number
// formatter, style ids and marks from the model, packed for the grid.
#include "tavro/view/viewport.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "display_text.hpp"
#include "tavro/bit_cast.hpp"
#include "tavro/calc/calculation_engine.hpp"
#include "tavro/coerce.hpp"
#include "tavro/model/workbook_model.hpp"
#include "utf16.hpp"

namespace tavro::view {

using model::Range;

namespace {

// The part of `r` inside `clip`; nothing when they do not meet.
std::optional<Range> intersect(const Range& r, const Range& clip) {
  const Range out{std::max(r.minRow, clip.minRow), std::min(r.maxRow, clip.maxRow),
                  std::max(r.minCol, clip.minCol), std::min(r.maxCol, clip.maxCol)};
  if (out.minRow > out.maxRow || out.minCol > out.maxCol) return std::nullopt;
  return out;
}

// Maps sheet positions to indexes in the read's per-cell arrays. It keeps a reference, and the
// read's range and cols must be set before it is used.
class Marks {
 public:
  Marks(ViewportRead& read) : read_(read) {}
  template <class F>
  void forEach(const Range& area, F&& f) {
    // Cutting to the read's range first means that f only receives indexes inside the arrays,
    // however far the area reaches beyond the viewport.
    auto cut = intersect(area, read_.range);
    if (!cut) return;
    for (int r = cut->minRow; r <= cut->maxRow; ++r)
      for (int c = cut->minCol; c <= cut->maxCol; ++c) f(r, c, indexOf(r, c));
  }
  std::size_t indexOf(int row, int col) const {
    // Row by row from the top left: with a range starting at row 10, column 2 and 5 columns wide,
    // cell (12, 4) is 2 * 5 + 2 = 12. There is no bounds check, so callers pass only positions
    // inside the range.
    return std::size_t(row - read_.range.minRow) * std::size_t(read_.cols) +
           std::size_t(col - read_.range.minCol);
  }

 private:
  ViewportRead& read_;
};

int intField(const model::JsonValue& record, std::string_view key) {
  const model::JsonValue* v = record.get(key);
  // The -1 for a missing or non-integer field lies outside a clipped range, whose rows and columns
  // start at 0 or later, so such a record marks no cell.
  return v && model::isInteger(v) ? static_cast<int>(v->asNumber()) : -1;
}

void markSheetFeatures(const model::SheetFeatures& f, ViewportRead& read) {
  Marks marks(read);
  for (const Range& m : f.merges)
    marks.forEach(m, [&](int r, int c, std::size_t i) {
      // Compared with the merge's own corner, not the clipped one: when the anchor is scrolled out
      // of view, the visible cells are all marked as covered.
      read.flags[i] |= (r == m.minRow && c == m.minCol) ? flag::kMergeAnchor : flag::kMergeCovered;
    });
  for (const model::JsonValue& comment : f.comments) {
    const int r = intField(comment, "row"), c = intField(comment, "col");
    const model::JsonValue* resolved = comment.get("resolved");
    // The contains test has to come before indexOf, which does not check its arguments.
    if (read.range.contains(r, c) && !(resolved && resolved->isTrue()))
      read.flags[marks.indexOf(r, c)] |= flag::kComment;
  }
  // The latest rule that covers a cell applies.
  for (const model::JsonValue& rule : f.dataValidations) {
    const model::JsonValue* range = rule.get("range");
    const model::JsonValue* preserved = rule.get("odfPreservedOnly");
    // A rule skipped here neither sets nor clears the flag, so an earlier rule's mark stays.
    if (!range || (preserved && preserved->isTrue())) continue;
    const model::JsonValue* type = rule.get("type");
    const bool list = type && type->isString() && type->asString() == "list";
    // Rules run in list order, and a rule of another type clears the bit again: a list rule
    // followed by a decimal rule on the same cell leaves no list mark. The other flags are
    // untouched.
    marks.forEach(model::normalizeRange(*range), [&](int, int, std::size_t i) {
      if (list)
        read.flags[i] |= flag::kListValidation;
      else
        read.flags[i] &= static_cast<std::uint16_t>(~flag::kListValidation);
    });
  }
}

// Kind, number and text of one value.
void putValue(const Value& v, bool formula, const NumberDisplay& display, ViewportRead& read,
              std::size_t i, std::string& scratch) {
  // The caller passes the same buffer for each cell, so the previous cell's text must go first.
  scratch.clear();
  CellKind kind = CellKind::Blank;
  double number = 0;
  if (const double* d = std::get_if<double>(&v)) {
    kind = CellKind::Number;
    number = *d;
    // NumberDisplay takes finite numbers only; infinities and NaN get their text from
    // appendNumberText.
    if (std::isfinite(*d))
      display.append(scratch, *d);
    else
      appendNumberText(scratch, *d);
  } else if (const bool* b = std::get_if<bool>(&v)) {
    kind = CellKind::Logical;
    number = *b ? 1 : 0;
    scratch = *b ? "TRUE" : "FALSE";
  } else if (const Error* e = std::get_if<Error>(&v)) {
    kind = CellKind::Error;
    number = static_cast<double>(e->code);
    scratch = errorCodeText(e->code);
  } else if (const std::string* s = std::get_if<std::string>(&v)) {
    // A text that spells an error code is shown as that error, with its code in numbers and the
    // error flag set.
    if (auto code = errorCodeFromText(*s)) {
      kind = CellKind::Error;
      number = static_cast<double>(*code);
    } else if (!s->empty() || formula) {
      // An empty text counts as Text when a formula produced it, and as Blank when it was merely
      // stored.
      kind = CellKind::Text;
    }
    scratch = *s;
  } else if (!isBlank(v)) {
    kind = CellKind::Text;
    scratch = toText(v);
  }
  read.kinds[i] = static_cast<std::uint8_t>(kind);
  read.numbers[i] = number;
  if (kind == CellKind::Error) read.flags[i] |= flag::kError;
  appendUtf16(read.text, scratch);
  // Entry i + 1 is where text i ends and the next begins, so cells must be put in index order with
  // none left out. The texts "ab", "" and "xyz" give offsets 0, 2, 2, 5.
  read.textOffsets[i + 1] = static_cast<std::uint32_t>(read.text.size());
}

// Conditional-format effects of the read cells; positions without a stored value read as blank.
void markConditional(calc::CalculationEngine& engine, std::string_view sheetId,
                     const model::Sheet& sheet, ViewportRead& read,
                     const std::vector<Value>& values, const std::vector<std::uint8_t>& stored,
                     ConditionalEvaluator& conditional) {
  Marks marks(read);
  for (const model::JsonValue& rule : sheet.features->conditionalFormats)
    if (const model::JsonValue* range = rule.get("range"))
      marks.forEach(model::normalizeRange(*range),
                    [&](int, int, std::size_t i) { read.flags[i] |= flag::kConditional; });
  // Works on a copy because empty positions were read as 0, which number rules would take for a
  // real value. The caller still needs its own values for the texts.
  std::vector<Value> ruleValues = values;
  for (std::size_t i = 0; i < stored.size(); ++i)
    if (stored[i] == 0) ruleValues[i] = Blank{};
  std::vector<ConditionalEffect> effects =
      conditional.evaluate(engine, sheetId, read.range, ruleValues);
  // With no effects at all, read.conditional stays empty instead of holding n zeros.
  if (effects.empty()) return;
  read.conditional.assign(effects.size(), 0);
  for (std::size_t i = 0; i < effects.size(); ++i) {
    if (!effects[i].any()) continue;
    read.effects.push_back(effects[i]);
    // Stored after the push, so the number is one more than the index in read.effects: the first
    // affected cell gets 1 and refers to effects[0], while 0 means no effect.
    read.conditional[i] = static_cast<std::uint32_t>(read.effects.size());
  }
}

}  // namespace

// Texts of formatted numbers by (style id, value bits), in one open-addressed table over one
// buffer of UTF-16 units. Emptied when full, when the buffer grows large, or when the model's
// pools change (ids then name other styles).
struct ViewportReader::NumberTexts {
  // Must be a power of two, because the probe wraps around by masking with kSlots - 1.
  static constexpr std::size_t kSlots = 1 << 14;
  static constexpr std::size_t kMaxUnits = 1 << 20;
  struct Slot {
    // The bit pattern is compared, not the number, so 0.0 and -0.0 have separate entries.
    std::uint64_t bits = 0;
    std::uint32_t style = 0;
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    // Needed because style 0 with all-zero bits is a real key: the number 0 in an unstyled cell.
    bool used = false;
  };
  // Held so that the pools cannot be freed and another model's pools take their address.
  std::shared_ptr<const model::CellPools> pools;
  std::vector<Slot> slots = std::vector<Slot>(kSlots);
  std::u16string units;
  std::size_t count = 0;

  // Has to run before the first lookup of a read. The same pools mean that the style ids still
  // name the same styles, so the stored texts can stay.
  void bind(const model::WorkbookModel& workbook) {
    if (&workbook.pools() == pools.get()) return;
    pools = workbook.snapshot().pools;
    clear();
  }
  void clear() {
    std::fill(slots.begin(), slots.end(), Slot{});
    units.clear();
    count = 0;
  }
  static std::size_t hash(std::uint32_t style, std::uint64_t bits) {
    const std::uint64_t h =
        (bits ^ (std::uint64_t(style) * 0x9E3779B97F4A7C15ull)) * 0xBF58476D1CE4E5B9ull;
    // The shift leaves the top 14 bits of the product, exactly enough for the 1 << 14 slots. A
    // larger table would need a smaller shift, or its upper slots would never be a starting point.
    return std::size_t(h >> 50) & (kSlots - 1);
  }
  // Returns the entry for the key, or the free slot where it belongs. The search ends because
  // remember fills at most half of the slots, so a free one is always found.
  Slot& slotFor(std::uint32_t style, std::uint64_t bits) {
    for (std::size_t i = hash(style, bits);; i = (i + 1) & (kSlots - 1)) {
      Slot& s = slots[i];
      if (!s.used || (s.bits == bits && s.style == style)) return s;
    }
  }
  void remember(Slot& s, std::uint32_t style, std::uint64_t bits, std::u16string_view text) {
    // When the table is full the text is simply not kept; nothing is evicted in the middle of a
    // read. The limit on units also keeps offsets and lengths well within 32 bits.
    if (count + 1 > kSlots / 2 || units.size() + text.size() > kMaxUnits) return;
    // The slot must be the one slotFor returned for this same key, otherwise later lookups would
    // miss it. The offset is taken before the text is appended.
    s = Slot{bits, style, static_cast<std::uint32_t>(units.size()),
             static_cast<std::uint32_t>(text.size()), true};
    units.append(text);
    ++count;
  }
};

namespace {

// Declared ahead of the two entry points that share it. With a null cache each number is formatted
// afresh.
bool readInto(calc::CalculationEngine& engine, std::string_view sheetId, const Range& requested,
              ViewportRead& read, ViewportReader::NumberTexts* cache,
              ConditionalEvaluator& conditional);

}  // namespace

ViewportReader::ViewportReader() : texts_(std::make_unique<NumberTexts>()) {}
// Defined here, where NumberTexts is complete, as the unique_ptr needs the full type to delete it.
ViewportReader::~ViewportReader() = default;

const ViewportRead* ViewportReader::read(calc::CalculationEngine& engine, std::string_view sheetId,
                                         const Range& requested) {
  // Room is made between reads, not during one: from 8192 entries on, or above half of the buffer
  // limit, the table starts again empty.
  if (texts_->count + 1 > NumberTexts::kSlots / 2 ||
      texts_->units.size() > NumberTexts::kMaxUnits / 2)
    texts_->clear();
  // The result points at last_, which the next read overwrites, so a caller must finish with it or
  // copy it first.
  return readInto(engine, sheetId, requested, last_, texts_.get(), conditional_) ? &last_ : nullptr;
}

std::optional<ViewportRead> readViewport(calc::CalculationEngine& engine, std::string_view sheetId,
                                         const Range& requested) {
  ViewportRead read;
  ConditionalEvaluator conditional;
  if (!readInto(engine, sheetId, requested, read, nullptr, conditional)) return std::nullopt;
  return read;
}

namespace {

// Fills the read in stages that depend on each other: values, then stored cells and their styles,
// spilled arrays, sheet marks, row and column styles, conditional formats, and finally texts.
// Texts come last because they need the final value, style and stored state of each cell.
bool readInto(calc::CalculationEngine& engine, std::string_view sheetId, const Range& requested,
              ViewportRead& read, ViewportReader::NumberTexts* cache,
              ConditionalEvaluator& conditional) {
  const model::WorkbookModel* workbook = engine.workbook();
  if (!workbook || !workbook->sheetById(sheetId)) return false;
  if (requested.minRow > requested.maxRow || requested.minCol > requested.maxCol) return false;
  // A rectangle reaching past the sheet's edge is cut rather than refused; the size limit applies
  // to what remains.
  const auto clipped = intersect(requested, Range{0, model::MAX_ROWS - 1, 0, model::MAX_COLS - 1});
  if (!clipped || clipped->cellCount() > kMaxViewportCells) return false;

  read.range = *clipped;
  read.rows = clipped->maxRow - clipped->minRow + 1;
  read.cols = clipped->maxCol - clipped->minCol + 1;
  const std::size_t n = std::size_t(clipped->cellCount());

  std::vector<Value> values = engine.evaluateRange(sheetId, *clipped);
  if (values.size() != n) return false;
  const model::Sheet& sheet = *workbook->sheetById(sheetId);

  // The caller may pass in its previous read, so each array is reset. The conditional lists are
  // cleared here because the later step that fills them can be skipped.
  read.text.clear();
  read.conditional.clear();
  read.effects.clear();
  read.kinds.assign(n, 0);
  read.numbers.assign(n, 0);
  read.styles.assign(n, 0);
  read.flags.assign(n, 0);
  read.textOffsets.assign(n + 1, 0);
  read.text.reserve(n * 4);

  Marks marks(read);
  // Empty has to stay the first value: markConditional tests for it as 0.
  enum : std::uint8_t { kEmpty, kStoredBlank, kStored };
  std::vector<std::uint8_t> stored(n, kEmpty);
  sheet.cells.forEachRowMajorInRange(*clipped, [&](int r, int c, const model::Cell& cell) {
    const std::size_t i = marks.indexOf(r, c);
    read.styles[i] = cell.style;
    // A formula counts as stored even when its result is blank, so the spill step below does not
    // replace its value.
    if (cell.formula) {
      read.flags[i] |= flag::kFormula;
      stored[i] = kStored;
    } else {
      const Value& v = values[i];
      const std::string* s = std::get_if<std::string>(&v);
      // A cell that holds only a style, or an empty text, is kept apart from a missing one: both
      // can show a spilled member, but this one keeps its own style.
      stored[i] = (isBlank(v) || (s && s->empty())) ? kStoredBlank : kStored;
    }
    if (const model::JsonValue* link = workbook->pools().styles.style(cell.style).find("link");
        cell.style && link && link->isString() && !link->asString().empty())
      read.flags[i] |= flag::kLink;
  });

  // Reading an empty position places the sheet's arrays; a rectangle without one, but with
  // formatted empty cells an array may cover, places them here.
  if (std::find(stored.begin(), stored.end(), kEmpty) == stored.end() &&
      std::find(stored.begin(), stored.end(), kStoredBlank) != stored.end())
    engine.ensureDynamicSpills(sheetId);
  for (const calc::SpillPlacement& p : engine.spillsInRange(sheetId, *clipped)) {
    const model::Cell* anchor = sheet.cells.find(p.anchorRow, p.anchorCol);
    marks.forEach(p.range, [&](int r, int c, std::size_t i) {
      if (r == p.anchorRow && c == p.anchorCol) {
        read.flags[i] |= flag::kSpillAnchor;
        return;
      }
      read.flags[i] |= flag::kSpillMember;
      if (stored[i] == kEmpty) {
        // Only a position without a cell takes the anchor's style. Marking it as stored then makes
        // the text loop show its value instead of a blank.
        if (anchor) read.styles[i] = anchor->style;
        stored[i] = kStored;
      } else if (stored[i] == kStoredBlank) {
        // A formatted empty cell does not block the array: it shows the member, in its own style.
        if (auto info = engine.spillInfoAt(sheetId, r, c)) values[i] = std::move(info->value);
        stored[i] = kStored;
      }
    });
  }
  markSheetFeatures(*sheet.features, read);
  // Positions without a style of their own show their row's or column's default.
  if (!sheet.features->rowStyles.empty() || !sheet.features->colStyles.empty()) {
    // Runs after the spill step, so a member that has taken its anchor's style keeps it. Only
    // style 0 is replaced.
    for (int r = clipped->minRow; r <= clipped->maxRow; ++r)
      for (int c = clipped->minCol; c <= clipped->maxCol; ++c) {
        const std::size_t i = marks.indexOf(r, c);
        if (read.styles[i] == 0) read.styles[i] = model::WorkbookModel::lineStyleAt(*sheet.features, r, c);
      }
  }
  // Placed after the spills, so that rules see the members' values and only truly empty positions
  // are handed over as blank.
  if (!sheet.features->conditionalFormats.empty())
    markConditional(engine, sheetId, sheet, read, values, stored, conditional);

  // Each style is compiled once per read, on first use. References into an unordered_map survive
  // later insertions, so displayFor can return one.
  std::unordered_map<std::uint32_t, NumberDisplay> displays;
  const NumberDisplay general(nullptr);
  const model::StylePool& pool = workbook->pools().styles;
  const auto displayFor = [&](std::uint32_t style) -> const NumberDisplay& {
    if (!style) return general;
    auto it = displays.find(style);
    if (it == displays.end()) it = displays.emplace(style, NumberDisplay(&pool.style(style))).first;
    return it->second;
  };
  if (cache) cache->bind(*workbook);
  std::string scratch;
  for (std::size_t i = 0; i < n; ++i) {
    if (stored[i] == kEmpty) {
      // evaluateRange reads an empty position as 0; the grid shows it blank.
      read.textOffsets[i + 1] = static_cast<std::uint32_t>(read.text.size());
      continue;
    }
    const std::uint32_t style = read.styles[i];
    const double* number = std::get_if<double>(&values[i]);
    // The short path for finite numbers writes the same kind, number and offset as putValue; a
    // change to one has to be made in the other.
    if (cache && number && std::isfinite(*number)) {
      // Most numbers were shown before: copy their text instead of formatting again.
      const std::uint64_t bits = tavro::bitCast<std::uint64_t>(*number);
      auto& slot = cache->slotFor(style, bits);
      read.kinds[i] = static_cast<std::uint8_t>(CellKind::Number);
      read.numbers[i] = *number;
      if (slot.used) {
        read.text.append(cache->units, slot.offset, slot.length);
      } else {
        const std::size_t from = read.text.size();
        scratch.clear();
        displayFor(style).append(scratch, *number);
        appendUtf16(read.text, scratch);
        // Only the units added since from belong to this number; read.text already holds the texts
        // of the cells before it.
        cache->remember(slot, style, bits, std::u16string_view(read.text).substr(from));
      }
      read.textOffsets[i + 1] = static_cast<std::uint32_t>(read.text.size());
      continue;
    }
    const NumberDisplay* display = &general;
    // Only a number needs its style's format, so styles on texts, logicals and errors are not
    // compiled.
    if (number) display = &displayFor(style);
    putValue(values[i], (read.flags[i] & flag::kFormula) != 0, *display, read, i, scratch);
  }
  return true;
}

}  // namespace

}  // namespace tavro::view
