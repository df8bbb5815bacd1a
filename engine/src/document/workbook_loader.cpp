// Loading a workbook document: every key optional except the sheet list, every value checked,
// clamped or dropped, then cross-references repaired. Cells are streamed from the text.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "tavro/document/records.hpp"
#include "tavro/model/ids.hpp"
#include "tavro/model/json_text.hpp"
#include "tavro/model/load_budget.hpp"
#include "tavro/model/normalize.hpp"
#include "tavro/model/picture_refs.hpp"
#include "tavro/model/workbook_model.hpp"

#include "model/streamed_cell.hpp"

namespace tavro::model {

using namespace tavro::document;

// Builds a workbook's state from parsed JSON for the model it is given. Cells come in first, as
// triples or as plain cells that wait in a batch, and gather in one store per position of the
// sheet list. load() then builds the sheets, moving each store into its sheet, and only afterwards
// repairs links between sheets, tables and pivots, since a link may point at a sheet later in the
// list. The text budget is spent as cells arrive and asked once all sheets are built. The model's
// state is assigned in the last step, so a refused workbook leaves it unset.
class WorkbookLoader {
 public:
  explicit WorkbookLoader(WorkbookModel& model) : model_(model) {}

  // Streams one triple into the cells of the sheet at position `index` of the list.
  void addTriple(std::size_t index, const JsonValue& triple) {
    // Cells still waiting came earlier in the text, so they are stored first; otherwise this
    // triple would overtake them.
    storeBatch();
    if (!triple.isArray() || triple.asArray().size() < 3) return;
    const auto& t = triple.asArray();
    if (!isInteger(&t[0]) || !isInteger(&t[1]) || !t[2].isObject()) return;
    const double row = t[0].asNumber(), col = t[1].asNumber();
    // The range is checked on the doubles, before the casts below: converting a double that does
    // not fit an int is undefined.
    if (row < 0 || row >= MAX_ROWS || col < 0 || col >= MAX_COLS) return;
    // Past the budget nothing more is kept; load() then refuses the workbook.
    if (!budget_.spendCell(t[2])) return;
    // A number past the double range (1e999) reads as infinite: it is the error a formula
    // would give, never a number that no text or JSON can show.
    if (const JsonValue* v = t[2].get("v"); v && v->isNumber() && !std::isfinite(v->asNumber())) {
      // The triple is const, so the error text goes into a copy of the record; its other keys are
      // encoded as they came.
      JsonValue record = t[2];
      record.asObject().set("v", JsonValue("#NUM!"));
      auto cell = model_.encodeCell(record);
      if (!cell) return;
      if (cells_.size() <= index) cells_.resize(index + 1);
      cells_[index].put(static_cast<int>(row), static_cast<int>(col), *cell);
      return;
    }
    auto cell = model_.encodeCell(t[2]);
    if (!cell) return;
    // The list of stores grows only when a cell arrives, so a sheet without cells may have no
    // entry. loadSheet() therefore checks the position before it takes a store.
    if (cells_.size() <= index) cells_.resize(index + 1);
    cells_[index].put(static_cast<int>(row), static_cast<int>(col), *cell);
  }
  // A plain triple read straight from the text: the checks of addTriple, then its cell. Cells
  // wait in a batch whose formulas are interned together: a million distinct formula texts
  // otherwise cost a cache miss each in the pool's table.
  void addCell(std::size_t index, const StreamedCell& streamed) {
    const double row = streamed.row, col = streamed.col;
    // NaN fails this test because it is unequal to itself. An infinity equals its own truncation
    // and passes, and is stopped by the range check below.
    if (std::trunc(row) != row || std::trunc(col) != col) return;
    if (row < 0 || row >= MAX_ROWS || col < 0 || col >= MAX_COLS) return;
    // The same budget as addTriple: a text or formula counts for every cell it is copied into.
    const std::size_t text = (streamed.kind == StreamedCell::Kind::Text ? streamed.text.size() : 0) +
                             (streamed.hasFormula ? streamed.formula.size() : 0);
    if (!budget_.spend(text)) return;
    batch_.push_back({index, static_cast<int>(row), static_cast<int>(col),
                      encodeStreamedCell(*model_.pools_, streamed)});
    if (streamed.hasFormula) {
      // The strings left from the last batch are overwritten before new ones are added;
      // formulaCount_ tells how many belong to this batch. After a batch with 3 formulas the
      // vector still holds 3 strings, but the next formula goes into slot 0.
      if (formulaCount_ == batchFormulas_.size()) batchFormulas_.emplace_back();
      batchFormulas_[formulaCount_++].assign(streamed.formula);
      // Any non-zero value would do here: it only marks the cell as one that takes the next id in
      // storeBatch().
      batch_.back().cell.formula = 1;  // set when the batch is stored
    }
    if (batch_.size() >= kBatch) storeBatch();
  }
  // Stores the waiting cells in their order; called before anything else touches the cells.
  void storeBatch() {
    if (batch_.empty()) return;
    // Drops strings left over from a larger earlier batch, which would otherwise be interned
    // again: with 10 slots and 4 formulas in this batch, 4 remain.
    batchFormulas_.resize(formulaCount_);
    model_.pools_->formulas.internAll(batchFormulas_, formulaIds_);
    std::size_t next = 0;
    for (Waiting& w : batch_) {
      // Cells and formulas were queued in the same order, so one running counter pairs them. The
      // id is stored plus one because 0 means no formula: ids 7 and 3 become 8 and 4.
      if (w.cell.formula) w.cell.formula = formulaIds_[next++] + 1;
      if (cells_.size() <= w.sheet) cells_.resize(w.sheet + 1);
      cells_[w.sheet].put(w.row, w.col, w.cell);
    }
    // Both the cells and the formula count must be reset together, or the next batch would pair
    // its cells with the wrong formulas.
    batch_.clear();
    formulaCount_ = 0;
  }
  // A negative index empties every sheet's store, any other index just that one; an index past the
  // end has nothing stored yet and is ignored.
  void resetCells(long index) {
    // Waiting cells belong to what is being discarded. Left in the batch, they would be written
    // after the reset and come back.
    storeBatch();
    if (index < 0)
      cells_.clear();
    else if (static_cast<std::size_t>(index) < cells_.size())
      cells_[static_cast<std::size_t>(index)] = CellStore{};
  }

