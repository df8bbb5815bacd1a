#include <gtest/gtest.h>

#include <string>

#include "tavro/host/content_security_policy.hpp"

namespace tavro::host {
namespace {

TEST(ContentSecurityPolicy, IsExactlyTheEditorsPolicy) {
  EXPECT_EQ(contentSecurityPolicy(),
            "default-src 'self'; connect-src 'self'; img-src 'self' data: blob:; "
            "font-src 'self' data:; media-src 'self' blob: data:; "
            "style-src 'self' 'unsafe-inline'; script-src 'self' 'wasm-unsafe-eval'; "
            "object-src 'none'; frame-src 'self' blob:; base-uri 'none'; form-action 'none'");
}

// The one relaxation for scripts is WebAssembly compilation; eval and inline scripts stay refused.
TEST(ContentSecurityPolicy, ScriptsMayCompileWebAssemblyButNotEvalOrRunInline) {
  for (const auto& directive : contentSecurityPolicyDirectives()) {
    const std::string sources(directive.sources);
    EXPECT_EQ(sources.find("'unsafe-eval'"), std::string::npos) << directive.name;
    EXPECT_EQ(sources.find('*'), std::string::npos) << directive.name;
    EXPECT_EQ(sources.find("http"), std::string::npos) << directive.name;
    if (directive.name != "style-src") {
      EXPECT_EQ(sources.find("'unsafe-inline'"), std::string::npos) << directive.name;
    }
    if (directive.name == "script-src") {
      EXPECT_EQ(sources, "'self' 'wasm-unsafe-eval'");
    }
  }
}

}  // namespace
}  // namespace tavro::host
