/*
 * Finds text in the stored cells of one sheet or the whole workbook, and replaces it in their raw
 * text. Requests are checked first, then scope puts the sheets in search order and SheetSearch
 * collects the matches of a sheet; findAll gathers them and findNext picks one relative to the
 * current cell. Replacing works on raw text alone, so a match that exists only in a formatted or
 * calculated result can be found but not replaced. After each write the engine must be told to
 * invalidate the cell, or later searches could read an old result.
 */
#include "tavro/ranges/find_replace.hpp"

#include <algorithm>

#include "range_support.hpp"
#include "tavro/coerce.hpp"
#include "tavro/ranges/collation.hpp"
#include "tavro/ranges/display_text.hpp"
#include "text_match.hpp"

namespace tavro::ranges {

namespace {

using model::Cell;
using model::JsonValue;
using model::ValueKind;

struct Hit {
  int row = 0;
  int col = 0;
  std::string text;
};

// Searches the stored cells of one sheet. Texts and formula texts are judged once per distinct
// text: a column of repeated labels or filled formulas costs one comparison.
class SheetSearch {
 public:
  // Keeps references only, so model, engine, options and matcher must outlive the search.
  SheetSearch(const model::WorkbookModel& model, calc::CalculationEngine& engine,
              const FindOptions& options, const TextMatcher& matcher)
      : model_(model), engine_(engine), options_(options), matcher_(matcher) {}

  // Every match in search order; `wantText` fills the matched texts.
  std::vector<Hit> run(const model::Sheet& sheet, bool wantText) {
    std::vector<Hit> hits;
    const model::Range used = model_.usedRange(sheet.id);
    // Each entry is -1 for not yet judged, 0 for no match and 1 for a match. The memos are indexed
    // by pool id and rebuilt for each run, so they fit the pools as they are now.
    textMemo_.assign(model_.pools().texts.size(), -1);
    formulaMemo_.assign(model_.pools().formulas.size(), -1);
    sheet.cells.forEachRowMajorInRange(used, [&](int row, int col, const Cell& cell) {
      std::string text;
      if (matchCell(sheet, row, col, cell, wantText ? &text : nullptr))
        hits.push_back(Hit{row, col, std::move(text)});
    });
    // Cells are visited row by row, so a search by columns has to reorder the hits.
    if (options_.byColumns)
      std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        return a.col != b.col ? a.col < b.col : a.row < b.row;
      });
    return hits;
  }

 private:
  bool memoMatch(std::vector<signed char>& memo, std::uint32_t id, const std::string& text) {
    if (id < memo.size()) {
      if (memo[id] < 0) memo[id] = matcher_.matches(text) ? 1 : 0;
      return memo[id] == 1;
    }
    return matcher_.matches(text);
  }

  // Tests the raw text first and the displayed text only if needed, so a cell that matches both
  // ways reports its raw text. LookIn::Values turns off raw and LookIn::Formulas turns off shown;
  // any other setting tries both.
  bool matchCell(const model::Sheet& sheet, int row, int col, const Cell& cell, std::string* text) {
    const model::CellPools& pools = model_.pools();
    const bool raw = options_.lookIn != LookIn::Values;
    const bool shown = options_.lookIn != LookIn::Formulas;
    const model::JsonObject* style = cell.style ? &pools.styles.style(cell.style) : nullptr;
    const JsonValue* format = style ? style->find("numFormat") : nullptr;
    const bool general =
        !format ||
        (format->isString() && (format->asString() == "general" || format->asString().empty()));
    if (cell.kind == ValueKind::Rich) return matchRecord(sheet, row, col, style, text);
    // Formula ids are stored plus one, with 0 for no formula, so id 1 is pool entry 0. Text
    // references carry no such offset.
    if (cell.formula) {
      const std::string& f = pools.formulas.text(cell.formula - 1);
      if (raw && memoMatch(formulaMemo_, cell.formula - 1, f)) {
        if (text) *text = f;
        return true;
      }
      // Leaving here spares the evaluation when only formula texts are searched.
      if (!shown) return false;
      const Value v = engine_.evaluateCell(sheet.id, row, col);
      return matchShown(display_(v, style), text);
    }
    switch (cell.kind) {
      case ValueKind::Text: {
        // A text shows as itself, so one look covers both.
        const std::string& t = pools.texts.text(cell.ref());
        if (!memoMatch(textMemo_, cell.ref(), t)) return false;
        if (text) *text = t;
        return true;
      }
      case ValueKind::Number: {
        const double x = cell.number();
        // The shortcut is limited to general cells because another number format can add
        // characters to the displayed text that the bare number lacks.
        if (general && matcher_.skipsPlainNumbers()) return false;
        const std::string r = numberToText(x);
        if (raw && matcher_.matches(r)) {
          if (text) *text = r;
          return true;
        }
        return shown && matchShown(display_(Value(x), style), text);
      }
      case ValueKind::True:
      case ValueKind::False: {
        const std::string t = cell.kind == ValueKind::True ? "TRUE" : "FALSE";
        if (!matcher_.matches(t)) return false;
        if (text) *text = t;
        return true;
      }
      default:
        return false;
    }
  }

