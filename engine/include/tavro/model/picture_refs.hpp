// Picture data of floating objects kept in the workbook's picture pool. Stored object records
// name their pictures by pool id under "pictureRefs"; every record handed out (the document,
// sheet records) carries the data again under its own key.
#pragma once

#include "tavro/model/cell_pools.hpp"
#include "tavro/model/json_value.hpp"

namespace tavro::model {

// Data URLs shorter than this stay in the record: pooling them saves nothing.
inline constexpr std::size_t kPooledPictureMin = 512;

// Moves the record's large picture data into the pool. A "pictureRefs" the record came with is
// dropped unless `keepRefs` (ids are this model's own, never taken from outside).
void poolPictures(JsonValue& record, StringPool& pool, bool keepRefs = false);

// The record with its pooled pictures put back under their keys.
JsonValue withPictures(const JsonValue& record, const StringPool& pool);

}  // namespace tavro::model
