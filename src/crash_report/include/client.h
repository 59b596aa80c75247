#pragma once

#include "dsn.h"
#include "envelope.h"
#include "transport.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>

namespace kestovar::crash_report {

using Event = nlohmann::json;

// The release name sent with every report: "app@<version>", formatted once.
const std::string& release_name();

// Gives the event back without its server name; never drops it.
std::optional<Event> remove_server_name(Event event);

struct ClientOptions {
    std::string dsn;  // empty: crash reporting is off and nothing is sent
    std::string release;
    std::string environment = "production";
    std::function<std::optional<Event>(Event)> before_send;  // nothing drops the event
    double sample_rate = 1.0;
    std::size_t max_breadcrumbs = 100;
    std::chrono::milliseconds shutdown_timeout{2000};
    bool session_tracking = true;  // one release-health session for the whole process
    TransportTimeouts timeouts;
};

// The options of the host: the given address, the release name, the server-name hook and the defaults above.
ClientOptions host_client_options(std::string dsn);

// A Sentry envelope-protocol client. Capturing queues the envelope for the sending worker and returns at once.
class Client {
public:
    explicit Client(ClientOptions options);
    // Ends the session as exited and waits up to the shutdown time-out for the queue.
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool enabled() const { return transport_ != nullptr; }
    const ClientOptions& options() const { return options_; }
    const Dsn* dsn() const { return dsn_ ? &*dsn_ : nullptr; }

    // Each gives the event id, or "" when the event was not sent (off, sampled out or dropped by the hook).
    std::string capture_event(Event event);
    std::string capture_message(std::string_view message, std::string_view level);
    // A fatal error: the event is sent and the session, if any, is marked crashed.
    std::string capture_fatal(std::string_view message);
    // A crash captured by the crash reporter: the event with the minidump attached.
    std::string capture_minidump(Event event, std::string minidump);

    void add_breadcrumb(nlohmann::json breadcrumb);
    // Sends an envelope made elsewhere (the page's reporter), addressed to this client's service.
    void send_envelope(Envelope envelope);

    // Session of the process; "" when none is tracked.
    std::string session_id() const;
    std::string session_started() const;
    bool flush(std::chrono::milliseconds timeout);

private:
    std::optional<Event> prepare(Event event);
    void send_session_update(std::string_view status, bool init);
    Envelope new_envelope(const std::string& event_id) const;

    ClientOptions options_;
    std::optional<Dsn> dsn_;
    std::unique_ptr<Transport> transport_;
    mutable std::mutex mutex_;
    std::deque<nlohmann::json> breadcrumbs_;
    std::mt19937_64 random_;
    struct Session {
        std::string id;
        std::string started;
        std::chrono::steady_clock::time_point start_clock;
        int errors = 0;
        bool ended = false;
    };
    std::optional<Session> session_;
};

// Helpers shared with the crash reporter.
std::string new_event_id();
std::string iso_timestamp_now();
std::string host_name();

}  // namespace kestovar::crash_report
