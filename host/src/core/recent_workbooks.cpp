/*
 * Keeps the list of recent workbook paths, newest first, in one JSON file and offers it through
 * two commands. Recording reads the stored list, moves or adds the path at the front and writes
 * the list back. A malformed list throws during the read, so recording stops before it could
 * overwrite that file.
 */
#include "tavro/host/recent_workbooks.hpp"

#include <algorithm>
#include <utility>

#include "tavro/host/command_error.hpp"
#include "tavro/host/command_router.hpp"
#include "tavro/host/file_tokens.hpp"
#include "tavro/host/json_file_store.hpp"

namespace tavro::host {
namespace fs = std::filesystem;

std::vector<std::string> readRecentList(const fs::path& file) {
  std::vector<std::string> paths;
  const auto stored = readJsonObjectFile(file);
  // No stored object and no `paths` member both count as an empty list.
  const Json* list = stored ? findMember(*stored, "paths") : nullptr;
  if (list == nullptr) return paths;
  if (!list->is_array()) {
    throw CommandError(
        std::string("invalid type: expected an array of path texts for `paths`, got ")
            .append(describeJsonType(*list)));
  }
  for (const Json& item : *list) {
    // Entries past the limit are still checked, so one bad item anywhere refuses the whole list.
    if (!item.is_string()) {
      throw CommandError(std::string("invalid type: expected a path text in `paths`, got ")
                             .append(describeJsonType(item)));
    }
    if (paths.size() < kRecentLimit) paths.push_back(item.get<std::string>());
  }
  return paths;
}

void recordRecentPath(const fs::path& file, const std::string& path) {
  std::vector<std::string> paths = readRecentList(file);
  // Erasing before inserting keeps a path from appearing twice: recording b in [a, b, c] gives [b,
  // a, c].
  paths.erase(std::remove(paths.begin(), paths.end(), path), paths.end());
  paths.insert(paths.begin(), path);
  if (paths.size() > kRecentLimit) paths.resize(kRecentLimit);
  writeJsonObjectFile(file, Json{{"paths", paths}});
}

void registerRecentCommands(CommandRouter& router, EditorState& state,
                            ApplicationFolderResolver folder) {
  router.add("record_recent_workbook", Execution::kCommandThread,
             [&state, folder](const CommandArgs& args) -> Json {
               const FileEntry entry = lookupFile(state, args.text("token"));
               // The lock spans read, change and write, so two recordings cannot start from the
               // same old list and lose an entry.
               state.recentLock.withLock([&](std::monostate&) {
                 recordRecentPath(folder() / kRecentFileName, entry.path.string());
               });
               return nullptr;
             });
  router.add(
      "list_recent_workbooks", Execution::kCommandThread,
      [folder](const CommandArgs&) -> Json { return readRecentList(folder() / kRecentFileName); });
}

}  // namespace tavro::host
