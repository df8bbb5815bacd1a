/*
 * Runs a table of addresses through isEditorAddress, which must accept the app's own pages, its
 * blobs and about:blank, and refuse the web, file, data and script addresses listed.
 */
#include <gtest/gtest.h>

#include "tavro/host/navigation_policy.hpp"

namespace tavro::host {
namespace {

TEST(NavigationPolicy, OnlyTheEditorsOwnDocumentsMayHoldTheCommandChannel) {
  const struct {
    const char* uri;
    bool allowed;
  } cases[] = {
      {"tavro://app/editor/index-study.html", true},
      {"tavro://app/editor/index-study.html?activity=a1#top", true},
      {"blob:tavro://app/5e1c7a52-1f7e-4d0e-9a55-6f3f2f1b2c11", true},
      {"about:blank", true},
      {"https://example.org/", false},
      {"http://localhost:8080/api/orv", false},
      {"file:///etc/passwd", false},
      {"tavro://app.example.org/editor/index-study.html", false},
      {"tavro://other/editor/index-study.html", false},
      {"blob:https://example.org/5e1c7a52", false},
      {"data:text/html,<p>x</p>", false},
      {"javascript:alert(1)", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isEditorAddress(c.uri), c.allowed) << c.uri;
}

}  // namespace
}  // namespace tavro::host
