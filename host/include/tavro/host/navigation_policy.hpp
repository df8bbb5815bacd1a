#pragma once

#include <string_view>

namespace tavro::host {

// Whether the web view may navigate to `uri`: only the editor's own documents
// (and blank or blob documents of the same origin) ever hold the command channel.
bool isEditorAddress(std::string_view uri);

}  // namespace tavro::host
