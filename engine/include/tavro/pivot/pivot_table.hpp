// Pivot Tables in the core: grouping a source range by its row and column fields in one pass,
// laying the summary out, and writing it into cells. The editor calls these once per action.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "tavro/calc/calculation_engine.hpp"
#include "tavro/described.hpp"
#include "tavro/model/workbook_model.hpp"
#include "tavro/outcome.hpp"
#include "tavro/pivot/pivot_values.hpp"

namespace tavro::pivot {

struct ValueField {
  int field = 0;
  std::string aggregate = "sum";
};

struct FieldFilter {
  int field = 0;
  std::vector<std::string> allowed;  // value keys; empty allows all
  // A span of calendar dates (ISO; empty: open) the values' dates must lie in, as a timeline
  // sets it; with either bound set only dates pass.
  std::string from;
  std::string to;
  [[nodiscard]] bool dated() const { return !from.empty() || !to.empty(); }
};

// The field layout of a pivot, as the builder edits it.
struct PivotLayout {
  std::vector<int> rows;
  std::vector<int> columns;
  std::vector<ValueField> values;
  std::vector<FieldFilter> filters;
  bool showGrandTotals = true;
};

// The source and layout of a pivot record.
struct PivotDefinition {
  std::string sourceSheetId;
  model::Range sourceRange;
  PivotLayout layout;
};
std::optional<PivotDefinition> definitionOf(const model::JsonValue& record);

// The summary as cells, before it is written: `cells` holds rows × cols entries row by row.
enum class CellRole : std::uint8_t { Empty, Header, Label, Total, Data };
struct LaidCell {
  Value value = Blank{};
  CellRole role = CellRole::Empty;
  std::int32_t format = -1;  // index of a number format of `formats`, or none
};
struct PivotGrid {
  int rows = 0;
  int cols = 0;
  bool matched = false;
  std::vector<LaidCell> cells;
  std::vector<std::string> formats;
};

inline constexpr long long kMaxPivotCells = 4000000;
inline constexpr std::string_view kPivotTooLarge =
    "The Pivot Table would be too large (more than 4,000,000 cells).";
inline constexpr std::string_view kPivotBlocked =
    "The Pivot Table output would overwrite existing data or leave the sheet.";
inline constexpr std::string_view kPivotMissing = "Pivot Table no longer exists.";
inline constexpr std::string_view kPivotNeedsValue = "Add at least one Values field.";
inline constexpr std::string_view kPivotNeedsData =
    "Select a range with headers and at least one data row.";

// Groups and lays out the pivot from the current source values. `maxCells` caps the output:
// the counts of distinct row and column groups are known before the grid is allocated.
Outcome<PivotGrid> computePivot(const model::WorkbookModel& model, calc::CalculationEngine& engine,
                                const PivotDefinition& pivot, long long maxCells = kMaxPivotCells);

// Writes the pivot's summary at its destination (refusing when it would leave the sheet or
// cover the source, another pivot's output or data outside its previous output), widens its
// columns and stores the output range.
Outcome<model::Range> materializePivot(model::WorkbookModel& model, calc::CalculationEngine& engine,
                                       std::string_view sheetId, std::string_view pivotId);

// --- the builder ---
struct PivotFieldsRequest {
  std::string sheet;
  model::Range range;
};
struct PivotFieldInfo {
  std::string name;
  bool numeric = false;  // every non-empty value of the first 50 data rows is a number
  bool date = false;     // the first 80 non-empty values are all dates
};
struct PivotFieldsResult {
  std::vector<PivotFieldInfo> fields;
  int dataRows = 0;
};
Outcome<PivotFieldsResult> pivotFields(const model::WorkbookModel& model,
                                       calc::CalculationEngine& engine,
                                       const PivotFieldsRequest& request);

struct PivotPreviewRequest {
  std::string sheet;  // of the source
  model::Range range;
  PivotLayout layout;
};
struct PivotPreviewGroup {
  std::string label;  // the group's labels joined by " / ", or "Total"
  model::JsonValue value;
};
struct PivotPreviewResult {
  std::string aggregate;                  // of the first value field
  std::string field;                      // its name
  std::vector<PivotPreviewGroup> groups;  // up to five
  int rowsRead = 0;
  int dataRows = 0;
};
inline constexpr int kPreviewRows = 1000;
Outcome<PivotPreviewResult> previewPivot(const model::WorkbookModel& model,
                                         calc::CalculationEngine& engine,
                                         const PivotPreviewRequest& request);

// Creates a pivot on `sheet` (no id) or edits one, and writes it.
struct PivotApplyRequest {
  std::string sheet;
  std::string id;
  std::string sourceSheetId;
  model::Range sourceRange;
  std::optional<model::Range> destination;  // its top-left cell; new pivots only
  std::string name;
  PivotLayout layout;
};
struct PivotApplyResult {
  std::string id;
  model::Range outputRange;
};
inline constexpr std::string_view kPivotOccupied =
    "Unable to create or update Pivot Table because the destination is occupied or outside the "
    "worksheet.";
Outcome<PivotApplyResult> applyPivot(model::WorkbookModel& model, calc::CalculationEngine& engine,
                                     const PivotApplyRequest& request);

// Rewrites the named pivots of the sheet (all of them when none is named).
struct PivotRefreshRequest {
  std::string sheet;
  std::vector<std::string> ids;
};
struct PivotRefreshResult {
  int refreshed = 0;
};
inline constexpr std::string_view kNoPivot = "No Pivot Table on this sheet.";
inline constexpr std::string_view kRefreshBlocked =
    "Pivot Table could not be refreshed because its output would overwrite existing data.";
Outcome<PivotRefreshResult> refreshPivots(model::WorkbookModel& model,
                                          calc::CalculationEngine& engine,
                                          const PivotRefreshRequest& request);

struct PivotDeleteRequest {
  std::string sheet;
  std::string id;
};
bool deletePivot(model::WorkbookModel& model, const PivotDeleteRequest& request);

// --- slicers and timelines ---
// The distinct values of a pivot's field in order of first appearance; `search` keeps those
// whose label holds it (case-insensitive); a window of `limit` from `offset`. Without a pivot,
// the field is one of `sourceRange` on `sheet` (the builder, before the pivot exists).
struct PivotItemsRequest {
  std::string sheet;
  std::string pivot;
  std::optional<model::Range> sourceRange;
  int field = 0;
  std::string search;
  int offset = 0;
  int limit = 200;
};
struct PivotItem {
  std::string key;
  std::string label;
};
struct PivotItemsResult {
  int total = 0;    // distinct values of the field
  int matched = 0;  // of which match the search
  std::vector<PivotItem> items;
  std::string firstDate;  // ISO span of the field's dates, empty when it holds none
  std::string lastDate;
};
Outcome<PivotItemsResult> pivotItems(const model::WorkbookModel& model,
                                     calc::CalculationEngine& engine,
                                     const PivotItemsRequest& request);

// Sets a control's selection (slicer keys, or timeline start and end) and filters its pivots.
struct PivotControlFilterRequest {
  std::string sheet;
  std::string control;
  std::vector<std::string> selected;
  std::string start;
  std::string end;
};
inline constexpr std::string_view kSlicerBlocked =
    "The slicer filter would overwrite existing Pivot output data.";
inline constexpr std::string_view kStartAfterEnd = "Start date must be before end date.";
inline constexpr std::string_view kOutsideSpan = "Choose a date inside the available range.";
inline constexpr std::string_view kNoTimelineItems =
    "No Pivot items match the selected timeline range.";
inline constexpr std::string_view kNoControl = "The Pivot control no longer exists.";
Outcome<PivotRefreshResult> filterPivotControl(model::WorkbookModel& model,
                                               calc::CalculationEngine& engine,
                                               const PivotControlFilterRequest& request);

// Removes a control, its filters from the connected pivots, and rewrites them.
struct PivotControlRemoveRequest {
  std::string sheet;
  std::string control;
};
Outcome<PivotRefreshResult> removePivotControl(model::WorkbookModel& model,
                                               calc::CalculationEngine& engine,
                                               const PivotControlRemoveRequest& request);

}  // namespace tavro::pivot

