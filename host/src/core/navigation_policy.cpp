/*
 * Recognises editor addresses by case-sensitive prefix or exact match.
 */
#include "tavro/host/navigation_policy.hpp"

namespace tavro::host {

bool isEditorAddress(std::string_view uri) {
  return uri.starts_with("tavro://app/") || uri.starts_with("blob:tavro://app/") ||
         uri == "about:blank" || uri == "about:srcdoc";
}

}  // namespace tavro::host