  bool matchShown(const std::string& shownText, std::string* text) {
    if (!matcher_.matches(shownText)) return false;
    if (text) *text = shownText;
    return true;
  }

  // Rich cells are read through their JSON record instead of the pools, and so bypass the memos. A
  // text in f takes precedence over v.
  bool matchRecord(const model::Sheet& sheet, int row, int col, const model::JsonObject* style,
                   std::string* text) {
    const std::optional<JsonValue> record = model_.getCell(sheet.id, row, col);
    if (!record) return false;
    const JsonValue* f = record->get("f");
    const JsonValue* v = record->get("v");
    std::string rawText;
    if (f && f->isString())
      rawText = f->asString();
    else if (v && v->isString())
      rawText = v->asString();
    else if (v && v->isNumber())
      rawText = numberToText(v->asNumber());
    else if (v && v->isBool())
      rawText = v->asBool() ? "TRUE" : "FALSE";
    if (options_.lookIn != LookIn::Values && matcher_.matches(rawText)) {
      if (text) *text = rawText;
      return true;
    }
    if (options_.lookIn == LookIn::Formulas) return false;
    return matchShown(display_(engine_.evaluateCell(sheet.id, row, col), style), text);
  }

  const model::WorkbookModel& model_;
  calc::CalculationEngine& engine_;
  const FindOptions& options_;
  const TextMatcher& matcher_;
  DisplayText display_;
  std::vector<signed char> textMemo_;
  std::vector<signed char> formulaMemo_;
};

// The sheets searched, starting with the options' sheet.
std::vector<const model::Sheet*> scope(const model::WorkbookModel& model, const FindOptions& o) {
  std::vector<const model::Sheet*> out;
  const auto& sheets = model.sheets();
  std::size_t start = 0;
  while (start < sheets.size() && sheets[start]->id != o.sheet) ++start;
  if (start == sheets.size()) return out;
  out.push_back(sheets[start].get());
  // The other sheets follow in tab order and wrap round: with four sheets and a start at index 2,
  // the order is 2, 3, 0, 1.
  if (o.wholeWorkbook)
    for (std::size_t i = 1; i < sheets.size(); ++i)
      out.push_back(sheets[(start + i) % sheets.size()].get());
  return out;
}

bool before(const Hit& h, int row, int col, bool byColumns) {
  return byColumns ? (h.col != col ? h.col < col : h.row < row)
                   : (h.row != row ? h.row < row : h.col < col);
}

FoundCell foundOf(const model::Sheet& sheet, Hit&& h) {
  return FoundCell{sheet.id, h.row, h.col, std::move(h.text)};
}

// Raw text of a stored cell, as typed input would give it back.
std::optional<std::string> rawTextOf(const model::WorkbookModel& model, const std::string& sheet,
                                     int row, int col) {
  // What a replacement edits: the text in f if there is one, otherwise v as text. A cell with
  // neither gives nothing and is left alone.
  const std::optional<JsonValue> record = model.getCell(sheet, row, col);
  if (!record) return std::nullopt;
  const JsonValue* f = record->get("f");
  const JsonValue* v = record->get("v");
  if (f && f->isString()) return f->asString();
  if (v && v->isString()) return v->asString();
  if (v && v->isNumber()) return numberToText(v->asNumber());
  if (v && v->isBool()) return std::string(v->asBool() ? "TRUE" : "FALSE");
  return std::nullopt;
}

}  // namespace

// Copies the text between matches and puts the replacement in place of each one, so inserted text
// is not searched again. Replacing b with xy in abab has spans 1-2 and 3-4 and gives axyaxy. The
// spans must be ascending and must not overlap. No match gives nothing, as distinct from an
// unchanged text.
std::optional<std::string> replaceInText(std::string_view text, const FindOptions& options,
                                         std::string_view replacement) {
  const TextMatcher matcher(options);
  const auto spans = matcher.spans(text);
  if (spans.empty()) return std::nullopt;
  std::string out;
  std::size_t at = 0;
  for (const auto& [from, to] : spans) {
    out.append(text.substr(at, from - at));
    out.append(replacement);
    at = to;
  }
  out.append(text.substr(at));
  return out;
}

