/*
 * Runs HTTP requests through a libcurl that is loaded at run time. perform takes the function
 * table from loaded_curl, sets up one easy handle from the Request, blocks until the transfer ends
 * and copies status, length and error into an Outcome. During the transfer curl calls on_body and
 * on_header, which pass the data on to the request's own callbacks. Requests that ask for sharing
 * use one process-wide share handle, guarded by mutexes. Code that calls curl() needs a successful
 * load first, which perform checks before anything else.
 */
#include "http_client.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>

namespace kestovar::http {
namespace {

// libcurl and the libraries it brings (TLS, LDAP, SSH, RTMP and more) are a ninth of the dynamic loader's work
// before main, and the host asks nothing of them until its first request: they are loaded then.
struct Curl {
    // decltype takes the signature from curl's header without using the symbol, so these members
    // create no link-time dependency on the library.
    decltype(&curl_global_init) global_init;
    decltype(&curl_easy_init) easy_init;
    decltype(&curl_easy_cleanup) easy_cleanup;
    decltype(&curl_easy_setopt) easy_setopt;
    decltype(&curl_easy_getinfo) easy_getinfo;
    decltype(&curl_easy_perform) easy_perform;
    decltype(&curl_easy_strerror) easy_strerror;
    decltype(&curl_slist_append) slist_append;
    decltype(&curl_slist_free_all) slist_free_all;
    decltype(&curl_share_init) share_init;
    decltype(&curl_share_setopt) share_setopt;
};

// The name carries the ABI number: a library with another number could have other signatures than
// the header compiled in.
constexpr const char* curl_library_file = "libcurl.so.4";

// Either functions holds the complete table and failure is empty, or functions is empty and
// failure says why.
struct LoadedCurl {
    std::optional<Curl> functions;  // set up for use; none when the library could not be loaded
    std::string failure;
};

LoadedCurl load_curl() {
    // RTLD_NOW resolves the library's symbols at once, so an unusable library fails here and not
    // in the middle of a request. The handle stays open because the table's pointers lead into the
    // library.
    void* library = dlopen(curl_library_file, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return {std::nullopt, dlerror()};
    Curl curl{};
    std::string missing;
    const auto bind = [&](auto& function, const char* name) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
        // With several functions absent, the last one's name remains; a single gap is enough to
        // refuse the library.
        if (function == nullptr) missing = name;
    };
    bind(curl.global_init, "curl_global_init");
    bind(curl.easy_init, "curl_easy_init");
    bind(curl.easy_cleanup, "curl_easy_cleanup");
    bind(curl.easy_setopt, "curl_easy_setopt");
    bind(curl.easy_getinfo, "curl_easy_getinfo");
    bind(curl.easy_perform, "curl_easy_perform");
    bind(curl.easy_strerror, "curl_easy_strerror");
    bind(curl.slist_append, "curl_slist_append");
    bind(curl.slist_free_all, "curl_slist_free_all");
    bind(curl.share_init, "curl_share_init");
    bind(curl.share_setopt, "curl_share_setopt");
    if (!missing.empty()) return {std::nullopt, std::string(curl_library_file) + " has no " + missing};
    // Has to run before the first easy handle is made. It stands before the table is returned, and
    // the static in loaded_curl keeps it to one run.
    curl.global_init(CURL_GLOBAL_DEFAULT);
    return {curl, {}};
}

// Loaded and set up on the first call, by whichever thread makes it.
const LoadedCurl& loaded_curl() {
    // The language runs this initialiser once and makes other threads wait for it. A failed load
    // is kept as well, so later requests report the same failure without another attempt.
    static const LoadedCurl loaded = load_curl();
    return loaded;
}

// Only once a transfer has started, so the library is there.
const Curl& curl() { return *loaded_curl().functions; }

// Shares connections, DNS answers and TLS sessions between the requests that ask for it.
class SharedConnections {
public:
    static CURLSH* handle() {
        // Built by the first request that wants sharing. By then perform has checked the load,
        // which the constructor relies on when it calls curl().
        static SharedConnections shared;
        return shared.share_;
    }

private:
    SharedConnections() {
        share_ = curl().share_init();
        // curl leaves the locking of a share handle to the application, and perform may run on
        // several threads, so the callbacks are set before a transfer can use the handle. Passing
        // this is valid because the object is a static that never moves.
        curl().share_setopt(share_, CURLSHOPT_LOCKFUNC, &SharedConnections::lock);
        curl().share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &SharedConnections::unlock);
        curl().share_setopt(share_, CURLSHOPT_USERDATA, this);
        curl().share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        curl().share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        curl().share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
    }

    // There is one mutex for each kind of data, so work on the DNS cache does not wait for the
    // connection pool. The access argument is ignored: a lock for reading is exclusive too.
    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
        static_cast<SharedConnections*>(self)->mutexes_[static_cast<std::size_t>(data) % locks].lock();
    }
    // Must pick its mutex by the same formula as lock, or a different one would be released.
    static void unlock(CURL*, curl_lock_data data, void* self) {
        static_cast<SharedConnections*>(self)->mutexes_[static_cast<std::size_t>(data) % locks].unlock();
    }

    static constexpr std::size_t locks = CURL_LOCK_DATA_LAST;
    CURLSH* share_ = nullptr;
    std::array<std::mutex, locks> mutexes_;
};

