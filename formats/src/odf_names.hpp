// Element and attribute names of OpenDocument parts as the parser joins them
// ("namespace-uri|local-name").
#pragma once

#include <optional>
#include <string_view>

#include "xml_stream.hpp"

namespace tavro::formats::detail {

inline bool odfIs(std::string_view name, std::string_view ns, std::string_view local) {
  return name.size() == ns.size() + local.size() && name.substr(0, ns.size()) == ns &&
         name.substr(ns.size()) == local;
}

inline std::optional<std::string_view> odfAttribute(XmlAttributes attributes, std::string_view ns,
                                                    std::string_view local) {
  for (auto at = attributes; at != nullptr && *at != nullptr; at += 2) {
    if (odfIs(at[0], ns, local)) return std::string_view(at[1]);
  }
  return std::nullopt;
}

}  // namespace tavro::formats::detail
