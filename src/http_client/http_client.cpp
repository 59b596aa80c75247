#include "http_client.h"

#include <curl/curl.h>

#include <array>
#include <memory>
#include <mutex>

namespace kestovar::http {
namespace {

void initialize_once() {
    static std::once_flag ready;
    std::call_once(ready, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Shares connections, DNS answers and TLS sessions between the requests that ask for it.
class SharedConnections {
public:
    static CURLSH* handle() {
        static SharedConnections shared;
        return shared.share_;
    }

private:
    SharedConnections() {
        share_ = curl_share_init();
        curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &SharedConnections::lock);
        curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &SharedConnections::unlock);
        curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
        curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
    }

    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
        static_cast<SharedConnections*>(self)->mutexes_[static_cast<std::size_t>(data) % locks].lock();
    }
    static void unlock(CURL*, curl_lock_data data, void* self) {
        static_cast<SharedConnections*>(self)->mutexes_[static_cast<std::size_t>(data) % locks].unlock();
    }

    static constexpr std::size_t locks = CURL_LOCK_DATA_LAST;
    CURLSH* share_ = nullptr;
    std::array<std::mutex, locks> mutexes_;
};

struct Callbacks {
    const Request& request;
    TransferState state;
};

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    const auto& callbacks = *static_cast<Callbacks*>(user);
    const std::size_t length = size * count;
    if (callbacks.request.on_body && !callbacks.request.on_body(std::string_view(data, length), callbacks.state))
        return 0;
    return length;
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
    const auto& callbacks = *static_cast<Callbacks*>(user);
    callbacks.request.on_header(std::string_view(data, size * count), callbacks.state);
    return size * count;
}

}  // namespace

long TransferState::status() const {
    long status = 0;
    curl_easy_getinfo(static_cast<CURL*>(handle_), CURLINFO_RESPONSE_CODE, &status);
    return status;
}

std::optional<std::uint64_t> TransferState::content_length() const {
    curl_off_t length = -1;
    curl_easy_getinfo(static_cast<CURL*>(handle_), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (length < 0) return std::nullopt;
    return static_cast<std::uint64_t>(length);
}

Outcome perform(const Request& request) {
    initialize_once();
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(curl_easy_init(), &curl_easy_cleanup);
    if (!handle) return {.started = false, .failure = "cannot start an HTTP request"};
    CURL* curl = handle.get();
    Callbacks callbacks{request, TransferState(curl)};
    std::array<char, CURL_ERROR_SIZE> detail{};
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detail.data());
    if (request.shared_connections) curl_easy_setopt(curl, CURLOPT_SHARE, SharedConnections::handle());
    if (request.protocols) {
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, request.protocols->c_str());
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, request.protocols->c_str());
    }
    if (request.max_redirects > 0) {
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, request.max_redirects);
    }
    if (request.user_agent) curl_easy_setopt(curl, CURLOPT_USERAGENT, request.user_agent->c_str());
    curl_slist* list = nullptr;
    for (const std::string& header : request.headers) list = curl_slist_append(list, header.c_str());
    const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> owned_headers(list, &curl_slist_free_all);
    if (list != nullptr) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    if (request.post_body) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.post_body->data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.post_body->size()));
    }
    if (request.connect_timeout.count() > 0)
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connect_timeout.count()));
    if (request.timeout.count() > 0)
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.count()));
    if (request.low_speed_seconds > 0) {
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, request.low_speed_bytes_per_second);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, request.low_speed_seconds);
    }
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &on_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &callbacks);
    if (request.on_header) {
        curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &on_header);
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, &callbacks);
    }

    const CURLcode result = curl_easy_perform(curl);
    Outcome outcome;
    outcome.status = callbacks.state.status();
    outcome.content_length = callbacks.state.content_length();
    if (result != CURLE_OK) {
        outcome.failure = curl_easy_strerror(result);
        outcome.failure_detail = detail.data();
        outcome.timed_out = result == CURLE_OPERATION_TIMEDOUT;
    }
    return outcome;
}

}  // namespace kestovar::http
