// The records tied to cells that travel with a moved block: comments, conditional formats,
// validation rules and names of ranges. Without this a cut-and-paste left them behind on the
// emptied cells.
#include <algorithm>

#include "model/record_lists.hpp"
#include "tavro/model/ids.hpp"
#include "tavro/model/workbook_model.hpp"
#include "tavro/reference_rewrite.hpp"

namespace tavro::model {

namespace {

// Holds the block's source range and landing corner, so that rules, names and comments are all
// placed by the same arithmetic.
struct Mover {
  Range source;
  int destRow = 0;
  int destCol = 0;
  bool transpose = false;

  // A plain move shifts r by the distance from the source's top left corner to the destination:
  // with source.minRow 2 and destRow 10 the shift is 8, so rows 3 to 4 land on rows 11 to 12.
  // Callers pass ranges that lie inside the source.
  [[nodiscard]] std::optional<Range> place(const Range& r) const {
    if (transpose) return transposeRangeForMove(r, source, destRow, destCol);
    const long long dr = static_cast<long long>(destRow) - source.minRow;
    const long long dc = static_cast<long long>(destCol) - source.minCol;
    const Range out{static_cast<int>(r.minRow + dr), static_cast<int>(r.maxRow + dr),
                    static_cast<int>(r.minCol + dc), static_cast<int>(r.maxCol + dc)};
    // Two opposite corners settle it for a rectangle. A rule, name or comment that gets no place
    // stays where it was.
    if (!insideSheet(out.minRow, out.minCol) || !insideSheet(out.maxRow, out.maxCol))
      return std::nullopt;
    return out;
  }
};

bool inside(const Range& inner, const Range& outer) {
  return outer.contains(inner.minRow, inner.minCol) && outer.contains(inner.maxRow, inner.maxCol);
}

// Needs ranges that overlap, otherwise a minimum comes out above its maximum; splitRules tests
// rangesOverlap before it calls this.
Range intersection(const Range& a, const Range& b) {
  return Range{std::max(a.minRow, b.minRow), std::min(a.maxRow, b.maxRow),
               std::max(a.minCol, b.minCol), std::min(a.maxCol, b.maxCol)};
}

// Splits a rule list into the rules that stay and the rules (or copies) that go, placed.
void splitRules(std::vector<JsonValue>& stay, std::vector<JsonValue>& go, const Mover& mover,
                std::string_view idPrefix) {
  // Rules are moved out of stay one by one, so the list is not usable again until kept replaces it
  // at the end. Both result lists keep the rules in their old relative order.
  std::vector<JsonValue> kept;
  for (JsonValue& rule : stay) {
    const JsonValue* r = rule.isObject() ? rule.get("range") : nullptr;
    // Entries that are no objects or have no range cannot be matched with the block, so they stay
    // unchanged.
    if (!r) {
      kept.push_back(std::move(rule));
      continue;
    }
    const Range range = normalizeRange(*r);
    if (!rangesOverlap(range, mover.source)) {
      kept.push_back(std::move(rule));
      continue;
    }
    // A rule wholly inside moves as it is. One that only overlaps is split: for a rule on rows 0
    // to 9 and a source of rows 5 to 20, a copy for rows 5 to 9 goes and the original stays with
    // its full range.
    const bool whole = inside(range, mover.source);
    const auto placed = mover.place(whole ? range : intersection(range, mover.source));
    if (!placed) {
      kept.push_back(std::move(rule));
      continue;
    }
    // The copy has to be made before the rule itself may be moved into kept below.
    JsonValue moved = rule;
    moved.asObject().set("range", rangeToJson(*placed));
    // The original keeps its id when it stays, so the travelling copy needs a new one; a rule that
    // moves whole takes its id along.
    if (!whole) {
      moved.asObject().set("id", uid(idPrefix));
      kept.push_back(std::move(rule));
    }
    go.push_back(std::move(moved));
  }
  stay = std::move(kept);
}

}  // namespace

// Works in two stages: names are patched first, since they belong to the workbook, then rules and
// comments are split into staying and going lists and written to the two sheets. Source and
// destination may be the same sheet.
void WorkbookModel::moveBlockFeatures(std::string_view sourceSheetId, const Range& source,
                                      std::string_view destSheetId, int destRow, int destCol,
                                      bool transpose) {
  const Sheet* from = sheetById(sourceSheetId);
  const Sheet* to = sheetById(destSheetId);
  if (!from || !to) return;
  const Mover mover{source, destRow, destCol, transpose};
  const SheetFeatures& f = *from->features;
  // Uses the same overlap test as splitRules, so a false result means that splitRules would leave
  // the list as it is.
  const auto meets = [&](const std::vector<JsonValue>& rules) {
    return std::any_of(rules.begin(), rules.end(), [&](const JsonValue& rule) {
      const JsonValue* r = rule.isObject() ? rule.get("range") : nullptr;
      return r && rangesOverlap(normalizeRange(*r), source);
    });
  };
  // A comment is tied to one cell by its row and col. Records where either is absent or not a
  // finite number never count as inside and stay on the source sheet.
  const auto commentInside = [&](const JsonValue& c) {
    const JsonValue* row = c.get("row");
    const JsonValue* col = c.get("col");
    return row && col && row->isFiniteNumber() && col->isFiniteNumber() &&
           source.contains(static_cast<int>(row->asNumber()), static_cast<int>(col->asNumber()));
  };
  // Names that refer to a range wholly inside go with it to the destination sheet (and a name
  // scoped to the source sheet takes the destination's scope unless a name there has its name).
  std::vector<std::pair<std::string, JsonValue>> namePatches;
  // Patches are only collected in this loop and applied after it, so the list of names is not
  // changed while it is being walked.
  for (const JsonValue& name : *state_.namedRanges) {
    const JsonValue* r = name.get("range");
    const JsonValue* sheet = name.get("sheetId");
    const JsonValue* id = name.get("id");
    if (!r || !r->isObject() || !sheet || !sheet->isString() ||
        sheet->asString() != sourceSheetId || !id || !id->isString())
      continue;
    const Range range = normalizeRange(*r);
    // A name that only partly overlaps the block keeps its range; unlike a rule it cannot be split
    // into two.
    if (!inside(range, source)) continue;
    const auto placed = mover.place(range);
    if (!placed) continue;
    JsonObject patch;
    patch.set("range", rangeToJson(*placed));
    patch.set("sheetId", std::string(destSheetId));
    // The scope is patched only if it was the source sheet. Names with another scope or none keep
    // it.
    const JsonValue* scope = name.get("scopeSheetId");
    if (scope && scope->isString() && scope->asString() == sourceSheetId)
      patch.set("scopeSheetId", std::string(destSheetId));
    namePatches.emplace_back(id->asString(), JsonValue(std::move(patch)));
  }
  for (auto& [id, patch] : namePatches) {
    if (updateDefinedName(id, patch).name.isNull()) {
      // The destination scope has a name of that name: the range moves, the scope stays.
      patch.asObject().erase("scopeSheetId");
      updateDefinedName(id, patch);
    }
  }

  const bool rulesMove = meets(f.conditionalFormats) || meets(f.dataValidations);
  const bool commentsMove = std::any_of(f.comments.begin(), f.comments.end(), commentInside);
  // The names are already done at this point; with no rule or comment to carry, neither sheet is
  // opened for editing.
  if (!rulesMove && !commentsMove) return;

  // Work is done on copies, so the sheets' own lists stay whole until all placements are known.
  std::vector<JsonValue> formats = f.conditionalFormats;
  std::vector<JsonValue> validations = f.dataValidations;
  std::vector<JsonValue> comments = f.comments;
  std::vector<JsonValue> goFormats, goValidations, goComments;
  splitRules(formats, goFormats, mover, "cf");
  splitRules(validations, goValidations, mover, "dv");
  std::vector<JsonValue> keptComments;
  for (JsonValue& c : comments) {
    if (!commentInside(c)) {
      keptComments.push_back(std::move(c));
      continue;
    }
    // Both fields can be read without a check because commentInside has passed for this record.
    const int row = static_cast<int>(c.get("row")->asNumber());
    const int col = static_cast<int>(c.get("col")->asNumber());
    const auto placed = mover.place(Range{row, row, col, col});
    if (!placed) {
      keptComments.push_back(std::move(c));
      continue;
    }
    c.asObject().set("row", placed->minRow);
    c.asObject().set("col", placed->minCol);
    goComments.push_back(std::move(c));
  }

  // The destination's own records under the moved block are replaced by the moved ones.
  const auto arrive = [&](std::vector<JsonValue>& list, std::vector<JsonValue>& incoming) {
    for (JsonValue& rule : incoming) list.push_back(std::move(rule));
  };
  {
    // The source is written before the destination's features are fetched. In a move within one
    // sheet both are the same lists, and the arriving records must be added to the shortened
    // lists, not overwritten by them.
    SheetFeatures& src = editFeatures(*editSheet(sourceSheetId));
    src.conditionalFormats = std::move(formats);
    src.dataValidations = std::move(validations);
    src.comments = std::move(keptComments);
  }
  SheetFeatures& dst = editFeatures(*editSheet(destSheetId));
  if (!goComments.empty()) {
    const Range landed = *mover.place(source);
    // Clears the landing area before the moved comments are added, so that a cell does not end up
    // with both its old comment and the moved one.
    std::erase_if(dst.comments, [&](const JsonValue& c) {
      const JsonValue* row = c.get("row");
      const JsonValue* col = c.get("col");
      return row && col && row->isFiniteNumber() && col->isFiniteNumber() &&
             landed.contains(static_cast<int>(row->asNumber()), static_cast<int>(col->asNumber()));
    });
  }
  // Arriving records go to the end of each list, which also decides who keeps an id in the check
  // below.
  arrive(dst.conditionalFormats, goFormats);
  arrive(dst.dataValidations, goValidations);
  arrive(dst.comments, goComments);
  // Ids stay unique within each list of the destination.
  for (auto* list : {&dst.conditionalFormats, &dst.dataValidations, &dst.comments}) {
    // The first record with an id keeps it and later ones get a new id, so on a clash the
    // destination's older record wins over the one that arrived. Records without a text id are
    // left alone.
    std::vector<std::string> seen;
    for (JsonValue& record : *list) {
      if (!record.isObject()) continue;
      const JsonValue* id = record.get("id");
      const std::string text = id && id->isString() ? id->asString() : std::string();
      if (text.empty()) continue;
      if (std::find(seen.begin(), seen.end(), text) != seen.end()) {
        const std::string prefix = list == &dst.comments          ? "comment"
                                   : list == &dst.dataValidations ? "dv"
                                                                  : "cf";
        record.asObject().set("id", uid(prefix));
      }
      // Read again from the record, since the id may just have been replaced and the new one must
      // count as seen.
      seen.push_back(record.get("id")->asString());
    }
  }
  touch();
  // All three kinds are reported for both sheets, whichever of them really changed.
  for (std::string_view sheet : {sourceSheetId, destSheetId})
    noteSheet(sheet, SheetConditionalFormats | SheetValidations | SheetComments);
}

}  // namespace tavro::model
