/*
 * Passes serialised envelopes from callers to one worker thread, which posts them one at a time.
 * mutex_ guards the queue and both flags; wake_ tells the worker of new work or of the end, and
 * idle_ tells flush that nothing is left. Call flush before destruction if queued envelopes
 * matter, because the worker drops what is still queued once it sees stopping_ set.
 */
#include "transport.h"

#include "http_client.h"

#include <cstdio>

namespace kestovar::crash_report {

Transport::Transport(Dsn dsn, std::string client_name, TransportTimeouts timeouts)
    : dsn_(std::move(dsn)), client_name_(std::move(client_name)), timeouts_(timeouts) {
    worker_ = std::thread([this] { run(); });
}

Transport::~Transport() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // A post already under way is finished first, so the join can last as long as that request.
    worker_.join();
}

void Transport::send(std::string envelope) {
    {
        std::lock_guard lock(mutex_);
        if (queue_.size() >= max_queued) return;
        queue_.push_back(std::move(envelope));
    }
    wake_.notify_one();
}

bool Transport::flush(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // The queue is already empty while its last envelope is being posted, so busy_ has to be
    // checked too.
    return idle_.wait_for(lock, timeout, [this] { return queue_.empty() && !busy_; });
}

void Transport::run() {
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;  // stopping with nothing left
        if (stopping_) {
            // The owner already had its flush; what is left is dropped rather than holding up the exit.
            queue_.clear();
            idle_.notify_all();
            return;
        }
        std::string body = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        // Posting without the lock lets send return at once while the network is slow.
        lock.unlock();
        post(body);
        lock.lock();
        busy_ = false;
        if (queue_.empty()) idle_.notify_all();
    }
}

void Transport::post(const std::string& body) const {
    const http::Request request{
        .url = dsn_.envelope_url(),
        // No "Expect: 100-continue" round trip: a report sent just before a fatal exit must not wait for it.
        .headers = {"Content-Type: application/x-sentry-envelope", dsn_.auth_header(client_name_), "Expect:"},
        .post_body = body,
        .connect_timeout = timeouts_.connect,
        .timeout = timeouts_.request};
    const http::Outcome outcome = http::perform(request);
    if (!outcome.started) return;
    if (outcome.failure) {
        std::fprintf(stderr, "crash report not sent: %s\n", outcome.failure->c_str());
    } else if (outcome.status < 200 || outcome.status > 299) {
        std::fprintf(stderr, "crash report refused by the service: HTTP %ld\n", outcome.status);
    }
}

}  // namespace kestovar::crash_report
