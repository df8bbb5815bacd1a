#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <optional>
#include <string>
#include <string_view>

#include "tavro/host/close_guard.hpp"
#include "tavro/host/json.hpp"

namespace tavro::host::shell {

// The one window "main": a web view on the editor document. Closing it ends the
// main loop; a close request while the guard is dirty is held back and the page
// is told instead.
class MainWindow final : public WindowControl {
 public:
  // `testScript`, when given, is run in the page after every load (test harness only).
  MainWindow(WebKitWebContext* context, WebKitUserContentManager* contentManager, CloseGuard& guard,
             std::optional<std::string> testScript);
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  void open();
  // The native window, for parenting dialogs; nullptr once it is closed. Main thread only.
  GtkWindow* gtkWindow() const { return window_ != nullptr ? GTK_WINDOW(window_) : nullptr; }

  std::optional<std::string> setTitle(const std::string& title) override;
  void requestClose() override;

  // Dispatches a CustomEvent named `name` with `detail` on the page's window.
  void raiseEvent(std::string_view name, const Json& detail);

 private:
  static gboolean onDeleteEvent(GtkWidget* widget, GdkEvent* event, gpointer self);
  static void onDestroy(GtkWidget* widget, gpointer self);
  static void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static gboolean onLoadFailed(WebKitWebView* view, WebKitLoadEvent event, gchar* uri,
                               GError* error, gpointer self);
  static gboolean onDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, gpointer self);
  static void onWebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                     gpointer self);
  static gboolean closeFromIdle(gpointer self);

  CloseGuard& guard_;
  std::optional<std::string> testScript_;
  GtkWidget* window_ = nullptr;  // owned by GTK's list of toplevels until destroyed
  WebKitWebView* view_ = nullptr;
};

}  // namespace tavro::host::shell
