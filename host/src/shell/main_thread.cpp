/*
 * Moves a task to the heap and hands it to GLib's default main context, where runTask calls it
 * once and deleteTask frees it.
 */
#include "main_thread.hpp"

#include <glib.h>

#include <cstdio>
#include <exception>
#include <memory>

namespace tavro::host::shell {

namespace {

gboolean runTask(gpointer data) {
  // Exceptions stop here because they must not unwind through GLib's C code.
  try {
    (*static_cast<MainThreadTask*>(data))();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "tavro-calculate: a reply failed: %s\n", error.what());
  } catch (...) {
    std::fprintf(stderr, "tavro-calculate: a reply failed\n");
  }
  return G_SOURCE_REMOVE;
}

void deleteTask(gpointer data) {
  const std::unique_ptr<MainThreadTask> task(static_cast<MainThreadTask*>(data));
}

}  // namespace

PostToMainThread mainThreadPoster() {
  return [](MainThreadTask task) {
    auto owned = std::make_unique<MainThreadTask>(std::move(task));
    // If the calling thread already owns the context, GLib runs the task at once, so callers
    // cannot count on a delay.
    g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, runTask, owned.release(), deleteTask);
  };
}

}  // namespace tavro::host::shell