  LoadResult load(const JsonValue& doc, bool cellsStreamed);
  // [index, style record] pairs; bad entries and empty styles are dropped.
  void loadLineStyles(const JsonValue* list, OrderedIndexMap<std::uint32_t>& map, int limit) {
    if (!list || !list->isArray()) return;
    for (const auto& e : list->asArray()) {
      if (!e.isArray() || e.asArray().size() < 2) continue;
      const auto& pair = e.asArray();
      if (!isInteger(&pair[0]) || !pair[1].isObject() || pair[1].asObject().empty()) continue;
      const double index = pair[0].asNumber();
      if (index < 0 || index >= limit) continue;
      // The map keeps the pool's id for the style, not the record itself, so the pool must be the
      // one that ends up in the same model.
      map.set(static_cast<int>(index), model_.pools_->styles.intern(pair[1].asObject()));
    }
  }

 private:
  std::shared_ptr<Sheet> loadSheet(const JsonValue& raw, std::size_t position, bool cellsStreamed);

  // A cell on its way to a store, with its destination. Until the batch is stored, its formula
  // field is a mark and not an id.
  struct Waiting {
    std::size_t sheet;
    int row, col;
    Cell cell;
  };
  // Counts cells, not formulas, so a batch may hold far fewer formulas than this, or none.
  static constexpr std::size_t kBatch = 4096;

