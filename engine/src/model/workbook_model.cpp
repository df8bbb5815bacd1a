/*
 * Manages the workbook's sheet list, active sheet, title and properties, and gives out sheets for
 * writing. State is shared with snapshots through pointers, so a write goes through editSheet and
 * then editFeatures, which copy what is still shared. Operations that can refuse check their input
 * before changing anything, then stamp the time with touch() and report through the note calls.
 * Cells hold ids into the pools, which is why restoring and comparing snapshots require the same
 * pools object.
 */
#include "tavro/model/workbook_model.hpp"

#include <algorithm>
#include <cmath>

#include "model/structure_features.hpp"
#include "tavro/model/ids.hpp"
#include "tavro/model/json_text.hpp"
#include "tavro/model/normalize.hpp"
#include "tavro/text_case.hpp"

namespace tavro::model {

namespace {

bool sameName(std::string_view a, std::string_view b) {
  return toLowerText(a) == toLowerText(b);
}

// Strips blanks and control characters from both ends. The cast matters where char is signed:
// UTF-8 bytes above 127 would be negative and be trimmed as well.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

bool hasForbiddenSheetNameChar(std::string_view name) {
  return name.find_first_of("\\/?*[]:") != std::string_view::npos;
}

WorkbookModel::WorkbookModel() {
  reset();
}

WorkbookModel::WorkbookModel(const WorkbookSnapshot& from) : state_(from.state), pools_(from.pools) {}

void WorkbookModel::touch() {
  state_.modifiedAt = nowIso();
}

// Fresh pools mean that snapshots taken before a reset are refused by restore(). The journal is
// not replaced; it is told that everything changed.
void WorkbookModel::reset(std::string_view title) {
  state_ = WorkbookState{};
  pools_ = std::make_shared<CellPools>();
  state_.title = std::string(title);
  state_.createdAt = nowIso();
  state_.modifiedAt = state_.createdAt;
  AddSheetOptions options;
  // Keeps modifiedAt equal to createdAt in a new workbook.
  options.touch = false;
  addSheet("Sheet1", options);
  journal_.recordAll();
}

bool WorkbookModel::setTitle(std::string_view title) {
  state_.title = std::string(title);
  touch();
  noteWorkbook(WorkbookProps);
  return true;
}

bool WorkbookModel::setProperties(const JsonValue& patch) {
  if (!patch.isObject()) return false;
  WorkbookProperties& p = state_.properties;
  const auto text = [&](const char* k, std::string& field, std::size_t max) {
    // Absent or non-string entries leave the field alone; long texts are cut, not refused.
    if (const JsonValue* v = patch.get(k); v && v->isString()) field = cutText(v->asString(), max);
  };
  text("author", p.author, 255);
  text("subject", p.subject, 255);
  text("description", p.description, 5000);
  text("keywords", p.keywords, 1000);
  text("category", p.category, 255);
  // Any present value other than true switches the protection off; an absent key leaves it.
  if (const JsonValue* v = patch.get("protectStructure")) p.protectStructure = v->isTrue();
  touch();
  noteWorkbook(WorkbookProps);
  return true;
}

int WorkbookModel::indexOf(std::string_view id) const {
  for (std::size_t i = 0; i < state_.sheets.size(); ++i)
    if (state_.sheets[i]->id == id) return static_cast<int>(i);
  return -1;
}

const Sheet* WorkbookModel::sheetById(std::string_view id) const {
  const int i = indexOf(id);
  return i < 0 ? nullptr : state_.sheets[static_cast<std::size_t>(i)].get();
}

// Null for an unknown id. The sheet may be replaced by a copy here, so a pointer or reference
// taken earlier can still lead to the snapshot's sheet; write through the returned one.
Sheet* WorkbookModel::editSheet(std::string_view id) {
  const int i = indexOf(id);
  if (i < 0) return nullptr;
  auto& slot = state_.sheets[static_cast<std::size_t>(i)];
  // Shared with a snapshot: copy the sheet shell; cells and features stay shared until written.
  if (slot.use_count() > 1) slot = std::make_shared<Sheet>(*slot);
  return slot.get();
}

// Pass a sheet obtained from editSheet: this separates only the features, and a shell still shared
// with a snapshot would take the new features into that snapshot.
SheetFeatures& WorkbookModel::editFeatures(Sheet& sheet) {
  if (sheet.features.use_count() > 1)
    sheet.features = std::make_shared<SheetFeatures>(*sheet.features);
  // The objects are created as non-const SheetFeatures, and the copy above ensures that no other
  // holder sees the write.
  return const_cast<SheetFeatures&>(*sheet.features);
}

std::vector<std::string> WorkbookModel::sheetIds() const {
  std::vector<std::string> ids;
  for (const auto& s : state_.sheets) ids.push_back(s->id);
  return ids;
}

// Falls back to the first sheet when the active id matches none, even if that sheet is hidden;
// null only without sheets.
const Sheet* WorkbookModel::activeSheet() const {
  if (const Sheet* s = sheetById(state_.activeSheetId)) return s;
  return state_.sheets.empty() ? nullptr : state_.sheets.front().get();
}

std::string WorkbookModel::uniqueSheetName(std::string_view base) const {
  // Trimmed before the cut, so leading blanks do not use up the length.
  std::string b = cutText(trimmed(base), 31);
  if (b.empty()) b = "Sheet";
  const auto taken = [&](std::string_view name) {
    for (const auto& s : state_.sheets)
      if (sameName(s->name, name)) return true;
    return false;
  };
  if (!taken(b)) return b;
  for (int n = 2;; ++n) {
    std::string candidate = cutText(b + " " + std::to_string(n), 31);
    if (!taken(candidate)) return candidate;
  }
}

// Only builds the sheet; the caller picks a free name and inserts it into the list.
std::shared_ptr<Sheet> WorkbookModel::makeSheet(std::string_view name) const {
  auto sheet = std::make_shared<Sheet>();
  sheet->id = uid("sheet");
  sheet->name = std::string(name);
  auto features = std::make_shared<SheetFeatures>();
  features->pageLayout = defaultPageLayout();
  sheet->features = std::move(features);
  return sheet;
}

std::string WorkbookModel::addSheet(std::string_view name, const AddSheetOptions& options) {
  std::string base =
      name.empty() ? "Sheet" + std::to_string(state_.sheets.size() + 1) : std::string(name);
  auto sheet = makeSheet(uniqueSheetName(base));
  std::size_t at = state_.sheets.size();
  // The index is truncated and clamped: with three sheets, 1.9 inserts at 1, -2 at 0 and 10 at the
  // end. Without a finite index the sheet is appended.
  if (options.index && std::isfinite(*options.index))
    at = static_cast<std::size_t>(
        std::clamp(std::trunc(*options.index), 0.0, static_cast<double>(state_.sheets.size())));
  state_.sheets.insert(state_.sheets.begin() + static_cast<std::ptrdiff_t>(at), sheet);
  // The new sheet also becomes active when the current id matches no sheet, as happens for the
  // first sheet after a reset.
  if (options.activate || !sheetById(state_.activeSheetId)) state_.activeSheetId = sheet->id;
  if (options.touch) touch();
  noteWorkbook(WorkbookSheets);
  return sheet->id;
}

bool WorkbookModel::activateSheet(std::string_view id) {
  const Sheet* s = sheetById(id);
  if (!s || s->features->hidden) return false;
  state_.activeSheetId = std::string(id);
  touch();
  noteWorkbook(WorkbookSheets);
  return true;
}

// Takes the first visible sheet in list order, or clears the id when there is none.
void WorkbookModel::chooseActiveVisibleSheet() {
  for (const auto& s : state_.sheets) {
    if (!s->features->hidden) {
      state_.activeSheetId = s->id;
      return;
    }
  }
  state_.activeSheetId.clear();
}

bool WorkbookModel::setSheetHidden(std::string_view id, bool hidden) {
  const Sheet* s = sheetById(id);
  if (!s) return false;
  if (hidden && !s->features->hidden) {
    int visible = 0;
    for (const auto& other : state_.sheets) visible += other->features->hidden ? 0 : 1;
    // The last visible sheet cannot be hidden. Hiding an already hidden sheet skips this test.
    if (visible <= 1) return false;
  }
  editFeatures(*editSheet(id)).hidden = hidden;
  // Comes after the flag is set, so the sheet just hidden is not chosen again.
  if (hidden && state_.activeSheetId == id) chooseActiveVisibleSheet();
  touch();
  noteWorkbook(WorkbookSheets);
  return true;
}

bool WorkbookModel::moveSheet(std::string_view id, double targetIndex) {
  const int from = indexOf(id);
  if (from < 0 || !std::isfinite(targetIndex)) return false;
  // The target is the final position, counted with the sheet already taken out: moving A to 2 in
  // A, B, C leaves B, C, and inserting at 2 gives B, C, A. Moving to the same place returns false.
  const int to = static_cast<int>(
      std::clamp(std::trunc(targetIndex), 0.0, static_cast<double>(state_.sheets.size() - 1)));
  if (to == from) return false;
  auto sheet = state_.sheets[static_cast<std::size_t>(from)];
  state_.sheets.erase(state_.sheets.begin() + from);
  state_.sheets.insert(state_.sheets.begin() + to, sheet);
  touch();
  noteWorkbook(WorkbookSheets);
  return true;
}

bool WorkbookModel::renameSheet(std::string_view id, std::string_view name) {
  ChangeScope recording(*this);
  const std::string next = cutText(trimmed(name), 31);
  if (next.empty() || hasForbiddenSheetNameChar(next) || !sheetById(id)) return false;
  // The sheet's own name is skipped, so a change of case alone, such as "data" to "Data", is
  // accepted.
  for (const auto& s : state_.sheets)
    if (s->id != id && sameName(s->name, next)) return false;
  Sheet* sheet = editSheet(id);
  if (!sheet) return false;
  // Copied before the name is overwritten, since the formulas still contain the old name and are
  // searched for it.
  const std::string old = sheet->name;
  sheet->name = next;
  if (old != next) rewriteSheetReferences(old, next);
  touch();
  noteWorkbook(WorkbookSheets);
  return true;
}

// Refuses to remove the only sheet or the last visible one; a hidden sheet can go as long as
// another sheet remains.
bool WorkbookModel::deleteSheet(std::string_view id) {
  ChangeScope recording(*this);
  const int at = indexOf(id);
  if (at < 0 || state_.sheets.size() <= 1) return false;
  const Sheet& sheet = *state_.sheets[static_cast<std::size_t>(at)];
  if (!sheet.features->hidden) {
    int visible = 0;
    for (const auto& s : state_.sheets) visible += s->features->hidden ? 0 : 1;
    if (visible <= 1) return false;
  }
  std::vector<JsonValue> names;
  bool namesDropped = false;
  // Names that point at the sheet or are scoped to it go before the formulas are rewritten, so the
  // rewriting below sees only the names that stay.
  for (const auto& n : *state_.namedRanges) {
    const JsonValue* sid = n.get("sheetId");
    const JsonValue* scope = n.get("scopeSheetId");
    if ((sid && sid->isString() && sid->asString() == id) ||
        (scope && scope->isString() && scope->asString() == id)) {
      namesDropped = true;
      continue;
    }
    names.push_back(n);
  }
  if (namesDropped) {
    state_.namedRanges = std::make_shared<const std::vector<JsonValue>>(std::move(names));
    noteWorkbook(WorkbookNames);
  }
  const bool wasActive = state_.activeSheetId == id;
  // Copies are needed because sheet refers into the list entry erased below, which may free it.
  const std::string name = sheet.name;
  const std::string deletedId(id);
  state_.sheets.erase(state_.sheets.begin() + at);
  rewriteSheetReferences(name, std::nullopt);
  // Chart series that read the deleted sheet lose those references.
  for (std::size_t i = 0; i < state_.sheets.size(); ++i) {
    // The charts are edited in a copy, so sheets without such references are not separated from
    // their snapshots.
    std::vector<JsonValue> charts = state_.sheets[i]->features->charts;
    if (!dropSeriesReferencesTo(charts, deletedId)) continue;
    const std::string sheetId = state_.sheets[i]->id;
    editFeatures(*editSheet(sheetId)).charts = std::move(charts);
    noteSheet(sheetId, SheetCharts);
  }
  if (wasActive) chooseActiveVisibleSheet();
  touch();
  noteWorkbook(WorkbookSheets);
  return true;
}

// Only snapshots over the same pools are accepted. The modification time comes back with the
// state, and the change is recorded by comparing with the state before.
bool WorkbookModel::restore(const WorkbookSnapshot& snap) {
  if (snap.pools != pools_) return false;
  const WorkbookState before = std::move(state_);
  state_ = snap.state;
  noteDifference(before);
  return true;
}

void WorkbookModel::adopt(WorkbookModel&& loaded) {
  // Revisions keep growing across loads: a reader that saw revision n of the old workbook must
  // not take revision n of the new one for the same state.
  ChangeJournal journal = std::move(journal_);
  ChangeSet pending = std::move(pending_);
  const int depth = scopeDepth_;
  *this = std::move(loaded);
  journal_ = std::move(journal);
  pending_ = std::move(pending);
  // The scope depth belongs to this object's callers, not to the loaded model, so it is put back
  // along with the pending changes.
  scopeDepth_ = depth;
  journal_.recordAll();
}

bool WorkbookModel::sameContent(const WorkbookSnapshot& a, const WorkbookSnapshot& b) {
  // Equal cell ids mean equal contents only within one pools object, so snapshots over different
  // pools compare as different.
  if (a.pools != b.pools) return false;
  const WorkbookState& x = a.state;
  const WorkbookState& y = b.state;
  if (x.title != y.title || !(x.properties == y.properties) || x.createdAt != y.createdAt ||
      x.modifiedAt != y.modifiedAt || x.activeSheetId != y.activeSheetId ||
      x.sheets.size() != y.sheets.size())
    return false;
  // Shared pointers are compared first here and below, so unchanged parts cost no deep comparison.
  if (x.namedRanges != y.namedRanges && *x.namedRanges != *y.namedRanges) return false;
  for (std::size_t i = 0; i < x.sheets.size(); ++i) {
    const Sheet& s = *x.sheets[i];
    const Sheet& t = *y.sheets[i];
    if (&s == &t) continue;
    if (s.id != t.id || s.name != t.name) return false;
    if (s.features != t.features && !(*s.features == *t.features)) return false;
    if (!s.cells.sameCells(t.cells)) return false;
  }
  return true;
}

}  // namespace tavro::model
