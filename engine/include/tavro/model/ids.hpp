// Identifiers and timestamps given to new records.
#pragma once

#include <string>
#include <string_view>

namespace tavro::model {

// prefix + "-" + a random version-4 UUID.
std::string uid(std::string_view prefix);
// The current time as JavaScript's toISOString writes it: 2024-03-07T12:34:56.789Z.
std::string nowIso();

}  // namespace tavro::model
