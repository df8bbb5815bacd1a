/*
 * Lets worker threads show GTK file dialogs, which must run on the main thread. Each dialog
 * function wraps runChooser in a task, posts it to the main loop and blocks the worker on a
 * future. The shared abandoned flag releases workers whose dialog will not be answered because the
 * loop has ended.
 */
#include "file_dialogs.hpp"

#include <atomic>
#include <cctype>
#include <chrono>
#include <exception>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "main_thread.hpp"
#include "tavro/host/command_error.hpp"

namespace tavro::host::shell {
namespace fs = std::filesystem;

namespace {

// Set by the main thread and read by workers, hence atomic. It is not reset.
std::atomic<bool> abandoned{false};

using DialogResult = std::optional<fs::path>;

// Runs `show` on the main thread and waits for its answer.
DialogResult onMainThread(std::function<DialogResult()> show) {
  // Shared because the task can outlive this call: a worker that gives up leaves the promise to a
  // task that may still be queued.
  auto promise = std::make_shared<std::promise<DialogResult>>();
  std::future<DialogResult> answer = promise->get_future();
  mainThreadPoster()([promise, show = std::move(show)] {
    try {
      promise->set_value(show());
    } catch (...) {
      // Hands a failure to the waiting worker, where answer.get() throws it again.
      promise->set_exception(std::current_exception());
    }
  });
  // A dialog asked for while the window closes is never shown; do not wait for it forever.
  while (answer.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
    if (abandoned.load()) throw CommandError("the window is closed");
  }
  return answer.get();
}

// "*.ods" matching any letter case: GTK's patterns are case-sensitive.
std::string anyCasePattern(const std::string& extension) {
  std::string pattern = "*.";
  for (const char c : extension) {
    // For "ods" the result is "*.[oO][dD][sS]". The cast matters because tolower and toupper are
    // undefined for negative char values.
    const auto u = static_cast<unsigned char>(c);
    pattern += std::string("[") + static_cast<char>(std::tolower(u)) +
               static_cast<char>(std::toupper(u)) + "]";
  }
  return pattern;
}

DialogResult runChooser(GtkWindow* parent, GtkFileChooserAction action, const char* title,
                        const char* filterName, std::initializer_list<std::string> extensions,
                        const std::string* suggestedName) {
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new(title, parent, action, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, filterName);
  for (const auto& extension : extensions) {
    gtk_file_filter_add_pattern(filter, anyCasePattern(extension).c_str());
  }
  gtk_file_chooser_add_filter(chooser, filter);  // takes ownership
  gtk_file_chooser_set_local_only(chooser, TRUE);
  // Only the save dialog passes a name, so the overwrite question is set up for saving alone.
  if (suggestedName != nullptr) {
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    gtk_file_chooser_set_current_name(chooser, suggestedName->c_str());
  }
  DialogResult result;
  // Runs a nested main loop until the dialog closes, so the window keeps working meanwhile.
  // Cancelling leaves result empty, which differs from the empty path used below.
  if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
    gchar* name = gtk_file_chooser_get_filename(chooser);
    // No local name (a remote place): an empty path, which the command refuses.
    result = name != nullptr ? fs::path(name) : fs::path();
    g_free(name);
  }
  g_object_unref(dialog);
  return result;
}

}  // namespace

files::OpenDialog nativeOpenDialog(std::function<GtkWindow*()> parent) {
  return [parent]() {
    return onMainThread([parent] {
      return runChooser(parent(), GTK_FILE_CHOOSER_ACTION_OPEN, "Open Workbook", "Spreadsheets",
                        {"ods", "xlsx", "tcalc"}, nullptr);
    });
  };
}

files::SaveDialog nativeSaveDialog(std::function<GtkWindow*()> parent) {
  return [parent](const files::SaveDialogRequest& request) {
    // request is copied, since the task may run after the worker has given up; the pointer to
    // suggestedName then refers to the task's own copy.
    return onMainThread([parent, request] {
      return runChooser(parent(), GTK_FILE_CHOOSER_ACTION_SAVE, "Save Workbook",
                        request.filterName.c_str(), {request.extension}, &request.suggestedName);
    });
  };
}

void abandonPendingDialogs() {
  abandoned.store(true);
}

}  // namespace tavro::host::shell
