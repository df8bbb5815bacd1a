// The formatting state of a selection, read once per selection or edit: stored cells only,
// plus the defaults empty positions show, so a whole column costs what it holds.
#include "tavro/ranges/cell_formats.hpp"

#include <optional>
#include <set>

namespace tavro::ranges {

using model::JsonObject;
using model::JsonValue;
using model::Range;

namespace {

// The alternative key is read only when the first is missing or null, so an explicit false under
// `key` wins over a true alternative. No style at all reads as false.
bool flag(const JsonObject* s, std::string_view key, std::string_view alternative = {}) {
  if (!s) return false;
  const JsonValue* v = s->find(key);
  if ((!v || v->isNull()) && !alternative.empty()) v = s->find(alternative);
  return v && v->isTrue();
}

// Same fallback as in flag. A value that is not a string comes back as "", so a malformed entry
// and a missing one look alike to the tally.
std::string choice(const JsonObject* s, std::string_view key, std::string_view alternative) {
  if (!s) return {};
  const JsonValue* v = s->find(key);
  if ((!v || v->isNull()) && !alternative.empty()) v = s->find(alternative);
  return v && v->isString() ? v->asString() : std::string();
}

// Running agreement over the styles fed to add: each property keeps the first value seen, and its
// mixed mark goes up once a later value differs and never comes down. Bold read as true, true,
// false leaves `bold` true and `mixedBold` true, which toggle reports as "mixed".
struct Tally {
  std::optional<bool> bold, italic, underline, strike, wrap;
  std::optional<std::string> align, valign, numFormat;
  bool mixedBold = false, mixedItalic = false, mixedUnderline = false, mixedStrike = false,
       mixedWrap = false, mixedAlign = false, mixedValign = false, mixedNumFormat = false;

