#pragma once

#include "ipc.h"

#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kestovar::shell {

// The pieces of large bodies that the page sends ahead of their command, by transfer id, until the command
// takes them. A transfer whose command never comes is dropped once it has been idle too long, and all parked
// pieces together stay under a bound. Used from the main loop only.
class ParkedBodies {
public:
    using Clock = std::chrono::steady_clock;

    struct Limits {
        std::size_t max_bytes = std::size_t{2} << 30;  // of every parked piece together
        std::size_t max_pieces = 1024;                  // of one transfer
        std::size_t max_id_length = 64;
        Clock::duration idle_time_out = std::chrono::seconds(60);
    };

    ParkedBodies() = default;
    explicit ParkedBodies(Limits limits) : limits_(limits) {}

    // How many more bytes may be parked; a piece is checked against it before it is read.
    std::size_t room() const { return limits_.max_bytes - bytes_; }

    // Keeps piece `index` of `count`; false when refused (a bad number, a count that changed, no room), which
    // also drops what the transfer held.
    bool park(const std::string& transfer, std::size_t index, std::size_t count, RequestBody piece, Clock::time_point now);

    // The whole body in order, when every piece has arrived; the transfer ends either way.
    std::optional<RequestBody> take(const std::string& transfer);

    // Drops the transfers that received nothing for the idle time-out; gives how many bytes that freed.
    std::size_t drop_idle(Clock::time_point now);

    std::size_t bytes() const { return bytes_; }
    bool empty() const { return transfers_.empty(); }
    Clock::duration idle_time_out() const { return limits_.idle_time_out; }

private:
    struct Transfer {
        std::vector<std::optional<RequestBody>> pieces;
        std::size_t received = 0;
        std::size_t bytes = 0;
        Clock::time_point last_piece;
    };

    void drop(std::map<std::string, Transfer>::iterator found);

    Limits limits_;
    std::map<std::string, Transfer> transfers_;
    std::size_t bytes_ = 0;
};

}  // namespace kestovar::shell
