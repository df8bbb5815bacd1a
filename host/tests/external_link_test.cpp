#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tavro/host/command_router.hpp"
#include "tavro/host/external_link.hpp"
#include "tavro/host/worker_pool.hpp"

namespace tavro::host {
namespace {

TEST(ExternalLink, OnlyWebAndMailAddressesPass) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"https://example.org/feedback?x=1#top", true},
      {"HTTP://Example.org", true},
      {"http://user@example.org:8080/", true},
      {"mailto:ana@example.org", true},
      {"mailto:ana@example.org?subject=Marks", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"tavro://app/editor/index-study.html", false},
      {"https://", false},
      {"https://user@/x", false},
      {"https://:80/", false},
      {"https://exa mple.org", false},
      {"https://example.org/\n", false},
      {"mailto:", false},
      {"mailto:@example.org", false},
      {"mailto:a@b@c", false},
      {"", false},
      {"https://example.org/" + std::string(2100, 'a'), false},
  };
  for (const auto& [url, allowed] : cases) {
    EXPECT_EQ(!refuseExternalLink(url).has_value(), allowed) << url;
  }
}

TEST(ExternalLink, TheCommandOpensAllowedAddressesAndReportsFailures) {
  WorkerPool pool{1};
  CommandRouter router(pool, [](MainThreadTask task) { task(); });
  std::vector<std::string> opened;
  std::optional<std::string> failure;
  registerOpenUrlCommand(router, [&](const std::string& url) {
    opened.push_back(url);
    return failure;
  });
  const auto call = [&](const Json& args) {
    std::optional<CommandOutcome> answer;
    router.dispatch("open_url", args, [&answer](CommandOutcome outcome) { answer = outcome; });
    return answer.value_or(CommandOutcome::failure("no reply"));
  };
  EXPECT_TRUE(call({{"url", "https://example.org"}}).ok());
  const auto refused = call({{"url", "file:///etc/passwd"}});
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(*refused.error, "Only web and e-mail addresses can be opened.");
  failure = "No application is registered for this address.";
  const auto failed = call({{"url", "https://example.org/2"}});
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(*failed.error, "No application is registered for this address.");
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org", "https://example.org/2"}));
}

}  // namespace
}  // namespace tavro::host
