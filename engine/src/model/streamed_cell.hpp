// Compact cells straight from streamed fields, without a record in between.
#pragma once

#include "tavro/model/cell_pools.hpp"
#include "tavro/model/cell_store.hpp"
#include "tavro/model/json_text.hpp"

namespace tavro::model {

// The cell that encoding the equivalent record {v, f} would give, but for the formula's pool
// id, which the caller sets (formulas are interned in batches). A number past the double range
// reads as the error "#NUM!", as the record loader reads it.
Cell encodeStreamedCell(CellPools& pools, const StreamedCell& streamed);

}  // namespace tavro::model
