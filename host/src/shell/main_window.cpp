/*
 * Owns the top-level window with its web view and ties their signals to the close guard, the
 * navigation rules and the test script. A close request arrives as delete-event, where the guard
 * may hold it back and raise an event in the page instead. Once the window is really destroyed,
 * onDestroy clears the widget pointers and ends the main loop. Methods that can run after that
 * point check the pointers first.
 */
#include "main_window.hpp"

#include <cstdio>
#include <string>

#include "tavro/host/navigation_policy.hpp"
#include "tavro/host/resource_store.hpp"
#include "tavro/version.hpp"

namespace tavro::host::shell {

namespace {

constexpr int kDefaultWidth = 1440;
constexpr int kDefaultHeight = 900;
constexpr int kMinimumWidth = 750;
constexpr int kMinimumHeight = 560;

// Name and detail arrive as arguments, never spliced into the source.
constexpr char kDispatchEventBody[] =
    "window.dispatchEvent(new CustomEvent(name, {detail: JSON.parse(detail)}));";

// Finishes the call and releases its result; only a failure is reported, under the label passed as
// user data.
void reportScriptResult(GObject* source, GAsyncResult* result, gpointer label) {
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (value != nullptr) g_object_unref(value);
  if (error != nullptr) {
    std::fprintf(stderr, "tavro-calculate: %s failed: %s\n", static_cast<const char*>(label),
                 error->message);
    g_error_free(error);
  }
}

void reportEventResult(GObject* source, GAsyncResult* result, gpointer) {
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source),
                                                                          result, &error);
  if (value != nullptr) g_object_unref(value);
  if (error != nullptr) {
    std::fprintf(stderr, "tavro-calculate: raising an event failed: %s\n", error->message);
    g_error_free(error);
  }
}

}  // namespace

MainWindow::MainWindow(WebKitWebContext* context, WebKitUserContentManager* contentManager,
                       CloseGuard& guard, std::optional<std::string> testScript)
    : guard_(guard), testScript_(std::move(testScript)) {
  // The context and content manager can only be given at construction, so the view is made with
  // g_object_new and these properties.
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                       "user-content-manager", contentManager, nullptr));
  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  // Lets the test that supplied the script read the page's console output.
  if (testScript_) webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);

  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window_), std::string(kProductName).c_str());
  gtk_window_set_default_size(GTK_WINDOW(window_), kDefaultWidth, kDefaultHeight);
  GdkGeometry limits{};
  limits.min_width = kMinimumWidth;
  limits.min_height = kMinimumHeight;
  gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &limits, GDK_HINT_MIN_SIZE);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));

  // The handlers receive this as a plain pointer, so the object must stay at its address for as
  // long as the widgets can emit signals.
  g_signal_connect(window_, "delete-event", G_CALLBACK(onDeleteEvent), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(onDestroy), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(onLoadChanged), this);
  g_signal_connect(view_, "load-failed", G_CALLBACK(onLoadFailed), this);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(onDecidePolicy), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(onWebProcessTerminated), this);
}

void MainWindow::open() {
  webkit_web_view_load_uri(view_, std::string(kStartUri).c_str());
  gtk_widget_show_all(window_);
  gtk_widget_grab_focus(GTK_WIDGET(view_));
}

std::optional<std::string> MainWindow::setTitle(const std::string& title) {
  // The returned text is an error message; nullopt means that the title was set.
  if (window_ == nullptr) return "the window is closed";
  gtk_window_set_title(GTK_WINDOW(window_), title.c_str());
  return std::nullopt;
}

void MainWindow::requestClose() {
  // Later, not inside the page's command: the web view must not be destroyed
  // while it is still delivering that message.
  g_idle_add(closeFromIdle, this);
}

gboolean MainWindow::closeFromIdle(gpointer self) {
  auto* window = static_cast<MainWindow*>(self);
  // The window may have been destroyed between the request and this idle call. gtk_window_close
  // acts like the close button, so delete-event and the guard still have their say.
  if (window->window_ != nullptr) gtk_window_close(GTK_WINDOW(window->window_));
  return G_SOURCE_REMOVE;
}

