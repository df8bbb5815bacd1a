/*
 * Picks the workbook to open at start: the first command-line argument with a known extension that
 * names an existing regular file, made absolute.
 */
#include "tavro/host/launch_file.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <system_error>

namespace tavro::host {
namespace fs = std::filesystem;

bool hasWorkbookExtension(const fs::path& path) {
  std::string extension = path.extension().string();
  // Lets Budget.XLSX match ".xlsx". The unsigned char matters because tolower is undefined for
  // negative values other than EOF.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  static constexpr std::array<std::string_view, 3> kExtensions = {".ods", ".xlsx", ".tcalc"};
  return std::find(kExtensions.begin(), kExtensions.end(), extension) != kExtensions.end();
}

std::optional<fs::path> findLaunchFile(std::span<const char* const> arguments) {
  // Index 0 holds the program name.
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    if (arguments[i] == nullptr || *arguments[i] == '\0') continue;
    const fs::path candidate(arguments[i]);
    if (!hasWorkbookExtension(candidate)) continue;
    struct stat info {};
    if (::stat(candidate.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    std::error_code error;
    // An absolute path keeps its meaning if the working directory changes later.
    fs::path absolute = fs::absolute(candidate, error);
    if (error) continue;
    return absolute;
  }
  return std::nullopt;
}

}  // namespace tavro::host