// The user pointer of on_body and on_header. It refers to the request instead of copying it and
// lives on perform's stack.
struct Callbacks {
    const Request& request;
    TransferState state;
};

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    const auto& callbacks = *static_cast<Callbacks*>(user);
    const std::size_t length = size * count;
    // curl takes a return value other than the length as a write error, so 0 ends the transfer and
    // perform reports a failure. Without a request callback the full length is returned and the
    // piece is dropped.
    if (callbacks.request.on_body && !callbacks.request.on_body(std::string_view(data, length), callbacks.state))
        return 0;
    return length;
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
    const auto& callbacks = *static_cast<Callbacks*>(user);
    // Needs no test for an empty callback, since perform installs this function only when the
    // request has one.
    callbacks.request.on_header(std::string_view(data, size * count), callbacks.state);
    return size * count;
}

}  // namespace

long TransferState::status() const {
    long status = 0;
    curl().easy_getinfo(static_cast<CURL*>(handle_), CURLINFO_RESPONSE_CODE, &status);
    return status;
}

std::optional<std::uint64_t> TransferState::content_length() const {
    // curl reports -1 for an unknown length, and the same start value covers a query that fails. A
    // length of 0 is a real answer and is returned as 0.
    curl_off_t length = -1;
    curl().easy_getinfo(static_cast<CURL*>(handle_), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (length < 0) return std::nullopt;
    return static_cast<std::uint64_t>(length);
}

Outcome perform(const Request& request) {
    const LoadedCurl& loaded = loaded_curl();
    if (!loaded.functions) return {.started = false, .failure = "the HTTP library cannot be loaded: " + loaded.failure};
    const Curl& lib = *loaded.functions;
    // Cleans up the handle on every return path, with the function pointer from the table as
    // deleter.
    const std::unique_ptr<CURL, decltype(lib.easy_cleanup)> handle(lib.easy_init(), lib.easy_cleanup);
    if (!handle) return {.started = false, .failure = "cannot start an HTTP request"};
    CURL* curl = handle.get();
    Callbacks callbacks{request, TransferState(curl)};
    // Starts zeroed, so failure_detail is empty when curl writes no message of its own.
    std::array<char, CURL_ERROR_SIZE> detail{};
    lib.easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    // Keeps curl from using signals, which would affect the whole process while other threads
    // work. The options pass through a variadic pointer that converts nothing, so a number has to
    // be a long: 1L, not 1.
    lib.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    lib.easy_setopt(curl, CURLOPT_ERRORBUFFER, detail.data());
    if (request.shared_connections) lib.easy_setopt(curl, CURLOPT_SHARE, SharedConnections::handle());
    if (request.protocols) {
        lib.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, request.protocols->c_str());
        // Redirects have their own list of schemes. Without this line a redirect could lead to a
        // scheme outside request.protocols.
        lib.easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, request.protocols->c_str());
    }
    // At 0 curl keeps its default of not following, and the 3xx response itself is the result.
    if (request.max_redirects > 0) {
        lib.easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        lib.easy_setopt(curl, CURLOPT_MAXREDIRS, request.max_redirects);
    }
    if (request.user_agent) lib.easy_setopt(curl, CURLOPT_USERAGENT, request.user_agent->c_str());
    curl_slist* list = nullptr;
    for (const std::string& header : request.headers) list = lib.slist_append(list, header.c_str());
    // curl stores only the pointer to the list, so the list has to live until easy_perform has
    // returned.
    const std::unique_ptr<curl_slist, decltype(lib.slist_free_all)> owned_headers(list, lib.slist_free_all);
    if (list != nullptr) lib.easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    if (request.post_body) {
        lib.easy_setopt(curl, CURLOPT_POST, 1L);
        lib.easy_setopt(curl, CURLOPT_POSTFIELDS, request.post_body->data());
        // The view need not end in a zero byte and may contain some, so the size is given; curl
        // would otherwise measure the body with strlen.
        lib.easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.post_body->size()));
    }
    if (request.connect_timeout.count() > 0)
        lib.easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connect_timeout.count()));
    if (request.timeout.count() > 0)
        lib.easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.count()));
    if (request.low_speed_seconds > 0) {
        lib.easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, request.low_speed_bytes_per_second);
        lib.easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, request.low_speed_seconds);
    }
    // Set even when the request has no on_body, because curl's default writes the body to standard
    // output.
    lib.easy_setopt(curl, CURLOPT_WRITEFUNCTION, &on_body);
    lib.easy_setopt(curl, CURLOPT_WRITEDATA, &callbacks);
    if (request.on_header) {
        lib.easy_setopt(curl, CURLOPT_HEADERFUNCTION, &on_header);
        lib.easy_setopt(curl, CURLOPT_HEADERDATA, &callbacks);
    }

    const CURLcode result = lib.easy_perform(curl);
    Outcome outcome;
    // Read after a failure too, so a transfer that broke off within the body still shows its
    // status. A 404 is no failure here: failure stays empty and the caller has to look at status.
    outcome.status = callbacks.state.status();
    outcome.content_length = callbacks.state.content_length();
    if (result != CURLE_OK) {
        outcome.failure = lib.easy_strerror(result);
        outcome.failure_detail = detail.data();
        // curl uses this one code for the connect timeout, the whole-transfer timeout and the
        // low-speed limit.
        outcome.timed_out = result == CURLE_OPERATION_TIMEDOUT;
    }
    return outcome;
}

}  // namespace kestovar::http
