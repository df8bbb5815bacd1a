// Named operations on cell contents.
#include "tavro/boundary/command_table.hpp"
#include "tavro/edit/cell_inputs.hpp"

namespace tavro::edit {
namespace {

struct RevisionQuery {
  double since = 0;
};

model::ChangeSet changesSince(const model::WorkbookModel& model, const RevisionQuery& q) {
  // The revision arrives as a double. Negative values become 0 first, because converting them to
  // an unsigned type is undefined; a fraction is cut off, so 7.9 asks for changes since 7.
  return model.changesSince(q.since < 0 ? 0 : static_cast<std::uint64_t>(q.since));
}

}  // namespace
}  // namespace tavro::edit

template <>
struct tavro::Described<tavro::edit::RevisionQuery> {
  static constexpr auto fields = std::make_tuple(field("since", &edit::RevisionQuery::since));
};

TAVRO_COMMAND(setCellInputs, tavro::edit::setCellInputs);
TAVRO_COMMAND(changesSince, tavro::edit::changesSince);