Outcome<FindAllResult> findAll(const model::WorkbookModel& model, calc::CalculationEngine& engine,
                               const FindAllRequest& request) {
  using R = Outcome<FindAllResult>;
  if (request.options.text.empty()) return R::refused(std::string(kFindNeedsText));
  const auto sheets = scope(model, request.options);
  if (sheets.empty()) return R::refused(std::string(kNoSheet));
  const TextMatcher matcher(request.options);
  SheetSearch search(model, engine, request.options, matcher);
  FindAllResult out;
  const auto limit = static_cast<std::size_t>(std::max(0, request.limit));
  for (const model::Sheet* sheet : sheets) {
    std::vector<Hit> hits = search.run(*sheet, true);
    out.total += static_cast<int>(hits.size());
    for (Hit& h : hits) {
      // This ends only the current sheet's loop; total still counts the sheets that follow. With a
      // limit of 3 and sheets of 2 and 4 hits, 3 matches are returned and total is 6. A limit of 0
      // just counts.
      if (out.matches.size() >= limit) {
        out.truncated = true;
        break;
      }
      out.matches.push_back(foundOf(*sheet, std::move(h)));
    }
  }
  return R::done(std::move(out));
}

// Looks in three stages: the current sheet beyond the current cell, then the other sheets, then
// the rest of the current sheet. The current cell belongs to the last stage, so a lone match there
// is found again and reported as wrapped.
Outcome<FindNextResult> findNext(const model::WorkbookModel& model, calc::CalculationEngine& engine,
                                 const FindNextRequest& request) {
  using R = Outcome<FindNextResult>;
  const FindOptions& o = request.options;
  if (o.text.empty()) return R::refused(std::string(kFindNeedsText));
  auto sheets = scope(model, o);
  if (sheets.empty()) return R::refused(std::string(kNoSheet));
  // The current sheet stays first and the others turn round: 2, 3, 0, 1 becomes 2, 1, 0, 3.
  if (request.backward && sheets.size() > 1) std::reverse(sheets.begin() + 1, sheets.end());
  const TextMatcher matcher(o);
  SheetSearch search(model, engine, o, matcher);
  // Both flags follow the search direction: backwards, afterStart means cells that lie before the
  // current one, and the hits are read from the end so that the nearest comes first.
  const auto pick = [&](std::vector<Hit>& hits, bool afterStart, bool beforeOrAtStart) -> Hit* {
    // afterStart: strictly after the current cell in search order; beforeOrAtStart: the rest.
    if (!request.backward) {
      for (Hit& h : hits) {
        const bool isBefore = before(h, request.row, request.col, o.byColumns) ||
                              (h.row == request.row && h.col == request.col);
        if ((afterStart && !isBefore) || (beforeOrAtStart && isBefore)) return &h;
      }
    } else {
      for (auto it = hits.rbegin(); it != hits.rend(); ++it) {
        const bool isBefore = before(*it, request.row, request.col, o.byColumns);
        const bool isAfterOrAt = !isBefore;
        if ((afterStart && isBefore) || (beforeOrAtStart && isAfterOrAt)) return &*it;
      }
    }
    return nullptr;
  };
  FindNextResult out;
  std::vector<Hit> first = search.run(*sheets[0], true);
  if (Hit* h = pick(first, true, false)) {
    out.found = foundOf(*sheets[0], std::move(*h));
    return R::done(std::move(out));
  }
  for (std::size_t i = 1; i < sheets.size(); ++i) {
    std::vector<Hit> hits = search.run(*sheets[i], true);
    if (hits.empty()) continue;
    // Past the last sheet (or before the first, backwards) counts as wrapping.
    const auto tab = [&](const model::Sheet* s) {
      const auto& all = model.sheets();
      return std::find_if(all.begin(), all.end(), [&](const auto& p) { return p.get() == s; }) -
             all.begin();
    };
    // Starting at tab 1 of three, a forward search visits 2 and then 0; a hit in 0 has wrapped
    // because 0 < 1.
    out.wrapped =
        request.backward ? tab(sheets[i]) > tab(sheets[0]) : tab(sheets[i]) < tab(sheets[0]);
    Hit& h = request.backward ? hits.back() : hits.front();
    out.found = foundOf(*sheets[i], std::move(h));
    return R::done(std::move(out));
  }
  if (Hit* h = pick(first, false, true)) {
    out.wrapped = true;
    out.found = foundOf(*sheets[0], std::move(*h));
  }
  return R::done(std::move(out));
}

