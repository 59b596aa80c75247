#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestovar::http {

// What a running transfer tells its callbacks.
class TransferState {
public:
    explicit TransferState(void* handle) : handle_(handle) {}
    // The status of the latest response head; 0 before one arrived.
    long status() const;
    // The body's length as the response announces it.
    std::optional<std::uint64_t> content_length() const;

private:
    void* handle_;
};

// One request. Everything left at its default is not set, so curl's own behaviour applies.
struct Request {
    std::string url;
    std::optional<std::string> protocols;  // allowed schemes, for the request and its redirects: "https,http"
    long max_redirects = 0;                // redirects followed; 0: none
    std::optional<std::string> user_agent;
    std::vector<std::string> headers;           // "Name: value"; "Name:" drops a header curl would add
    std::optional<std::string_view> post_body;  // a POST of these bytes, which must outlive the call; else a GET
    std::chrono::milliseconds connect_timeout{0};
    std::chrono::milliseconds timeout{0};  // of the whole transfer
    long low_speed_bytes_per_second = 0;   // with low_speed_seconds: a transfer slower than this for that long ends
    long low_speed_seconds = 0;
    bool shared_connections = false;  // connections, DNS answers and TLS sessions shared across the process
    // Each piece of the body as it arrives; false ends the transfer. Without it the body is discarded.
    std::function<bool(std::string_view piece, const TransferState& state)> on_body;
    // Each header line as it arrives, the blank line that ends a head included.
    std::function<void(std::string_view line, const TransferState& state)> on_header;
};

struct Outcome {
    bool started = true;                 // false: no transfer could be set up
    std::optional<std::string> failure;  // the transfer did not complete: curl's text for why
    std::string failure_detail;          // curl's more detailed message for it, when it has one
    bool timed_out = false;
    long status = 0;                              // of the last response
    std::optional<std::uint64_t> content_length;  // as the last response announced it
};

// Runs the request to its end on the calling thread.
Outcome perform(const Request& request);

}  // namespace kestovar::http
