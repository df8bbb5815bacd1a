#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace tavro::cli {

// Readies the heap for a workbook of `fileBytes`: the process then builds its model in large
// pages instead of taking a fault per 4 KiB page (a fifth of the time of a short run).
void reserveHeapFor(std::size_t fileBytes);

// The same for `tavro-calc eval ARGS`, sized by the file ARGS name; a file that cannot be read
// is left to the command, which says so.
void reserveHeapForEval(std::span<const std::string_view> args);

}  // namespace tavro::cli