  // The model being filled. Its pools must exist before the first cell arrives, because encoding a
  // cell and interning a formula both use them.
  WorkbookModel& model_;
  // One budget for the whole workbook, shared by all sheets and by both ways a cell can arrive.
  LoadTextBudget budget_;
  // Indexed by position in the document's sheet list, which can differ from the position in the
  // finished workbook, where entries that are not objects are left out.
  std::vector<CellStore> cells_;
  std::vector<Waiting> batch_;
  std::vector<std::string> batchFormulas_;
  std::size_t formulaCount_ = 0;
  std::vector<std::uint32_t> formulaIds_;
  // The ids already given out in this load, whether read or generated; loadSheet() uses it to keep
  // them unique.
  std::set<std::string> sheetIds_;
};

namespace {

// The limit counts entries kept, not entries read: with a limit of 100 and 3 entries rejected by
// normalize, up to 103 are looked at.
template <class F>
void eachOf(const JsonValue* list, std::size_t limit, std::vector<JsonValue>& out, F&& normalize) {
  if (!list || !list->isArray()) return;
  for (const auto& entry : list->asArray()) {
    if (out.size() >= limit) break;
    if (auto n = normalize(entry)) out.push_back(std::move(*n));
  }
}

// Keeps only sizes that differ from the default. With the column limits 28 and 480, a width of 600
// is stored as 480 and one of 10 as 28.
void loadSizes(const JsonValue* list, OrderedIndexMap<double>& map, int limit, double lo, double hi,
               double def) {
  if (!list || !list->isArray()) return;
  for (const auto& pair : list->asArray()) {
    if (!pair.isArray() || pair.asArray().size() < 2) continue;
    const JsonValue& k = pair.asArray()[0];
    const JsonValue& v = pair.asArray()[1];
    if (!isInteger(&k) || k.asNumber() < 0 || k.asNumber() >= limit || !v.isFiniteNumber())
      continue;
    // Zero must be skipped before the clamp, which would turn it into the smallest size.
    if (v.asNumber() == 0) continue;
    const double size = std::clamp(v.asNumber(), lo, hi);
    // Compared after clamping, so the test is on the size that would be stored; a difference of up
    // to 0.01 counts as the default.
    if (std::fabs(size - def) <= 0.01) continue;
    map.set(static_cast<int>(k.asNumber()), size);
  }
}

void loadIndices(const JsonValue* list, OrderedIndexSet& set, int limit) {
  if (!list || !list->isArray()) return;
  for (const auto& v : list->asArray())
    if (isInteger(&v) && v.asNumber() >= 0 && v.asNumber() < limit)
      set.insert(static_cast<int>(v.asNumber()));
}

// The upper bound is one less than the limit, so at least one row or column stays unfrozen. A
// count of 2.9 gives 2, -3 gives 0, and a missing or non-finite value gives 0.
int freezeCount(const JsonValue* v, int limit) {
  const double n = v ? jsNumber(*v) : 0;
  if (!std::isfinite(n)) return 0;
  return static_cast<int>(std::clamp(std::trunc(n), 0.0, limit - 1.0));
}

// A missing key and a value of another type both give an empty string, so callers need no check of
// their own.
std::string stringField(const JsonValue& record, std::string_view key) {
  const JsonValue* v = record.get(key);
  return v && v->isString() ? v->asString() : std::string();
}

// The rows a chart draws from a table: the totals row is left out, so rows 0 to 10 become 0 to 9.
// A table of one row keeps it, since the range would otherwise turn inside out. The record must
// have a range, which is read without a check.
Range tableChartRange(const JsonValue& table) {
  Range r = normalizeRange(*table.get("range"));
  if (trueOnlyIfTrue(table.get("showTotals")) && r.maxRow > r.minRow) --r.maxRow;
  return r;
}

}  // namespace

// Builds one sheet with its cells and features. The id is settled first because the chart,
// sparkline and pivot records are normalized with it. The position is that of the raw list: it
// finds the streamed cells and gives the fallback name, "Sheet3" for position 2.
std::shared_ptr<Sheet> WorkbookLoader::loadSheet(const JsonValue& raw, std::size_t position,
                                                 bool cellsStreamed) {
  auto sheet = std::make_shared<Sheet>();
  const JsonValue* id = raw.get("id");
  sheet->id = id && id->isString() && !id->asString().empty() ? id->asString() : uid("sheet");
  // A repeated id would let one sheet stand for the other: the later one gets an id of its own
  // and keeps its name and cells (references by id keep meaning the first).
  while (!sheetIds_.insert(sheet->id).second) sheet->id = uid("sheet");
  const JsonValue* name = raw.get("name");
  sheet->name =
      name && name->isString() ? name->asString() : "Sheet" + std::to_string(position + 1);
  if (cellsStreamed) {
    if (position < cells_.size()) sheet->cells = std::move(cells_[position]);
  } else if (const JsonValue* list = raw.get("cells"); list && list->isArray()) {
    // Without streaming, the cells go through the same checks and budget as streamed triples,
    // landing in the store that is then moved into the sheet.
    for (const auto& t : list->asArray()) addTriple(position, t);
    if (position < cells_.size()) sheet->cells = std::move(cells_[position]);
  }
  auto f = std::make_shared<SheetFeatures>();
  f->isProtected = trueOnlyIfTrue(raw.get("protected"));
  const JsonValue* protection = raw.get("protection");
  // Anything but an object is stored as null, so later readers see either an object or null.
  f->protection = protection && protection->isObject() ? *protection : JsonValue(nullptr);
  f->hidden = trueOnlyIfTrue(raw.get("hidden"));
  f->tabColor = colorField(raw.get("tabColor"), "");
  f->showGridlines = falseOnlyIfFalse(raw.get("showGridlines"));
  const JsonValue* layout = raw.get("pageLayout");
  // A missing layout is normalized from an empty object, so the field is filled by the same path
  // either way.
  f->pageLayout = normalizePageLayout(layout ? *layout : JsonValue(JsonObject{}));
  loadSizes(raw.get("colWidths"), f->colWidths, MAX_COLS, 28, 480, DEFAULT_COL_WIDTH);
  loadSizes(raw.get("rowHeights"), f->rowHeights, MAX_ROWS, 16, MAX_ROW_HEIGHT, DEFAULT_ROW_HEIGHT);
  loadLineStyles(raw.get("colStyles"), f->colStyles, MAX_COLS);
  loadLineStyles(raw.get("rowStyles"), f->rowStyles, MAX_ROWS);
  loadIndices(raw.get("hiddenCols"), f->hiddenCols, MAX_COLS);
  loadIndices(raw.get("hiddenRows"), f->hiddenRows, MAX_ROWS);
  loadIndices(raw.get("filteredRows"), f->filteredRows, MAX_ROWS);
  if (const JsonValue* merges = raw.get("merges"); merges && merges->isArray())
    for (const auto& m : merges->asArray()) {
      const Range r = normalizeRange(m);
      // A merge of a single cell joins nothing and is dropped.
      if (!r.isSingleCell()) f->merges.push_back(r);
    }
  const JsonValue* freeze = raw.get("freeze");
  f->freezeRows = freezeCount(freeze ? freeze->get("rows") : nullptr, MAX_ROWS);
  f->freezeCols = freezeCount(freeze ? freeze->get("cols") : nullptr, MAX_COLS);
  // Without a range object the filter is dropped whole, its criteria included; with one, unusable
  // criteria become an empty object.
  if (const JsonValue* af = raw.get("autoFilter");
      af && af->get("range") && af->get("range")->isObject()) {
    const JsonValue* criteria = af->get("criteria");
    f->autoFilter = makeObject(
        {{"range", rangeToJson(normalizeRange(*af->get("range")))},
         {"criteria", criteria && criteria->isObject() ? *criteria : JsonValue(JsonObject{})}});
  }
  eachOf(raw.get("conditionalFormats"), 200, f->conditionalFormats, normalizeRangeRule);
  eachOf(raw.get("dataValidations"), 200, f->dataValidations, normalizeRangeRule);
  eachOf(raw.get("tables"), 100, f->tables, normalizeTableRecord);
  eachOf(raw.get("charts"), 100, f->charts,
         [&](const JsonValue& c) { return normalizeChartPlacement(c, sheet->id); });
  eachOf(raw.get("sparklines"), 1000, f->sparklines,
         [&](const JsonValue& g) { return normalizeSparklineGroup(g, sheet->id); });
  eachOf(raw.get("pivots"), 100, f->pivots,
         [&](const JsonValue& p) { return normalizePivotRecord(p, sheet->id); });
  eachOf(raw.get("pivotControls"), 200, f->pivotControls, normalizePivotControl);
  eachOf(raw.get("objects"), 500, f->objects,
         [this](const JsonValue& o) -> std::optional<JsonValue> {
           if (!o.isObject()) return std::nullopt;
           JsonValue record = normalizeObjectRecord(o);
           // Runs on the normalized record, before it is kept, with the picture pool of the model
           // being filled.
           poolPictures(record, model_.pools_->pictures);
           return record;
         });
  eachOf(raw.get("comments"), 5000, f->comments, normalizeCommentRecord);
  eachOf(raw.get("rowGroups"), 500, f->rowGroups,
         [](const JsonValue& g) { return normalizeOutlineGroup(g, true); });
  eachOf(raw.get("colGroups"), 500, f->colGroups,
         [](const JsonValue& g) { return normalizeOutlineGroup(g, false); });
  f->solverModel = normalizeSolverModel(raw.get("solverModel"));
  f->scenarios = normalizeScenarios(raw.get("scenarios"));
  sheet->features = std::move(f);
  return sheet;
}

// Returns a failure when the sheet list is missing or the budget was passed, in both cases before
// the model's state is touched. Other faults are met with defaults or by dropping the entry. The
// repair steps depend on their order: sheets exist before links are checked, and a chart's source
// sheet is settled before its table is looked up.
LoadResult WorkbookLoader::load(const JsonValue& doc, bool cellsStreamed) {
  const JsonValue* sheetList = doc.get("sheets");
  if (!doc.isObject() || !sheetList || !sheetList->isArray())
    return LoadResult{false, std::string(kInvalidWorkbookData)};
  WorkbookState st;
  const JsonValue* title = doc.get("title");
  st.title = title && title->isString() && !title->asString().empty() ? title->asString() : "Book1";
  const JsonValue* props = doc.get("properties");
  st.properties.author = textField(props ? props->get("author") : nullptr, "", 255);
  st.properties.subject = textField(props ? props->get("subject") : nullptr, "", 255);
  st.properties.description = textField(props ? props->get("description") : nullptr, "", 5000);
  st.properties.keywords = textField(props ? props->get("keywords") : nullptr, "", 1000);
  st.properties.category = textField(props ? props->get("category") : nullptr, "", 255);
  st.properties.protectStructure = trueOnlyIfTrue(props ? props->get("protectStructure") : nullptr);
  const JsonValue* created = doc.get("createdAt");
  st.createdAt = created && created->isString() && !created->asString().empty()
                     ? created->asString()
                     : nowIso();
  const JsonValue* modified = doc.get("modifiedAt");
  // Falls back to the creation time chosen just above, so a document with neither date gets the
  // same moment for both.
  st.modifiedAt = modified && modified->isString() && !modified->asString().empty()
                      ? modified->asString()
                      : st.createdAt;

  const auto& list = sheetList->asArray();
  // The raw index i is passed on, not the count of sheets so far. In a list of null and one
  // object, the object is position 1, reads the second store and is named "Sheet2" if it has no
  // name.
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].isObject()) st.sheets.push_back(loadSheet(list[i], i, cellsStreamed));
  // Asked only after the loop, because cells that were not streamed are spent while the sheets are
  // built. Cells past the budget were skipped, so the sheets would be incomplete.
  if (budget_.passed()) return LoadResult{false, std::string(kLoadMemoryMessage)};
  // The code below relies on at least one sheet: names fall back to the first one, and an active
  // sheet must be found.
  if (st.sheets.empty()) {
    auto sheet = std::make_shared<Sheet>();
    sheet->id = uid("sheet");
    sheet->name = "Sheet1";
    auto f = std::make_shared<SheetFeatures>();
    f->pageLayout = defaultPageLayout();
    sheet->features = std::move(f);
    st.sheets.push_back(std::move(sheet));
  }

  std::map<std::string, std::size_t> byId;
  for (std::size_t i = 0; i < st.sheets.size(); ++i) byId.emplace(st.sheets[i]->id, i);
  const auto sheetExists = [&](const std::string& id) { return byId.count(id) > 0; };
  const auto features = [&](std::size_t i) -> SheetFeatures& {
    // The features are reached through a pointer to const, but each object was created non-const
    // during this load and is not yet shared, so casting the const away and changing it is
    // allowed.
    return const_cast<SheetFeatures&>(*st.sheets[i]->features);
  };

  // 1-3: chart source sheets, series references, table links.
  for (std::size_t i = 0; i < st.sheets.size(); ++i) {
    for (auto& chart : features(i).charts) {
      JsonObject& c = chart.asObject();
      std::string source = stringField(chart, "sourceSheetId");
      if (!sheetExists(source)) {
        // A chart whose source sheet is unknown falls back to the sheet it stands on. From here on
        // source is a known id, which the byId[source] lookup below needs: for an unknown key it
        // would insert position 0.
        source = st.sheets[i]->id;
        c.set("sourceSheetId", source);
      }
      if (JsonValue* refs = c.find("seriesSourceRefs")) {
        JsonArray kept;
        for (auto& entry : refs->asArray()) {
          JsonObject e;
          // References are filtered one by one: an entry with one reference to a known sheet and
          // one to an unknown sheet keeps the first. An entry left with none is dropped, and so is
          // the whole list once it is empty.
          for (const auto& m : entry.asObject().members())
            if (sheetExists(stringField(m.value, "sheetId"))) e.set(m.key, m.value);
          if (!e.empty()) kept.emplace_back(std::move(e));
        }
        if (kept.empty())
          c.erase("seriesSourceRefs");
        else
          *refs = std::move(kept);
      }
      if (c.contains("sourceTableId")) {
        const std::string tableId = stringField(chart, "sourceTableId");
        const JsonValue* table = nullptr;
        for (const auto& t : features(byId[source]).tables)
          if (stringField(t, "id") == tableId) table = &t;
        // A found table overrides the stored range, so the chart follows the table as it is now.
        // If the table is gone, only the link is removed and the chart keeps its last range.
        if (table)
          c.set("sourceRange", rangeToJson(tableChartRange(*table)));
        else
          c.erase("sourceTableId");
      }
    }
  }
  // 4: pivot source sheets.
  for (std::size_t i = 0; i < st.sheets.size(); ++i)
    for (auto& pivot : features(i).pivots)
      if (!sheetExists(stringField(pivot, "sourceSheetId")))
        pivot.asObject().set("sourceSheetId", st.sheets[i]->id);
  // 5-6: pivot links of charts and controls, on the same sheet.
  for (std::size_t i = 0; i < st.sheets.size(); ++i) {
    SheetFeatures& f = features(i);
    // The pointers returned lead into f.pivots, which must not grow or shrink while they are in
    // use; this step only changes charts and controls.
    const auto pivotById = [&](const std::string& id) -> const JsonValue* {
      for (const auto& p : f.pivots)
        if (stringField(p, "id") == id) return &p;
      return nullptr;
    };
    for (auto& chart : f.charts) {
      JsonObject& c = chart.asObject();
      if (!c.contains("sourcePivotId")) continue;
      const JsonValue* pivot = pivotById(stringField(chart, "sourcePivotId"));
      // Stays null when the pivot is missing or has no output range; the link is then removed and
      // the chart's range kept. This comes after the table step, so for a chart with both links
      // the pivot's range is the one that remains.
      const JsonValue* out = pivot ? pivot->get("outputRange") : nullptr;
      if (out && out->isObject())
        c.set("sourceRange", *out);
      else
        c.erase("sourcePivotId");
    }
    // Rebuilt rather than erased in place: surviving controls are moved over with the pivot ids
    // that still exist, and a control left with no pivot is dropped.
    std::vector<JsonValue> controls;
    for (auto& control : f.pivotControls) {
      JsonArray ids;
      for (const auto& id : control.get("pivotIds")->asArray())
        if (pivotById(id.asString())) ids.push_back(id);
      if (ids.empty()) continue;
      control.asObject().set("pivotIds", std::move(ids));
      controls.push_back(std::move(control));
    }
    f.pivotControls = std::move(controls);
  }
  // 7: defined names, then the active sheet and visibility.
  std::vector<JsonValue> names;
  if (const JsonValue* nl = doc.get("namedRanges"); nl && nl->isArray()) {
    for (const auto& n : nl->asArray()) {
      // Counts names kept so far, so dropped entries do not use up the limit.
      if (names.size() >= 500) break;
      const JsonValue* nameField = n.get("name");
      if (!nameField || !nameField->isString()) continue;
      JsonObject out;
      out.set("id", stringField(n, "id").empty() ? uid("name") : stringField(n, "id"));
      out.set("name", cutText(nameField->asString(), 80));
      std::string sheetId = stringField(n, "sheetId");
      // A missing sheet id means the first sheet, but a given id that matches no sheet drops the
      // name: it is not quietly moved to another sheet.
      if (!n.get("sheetId") || !n.get("sheetId")->isString()) sheetId = st.sheets.front()->id;
      if (!sheetExists(sheetId)) continue;
      out.set("sheetId", sheetId);
      // Any scope other than exactly "worksheet" counts as the whole workbook.
      const bool worksheet =
          n.get("scope") && n.get("scope")->isString() && n.get("scope")->asString() == "worksheet";
      out.set("scope", worksheet ? "worksheet" : "workbook");
      if (worksheet) {
        const JsonValue* scopeId = n.get("scopeSheetId");
        // An absent or empty scope id takes the sheet the name refers to, already checked above;
        // an unknown one drops the name.
        const std::string scope = scopeId && scopeId->isString() && !scopeId->asString().empty()
                                      ? scopeId->asString()
                                      : sheetId;
        if (!sheetExists(scope)) continue;
        out.set("scopeSheetId", scope);
      }
      out.set("description", textField(n.get("description"), "", 255));
      const JsonValue* formula = n.get("formula");
      bool valid = false;
      if (formula && formula->isString()) {
        // Blanks and control characters before the equals sign are skipped for the test only; the
        // stored formula keeps them. The unsigned cast matters where char is signed: bytes of 128
        // and up would be negative there and pass as blanks.
        std::string_view f = formula->asString();
        std::size_t k = 0;
        while (k < f.size() && static_cast<unsigned char>(f[k]) <= ' ') ++k;
        if (k < f.size() && f[k] == '=') {
          out.set("formula", cutText(f, 32767));
          valid = true;
        }
      }
      // A usable formula wins and the range is then not read. A name with neither is dropped, as
      // it would stand for nothing.
      if (!valid) {
        const JsonValue* range = n.get("range");
        if (!range || !range->isObject()) continue;
        out.set("range", rangeToJson(normalizeRange(*range)));
      }
      names.emplace_back(std::move(out));
    }
  }
  st.namedRanges = std::make_shared<const std::vector<JsonValue>>(std::move(names));

  // At least one sheet must be visible, or the search for an active sheet below would find none.
  if (std::all_of(st.sheets.begin(), st.sheets.end(),
                  [](const auto& s) { return s->features->hidden; }))
    features(0).hidden = false;
  const JsonValue* active = doc.get("activeSheetId");
  const std::string wanted = active && active->isString() ? active->asString() : std::string();
  st.activeSheetId.clear();
  // The wanted sheet is taken only if it exists and is visible; otherwise the first visible sheet
  // in order becomes active.
  for (const auto& s : st.sheets)
    if (s->id == wanted && !s->features->hidden) st.activeSheetId = wanted;
  if (st.activeSheetId.empty()) {
    for (const auto& s : st.sheets)
      if (!s->features->hidden) {
        st.activeSheetId = s->id;
        break;
      }
  }
  // The only place the state is written, after every check that can refuse the workbook.
  model_.state_ = std::move(st);
  return LoadResult{true, {}};
}