namespace tavro {

template <>
struct Described<pivot::ValueField> {
  static constexpr auto fields = std::make_tuple(field("field", &pivot::ValueField::field),
                                                 field("aggregate", &pivot::ValueField::aggregate));
};
template <>
struct Described<pivot::FieldFilter> {
  static constexpr auto fields = std::make_tuple(
      field("field", &pivot::FieldFilter::field), field("allowed", &pivot::FieldFilter::allowed),
      field("from", &pivot::FieldFilter::from), field("to", &pivot::FieldFilter::to));
};
template <>
struct Described<pivot::PivotLayout> {
  using R = pivot::PivotLayout;
  static constexpr auto fields = std::make_tuple(
      field("rows", &R::rows), field("columns", &R::columns), field("values", &R::values),
      field("filters", &R::filters), field("showGrandTotals", &R::showGrandTotals));
};
template <>
struct Described<pivot::PivotFieldsRequest> {
  using R = pivot::PivotFieldsRequest;
  static constexpr auto fields =
      std::make_tuple(field("sheet", &R::sheet), field("range", &R::range));
};
template <>
struct Described<pivot::PivotFieldInfo> {
  using R = pivot::PivotFieldInfo;
  static constexpr auto fields = std::make_tuple(
      field("name", &R::name), field("numeric", &R::numeric), field("date", &R::date));
};
template <>
struct Described<pivot::PivotFieldsResult> {
  using R = pivot::PivotFieldsResult;
  static constexpr auto fields =
      std::make_tuple(field("fields", &R::fields), field("dataRows", &R::dataRows));
};
template <>
struct Described<pivot::PivotPreviewRequest> {
  using R = pivot::PivotPreviewRequest;
  static constexpr auto fields = std::make_tuple(
      field("sheet", &R::sheet), field("range", &R::range), field("layout", &R::layout));
};
template <>
struct Described<pivot::PivotPreviewGroup> {
  using R = pivot::PivotPreviewGroup;
  static constexpr auto fields =
      std::make_tuple(field("label", &R::label), field("value", &R::value));
};
template <>
struct Described<pivot::PivotPreviewResult> {
  using R = pivot::PivotPreviewResult;
  static constexpr auto fields = std::make_tuple(
      field("aggregate", &R::aggregate), field("field", &R::field), field("groups", &R::groups),
      field("rowsRead", &R::rowsRead), field("dataRows", &R::dataRows));
};
template <>
struct Described<pivot::PivotApplyRequest> {
  using R = pivot::PivotApplyRequest;
  static constexpr auto fields = std::make_tuple(
      field("sheet", &R::sheet), field("id", &R::id), field("sourceSheetId", &R::sourceSheetId),
      field("sourceRange", &R::sourceRange), field("destination", &R::destination),
      field("name", &R::name), field("layout", &R::layout));
};
template <>
struct Described<pivot::PivotApplyResult> {
  using R = pivot::PivotApplyResult;
  static constexpr auto fields =
      std::make_tuple(field("id", &R::id), field("outputRange", &R::outputRange));
};
template <>
struct Described<pivot::PivotRefreshRequest> {
  using R = pivot::PivotRefreshRequest;
  static constexpr auto fields = std::make_tuple(field("sheet", &R::sheet), field("ids", &R::ids));
};
template <>
struct Described<pivot::PivotRefreshResult> {
  static constexpr auto fields =
      std::make_tuple(field("refreshed", &pivot::PivotRefreshResult::refreshed));
};
template <>
struct Described<pivot::PivotDeleteRequest> {
  using R = pivot::PivotDeleteRequest;
  static constexpr auto fields = std::make_tuple(field("sheet", &R::sheet), field("id", &R::id));
};
template <>
struct Described<pivot::PivotItemsRequest> {
  using R = pivot::PivotItemsRequest;
  static constexpr auto fields = std::make_tuple(
      field("sheet", &R::sheet), field("pivot", &R::pivot), field("sourceRange", &R::sourceRange),
      field("field", &R::field), field("search", &R::search), field("offset", &R::offset),
      field("limit", &R::limit));
};
template <>
struct Described<pivot::PivotItem> {
  static constexpr auto fields = std::make_tuple(field("key", &pivot::PivotItem::key),
                                                 field("label", &pivot::PivotItem::label));
};
template <>
struct Described<pivot::PivotItemsResult> {
  using R = pivot::PivotItemsResult;
  static constexpr auto fields = std::make_tuple(
      field("total", &R::total), field("matched", &R::matched), field("items", &R::items),
      field("firstDate", &R::firstDate), field("lastDate", &R::lastDate));
};
template <>
struct Described<pivot::PivotControlFilterRequest> {
  using R = pivot::PivotControlFilterRequest;
  static constexpr auto fields = std::make_tuple(
      field("sheet", &R::sheet), field("control", &R::control), field("selected", &R::selected),
      field("start", &R::start), field("end", &R::end));
};
template <>
struct Described<pivot::PivotControlRemoveRequest> {
  using R = pivot::PivotControlRemoveRequest;
  static constexpr auto fields =
      std::make_tuple(field("sheet", &R::sheet), field("control", &R::control));
};

}  // namespace tavro
