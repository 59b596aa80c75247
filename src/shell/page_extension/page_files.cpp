// Runs inside the web process: moves large files between the page and the host without WebKit's loader, which
// carries bodies in 8 KiB steps and holds the page's thread while it sends them.
// - take(token, piece, done, fail): the host opened a file for the page (after its scope check) and sent it here
//   under `token`; it is read on a thread of this process and handed to the page's code piece by piece.
// - takeJson(token, done, fail): a JSON answer the host sent as a file of memory, read at once; `done` gets its
//   value.
// - takeText(token, done, fail): the same for a text answer; `done` gets it as one string.
// - put(size, fill, done, fail): the page's code fills the pieces of `size` bytes; they go into a file of memory
//   that is then sent to the host, and `done` gets the token the page's command names it by.
// The page's own ArrayBuffers never reach native code (that would pin them, and a pinned buffer cannot be
// transferred to a worker): its code copies through two buffers that only this extension holds.
#include "page_files_protocol.h"
#include "serial_worker.h"

#include <gio/gunixfdlist.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <webkit2/webkit-web-extension.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>

namespace {

using namespace kestovar::page_files;

// Small enough that copying one costs the page's thread no visible time.
constexpr std::size_t piece_size = std::size_t{1} << 20;

// Everything below but the reads and writes themselves runs on the web process's main thread.
std::map<std::string, int> arrived;  // token -> file, sent by the host, not taken yet
unsigned current_document = 0;
WebKitWebPage* current_page = nullptr;

kestovar::shell::SerialWorker& file_thread() {
    static kestovar::shell::SerialWorker& worker = *new kestovar::shell::SerialWorker();
    return worker;
}

// Queued for the main thread, never run at once on the calling one; below the page's rendering and timers, so
// that a long file keeps giving way to them.
void on_main(std::function<void()> work) {
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(work)),
        [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

void call_with_value(JSCValue* function, JSCValue* value) {
    JSCValue* result = jsc_value_function_call(function, JSC_TYPE_VALUE, value, G_TYPE_NONE);
    if (result != nullptr) g_object_unref(result);
}

// One file moving to the page or from it, two pieces at a time.
struct Pump {
    int fd = -1;
    std::size_t size = 0;
    std::size_t next = 0;   // the offset of the next piece to start
    std::size_t moved = 0;  // bytes through
    int in_flight = 0;      // pieces on the file thread
    bool finished = false;
    unsigned document = current_document;
    JSCContext* context = nullptr;
    JSCValue* piece = nullptr;  // the page's function for each piece
    JSCValue* done = nullptr;
    JSCValue* fail = nullptr;
    std::array<JSCValue*, 2> buffers{};
    std::array<char*, 2> memory{};

    ~Pump() {
        if (fd >= 0) close(fd);
        for (JSCValue* value : {piece, done, fail, buffers[0], buffers[1]})
            if (value != nullptr) g_object_unref(value);
        if (context != nullptr) g_object_unref(context);
    }
    bool abandoned() const { return document != current_document; }
};

// Ends the pump once nothing of it is on the file thread; `answer` calls the page unless its document is gone.
void finish(Pump* pump, const std::function<void()>& answer) {
    if (!pump->finished && !pump->abandoned()) answer();
    pump->finished = true;
    if (pump->in_flight == 0) delete pump;
}

void call_with_text(JSCContext* context, JSCValue* function, const std::string& text) {
    JSCValue* value = jsc_value_new_string(context, text.c_str());
    call_with_value(function, value);
    g_object_unref(value);
}

void fail(Pump* pump, const std::string& reason) {
    finish(pump, [&] { call_with_text(pump->context, pump->fail, reason); });
}

// Buffers of the page's heap (memory from elsewhere is not allowed in it) that native code may write.
bool make_buffers(Pump* pump) {
    JSCValue* constructor = jsc_context_get_value(pump->context, "ArrayBuffer");
    for (std::size_t i = 0; i < pump->buffers.size(); ++i) {
        pump->buffers[i] =
            jsc_value_constructor_call(constructor, G_TYPE_DOUBLE, static_cast<double>(piece_size), G_TYPE_NONE);
        gsize size = 0;
        if (pump->buffers[i] != nullptr && jsc_value_is_array_buffer(pump->buffers[i]))
            pump->memory[i] = static_cast<char*>(jsc_value_array_buffer_get_data(pump->buffers[i], &size));
    }
    g_object_unref(constructor);
    jsc_context_clear_exception(pump->context);
    return pump->memory[0] != nullptr && pump->memory[1] != nullptr;
}

Pump* new_pump(int fd, std::size_t size, JSCValue* piece, JSCValue* done, JSCValue* fail_function) {
    auto* pump = new Pump();
    pump->fd = fd;
    pump->size = size;
    pump->context = JSC_CONTEXT(g_object_ref(jsc_value_get_context(done)));
    pump->piece = JSC_VALUE(g_object_ref(piece));
    pump->done = JSC_VALUE(g_object_ref(done));
    pump->fail = JSC_VALUE(g_object_ref(fail_function));
    return pump;
}

// The offset and length of the next piece to move.
std::pair<std::size_t, std::size_t> claim_piece(Pump* pump) {
    const std::size_t offset = pump->next;
    const std::size_t length = std::min(piece_size, pump->size - offset);
    pump->next += length;
    return {offset, length};
}

// ---- to the page ----

void read_piece(Pump* pump, std::size_t slot);

void answer_length(Pump* pump) {
    finish(pump, [pump] {
        JSCValue* length = jsc_value_new_number(pump->context, static_cast<double>(pump->moved));
        call_with_value(pump->done, length);
        g_object_unref(length);
    });
}

void page_took(Pump* pump, std::size_t slot, std::size_t offset, ssize_t count, int error) {
    --pump->in_flight;
    if (pump->finished || pump->abandoned()) return finish(pump, [] {});
    if (count < 0) return fail(pump, std::strerror(error));
    JSCValue* result = jsc_value_function_call(pump->piece, JSC_TYPE_VALUE, pump->buffers[slot], G_TYPE_DOUBLE,
                                               static_cast<double>(offset), G_TYPE_DOUBLE, static_cast<double>(count),
                                               G_TYPE_DOUBLE, static_cast<double>(pump->size), G_TYPE_NONE);
    if (result != nullptr) g_object_unref(result);
    pump->moved += static_cast<std::size_t>(count);
    const bool shrank = offset + static_cast<std::size_t>(count) < std::min(pump->size, offset + piece_size);
    if (shrank || pump->moved >= pump->size) {
        if (pump->in_flight > 0) return;  // the other piece, past the end now, answers last
        return answer_length(pump);
    }
    read_piece(pump, slot);
}

void read_piece(Pump* pump, std::size_t slot) {
    if (pump->next >= pump->size) return;
    const auto [offset, length] = claim_piece(pump);
    ++pump->in_flight;
    char* memory = pump->memory[slot];
    const int fd = pump->fd;
    file_thread().post([pump, slot, offset, length, memory, fd] {
        std::size_t got = 0;
        ssize_t count = 0;
        while (got < length && (count = pread(fd, memory + got, length - got, static_cast<off_t>(offset + got))) != 0) {
            if (count < 0 && errno == EINTR) continue;
            if (count < 0) break;
            got += static_cast<std::size_t>(count);
        }
        const int error = errno;
        on_main([pump, slot, offset, result = count < 0 ? count : static_cast<ssize_t>(got), error] {
            page_took(pump, slot, offset, result, error);
        });
    });
}

void start_reading(int fd, JSCValue* piece, JSCValue* done, JSCValue* fail_function) {
    struct stat info {};
    const bool known = fstat(fd, &info) == 0;
    Pump* pump = new_pump(fd, known ? static_cast<std::size_t>(info.st_size) : 0, piece, done, fail_function);
    if (!known) return fail(pump, std::strerror(errno));
    if (pump->size == 0) return answer_length(pump);
    if (!make_buffers(pump)) return fail(pump, "not enough memory for the file");
    read_piece(pump, 0);
    read_piece(pump, 1);
}

void take(const char* token, JSCValue* piece, JSCValue* done, JSCValue* fail_function, gpointer) {
    const auto found = arrived.find(token != nullptr ? token : "");
    if (found == arrived.end()) {
        Pump* pump = new_pump(-1, 0, piece, done, fail_function);
        return fail(pump, "no file was sent for this answer");
    }
    const int fd = found->second;
    arrived.erase(found);
    start_reading(fd, piece, done, fail_function);
}

// The whole of a file the host sent, read in one piece once its size is known.
int read_whole(int fd, std::string& text) {
    struct stat info {};
    if (fstat(fd, &info) != 0) return errno;
    text.resize(static_cast<std::size_t>(info.st_size));
    std::size_t got = 0;
    while (got < text.size()) {
        const ssize_t count = pread(fd, text.data() + got, text.size() - got, static_cast<off_t>(got));
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return errno;
        if (count == 0) break;
        got += static_cast<std::size_t>(count);
    }
    text.resize(got);
    return 0;
}

// An answer the host sent as a file of memory, turned into the page's value by `value_of` (nothing when the text
// does not make one) at once: reading memory takes no longer than the copy the value is made of, and a hop to the
// file thread and back would wait behind the page's rendering.
void take_value(const char* token, JSCValue* done, JSCValue* fail_function,
                const std::function<JSCValue*(JSCContext*, std::string&)>& value_of, const char* unreadable) {
    JSCContext* context = jsc_value_get_context(done);
    const auto found = arrived.find(token != nullptr ? token : "");
    if (found == arrived.end()) return call_with_text(context, fail_function, "no file was sent for this answer");
    const int fd = found->second;
    arrived.erase(found);
    std::string text;
    const int error = read_whole(fd, text);
    close(fd);
    if (error != 0) return call_with_text(context, fail_function, std::strerror(error));
    JSCValue* value = value_of(context, text);
    if (value == nullptr || jsc_context_get_exception(context) != nullptr) {
        jsc_context_clear_exception(context);
        if (value != nullptr) g_object_unref(value);
        return call_with_text(context, fail_function, unreadable);
    }
    call_with_value(done, value);
    g_object_unref(value);
}

// A JSON answer: parsed natively.
void take_json(const char* token, JSCValue* done, JSCValue* fail_function, gpointer) {
    take_value(
        token, done, fail_function,
        [](JSCContext* context, std::string& text) { return jsc_value_new_from_json(context, text.c_str()); },
        "the host's answer is not JSON");
}

// A text answer (UTF-8), such as a folder listing: one string.
void take_text(const char* token, JSCValue* done, JSCValue* fail_function, gpointer) {
    take_value(
        token, done, fail_function,
        [](JSCContext* context, std::string& text) {
            GBytes* bytes = g_bytes_new_static(text.data(), text.size());  // the string is made of a copy
            JSCValue* value = jsc_value_new_string_from_bytes(context, bytes);
            g_bytes_unref(bytes);
            return value;
        },
        "the host's answer is not text");
}

// ---- from the page ----

std::string new_token() {
    static std::random_device random;
    char token[33];
    std::snprintf(token, sizeof token, "%08x%08x%08x%08x", random(), random(), random(), random());
    return token;
}

void write_piece(Pump* pump, std::size_t slot);

void file_took(Pump* pump, std::size_t slot, std::size_t length, int error) {
    --pump->in_flight;
    if (pump->finished || pump->abandoned()) return finish(pump, [] {});
    if (error != 0) return fail(pump, std::strerror(error));
    pump->moved += length;
    if (pump->moved < pump->size) return write_piece(pump, slot);
    // The whole body is in the file: it goes to the host, then the page learns its token.
    const std::string token = new_token();
    GUnixFDList* files = one_file(pump->fd);
    WebKitUserMessage* message = webkit_user_message_new_with_fd_list(body_message, token_parameters(token), files);
    g_object_unref(files);
    if (current_page != nullptr) webkit_web_page_send_message_to_view(current_page, message, nullptr, nullptr, nullptr);
    finish(pump, [pump, &token] {
        JSCValue* name = jsc_value_new_string(pump->context, token.c_str());
        call_with_value(pump->done, name);
        g_object_unref(name);
    });
}

void write_piece(Pump* pump, std::size_t slot) {
    if (pump->next >= pump->size) return;
    const auto [offset, length] = claim_piece(pump);
    JSCValue* result =
        jsc_value_function_call(pump->piece, JSC_TYPE_VALUE, pump->buffers[slot], G_TYPE_DOUBLE,
                                static_cast<double>(offset), G_TYPE_DOUBLE, static_cast<double>(length), G_TYPE_NONE);
    if (result != nullptr) g_object_unref(result);
    ++pump->in_flight;
    char* memory = pump->memory[slot];
    const int fd = pump->fd;
    file_thread().post([pump, slot, offset, length, memory, fd] {
        std::size_t written = 0;
        int error = 0;
        while (written < length) {
            const ssize_t count = pwrite(fd, memory + written, length - written, static_cast<off_t>(offset + written));
            if (count < 0 && errno == EINTR) continue;
            if (count <= 0) {
                error = count < 0 ? errno : EIO;
                break;
            }
            written += static_cast<std::size_t>(count);
        }
        on_main([pump, slot, length, error] { file_took(pump, slot, length, error); });
    });
}

void put(double size, JSCValue* fill, JSCValue* done, JSCValue* fail_function, gpointer) {
    const int fd = memfd_create("kestovar-body", MFD_CLOEXEC);
    Pump* pump = new_pump(fd, size > 0 ? static_cast<std::size_t>(size) : 0, fill, done, fail_function);
    if (fd < 0) return fail(pump, std::strerror(errno));
    if (pump->size == 0) {
        ++pump->in_flight;
        return file_took(pump, 0, 0, 0);
    }
    if (!make_buffers(pump)) return fail(pump, "not enough memory for the body");
    write_piece(pump, 0);
    write_piece(pump, 1);
}

// ---- set-up ----

gboolean on_message(WebKitWebPage*, WebKitUserMessage* message, gpointer) {
    if (std::strcmp(webkit_user_message_get_name(message), file_message) != 0) return FALSE;
    const auto sent =
        token_file_of(webkit_user_message_get_parameters(message), webkit_user_message_get_fd_list(message));
    if (sent && sent->fd >= 0) arrived[sent->token] = sent->fd;
    return TRUE;
}

JSCValue* function(JSCContext* context, const char* name, GCallback callback, GType first) {
    return jsc_value_new_function(context, name, callback, nullptr, nullptr, G_TYPE_NONE, 4, first, JSC_TYPE_VALUE,
                                  JSC_TYPE_VALUE, JSC_TYPE_VALUE);
}

// A new document of the main frame: files of the one before are dropped, and a page of our own scheme gets
// take(), takeJson(), takeText() and put().
void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
    if (!webkit_frame_is_main_frame(frame)) return;
    ++current_document;
    current_page = page;
    for (auto& [token, fd] : arrived) close(fd);
    arrived.clear();
    const char* uri = webkit_frame_get_uri(frame);
    if (uri == nullptr || std::strncmp(uri, page_origin, std::strlen(page_origin)) != 0) return;
    JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
    JSCValue* files = jsc_value_new_object(context, nullptr, nullptr);
    for (auto [name, callback, first] :
         {std::tuple{"take", G_CALLBACK(take), G_TYPE_STRING}, std::tuple{"put", G_CALLBACK(put), G_TYPE_DOUBLE}}) {
        JSCValue* made = function(context, name, callback, first);
        jsc_value_object_set_property(files, name, made);
        g_object_unref(made);
    }
    for (auto [name, callback] :
         {std::pair{"takeJson", G_CALLBACK(take_json)}, std::pair{"takeText", G_CALLBACK(take_text)}}) {
        JSCValue* made = jsc_value_new_function(context, name, callback, nullptr, nullptr, G_TYPE_NONE, 3,
                                                G_TYPE_STRING, JSC_TYPE_VALUE, JSC_TYPE_VALUE);
        jsc_value_object_set_property(files, name, made);
        g_object_unref(made);
    }
    jsc_context_set_value(context, page_global, files);
    g_object_unref(files);
    g_object_unref(context);
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
    g_signal_connect(page, "user-message-received", G_CALLBACK(on_message), nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
    g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
    g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(on_window_object_cleared),
                     nullptr);
}
