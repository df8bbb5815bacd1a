#pragma once

#include <span>
#include <string>
#include <string_view>

namespace tavro::host {

struct CspDirective {
  std::string_view name;
  std::string_view sources;
};

// The policy of every response of the editor site, one directive per row.
std::span<const CspDirective> contentSecurityPolicyDirectives();

// The header value: "name sources; name sources; ...".
std::string contentSecurityPolicy();

}  // namespace tavro::host
