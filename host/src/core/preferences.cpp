#include "tavro/host/preferences.hpp"

#include <utility>

#include "tavro/host/command_router.hpp"
#include "tavro/host/json_file_store.hpp"

namespace tavro::host {

void registerPreferencesCommands(CommandRouter& router, ApplicationFolderResolver folder) {
  router.add("preferences_read", Execution::kCommandThread, [folder](const CommandArgs&) -> Json {
    auto settings = readJsonObjectFile(folder() / kSettingsFileName);
    return settings ? std::move(*settings) : Json(nullptr);
  });
  // Any value gets past the argument check; the store refuses what is not an object
  // with its own sentence.
  router.add("preferences_write", Execution::kCommandThread,
             [folder](const CommandArgs& args) -> Json {
               const Json& settings = args.value("settings");
               writeJsonObjectFile(folder() / kSettingsFileName, settings);
               return nullptr;
             });
}

}  // namespace tavro::host
