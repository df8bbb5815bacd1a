// The workbook's defined names that stand for a range, as OpenDocument named ranges.
#pragma once

#include <string>

#include "tavro/model/workbook_model.hpp"

namespace tavro::document {

// <table:named-expressions> with one named range per name with a range on a sheet that
// exists; empty when there is none. Names holding a formula are not written. Without a sheet
// the workbook's names; with one, the names scoped to that sheet (written inside its table).
std::string odsNamedRangesXml(const model::WorkbookModel& workbook,
                              std::string_view scopeSheetId = {});

}  // namespace tavro::document
