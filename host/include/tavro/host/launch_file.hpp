#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

namespace tavro::host {

// Whether `path` ends in .ods, .xlsx or .tcalc, in any case.
bool hasWorkbookExtension(const std::filesystem::path& path);

// The workbook to open at start: the first argument after the program's own path that has a
// workbook extension and names an existing regular file, made absolute. Later ones are ignored.
std::optional<std::filesystem::path> findLaunchFile(std::span<const char* const> arguments);

}  // namespace tavro::host
