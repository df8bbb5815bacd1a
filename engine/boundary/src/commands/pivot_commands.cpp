// Pivot Tables, slicers and timelines.
#include "tavro/boundary/command_table.hpp"
#include "tavro/pivot/pivot_table.hpp"

// Ties each pivot command name to the function behind it; the two are spelled separately, so
// renaming a function leaves its command name unchanged.
TAVRO_COMMAND(pivotFields, tavro::pivot::pivotFields);
TAVRO_COMMAND(pivotPreview, tavro::pivot::previewPivot);
TAVRO_COMMAND(pivotApply, tavro::pivot::applyPivot);
TAVRO_COMMAND(pivotRefresh, tavro::pivot::refreshPivots);
TAVRO_COMMAND(pivotDelete, tavro::pivot::deletePivot);
TAVRO_COMMAND(pivotItems, tavro::pivot::pivotItems);
// The word order flips here: command pivotControlFilter runs filterPivotControl, so search for
// both spellings.
TAVRO_COMMAND(pivotControlFilter, tavro::pivot::filterPivotControl);
TAVRO_COMMAND(pivotControlRemove, tavro::pivot::removePivotControl);
