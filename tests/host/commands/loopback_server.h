/*
 * Runs a small HTTP server on a background thread and builds the raw replies it can send. The
 * constructor binds and listens before it starts the thread, so the URL can be used as soon as the
 * object exists. The thread takes one connection at a time, reads the request head, answers or
 * stalls, and closes. The destructor ends the accept loop and joins the thread, so a stalled
 * client must have hung up by then.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

// A one-answer-per-connection HTTP server on 127.0.0.1 for the tests. `reply` is sent
// as raw bytes after the request head; with `stall` the server reads and never answers.
class LoopbackServer {
public:
    explicit LoopbackServer(std::string reply, bool stall = false) : reply_(std::move(reply)), stall_(stall) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        // The port was left at zero, which lets the system pick a free one; getsockname then reads
        // back which it was.
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        ::listen(listener_, 8);
        // Started last, because serve() uses the listening socket and the reply from its first
        // step.
        thread_ = std::thread([this] { serve(); });
    }
    ~LoopbackServer() {
        // Set before the shutdown, which wakes the thread from a blocking accept; the loop then
        // ends on the failed accept or on this flag.
        stopping_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        thread_.join();
    }

    std::string url(const std::string& path = "/versions.json") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    void serve() {
        while (!stopping_) {
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0) return;
            std::string request;
            char buffer[4096];
            // The head may arrive in several pieces, so the blank line is searched for in
            // everything collected so far. A request body is not waited for.
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
                if (got <= 0) break;
                request.append(buffer, static_cast<size_t>(got));
            }
            if (stall_) {
                // Hold the connection until the client gives up.
                while (::recv(client, buffer, sizeof buffer, 0) > 0) {
                }
            } else {
                ::send(client, reply_.data(), reply_.size(), MSG_NOSIGNAL);
            }
            ::close(client);
        }
    }

    std::string reply_;
    bool stall_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

// The length is counted in bytes from the body, so http_reply(200, "{}") announces 2. An empty
// content type leaves that header out altogether.
inline std::string http_reply(int status, const std::string& body, const std::string& content_type = "application/json") {
    std::string head = "HTTP/1.1 " + std::to_string(status) + " X\r\nConnection: close\r\nContent-Length: " +
                       std::to_string(body.size()) + "\r\n";
    if (!content_type.empty()) head += "Content-Type: " + content_type + "\r\n";
    return head + "\r\n" + body;
}
