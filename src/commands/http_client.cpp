/*
 * Performs a blocking HTTP GET with libcurl and collects the answer in an HttpResponse. Each call
 * makes its own easy handle, attached to one process-wide share whose data is guarded by mutexes.
 * While curl_easy_perform runs, curl hands header lines to on_header and body pieces to on_body,
 * which both write into the call's Transfer. A failed transfer fills error but keeps what had
 * arrived before it.
 */
#include "http_client.h"

#include <curl/curl.h>
#include "host_log.h"

#include <array>
#include <memory>
#include <mutex>

namespace kestovar::commands {
namespace {

// Shares connections, DNS answers and TLS sessions between the requests of the process.
class SharedClient {
public:
    // A function-local static is built once even when threads race here, so curl_global_init and
    // the share setup are done before http_get makes an easy handle.
    static SharedClient& instance() {
        static SharedClient client;
        return client;
    }
    CURLSH* share() const { return share_; }

private:
    SharedClient() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        share_ = curl_share_init();
        // The lock callbacks and their user pointer are in place before any kind of data is
        // shared, because curl calls them around its use of that data.
        curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &SharedClient::lock);
        curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &SharedClient::unlock);
        curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
        curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
    }

    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
        static_cast<SharedClient*>(self)->mutexes_[static_cast<size_t>(data) % LOCKS].lock();
    }
    static void unlock(CURL*, curl_lock_data data, void* self) {
        static_cast<SharedClient*>(self)->mutexes_[static_cast<size_t>(data) % LOCKS].unlock();
    }

    // One mutex for each kind of shared data, so a DNS lookup does not wait on the TLS session
    // cache. The modulo in lock and unlock keeps the index inside the array.
    static constexpr size_t LOCKS = CURL_LOCK_DATA_LAST;
    CURLSH* share_ = nullptr;
    std::array<std::mutex, LOCKS> mutexes_;
};

struct Transfer {
    CURL* handle = nullptr;
    HttpResponse response;
};

size_t on_body(char* data, size_t size, size_t count, void* user) {
    static_cast<Transfer*>(user)->response.body.append(data, size * count);
    // curl takes a count other than the bytes it delivered as an error and aborts the transfer.
    return size * count;
}

size_t on_header(char* data, size_t size, size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) transfer.response.content_type.reset();  // a new response, maybe after a redirect
    constexpr std::string_view content_type = "content-type:";
    if (line.size() > content_type.size() &&
        std::equal(content_type.begin(), content_type.end(), line.begin(),
                   [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); })) {
        std::string value(line.substr(content_type.size()));
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.erase(0, 1);
        while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' ')) value.pop_back();
        transfer.response.content_type = value;
    }
    if (line == "\r\n" || line == "\n") {
        long status = 0;
        curl_easy_getinfo(transfer.handle, CURLINFO_RESPONSE_CODE, &status);
        // A blank line ends each head, and interim 1xx heads are skipped. Redirects count too: 301
        // followed by 200 logs twice and leaves status at 200.
        if (status >= 200) {
            transfer.response.head_received = true;
            transfer.response.status = status;
            using kestovar::host_log::Level;
            const Level level = status >= 500 ? Level::Error : status >= 400 ? Level::Warn : Level::Info;
            kestovar::host_log::log(level, "app::commands::http", "request completed");
        }
    }
    return size * count;
}

}  // namespace

HttpResponse http_get(const std::string& url, std::chrono::milliseconds timeout) {
    CURLSH* share = SharedClient::instance().share();
    // Declared before handle, so it outlives the handle whose callbacks point to it.
    Transfer transfer;
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(curl_easy_init(), &curl_easy_cleanup);
    if (!handle) return {.error = "cannot start an HTTP request"};
    transfer.handle = handle.get();
    std::array<char, CURL_ERROR_SIZE> error_text{};
    CURL* h = handle.get();
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_SHARE, share);
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    // Keeps curl from using signals for timeouts, which matters when several threads make
    // requests.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_text.data());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &on_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &on_header);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer);

    kestovar::host_log::info("sending request", "app::commands::http");
    const CURLcode result = curl_easy_perform(h);
    // A 404 still ends as CURLE_OK and leaves error empty; callers see it in status. The buffer's
    // detailed text is preferred, with curl's fixed text for the code when the buffer is empty.
    if (result != CURLE_OK) {
        transfer.response.error = error_text[0] != '\0' ? std::string(error_text.data()) : curl_easy_strerror(result);
    }
    return std::move(transfer.response);
}

}  // namespace kestovar::commands
