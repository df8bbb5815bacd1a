// Writes a workbook document as an OpenDocument spreadsheet (.ods): the parts come from the
// engine's package builder (shared with the page), zipped here.
#pragma once

#include <string>
#include <vector>

#include "tavro/document/ods_export.hpp"
#include "tavro/formats/xlsx_export.hpp"
#include "tavro/model/json_value.hpp"

namespace tavro::model {
class WorkbookModel;
}

namespace tavro::formats {

// `mimetype` first and stored, the other parts deflated.
ExportResult zipOdsParts(const std::vector<document::PackagePart>& parts);

// The workbook's current results become the formulas' cached results.
ExportResult exportOds(const model::WorkbookModel& workbook);
ExportResult exportOds(const model::JsonValue& document);

}  // namespace tavro::formats