// Raises a CustomEvent on the page's window object. The detail travels as JSON text and is parsed
// in the page, so a nullptr detail arrives there as null.
void MainWindow::raiseEvent(std::string_view name, const Json& detail) {
  if (view_ == nullptr) return;
  GVariantBuilder arguments;
  g_variant_builder_init(&arguments, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&arguments, "{sv}", "name",
                        g_variant_new_string(std::string(name).c_str()));
  g_variant_builder_add(&arguments, "{sv}", "detail",
                        g_variant_new_string(toJsonText(detail).c_str()));
  // The length of -1 means that the body ends at its terminator. Nothing waits for the call;
  // reportEventResult only logs a failure.
  webkit_web_view_call_async_javascript_function(view_, kDispatchEventBody, -1,
                                                 g_variant_builder_end(&arguments), nullptr,
                                                 nullptr, nullptr, reportEventResult, nullptr);
}

gboolean MainWindow::onDeleteEvent(GtkWidget*, GdkEvent*, gpointer self) {
  auto* window = static_cast<MainWindow*>(self);
  const bool held = holdBackClose(
      window->guard_, [window](std::string_view name) { window->raiseEvent(name, nullptr); });
  // TRUE stops GTK from destroying the window. FALSE lets the default handler go on, which leads
  // to onDestroy.
  return held ? TRUE : FALSE;
}

void MainWindow::onDestroy(GtkWidget*, gpointer self) {
  auto* window = static_cast<MainWindow*>(self);
  // GTK is disposing of both widgets, so the pointers are cleared to keep setTitle, raiseEvent and
  // closeFromIdle from touching them. Quitting the loop lets runApplication go on to its shutdown
  // steps.
  window->window_ = nullptr;
  window->view_ = nullptr;
  gtk_main_quit();
}

void MainWindow::onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
  auto* window = static_cast<MainWindow*>(self);
  // Runs after each finished load, so a reload runs the script again.
  if (event != WEBKIT_LOAD_FINISHED || !window->testScript_) return;
  // Evaluated from outside the page, so the page's policy does not apply to it.
  webkit_web_view_evaluate_javascript(
      view, window->testScript_->data(), static_cast<gssize>(window->testScript_->size()), nullptr,
      "tavro-test-script.js", nullptr, reportScriptResult, const_cast<char*>("the test script"));
}

gboolean MainWindow::onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                                  gpointer) {
  std::fprintf(stderr, "tavro-calculate: could not load %s: %s\n", uri != nullptr ? uri : "(none)",
               error != nullptr ? error->message : "unknown error");
  return FALSE;  // WebKit shows its error page
}

// Returning TRUE means that the decision was made here, FALSE leaves it to WebKit. Requests for a
// new window are dropped, and navigation goes ahead only to addresses that isEditorAddress
// accepts.
gboolean MainWindow::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                    WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  // Other decisions, such as those about responses, keep WebKit's default handling.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (uri != nullptr && isEditorAddress(uri)) return FALSE;
  std::fprintf(stderr, "tavro-calculate: refused to navigate to %s\n",
               uri != nullptr ? uri : "(no address)");
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// Logs the reason and clears the dirty flag, but does not close the window; that is left to the
// user.
void MainWindow::onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                        gpointer self) {
  const char* why = reason == WEBKIT_WEB_PROCESS_CRASHED ? "crashed"
                    : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT
                        ? "exceeded its memory limit"
                        : "was terminated";
  std::fprintf(stderr, "tavro-calculate: the web process ended: it %s\n", why);
  // The workbook lived in that process and nothing is left to answer tavro-dirty-close;
  // holding the close back now would only leave a window that cannot be closed.
  static_cast<MainWindow*>(self)->guard_.exchangeDirty(false);
}

}  // namespace tavro::host::shell