// Replaces in the given cell if its raw text matches, then moves on to the next match either way.
// Protection is checked only when the text would really change, so stepping through a protected
// sheet without a change is not refused.
Outcome<ReplaceOneResult> replaceOne(model::WorkbookModel& model, calc::CalculationEngine& engine,
                                     const ReplaceRequest& request) {
  using R = Outcome<ReplaceOneResult>;
  const FindOptions& o = request.options;
  if (o.text.empty()) return R::refused(std::string(kFindNeedsText));
  const model::Sheet* sheet = model.sheetById(o.sheet);
  if (!sheet) return R::refused(std::string(kNoSheet));
  if (!model::insideSheet(request.row, request.col)) return R::refused(std::string(kOutsideSheet));
  ReplaceOneResult out;
  if (const auto raw = rawTextOf(model, o.sheet, request.row, request.col)) {
    const auto next = replaceInText(*raw, o, request.replacement);
    // A match whose raw text would not change is skipped.
    if (next && *next != *raw) {
      if (auto refusal = protectionRefusal(*sheet, "editCells")) return R::refused(*refusal);
      model.setRaw(o.sheet, request.row, request.col, JsonValue(*next));
      engine.invalidateCell(o.sheet, request.row, request.col);
      out.replaced = true;
    }
  }
  // Must follow the write and the invalidation, so that the search sees the new content. It starts
  // behind this cell, so a replacement that still matches is not offered again until the search
  // wraps.
  Outcome<FindNextResult> after =
      findNext(model, engine, FindNextRequest{o, request.row, request.col, false});
  if (after.ok()) out.next = std::move(after.value->found);
  return R::done(std::move(out));
}

// Collects every change before writing the first one, so a refusal on a later sheet leaves the
// whole workbook untouched. The result counts changed cells, not single occurrences.
Outcome<ReplaceAllResult> replaceAll(model::WorkbookModel& model, calc::CalculationEngine& engine,
                                     const ReplaceRequest& request) {
  using R = Outcome<ReplaceAllResult>;
  const FindOptions& o = request.options;
  if (o.text.empty()) return R::refused(std::string(kFindNeedsText));
  const auto sheets = scope(model, o);
  if (sheets.empty()) return R::refused(std::string(kNoSheet));
  struct Change {
    std::string sheet;
    int row;
    int col;
    std::string text;
  };
  std::vector<Change> changes;
  const TextMatcher matcher(o);
  for (const model::Sheet* sheet : sheets) {
    bool refused = false;
    sheet->cells.forEachRowMajorInRange(
        model.usedRange(sheet->id), [&](int row, int col, const model::Cell& c) {
          // The callback has no way to end the walk, so once the limit is passed this flag makes
          // it skip the remaining cells.
          if (refused || (c.kind == ValueKind::None && !c.formula)) return;
          const auto raw = rawTextOf(model, sheet->id, row, col);
          if (!raw || !matcher.matches(*raw)) return;
          auto next = replaceInText(*raw, o, request.replacement);
          if (!next || *next == *raw) return;
          // The limit holds for all sheets together: exactly kMaxReplaceCells changes are
          // accepted, and one more refuses the request.
          if (changes.size() >= static_cast<std::size_t>(kMaxReplaceCells)) {
            refused = true;
            return;
          }
          changes.push_back(Change{sheet->id, row, col, std::move(*next)});
        });
    if (refused) return R::refused(std::string(kReplaceTooMany));
    // A protected sheet blocks the request only if one of its own cells would change; one without
    // changes is passed over.
    if (sheet->features->isProtected &&
        std::any_of(changes.begin(), changes.end(),
                    [&](const Change& ch) { return ch.sheet == sheet->id; }))
      return R::refused(std::string(kReplaceProtected) + " " + sheet->name);
  }
  for (const Change& ch : changes) {
    model.setRaw(ch.sheet, ch.row, ch.col, JsonValue(ch.text));
    engine.invalidateCell(ch.sheet, ch.row, ch.col);
  }
  return R::done(ReplaceAllResult{static_cast<int>(changes.size())});
}

}  // namespace tavro::ranges
