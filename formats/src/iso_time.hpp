// ISO 8601 dates and durations as day serials (days since 30 December 1899).
#pragma once

#include <optional>
#include <string_view>

namespace tavro::formats::detail {

// "2024-01-15" or "2024-01-15T10:30:00(.5)"; a zone suffix is not accepted.
std::optional<double> isoDateSerial(std::string_view text);
// "PT12H30M0S", "P1DT2H" or "-PT1H"; years and months have no fixed length and are refused.
std::optional<double> isoDurationDays(std::string_view text);

}  // namespace tavro::formats::detail
