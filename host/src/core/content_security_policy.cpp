#include "tavro/host/content_security_policy.hpp"

#include <array>

namespace tavro::host {

namespace {

// connect-src 'self' is the scheme's own origin, which carries the .wasm fetch.
// 'wasm-unsafe-eval' lets the engine compile WebAssembly; it does not allow eval.
constexpr std::array<CspDirective, 11> kDirectives{{
    {"default-src", "'self'"},
    {"connect-src", "'self'"},
    {"img-src", "'self' data: blob:"},
    {"font-src", "'self' data:"},
    {"media-src", "'self' blob: data:"},
    {"style-src", "'self' 'unsafe-inline'"},
    {"script-src", "'self' 'wasm-unsafe-eval'"},
    {"object-src", "'none'"},
    {"frame-src", "'self' blob:"},
    {"base-uri", "'none'"},
    {"form-action", "'none'"},
}};

}  // namespace

std::span<const CspDirective> contentSecurityPolicyDirectives() {
  return kDirectives;
}

std::string contentSecurityPolicy() {
  std::string policy;
  for (const auto& directive : kDirectives) {
    if (!policy.empty()) policy += "; ";
    policy.append(directive.name).append(" ").append(directive.sources);
  }
  return policy;
}

}  // namespace tavro::host
