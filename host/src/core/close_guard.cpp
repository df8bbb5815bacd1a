/*
 * Ties the unsaved-changes flag to closing the window: holdBackClose turns a refused close into an
 * event for the editor, and the two commands let the editor set the flag or clear it and close.
 */
#include "tavro/host/close_guard.hpp"

#include "tavro/host/command_error.hpp"
#include "tavro/host/command_router.hpp"

namespace tavro::host {

bool holdBackClose(const CloseGuard& guard, const RaiseEvent& raise) {
  if (guard.decide() == CloseDecision::kClose) return false;
  raise(kDirtyCloseEvent);
  return true;
}

void registerCloseCommands(CommandRouter& router, CloseGuard& guard, WindowControl& window) {
  router.add("set_workbook_dirty", Execution::kCommandThread,
             [&guard, &window](const CommandArgs& args) -> Json {
               // Both arguments are read first, so a bad call changes nothing.
               const bool dirty = args.boolean("dirty");
               const std::string title = args.text("title");
               guard.exchangeDirty(dirty);
               // A refused title is reported as an error, but the new dirty flag already stands.
               if (auto failure = window.setTitle(title)) throw CommandError(*failure);
               return nullptr;
             });
  router.add("finish_close", Execution::kCommandThread, [&guard, &window](const CommandArgs&) {
    // Cleared before the request, so a close check made during requestClose no longer sees unsaved
    // changes.
    guard.exchangeDirty(false);
    window.requestClose();
    return Json(nullptr);
  });
}

}  // namespace tavro::host
