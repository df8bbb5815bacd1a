#pragma once

#include <span>
#include <string_view>

namespace tavro::cli {

// tavro-calc convert IN OUT: reads a workbook (.json document, .xlsx, .ods) and writes it in
// the format named by OUT's extension (.json, .xlsx). Returns the process exit code.
int runConvert(std::span<const std::string_view> args);

}  // namespace tavro::cli
