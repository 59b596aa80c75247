#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <utility>

namespace kestovar::testing {

// Makes a named pipe at `pipe` that no program writes to, runs `read` on a thread and gives whether it ended
// within `wait`, with its result. A read held at the pipe's open is let go by opening the pipe for writing
// once, so that a test of a read that hangs still ends.
template <class Read>
auto read_beside_silent_pipe(const std::filesystem::path& pipe, Read read,
                             std::chrono::seconds wait = std::chrono::seconds(20)) {
    EXPECT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    auto reading = std::async(std::launch::async, std::move(read));
    const bool ended = reading.wait_for(wait) == std::future_status::ready;
    if (!ended) {
        const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0) ::close(writer);
    }
    return std::pair{ended, reading.get()};
}

}  // namespace kestovar::testing