  template <class T>
  static void take(std::optional<T>& seen, bool& mixed, T value) {
    // Comparing with the first value is enough: if all later ones equal it, they equal each other.
    if (!seen)
      seen = std::move(value);
    else if (*seen != value)
      mixed = true;
  }
  void add(const JsonObject* s) {
    take(bold, mixedBold, flag(s, "bold"));
    take(italic, mixedItalic, flag(s, "italic"));
    take(underline, mixedUnderline, flag(s, "underline"));
    // Either key being true counts here, so a false "strike" does not hide a true "strikethrough".
    // The wrap line below differs: there the second key matters only when the first is missing or
    // null.
    take(strike, mixedStrike, flag(s, "strike") || flag(s, "strikethrough"));
    take(wrap, mixedWrap, flag(s, "wrap", "wrapText"));
    take(align, mixedAlign, choice(s, "align", "horizontalAlign"));
    take(valign, mixedValign, choice(s, "valign", "verticalAlign"));
    std::string format = choice(s, "numFormat", {});
    // "general" and no format at all mean the same, so both become "". Without this, a general
    // cell beside an unformatted one would report a mixed format.
    if (format == "general") format.clear();
    take(numFormat, mixedNumFormat, std::move(format));
  }
  // When nothing was tallied the optional is empty and the answer is "off"; pick likewise gives
  // "".
  static std::string toggle(const std::optional<bool>& v, bool mixed) {
    return mixed ? "mixed" : (v && *v ? "on" : "off");
  }
  static std::string pick(const std::optional<std::string>& v, bool mixed) {
    return mixed ? "mixed" : v.value_or(std::string());
  }
};

// The distinct defaults that empty positions of `r` may show.
std::set<std::uint32_t> emptyDefaults(const model::SheetFeatures& f, const Range& r) {
  // Ids go into a set because one style may serve many rows or columns and needs tallying once. Id
  // 0 stands for no style.
  std::set<std::uint32_t> out;
  long long styledRows = 0;
  for (const auto& [row, id] : f.rowStyles.entries())
    if (row >= r.minRow && row <= r.maxRow) {
      out.insert(id);
      ++styledRows;
    }
  // A row style comes before a column style, so when each row in the range has one, no empty
  // position falls through to its column and the column styles must stay out. Rows 2 to 4 with
  // three entries: 3 == 4 - 2 + 1, so the row ids are the whole answer.
  if (styledRows == static_cast<long long>(r.maxRow) - r.minRow + 1) return out;
  long long styledCols = 0;
  for (const auto& [col, id] : f.colStyles.entries())
    if (col >= r.minCol && col <= r.maxCol) {
      out.insert(id);
      ++styledCols;
    }
  // Some row has no style at this point. If some column has none either, the two cross at a
  // position without any default, which id 0 records. Four columns with three styled: 3 < 4, so 0
  // is added.
  if (styledCols < static_cast<long long>(r.maxCol) - r.minCol + 1) out.insert(0);
  return out;
}

}  // namespace

// Merges the formats of all requested ranges into one state, then adds the style of the active
// cell on its own. An unknown sheet gives the state as constructed, not an error.
FormatState formatState(const model::WorkbookModel& model, const FormatStateRequest& request) {
  FormatState state;
  const model::Sheet* sheet = model.sheetById(request.sheet);
  if (!sheet) return state;
  const model::SheetFeatures& f = *sheet->features;
  const model::StylePool& pool = model.pools().styles;
  // The pointer leads into the model's style pool, so it must not outlive a change to that pool.
  // Null means no style, which flag and choice accept.
  const auto styleOf = [&](std::uint32_t id) -> const JsonObject* {
    return id ? &pool.style(id) : nullptr;
  };
  Tally tally;
  for (const Range& raw : request.ranges) {
    // Ranges may reach past the sheet and are cut to it. One lying wholly outside ends up
    // reversed, for instance rows -5 to -1 become 0 to -1, and the next test drops it.
    const Range r{std::max(0, raw.minRow), std::min(model::MAX_ROWS - 1, raw.maxRow),
                  std::max(0, raw.minCol), std::min(model::MAX_COLS - 1, raw.maxCol)};
    if (r.minRow > r.maxRow || r.minCol > r.maxCol) continue;
    long long stored = 0;
    sheet->cells.forEachRowMajorInRange(r, [&](int row, int col, const model::Cell& cell) {
      ++stored;
      // A rich cell's style is taken from its full record instead of `cell.style`. The return
      // leaves just this callback, and the walk goes on with the next cell.
      if (cell.kind == model::ValueKind::Rich) {
        const auto record = model.getCell(request.sheet, row, col);
        const JsonValue* s = record ? record->get("s") : nullptr;
        tally.add(s && s->isObject() ? &s->asObject() : nullptr);
        return;
      }
      // A stored cell without a style of its own shows the default of its row or column, so that
      // is what gets tallied.
      tally.add(styleOf(cell.style ? cell.style : model::WorkbookModel::lineStyleAt(f, row, col)));
    });
    // Fewer stored cells than positions means some are empty. In a completely filled range the row
    // and column defaults are not visible and must not make the state mixed.
    if (stored < r.cellCount())
      for (const std::uint32_t id : emptyDefaults(f, r)) tally.add(styleOf(id));
  }
  state.bold = Tally::toggle(tally.bold, tally.mixedBold);
  state.italic = Tally::toggle(tally.italic, tally.mixedItalic);
  state.underline = Tally::toggle(tally.underline, tally.mixedUnderline);
  state.strike = Tally::toggle(tally.strike, tally.mixedStrike);
  state.wrap = Tally::toggle(tally.wrap, tally.mixedWrap);
  state.align = Tally::pick(tally.align, tally.mixedAlign);
  state.valign = Tally::pick(tally.valign, tally.mixedValign);
  state.numFormat = Tally::pick(tally.numFormat, tally.mixedNumFormat);
  // Starting from an empty object keeps `state.active` a record even when neither the cell nor its
  // line has a style.
  JsonValue active(JsonObject{});
  if (const auto record = model.getCell(request.sheet, request.row, request.col)) {
    if (const JsonValue* s = record->get("s"); s && s->isObject()) active = *s;
  }
  // A cell that is missing, has no style or has an empty one falls back to the line default, in
  // keeping with the tally above.
  if (active.asObject().empty()) {
    if (const JsonObject* s =
            styleOf(model::WorkbookModel::lineStyleAt(f, request.row, request.col)))
      active = JsonValue(*s);
  }
  state.active = std::move(active);
  return state;
}

// Checks the request, then leaves the work to the model. `first` and `last` are passed on as they
// came, so any limits on them are the model's to apply.
Outcome<LineStyleResult> applyLineStyle(model::WorkbookModel& model,
                                        const LineStyleRequest& request) {
  if (request.axis != "row" && request.axis != "col")
    return Outcome<LineStyleResult>::refused("Unknown axis.");
  if (!request.patch.isObject())
    return Outcome<LineStyleResult>::refused("The style must be a record.");
  // The check above let only "row" and "col" through, so anything but "row" is a column here.
  const auto axis = request.axis == "row" ? LineAxis::Row : LineAxis::Col;
  if (!model.sheetById(request.sheet)) return Outcome<LineStyleResult>::refused("Unknown sheet.");
  const model::StyleResult r = model.applyLineStyle(request.sheet, axis, request.first,
                                                    request.last, request.patch.asObject());
  // The model signals refusal by a non-empty text, which goes to the caller unchanged.
  if (!r.failure.empty()) return Outcome<LineStyleResult>::refused(r.failure);
  return Outcome<LineStyleResult>::done(LineStyleResult{r.written});
}

}  // namespace tavro::ranges
