/*
 * Starts the shell, runs the GTK main loop and takes everything down in a fixed order. Start-up
 * problems handled here end with a line on stderr and exit code 1 before the window is made. After
 * that, page messages reach the router through the content manager; handlers run on this thread or
 * on the pool, and worker replies come back through the main loop. Handlers refer to locals of
 * runApplication(), so the order of declaration and shutdown matters.
 */
#include "application.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "command_bridge.hpp"
#include "file_dialogs.hpp"
#include "main_thread.hpp"
#include "main_window.hpp"
#include "resource_scheme.hpp"
#include "tavro/host/close_guard.hpp"
#include "tavro/host/command_router.hpp"
#include "tavro/host/embedded_resource.hpp"
#include "tavro/host/evidence/evidence_commands.hpp"
#include "tavro/host/external_link.hpp"
#include "tavro/host/files/workbook_open.hpp"
#include "tavro/host/files/workbook_write.hpp"
#include "tavro/host/large_stack.hpp"
#include "tavro/host/launch_file.hpp"
#include "tavro/host/managed_state.hpp"
#include "tavro/host/preferences.hpp"
#include "tavro/host/recent_workbooks.hpp"
#include "tavro/host/resource_store.hpp"
#include "tavro/host/user_folders.hpp"
#include "tavro/host/worker_pool.hpp"
#include "test_dialogs.hpp"

namespace tavro::host::shell {

namespace {

// A worker waits while its file dialog is open, so one open dialog leaves three for other
// commands.
constexpr std::size_t kWorkerThreads = 4;

int startFailure(const std::string& error) {
  std::fprintf(stderr, "Tavro Calculate could not start: %s\n", error.c_str());
  return 1;
}

// TAVRO_TEST_INJECT names a script the end-to-end test runs in the page.
std::optional<std::string> readTestScript(std::string& failure) {
  const char* path = std::getenv("TAVRO_TEST_INJECT");
  // An empty variable counts as unset. A named file that cannot be read fills `failure`, and the
  // program then stops at start instead of running without the script.
  if (path == nullptr || *path == '\0') return std::nullopt;
  gchar* text = nullptr;
  gsize size = 0;
  if (!g_file_get_contents(path, &text, &size, nullptr)) {
    failure = std::string("cannot read the test script ") + path;
    return std::nullopt;
  }
  std::string script(text, size);
  g_free(text);
  return script;
}

}  // namespace

int runApplication(int argc, char** argv) {
  // GTK derives the window class from the program name, so it is set before gtk_init_check().
  g_set_prgname("tavro-calculate");
  g_set_application_name("Tavro Calculate");

  // The workbook named on the command line; the editor asks for it once it is ready.
  EditorState editor;
  KeyAccess keyAccess;
  // Done before gtk_init_check(), which may remove GTK's own options from argv and lower argc.
  editor.launchFile.withLock([&](std::optional<std::filesystem::path>& file) {
    file = findLaunchFile(std::span<const char* const>(argv, static_cast<std::size_t>(argc)));
  });

  // The shell's context: the compiled-in site and the test hook.
  std::optional<ResourceStore> store;
  std::optional<std::string> testScript;
  std::string failure;
  try {
    const bool ran = runWithStack(kStartupStackBytes, [&] {
      store.emplace(embeddedResources());
      testScript = readTestScript(failure);
    });
    if (!ran) {
      std::fprintf(stderr, "unable to create thread with 8MiB stack\n");
      return 1;
    }
  } catch (const std::exception& error) {
    failure = error.what();
  }
  if (!failure.empty()) return startFailure(failure);

  if (!gtk_init_check(&argc, &argv)) {
    // Looked up for the message only: DISPLAY, then WAYLAND_DISPLAY, then `(none)`.
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') display = std::getenv("WAYLAND_DISPLAY");
    return startFailure(std::string("cannot open the display ") +
                        (display != nullptr ? display : "(none)"));
  }

  WorkerPool pool(kWorkerThreads);
  CommandRouter router(pool, mainThreadPoster());
  registerPreferencesCommands(router, applicationFolder);
  registerRecentCommands(router, editor, applicationFolder);
  files::registerOpenCommands(router, editor, applicationFolder);
  files::registerWriteCommand(router, editor);
  const evidence::IdentityLocations identityLocations = evidence::defaultIdentityLocations();
  evidence::registerEvidenceCommands(router, keyAccess, identityLocations);

  WebKitWebContext* context = webkit_web_context_new();
  // The page runs in a sandboxed web process; it must be set before that process starts.
  webkit_web_context_set_sandbox_enabled(context, TRUE);
  registerResourceScheme(context, *store);
  WebKitUserContentManager* contentManager = webkit_user_content_manager_new();
  connectCommandChannel(contentManager, router);

  {
    // Commands that need the window are added once it exists but before open() and gtk_main(),
    // because add() changes the router's table without a lock. The block ends the window's life
    // right after the main loop, while router and pool still exist.
    MainWindow window(context, contentManager, editor.dirty, std::move(testScript));
    registerCloseCommands(router, editor.dirty, window);
    // Links open in the system's browser or mail program, parented to the window.
    registerOpenUrlCommand(router, [&window](const std::string& url) -> std::optional<std::string> {
      GError* error = nullptr;
      if (gtk_show_uri_on_window(window.gtkWindow(), url.c_str(), GDK_CURRENT_TIME, &error))
        return std::nullopt;
      // The message belongs to the GError, so it is copied before the error is freed.
      std::string text = error != nullptr ? error->message : "The address could not be opened.";
      if (error != nullptr) g_error_free(error);
      return text;
    });
    // A function and not a pointer, because gtkWindow() returns nullptr once the window is closed.
    const auto parent = [&window] { return window.gtkWindow(); };
    if (const auto answers = testDialogAnswers()) {
      files::registerPickCommands(router, editor, testOpenDialog(*answers),
                                  testSaveDialog(*answers));
    } else {
      files::registerPickCommands(router, editor, nativeOpenDialog(parent),
                                  nativeSaveDialog(parent));
    }
    window.open();
    gtk_main();
  }

  // Queued commands finish before the state they use goes away.
  abandonPendingDialogs();
  // Needs abandonPendingDialogs() first: with the main loop over, a worker still waiting for a
  // dialog would hold up the shutdown.
  pool.shutdown();
  // Released while `router` is still alive, since the command channel refers to it.
  g_object_unref(contentManager);
  g_object_unref(context);
  return 0;
}

}  // namespace tavro::host::shell
