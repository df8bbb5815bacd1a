/*
 * Builds a complete page layout record from whatever JSON it is given. normalizePageLayout reads
 * one member after another by name and replaces an absent or unusable one with a default or null,
 * so the result has the same keys for every input. The helpers that build single members take a
 * null pointer for an absent one. defaultPageLayout runs an empty object down the same path, which
 * keeps the defaults in one place.
 */
#include <algorithm>
#include <cmath>
#include <set>

#include "tavro/model/normalize.hpp"
#include "tavro/model/workbook_model.hpp"

namespace tavro::model {

namespace {

// Out-of-range numbers go to the nearer bound; the fallback is only for absent or non-numeric
// values. A scale of 5 becomes 10, while the text "5" becomes 100.
double roundedClamp(const JsonValue* v, double lo, double hi, double fallback) {
  if (!v || !v->isFiniteNumber()) return fallback;
  return std::clamp(jsRound(v->asNumber()), lo, hi);
}

// normalizeRange accepts anything and would turn an empty object into the cell at row 0, column 0,
// so incomplete print areas are caught here first.
bool hasFourNumbers(const JsonValue& r) {
  for (auto k : {"minRow", "maxRow", "minCol", "maxCol"}) {
    const JsonValue* v = r.get(k);
    if (!v || !v->isFiniteNumber()) return false;
  }
  return true;
}

// Null when start is unusable; a missing end means a single line. The limit is a count, so the
// last index is limit - 1.
JsonValue lineSpan(const JsonValue* v, int limit) {
  if (!v || !v->isObject()) return nullptr;
  const JsonValue* s = v->get("start");
  const JsonValue* e = v->get("end");
  if (!s || !s->isFiniteNumber()) return nullptr;
  const double start = std::clamp(std::trunc(s->asNumber()), 0.0, limit - 1.0);
  double end = e && e->isFiniteNumber() ? std::clamp(std::trunc(e->asNumber()), 0.0, limit - 1.0)
                                        : start;
  // An end before the start is raised, not swapped: start 5 and end 2 give 5 to 5.
  end = std::max(end, start);
  return makeObject({{"start", start}, {"end", end}});
}

JsonValue breaks(const JsonValue* v, int limit) {
  // The set both sorts and drops repeats: [7, 3, 3, 0] gives [3, 7].
  std::set<double> found;
  if (v && v->isArray())
    for (const auto& b : v->asArray())
      if (isInteger(&b) && b.asNumber() > 0 && b.asNumber() < limit) found.insert(b.asNumber());
  JsonArray out;
  for (double b : found) {
    // Counted after sorting, so the lowest 1000 breaks are kept, not the first 1000 given.
    if (out.size() >= 1000) break;
    out.emplace_back(b);
  }
  return out;
}

JsonValue headerFooter(const JsonValue* v) {
  JsonObject o;
  for (auto k : {"left", "center", "right"}) o.set(k, textField(v ? v->get(k) : nullptr, "", 255));
  return o;
}

}  // namespace

JsonValue defaultPageLayout() { return normalizePageLayout(JsonValue(JsonObject{})); }

JsonValue normalizePageLayout(const JsonValue& value) {
  JsonObject p;
  p.set("orientation", oneOf(value.get("orientation"), {"landscape", "portrait"}, "portrait"));
  p.set("paperSize", oneOf(value.get("paperSize"), {"A3", "A4", "A5", "Letter", "Legal"}, "A4"));
  const JsonValue* m = value.get("margins");
  JsonObject margins;
  const std::pair<const char*, double> marginDefaults[] = {
      {"left", 0.7}, {"right", 0.7}, {"top", 0.75}, {"bottom", 0.75}, {"header", 0.3}, {"footer", 0.3}};
  for (const auto& [k, d] : marginDefaults) margins.set(k, clampedNumber(m ? m->get(k) : nullptr, 0, 10, d));
  p.set("margins", std::move(margins));
  p.set("scale", roundedClamp(value.get("scale"), 10, 400, 100));
  p.set("fitToPage", trueOnlyIfTrue(value.get("fitToPage")));
  p.set("fitToWidth", roundedClamp(value.get("fitToWidth"), 0, 100, 1));
  p.set("fitToHeight", roundedClamp(value.get("fitToHeight"), 0, 100, 0));
  JsonArray areas;
  JsonArray given;
  // A printAreas member that is present but not an array yields no areas; the single printArea is
  // read only when printAreas is absent.
  if (const JsonValue* list = value.get("printAreas"); list && list->isArray()) {
    given = list->asArray();
  } else if (const JsonValue* one = value.get("printArea"); one && !value.get("printAreas")) {
    given.push_back(*one);
  }
  std::vector<Range> seen;
  for (const auto& a : given) {
    // Counts accepted areas, so rejected and repeated entries use up none of the 32.
    if (areas.size() >= 32) break;
    if (!a.isObject() || !hasFourNumbers(a)) continue;
    const Range r = normalizeRange(a);
    // Compared after normalising, so a minRow of 1.2 and one of 1.9 count as the same.
    if (std::find(seen.begin(), seen.end(), r) != seen.end()) continue;
    seen.push_back(r);
    areas.push_back(rangeToJson(r));
  }
  // Copied before the list is moved away, so printArea matches the first entry of printAreas or is
  // null.
  JsonValue first = areas.empty() ? JsonValue(nullptr) : areas.front();
  p.set("printAreas", std::move(areas));
  p.set("printArea", std::move(first));
  p.set("repeatRows", lineSpan(value.get("repeatRows"), MAX_ROWS));
  p.set("repeatCols", lineSpan(value.get("repeatCols"), MAX_COLS));
  p.set("printGridlines", trueOnlyIfTrue(value.get("printGridlines")));
  p.set("printHeadings", trueOnlyIfTrue(value.get("printHeadings")));
  p.set("centerHorizontal", trueOnlyIfTrue(value.get("centerHorizontal")));
  p.set("centerVertical", trueOnlyIfTrue(value.get("centerVertical")));
  p.set("pageOrder", oneOf(value.get("pageOrder"), {"downThenOver", "overThenDown"}, "downThenOver"));
  p.set("header", headerFooter(value.get("header")));
  p.set("footer", headerFooter(value.get("footer")));
  p.set("rowBreaks", breaks(value.get("rowBreaks"), MAX_ROWS));
  p.set("colBreaks", breaks(value.get("colBreaks"), MAX_COLS));
  return p;
}

}  // namespace tavro::model
