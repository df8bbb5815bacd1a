#pragma once

#include <string_view>

namespace tavro {

inline constexpr std::string_view kProductName = "Tavro Calculate";

// The version the build was configured with ("0.9.1").
std::string_view version();

}  // namespace tavro
