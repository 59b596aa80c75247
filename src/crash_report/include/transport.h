#pragma once

#include "dsn.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace kestovar::crash_report {

struct TransportTimeouts {
    std::chrono::milliseconds connect{10'000};
    std::chrono::milliseconds request{30'000};
};

// Posts envelopes to the service from a worker thread of its own, so that a caller never waits on the network.
class Transport {
public:
    Transport(Dsn dsn, std::string client_name, TransportTimeouts timeouts);
    ~Transport();
    Transport(const Transport&) = delete;
    Transport& operator=(const Transport&) = delete;

    // Queues one serialised envelope; drops it when the queue is full (a service that is down must not eat memory).
    void send(std::string envelope);
    // Waits until everything queued has been posted or the time is up; true when the queue is empty.
    bool flush(std::chrono::milliseconds timeout);

private:
    void run();
    void post(const std::string& body) const;

    static constexpr std::size_t max_queued = 64;
    Dsn dsn_;
    std::string client_name_;
    TransportTimeouts timeouts_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::string> queue_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace kestovar::crash_report
