#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavro::formats::testing {

struct FixtureEntry {
  std::string name;
  std::string data;
  // When set, the directory claims this uncompressed size instead of the real one.
  std::uint32_t declaredSize = UINT32_MAX;
};

// A stored (uncompressed) ZIP archive with valid CRCs, small enough to read in a test.
std::vector<std::uint8_t> storedZip(const std::vector<FixtureEntry>& entries);

}  // namespace tavro::formats::testing
