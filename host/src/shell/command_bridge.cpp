/*
 * Carries commands from the page to the router and their outcomes back. onMessage converts the
 * JavaScript value to Json and dispatches it with a callback that owns the reply and its context;
 * sendReply later resolves or rejects the page's promise.
 */
#include "command_bridge.hpp"

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

namespace tavro::host::shell {

namespace {

// Runs on the main thread only: WebKit's reply objects are not thread-safe.
void sendReply(WebKitScriptMessageReply* reply, JSCContext* context,
               const CommandOutcome& outcome) {
  // The error text becomes the message of the Error that the page's promise rejects with.
  if (!outcome.ok()) {
    webkit_script_message_reply_return_error_message(reply, outcome.error->c_str());
    return;
  }
  const std::string text = toJsonText(outcome.value);
  JSCValue* value = jsc_value_new_from_json(context, text.c_str());
  // The page still gets an answer here; otherwise its promise would stay pending.
  if (value == nullptr) {
    webkit_script_message_reply_return_error_message(reply,
                                                     "the result could not be passed to the page");
    return;
  }
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
}

gboolean onMessage(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                   gpointer data) {
  const auto& router = *static_cast<const CommandRouter*>(data);
  // Holding the reply and answering later is how WebKit lets a command finish
  // after this handler returns.
  std::shared_ptr<WebKitScriptMessageReply> heldReply(webkit_script_message_reply_ref(reply),
                                                      webkit_script_message_reply_unref);
  // The context is kept as well, because sendReply needs it to build the result after the incoming
  // value is gone.
  std::shared_ptr<JSCContext> context(JSC_CONTEXT(g_object_ref(jsc_value_get_context(value))),
                                      g_object_unref);
  try {
    // Arguments are converted here, on the main thread, before any worker sees them.
    char* json = jsc_value_to_json(value, 0);
    // A value with no JSON form gives a null string. The router then receives a null Json, so the
    // message is still dispatched.
    std::optional<Json> message = json != nullptr ? parseJsonText(json) : std::nullopt;
    g_free(json);
    router.dispatchMessage(message.value_or(Json()), [heldReply, context](CommandOutcome outcome) {
      // Capturing both shared pointers by value keeps them alive until the router drops the
      // callback.
      sendReply(heldReply.get(), context.get(), outcome);
    });
  } catch (const std::exception& error) {
    std::fprintf(stderr, "tavro-calculate: a command could not be dispatched: %s\n", error.what());
    webkit_script_message_reply_return_error_message(heldReply.get(), error.what());
  }
  return TRUE;
}

}  // namespace

void connectCommandChannel(WebKitUserContentManager* manager, const CommandRouter& router) {
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, kCommandChannel,
                                                                         nullptr);
  // The part after "::" is the signal detail, here "tavro", which limits the handler to messages
  // of this channel.
  const std::string signal = std::string("script-message-with-reply-received::") + kCommandChannel;
  g_signal_connect(manager, signal.c_str(), G_CALLBACK(onMessage),
                   const_cast<CommandRouter*>(&router));
}

}  // namespace tavro::host::shell