namespace {

// The sink that streams a document's cells into the loader.
CellStreamSink sinkInto(WorkbookLoader& loader) {
  // The callbacks hold the loader by reference, so it must outlive the sink.
  CellStreamSink sink;
  sink.triple = [&loader](std::size_t index, JsonValue&& triple) { loader.addTriple(index, triple); };
  sink.reset = [&loader](long index) { loader.resetCells(index); };
  sink.cell = [&loader](std::size_t index, const StreamedCell& c) { loader.addCell(index, c); };
  return sink;
}

}  // namespace

// Tries the quick reader first and the library only if that gives no document. Each attempt fills
// a fresh model, adopted only on success, so a failed load leaves the current workbook as it was.
// The inner block ends the first attempt's model and loader before the second begins, so cells it
// had already streamed are neither kept nor counted twice.
LoadResult WorkbookModel::load(std::string_view jsonText) {
  {
    WorkbookModel fresh;
    fresh.pools_ = std::make_shared<CellPools>();
    WorkbookLoader loader(fresh);
    if (const auto doc = readWorkbookJsonQuick(jsonText, sinkInto(loader))) {
      // The last batch is usually not full and nothing else would store it: without this call up
      // to 4095 cells at the end of the text would be missing from their sheets.
      loader.storeBatch();
      LoadResult r = loader.load(*doc, true);
      if (r.ok) adopt(std::move(fresh));
      // A document that was read but refused by the loader is answered here; the second reading is
      // only for text the quick reader could not take.
      return r;
    }
  }
  // Not read quickly (not JSON, or a form only the library reads): the library reads it again
  // into a fresh model and names the position of a fault.
  WorkbookModel fresh;
  fresh.pools_ = std::make_shared<CellPools>();
  WorkbookLoader loader(fresh);
  const CellStreamSink sink = sinkInto(loader);
  JsonErrorPosition where;
  const auto doc = parseWorkbookJson(jsonText, sink, &where);
  if (!doc) {
    return LoadResult{false, "Invalid JSON text at line " + std::to_string(where.line) +
                                 ", column " + std::to_string(where.column) + "."};
  }
  LoadResult r = loader.load(*doc, true);
  if (r.ok) adopt(std::move(fresh));
  return r;
}

// Loads an already parsed document, so no sink is involved: the cells are taken from each sheet's
// own "cells" list. As with text, the current workbook is replaced only on success.
LoadResult WorkbookModel::loadDocument(const JsonValue& document) {
  WorkbookModel fresh;
  fresh.pools_ = std::make_shared<CellPools>();
  WorkbookLoader loader(fresh);
  LoadResult r = loader.load(document, false);
  if (r.ok) adopt(std::move(fresh));
  return r;
}

}  // namespace tavro::model
