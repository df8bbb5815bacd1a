/*
 * Answers WebKit's requests for the host's own URI scheme out of a ResourceStore. Registration
 * gives WebKit a bare pointer to the store; each request brings that pointer back to the callback,
 * which looks the URI up and finishes the request within the same call.
 */
#include "resource_scheme.hpp"

#include <libsoup/soup.h>

#include <string>

namespace tavro::host::shell {

namespace {

void answer(WebKitURISchemeRequest* request, gpointer data) {
  const auto& store = *static_cast<const ResourceStore*>(data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  const ResourceResponse response = store.fetchUri(uri != nullptr ? uri : "");

  // g_bytes_new copies the body, so the stream stays readable after `response` goes out of scope
  // at the end of this function.
  GBytes* bytes = g_bytes_new(response.body.data(), response.body.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* reply =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(response.body.size()));
  webkit_uri_scheme_response_set_status(reply, static_cast<guint>(response.status),
                                        std::string(response.reason).c_str());
  // The bare type here; with nosniff, a charset parameter in this field gets scripts refused.
  webkit_uri_scheme_response_set_content_type(reply, response.mimeType.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : response.headers()) {
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(reply, headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, reply);
  // These drop only the references created here; WebKit holds its own for as long as it still
  // reads the stream.
  g_object_unref(reply);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

}  // namespace

void registerResourceScheme(WebKitWebContext* context, const ResourceStore& store) {
  const std::string scheme(kResourceScheme);
  // The const_cast is needed only because user data is a plain gpointer; the callback casts it
  // back to const. The null destroy notify leaves ownership of the store with the caller.
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), answer,
                                         const_cast<ResourceStore*>(&store), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace tavro::host::shell
