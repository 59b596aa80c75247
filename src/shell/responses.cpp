/*
 * Answers a WebKit scheme request from a string in memory: the body becomes a GBytes, then a
 * stream, then a response with its status and headers. Each step drops its own reference once the
 * next object holds one.
 */
#include "responses.h"

#include <libsoup/soup.h>

namespace kestovar::shell {

void finish_request(WebKitURISchemeRequest* request, int status, const std::string& content_type, std::string body,
                    const std::map<std::string, std::string>& headers) {
    // The string moves to the heap because the stream can be read after this function returns; the
    // free function deletes it with the last reference to the bytes.
    auto* owned = new std::string(std::move(body));
    GBytes* bytes = g_bytes_new_with_free_func(
        owned->data(), owned->size(), [](gpointer data) { delete static_cast<std::string*>(data); }, owned);
    const auto length = static_cast<gint64>(g_bytes_get_size(bytes));
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    g_bytes_unref(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, length);
    g_object_unref(stream);
    webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), nullptr);
    webkit_uri_scheme_response_set_content_type(response, content_type.c_str());
    SoupMessageHeaders* soup_headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    // The header list replaces the response's own headers, so it carries the content type too.
    soup_message_headers_append(soup_headers, "Content-Type", content_type.c_str());
    soup_message_headers_append(soup_headers, "Cache-Control", "no-store");
    // Appending does not replace: a caller's own Cache-Control would go out beside no-store, not
    // instead of it.
    for (const auto& [name, value] : headers) soup_message_headers_append(soup_headers, name.c_str(), value.c_str());
    webkit_uri_scheme_response_set_http_headers(response, soup_headers);  // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
}

}  // namespace kestovar::shell
