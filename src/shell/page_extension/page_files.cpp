// Runs inside the web process. The host opens a file the page asked for (after its scope check) and sends the
// open file here; the page's code takes it as an ArrayBuffer read in this process, so a large file never passes
// through the host or WebKit's loader in 8 KiB steps.
#include "page_files_protocol.h"

#include <gio/gunixfdlist.h>
#include <sys/stat.h>
#include <unistd.h>
#include <webkit2/webkit-web-extension.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <thread>

namespace {

using namespace kestovar::page_files;

// A take() of the page, waiting for its bytes.
struct Taker {
    JSCValue* resolve;
    JSCValue* reject;
    unsigned document;  // the document that asked; a later one never sees the answer
};

// Everything here lives on the web process's main thread.
std::map<std::string, int> arrived;      // token -> file, sent by the host, not taken yet
std::map<std::string, Taker> waiting;    // token -> take() that came before its file
unsigned current_document = 0;

struct ReadResult {
    Taker taker;
    JSCValue* buffer = nullptr;  // made on the main thread at the file's size, filled on the reading one
    std::size_t size = 0;        // bytes read
    std::string error;
};

void release(Taker& taker) {
    g_object_unref(taker.resolve);
    g_object_unref(taker.reject);
}

void answer(JSCValue* function, JSCValue* value) {
    JSCValue* result = jsc_value_function_call(function, JSC_TYPE_VALUE, value, G_TYPE_NONE);
    if (result != nullptr) g_object_unref(result);
}

gboolean deliver(gpointer data) {
    auto* result = static_cast<ReadResult*>(data);
    if (result->taker.document == current_document) {
        JSCContext* context = jsc_value_get_context(result->taker.resolve);
        if (!result->error.empty()) {
            JSCValue* message = jsc_value_new_string(context, result->error.c_str());
            answer(result->taker.reject, message);
            g_object_unref(message);
        } else {
            const gsize made = jsc_value_array_buffer_get_size(result->buffer);
            // A file that shrank while it was read gives what it held.
            JSCValue* bytes = result->size == made ? JSC_VALUE(g_object_ref(result->buffer))
                                                   : jsc_value_object_invoke_method(result->buffer, "slice", G_TYPE_DOUBLE, 0.0,
                                                                                    G_TYPE_DOUBLE, static_cast<double>(result->size), G_TYPE_NONE);
            answer(result->taker.resolve, bytes);
            g_object_unref(bytes);
        }
    }
    if (result->buffer != nullptr) g_object_unref(result->buffer);
    release(result->taker);
    delete result;
    return G_SOURCE_REMOVE;
}

// Queued, never run at once: from the reading thread, the page's thread must take it.
void answer_on_main(ReadResult* result) { g_idle_add_full(G_PRIORITY_DEFAULT, deliver, result, nullptr); }

// An ArrayBuffer of the page's own heap (memory from elsewhere is not allowed in it), or null when the heap
// refuses that size.
JSCValue* new_array_buffer(JSCContext* context, off_t size) {
    JSCValue* constructor = jsc_context_get_value(context, "ArrayBuffer");
    JSCValue* buffer = jsc_value_constructor_call(constructor, G_TYPE_DOUBLE, static_cast<double>(size), G_TYPE_NONE);
    g_object_unref(constructor);
    jsc_context_clear_exception(context);
    if (buffer != nullptr && jsc_value_is_array_buffer(buffer)) return buffer;
    if (buffer != nullptr) g_object_unref(buffer);
    return nullptr;
}

// The bytes go straight into the buffer the page receives; the read runs beside the page's thread, which keeps
// painting, and the answer comes back on that thread.
void start_reading(int fd, Taker taker) {
    auto* result = new ReadResult{taker};
    struct stat info {};
    if (fstat(fd, &info) != 0) result->error = std::strerror(errno);
    else if ((result->buffer = new_array_buffer(jsc_value_get_context(taker.resolve), info.st_size)) == nullptr)
        result->error = "not enough memory for the file";
    if (!result->error.empty()) {
        close(fd);
        answer_on_main(result);
        return;
    }
    gsize capacity = 0;
    char* data = static_cast<char*>(jsc_value_array_buffer_get_data(result->buffer, &capacity));
    std::thread([fd, result, data, capacity] {
        while (result->size < capacity) {
            const ssize_t count = read(fd, data + result->size, capacity - result->size);
            if (count < 0 && errno == EINTR) continue;
            if (count < 0) result->error = std::strerror(errno);
            if (count <= 0) break;
            result->size += static_cast<std::size_t>(count);
        }
        close(fd);
        answer_on_main(result);
    }).detach();
}

void take(const char* token, JSCValue* resolve, JSCValue* reject, gpointer) {
    Taker taker{JSC_VALUE(g_object_ref(resolve)), JSC_VALUE(g_object_ref(reject)), current_document};
    const std::string key = token != nullptr ? token : "";
    const auto found = arrived.find(key);
    if (found == arrived.end()) {
        waiting[key] = taker;
        return;
    }
    const int fd = found->second;
    arrived.erase(found);
    start_reading(fd, taker);
}

gboolean on_message(WebKitWebPage*, WebKitUserMessage* message, gpointer) {
    if (std::strcmp(webkit_user_message_get_name(message), file_message) != 0) return FALSE;
    GVariant* parameters = webkit_user_message_get_parameters(message);
    GUnixFDList* files = webkit_user_message_get_fd_list(message);
    if (parameters == nullptr || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(s)")) || files == nullptr ||
        g_unix_fd_list_get_length(files) != 1)
        return TRUE;
    const char* token = nullptr;
    g_variant_get(parameters, "(&s)", &token);
    const int fd = g_unix_fd_list_get(files, 0, nullptr);  // a copy of our own
    if (fd < 0) return TRUE;
    const auto found = waiting.find(token);
    if (found == waiting.end()) {
        arrived[token] = fd;
        return TRUE;
    }
    Taker taker = found->second;
    waiting.erase(found);
    start_reading(fd, taker);
    return TRUE;
}

// A new document of the main frame: files and takes of the one before are dropped, and the page of our own
// scheme gets the take() function.
void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage*, WebKitFrame* frame, gpointer) {
    if (!webkit_frame_is_main_frame(frame)) return;
    ++current_document;
    for (auto& [token, fd] : arrived) close(fd);
    arrived.clear();
    for (auto& [token, taker] : waiting) release(taker);
    waiting.clear();
    const char* uri = webkit_frame_get_uri(frame);
    if (uri == nullptr || std::strncmp(uri, page_origin, std::strlen(page_origin)) != 0) return;
    JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
    JSCValue* function = jsc_value_new_function(context, "take", G_CALLBACK(take), nullptr, nullptr, G_TYPE_NONE, 3,
                                                G_TYPE_STRING, JSC_TYPE_VALUE, JSC_TYPE_VALUE);
    JSCValue* files = jsc_value_new_object(context, nullptr, nullptr);
    jsc_value_object_set_property(files, "take", function);
    jsc_context_set_value(context, page_global, files);
    g_object_unref(files);
    g_object_unref(function);
    g_object_unref(context);
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
    g_signal_connect(page, "user-message-received", G_CALLBACK(on_message), nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
    g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
    g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(on_window_object_cleared), nullptr);
}
