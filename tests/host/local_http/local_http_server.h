#pragma once

#include <atomic>
#include <condition_variable>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kestovar::testing {

struct HttpRequest {
    std::string method;
    std::string target;
    std::map<std::string, std::string> headers;  // lower-case names
    std::string body;
};

struct HttpResponse {
    enum class Mode {
        complete,   // the whole body
        truncated,  // announces the whole length, sends half, closes
        stalled,    // sends the headers and half the body, then nothing until the server stops
        silent,     // reads the request and sends nothing until the server stops
        trickling,  // sends the body a byte every 100 ms
    };
    int status = 200;
    std::string body;
    std::string content_type = "application/octet-stream";
    Mode mode = Mode::complete;
};

// An HTTP/1.1 server on 127.0.0.1 and a free port, for tests that play a remote service.
class LocalHttpServer {
public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;
    explicit LocalHttpServer(Handler handler);
    ~LocalHttpServer();

    std::string base_url() const;
    int port() const { return port_; }
    std::vector<HttpRequest> requests() const;
    // Waits until at least `count` requests have arrived; false at the time-out.
    bool wait_for_requests(std::size_t count, std::chrono::milliseconds timeout) const;

private:
    void serve();
    void answer(int connection);

    Handler handler_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    mutable std::condition_variable arrived_;
    std::vector<HttpRequest> requests_;
    std::vector<std::thread> connections_;
    std::thread thread_;
};

}  // namespace kestovar::testing
