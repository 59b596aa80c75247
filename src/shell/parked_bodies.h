#pragma once

#include "request.h"

#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <string>

namespace kestovar::shell {

// Bodies the page sends ahead of their command (large ones, as files of memory), by token, until the command
// takes them. A body whose command never comes is dropped after a time-out, and all of them together stay
// under a bound. Used from the main loop only.
class ParkedBodies {
public:
    using Clock = std::chrono::steady_clock;

    struct Limits {
        std::size_t max_bytes = std::size_t{2} << 30;  // of every parked body together
        std::size_t max_token_length = 64;
        Clock::duration time_out = std::chrono::seconds(60);
    };

    ParkedBodies() = default;
    explicit ParkedBodies(Limits limits) : limits_(limits) {}

    // Keeps `body` under `token`; false when refused: a bad or used token, or no room left.
    bool park(const std::string& token, ipc::RequestBody body, Clock::time_point now);

    // The body, once; nothing for a token that never came or was dropped.
    std::optional<ipc::RequestBody> take(const std::string& token);

    // Drops the bodies parked for the time-out or longer; gives how many bytes that freed.
    std::size_t drop_stale(Clock::time_point now);

    std::size_t bytes() const { return bytes_; }
    bool empty() const { return parked_.empty(); }
    Clock::duration time_out() const { return limits_.time_out; }

private:
    struct Parked {
        ipc::RequestBody body;
        std::size_t bytes;
        Clock::time_point since;
    };

    Limits limits_;
    std::map<std::string, Parked> parked_;
    std::size_t bytes_ = 0;
};

}  // namespace kestovar::shell
