// The workbook's defined names that stand for a range, as OpenDocument named ranges.
#pragma once

#include <string>

#include "tavro/model/workbook_model.hpp"

namespace tavro::document {

// <table:named-expressions> with one named range per name with a range on a sheet that
// exists; empty when there is none. Names holding a formula are not written.
std::string odsNamedRangesXml(const model::WorkbookModel& workbook);

}  // namespace tavro::document
