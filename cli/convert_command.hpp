#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tavro/model/json_value.hpp"
#include "tavro/model/workbook_model.hpp"

namespace tavro::cli {

// tavro-calc convert IN OUT: reads a workbook (.json document, .xlsx, .ods) and writes it in
// the format named by OUT's extension (.json, .xlsx). Returns the process exit code.
int runConvert(std::span<const std::string_view> args);

// Reads a workbook file (by its extension: .json document, .xlsx, .ods) as a normalised
// workbook document; nothing, with `error` set, when it cannot be read.
std::optional<model::JsonValue> readWorkbookDocument(const std::string& path, std::string& error);
// The same read straight into `model`; the failure, if any.
std::optional<std::string> readWorkbookModel(const std::string& path, model::WorkbookModel& model);

}  // namespace tavro::cli
