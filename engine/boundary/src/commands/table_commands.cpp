// Named table operations the editor needs beyond the model's own: options and filter criteria.
#include "tavro/boundary/command_table.hpp"
#include "tavro/model/workbook_model.hpp"

namespace tavro::model {
namespace {

struct TableOptionsRequest {
  std::string sheet;
  std::string tableId;
  JsonValue patch;
};

bool setTableOptionsOf(WorkbookModel& model, const TableOptionsRequest& q) {
  return q.patch.isObject() && model.setTableOptions(q.sheet, q.tableId, q.patch.asObject());
}

}  // namespace
}  // namespace tavro::model

template <>
struct tavro::Described<tavro::model::TableOptionsRequest> {
  using R = tavro::model::TableOptionsRequest;
  static constexpr auto fields = std::make_tuple(
      field("sheet", &R::sheet), field("tableId", &R::tableId), field("patch", &R::patch));
};

TAVRO_COMMAND(setTableOptions, tavro::model::setTableOptionsOf);
