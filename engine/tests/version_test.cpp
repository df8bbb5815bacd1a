/*
 * Pins the version string and product name the library reports.
 */
#include <gtest/gtest.h>

#include "tavro/version.hpp"

TEST(Version, MatchesTheRelease) {
  EXPECT_EQ(tavro::version(), "0.9.1");
  EXPECT_EQ(tavro::kProductName, "Tavro Calculate");
}
