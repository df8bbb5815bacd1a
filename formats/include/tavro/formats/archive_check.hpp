#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tavro::formats {

// The host's own ceilings; the editor's package component has larger ones.
inline constexpr std::size_t kMaxArchiveBytes = 64u * 1024 * 1024;
inline constexpr std::uint64_t kMaxArchiveEntries = 4096;
inline constexpr std::uint64_t kMaxExpandedBytes = 192u * 1024 * 1024;

// Checks a workbook archive before it is opened, imported or written. `format` is "ods",
// "xlsx" or "tcalc". Returns nothing when it passes, else the one message to show.
std::optional<std::string> checkWorkbookArchive(std::span<const std::uint8_t> bytes,
                                                std::string_view format);

}  // namespace tavro::formats
