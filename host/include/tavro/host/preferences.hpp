#pragma once

#include <string_view>

#include "tavro/host/user_folders.hpp"

namespace tavro::host {

class CommandRouter;

inline constexpr std::string_view kSettingsFileName = "settings.json";

// preferences_read {} -> the stored settings object or null, and
// preferences_write {settings} -> null, on settings.json in the application directory.
void registerPreferencesCommands(CommandRouter& router, ApplicationFolderResolver folder);

}  // namespace tavro::host
