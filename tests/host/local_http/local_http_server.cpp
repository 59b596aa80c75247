/*
 * Plays a small HTTP server for tests, with one thread that accepts and one more for each
 * connection. The accepting thread hands each connection to answer, which reads one request, asks
 * the handler for a response, records the request and then sends as much as the response's mode
 * allows. The stopping_ flag is shared by these threads and ends their waits; mutex_ guards the
 * recorded requests, and arrived_ wakes those who wait for them.
 */
#include "local_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace kestovar::testing {

namespace {

// Polls in slices of 50 ms so that a raised stopping flag is noticed soon even when no data comes.
// False means either stopping or a failed poll, and callers give up in both cases.
bool wait_readable(int fd, const std::atomic<bool>& stopping) {
    while (!stopping) {
        pollfd entry{fd, POLLIN, 0};
        const int ready = poll(&entry, 1, 50);
        if (ready > 0) return true;
        if (ready < 0) return false;
    }
    return false;
}

bool send_all(int fd, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed connection into an error return; without it SIGPIPE could end the whole test
        // program.
        const ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

}  // namespace

LocalHttpServer::LocalHttpServer(Handler handler) : handler_(std::move(handler)) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port; getsockname reads the chosen one back below.
    address.sin_port = 0;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 16) != 0) {
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // Started last, because serve() uses the listener at once.
    thread_ = std::thread([this] { serve(); });
}

LocalHttpServer::~LocalHttpServer() {
    // The order matters: the flag lets serve() leave its loop, the join waits for it and for the
    // connection threads it joins, and only then is the listener closed, when nothing polls it any
    // more.
    stopping_ = true;
    thread_.join();
    close(listener_);
}

std::string LocalHttpServer::base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::vector<HttpRequest> LocalHttpServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

bool LocalHttpServer::wait_for_requests(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

void LocalHttpServer::serve() {
    while (wait_readable(listener_, stopping_)) {
        const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        // One thread per connection, so a stalled answer does not hold up the next request.
        connections_.emplace_back([this, connection] {
            answer(connection);
            close(connection);
        });
    }
    // Only the serving thread touches connections_, so the vector needs no lock.
    for (auto& thread : connections_) thread.join();
}

void LocalHttpServer::answer(int connection) {
    std::string data;
    char buffer[65536];
    std::size_t header_end = std::string::npos;
    HttpRequest request;
    std::size_t content_length = 0;
    // A request can arrive in several pieces, so data grows until the headers and then the whole
    // announced body are there. If the client closes early or the server stops, nothing is
    // recorded or answered.
    while (true) {
        if (!wait_readable(connection, stopping_)) return;
        const ssize_t got = recv(connection, buffer, sizeof buffer, 0);
        if (got <= 0) return;
        data.append(buffer, static_cast<std::size_t>(got));
        if (header_end == std::string::npos) {
            header_end = data.find("\r\n\r\n");
            if (header_end == std::string::npos) continue;
            const std::string head = data.substr(0, header_end);
            std::size_t line_end = head.find("\r\n");
            const std::string request_line = head.substr(0, line_end);
            const auto space = request_line.find(' ');
            request.method = request_line.substr(0, space);
            // The target lies between the first and the last space. For "GET /first HTTP/1.1"
            // these are at 3 and 10, so 6 characters from position 4 are taken: "/first".
            request.target = request_line.substr(space + 1, request_line.rfind(' ') - space - 1);
            while (line_end != std::string::npos) {
                const std::size_t next = head.find("\r\n", line_end + 2);
                const std::string line =
                    head.substr(line_end + 2, next == std::string::npos ? std::string::npos : next - line_end - 2);
                const auto colon = line.find(':');
                if (colon != std::string::npos) {
                    std::string value = line.substr(colon + 1);
                    value.erase(0, value.find_first_not_of(' '));
                    // Names are lowered so that the lookup of content-length works however the
                    // client spells it. A repeated header keeps its last value.
                    request.headers[lower(line.substr(0, colon))] = value;
                }
                line_end = next;
            }
            if (request.headers.count("content-length")) content_length = std::stoul(request.headers["content-length"]);
        }
        // The 4 is the length of the blank-line mark that ends the headers. Without a
        // content-length header the body counts as empty.
        if (data.size() >= header_end + 4 + content_length) break;
    }
    request.body = data.substr(header_end + 4, content_length);
    // Runs on the connection's thread and outside the lock, so a handler may be called by several
    // threads at once. The request is recorded only after the handler has returned.
    const HttpResponse response = handler_(request);
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
    }
    arrived_.notify_all();

    // The caller closes the connection when this method returns, so waiting here is what keeps it
    // open and silent.
    if (response.mode == HttpResponse::Mode::silent) {
        while (!stopping_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return;
    }
    std::string head = "HTTP/1.1 " + std::to_string(response.status) +
                       " Status\r\nContent-Type: " + response.content_type +
                       "\r\nContent-Length: " + std::to_string(response.body.size()) + "\r\nConnection: close\r\n\r\n";
    if (response.mode == HttpResponse::Mode::complete) {
        send_all(connection, head + response.body);
        return;
    }
    if (response.mode == HttpResponse::Mode::trickling) {
        send_all(connection, head);
        for (std::size_t at = 0; at < response.body.size() && !stopping_; ++at) {
            if (!send_all(connection, response.body.substr(at, 1))) return;  // the client gave up
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return;
    }
    // The header has announced the full size: for a body of 8 bytes, 4 are sent. A truncated
    // answer then returns and is closed, while a stalled one stays open.
    send_all(connection, head + response.body.substr(0, response.body.size() / 2));
    if (response.mode == HttpResponse::Mode::stalled) {
        while (!stopping_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace kestovar::testing
