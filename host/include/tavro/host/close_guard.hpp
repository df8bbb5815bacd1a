#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tavro::host {

class CommandRouter;

inline constexpr std::string_view kDirtyCloseEvent = "tavro-dirty-close";

enum class CloseDecision { kClose, kHoldAndNotify };

// The editor's unsaved-changes flag. Written by commands, read by the window's
// close handler; sequentially consistent so a report that arrived before the
// close request is always seen.
class CloseGuard {
 public:
  // Stores the flag and returns the previous value.
  bool exchangeDirty(bool dirty) { return dirty_.exchange(dirty, std::memory_order_seq_cst); }
  bool dirty() const { return dirty_.load(std::memory_order_seq_cst); }
  CloseDecision decide() const {
    return dirty() ? CloseDecision::kHoldAndNotify : CloseDecision::kClose;
  }

 private:
  std::atomic<bool> dirty_{false};
};

// What the close commands need of the window.
class WindowControl {
 public:
  virtual ~WindowControl() = default;
  // nullopt on success, else the failure's text.
  virtual std::optional<std::string> setTitle(const std::string& title) = 0;
  // Asks the window to close; the close request then passes through the guard.
  virtual void requestClose() = 0;
};

using RaiseEvent = std::function<void(std::string_view name)>;

// The window's close-request handler: true when the close is held back, in
// which case the page has been sent kDirtyCloseEvent.
bool holdBackClose(const CloseGuard& guard, const RaiseEvent& raise);

// set_workbook_dirty {dirty, title} and finish_close {}.
void registerCloseCommands(CommandRouter& router, CloseGuard& guard, WindowControl& window);

}  // namespace tavro::host
