/*
 * Builds crash events, wraps them in envelopes and passes them to a transport, while keeping a
 * session record of how the run went. Captured events go through prepare, which samples them,
 * fills in missing fields and applies the before_send hook; envelopes that arrive ready-made take
 * the shorter path of send_envelope. The transport exists only when the DSN parses, and without it
 * the sending methods do nothing. The mutex guards the session, the breadcrumbs and the random
 * generator, and is released before anything is sent.
 */
#include "client.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <ctime>

namespace kestovar::crash_report {

namespace {

constexpr std::string_view sdk_name = "kestovar.native";

std::once_flag release_once;
std::optional<std::string> release_text;

nlohmann::json os_context() {
    utsname names{};
    if (uname(&names) != 0) return {{"name", "Linux"}};
    return {{"name", names.sysname}, {"version", names.release}, {"kernel_version", names.version}};
}

std::string machine_arch() {
    utsname names{};
    return uname(&names) == 0 ? names.machine : "";
}

}  // namespace

// The text is built once, even when several threads ask at the same time, and the returned
// reference stays good afterwards because nothing reassigns it.
const std::string& release_name() {
    std::call_once(release_once, [] { release_text = std::string("app@") + KESTOVAR_VERSION; });
    return *release_text;
}

// Works as a before_send hook: it answers with the event in every case, so it never causes one to
// be dropped.
std::optional<Event> remove_server_name(Event event) {
    if (event.is_object()) event.erase("server_name");
    return event;
}

ClientOptions host_client_options(std::string dsn) {
    ClientOptions options;
    options.dsn = std::move(dsn);
    options.release = release_name();
    options.before_send = remove_server_name;
    return options;
}

std::string new_event_id() {
    // One generator per thread means that no lock is needed here.
    static thread_local std::mt19937_64 random{std::random_device{}()};
    std::array<char, 33> text{};
    const auto high = random();
    const auto low = random();
    // Zero padding keeps each half at 16 digits, so the id has 32 whatever the numbers are; the
    // 33rd char is the terminator.
    std::snprintf(text.data(), text.size(), "%016llx%016llx", static_cast<unsigned long long>(high),
                  static_cast<unsigned long long>(low));
    return text.data();
}

std::string iso_timestamp_now() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // Taken from the same clock reading as the seconds, so the two parts cannot disagree.
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    std::array<char, 40> text{};
    const auto length = std::strftime(text.data(), text.size(), "%Y-%m-%dT%H:%M:%S", &utc);
    // Writing starts on the terminator left by strftime, so the fraction joins the text; 7
    // milliseconds become ".007Z".
    std::snprintf(text.data() + length, text.size() - length, ".%03dZ", static_cast<int>(millis));
    return text.data();
}

std::string host_name() {
    std::array<char, 256> name{};
    // The last byte is held back and stays zero, so the name is terminated even if the call cuts
    // it short.
    if (gethostname(name.data(), name.size() - 1) != 0) return "";
    return name.data();
}

// An empty or unparsable DSN leaves transport_ null, which is the "off" state the other methods
// test for. The transport has to be made before the session, whose first update is sent at once.
Client::Client(ClientOptions options) : options_(std::move(options)), random_(std::random_device{}()) {
    if (options_.dsn.empty()) return;
    auto dsn = parse_dsn(options_.dsn);
    if (!dsn.ok()) {
        std::fprintf(stderr, "crash reporting is off: %s\n", dsn.error().c_str());
        return;
    }
    dsn_ = std::move(dsn).value();
    transport_ = std::make_unique<Transport>(*dsn_, std::string(sdk_name) + "/" + KESTOVAR_VERSION, options_.timeouts);
    if (options_.session_tracking) {
        // A session id is a uuid in its hyphenated form.
        const std::string hex = new_event_id();
        const std::string id = hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" +
                               hex.substr(16, 4) + "-" + hex.substr(20);
        session_ = Session{id, iso_timestamp_now(), std::chrono::steady_clock::now()};
        send_session_update("ok", true);
    }
}

// The session is marked as ended under the lock but reported after it, since send_session_update
// takes the same mutex. A session that already ended as crashed gets no "exited" update. The flush
// comes last so that the final update has its chance to leave.
Client::~Client() {
    if (!transport_) return;
    bool end_session = false;
    {
        std::lock_guard lock(mutex_);
        if (session_ && !session_->ended) {
            session_->ended = true;
            end_session = true;
        }
    }
    if (end_session) send_session_update("exited", false);
    transport_->flush(options_.shutdown_timeout);
}

std::string Client::session_id() const {
    std::lock_guard lock(mutex_);
    return session_ ? session_->id : "";
}

std::string Client::session_started() const {
    std::lock_guard lock(mutex_);
    return session_ ? session_->started : "";
}

// Needs a parsed DSN, so callers check transport_ first. An empty id leaves "event_id" out, as
// session updates do.
Envelope Client::new_envelope(const std::string& event_id) const {
    Envelope envelope;
    envelope.header = {{"dsn", dsn_->text}, {"sent_at", iso_timestamp_now()}};
    if (!event_id.empty()) envelope.header["event_id"] = event_id;
    return envelope;
}

// `init` is true only for the update that opens the session; later ones repeat its id and start
// time with the current status and error count.
void Client::send_session_update(std::string_view status, bool init) {
    nlohmann::json update;
    {
        std::lock_guard lock(mutex_);
        if (!session_) return;
        // Measured on the steady clock, so a change of the system time does not distort the
        // duration.
        const auto duration = std::chrono::duration<double>(std::chrono::steady_clock::now() - session_->start_clock);
        update = {{"sid", session_->id},
                  {"init", init},
                  {"started", session_->started},
                  {"timestamp", iso_timestamp_now()},
                  {"status", status},
                  {"errors", session_->errors},
                  {"duration", duration.count()},
                  {"attrs", {{"release", options_.release}, {"environment", options_.environment}}}};
    }
    Envelope envelope = new_envelope("");
    envelope.add_json_item("session", update);
    transport_->send(envelope.serialize());
}

// Answers nothing when sampling or the hook drops the event. Fields the caller has set are kept,
// except "sdk", which is always overwritten.
std::optional<Event> Client::prepare(Event event) {
    if (!event.is_object()) event = Event::object();
    {
        std::lock_guard lock(mutex_);
        // The draw lies in [0, 1): at a rate of 0.25 a draw of 0.2 keeps the event and 0.3 drops
        // it. A rate of 0 drops all, and a rate of 1 skips the draw.
        if (options_.sample_rate < 1.0 &&
            std::uniform_real_distribution<double>(0.0, 1.0)(random_) >= options_.sample_rate) {
            return std::nullopt;
        }
        if (!event.contains("breadcrumbs") && !breadcrumbs_.empty()) {
            // The breadcrumbs are copied and not cleared, so later events carry them too.
            event["breadcrumbs"] = {{"values", nlohmann::json(breadcrumbs_)}};
        }
    }
    if (!event.contains("event_id")) event["event_id"] = new_event_id();
    if (!event.contains("timestamp")) event["timestamp"] = iso_timestamp_now();
    if (!event.contains("platform")) event["platform"] = "native";
    if (!event.contains("level")) event["level"] = "error";
    if (!event.contains("release") && !options_.release.empty()) event["release"] = options_.release;
    if (!event.contains("environment")) event["environment"] = options_.environment;
    if (!event.contains("server_name")) event["server_name"] = host_name();
    event["sdk"] = {{"name", sdk_name}, {"version", KESTOVAR_VERSION}};
    auto& contexts = event["contexts"];
    if (!contexts.contains("os")) contexts["os"] = os_context();
    if (!contexts.contains("device")) contexts["device"] = {{"arch", machine_arch()}};
    // The hook runs last, outside the lock, and so sees the filled-in event; this is how
    // remove_server_name can take out the host name added above.
    if (options_.before_send) return options_.before_send(std::move(event));
    return event;
}

std::string Client::capture_event(Event event) {
    if (!transport_) return "";
    auto prepared = prepare(std::move(event));
    // A dropped event returns an empty id and does not count as a session error.
    if (!prepared) return "";
    const std::string id = (*prepared)["event_id"].get<std::string>();
    const std::string level = prepared->value("level", "error");
    Envelope envelope = new_envelope(id);
    envelope.add_json_item("event", *prepared);
    transport_->send(envelope.serialize());
    if (level == "error" || level == "fatal") {
        bool crashed = level == "fatal";
        {
            std::lock_guard lock(mutex_);
            // The event itself has gone out by now; only the session update is left out when there
            // is no open session.
            if (!session_ || session_->ended) return id;
            ++session_->errors;
            // A fatal event closes the session, so later errors no longer change its count or its
            // "crashed" status.
            session_->ended = crashed;
        }
        send_session_update(crashed ? "crashed" : "ok", false);
    }
    return id;
}

std::string Client::capture_message(std::string_view message, std::string_view level) {
    return capture_event({{"message", {{"formatted", message}}}, {"level", level}});
}

// The "fatal" level makes capture_event count the error and end the session as crashed.
std::string Client::capture_fatal(std::string_view message) {
    return capture_event(
        {{"level", "fatal"},
         {"exception",
          {{"values",
            {{{"type", "FatalError"}, {"value", message}, {"mechanism", {{"type", "fatal"}, {"handled", false}}}}}}}}});
}

// Sends the event and the dump in one envelope under the same id. Unlike capture_event, it leaves
// the session's count and status alone.
std::string Client::capture_minidump(Event event, std::string minidump) {
    if (!transport_) return "";
    auto prepared = prepare(std::move(event));
    if (!prepared) return "";
    const std::string id = (*prepared)["event_id"].get<std::string>();
    Envelope envelope = new_envelope(id);
    envelope.add_json_item("event", *prepared);
    envelope.add_attachment("minidump.dmp", "event.minidump", std::move(minidump));
    transport_->send(envelope.serialize());
    return id;
}

// Breadcrumbs are collected even while reporting is off. Past the limit the oldest go first: with
// a limit of 2, adding c to a, b leaves b, c.
void Client::add_breadcrumb(nlohmann::json breadcrumb) {
    if (!breadcrumb.is_object() || options_.max_breadcrumbs == 0) return;
    if (!breadcrumb.contains("timestamp")) breadcrumb["timestamp"] = iso_timestamp_now();
    std::lock_guard lock(mutex_);
    breadcrumbs_.push_back(std::move(breadcrumb));
    while (breadcrumbs_.size() > options_.max_breadcrumbs) breadcrumbs_.pop_front();
}

void Client::send_envelope(Envelope envelope) {
    if (!transport_) return;
    // Replaces whatever DSN the envelope came with by the client's own.
    envelope.header["dsn"] = dsn_->text;
    for (auto& item : envelope.items) {
        const auto type = item.header.find("type");
        if (type == item.header.end() || *type != "event") continue;
        // Parsing without exceptions turns a broken payload into a discarded value, which fails
        // the object test and leaves the item as it was.
        auto event = nlohmann::json::parse(item.payload, nullptr, false);
        if (!event.is_object()) continue;  // not an event we can amend; the service judges it
        if (!event.contains("release") && !options_.release.empty()) event["release"] = options_.release;
        auto kept =
            options_.before_send ? options_.before_send(std::move(event)) : std::optional<Event>(std::move(event));
        // One event refused by the hook drops the whole envelope, including its other items.
        if (!kept) return;
        item.payload = kept->dump();
    }
    transport_->send(envelope.serialize());
}

// With reporting off nothing is waiting, so the answer is true.
bool Client::flush(std::chrono::milliseconds timeout) { return transport_ ? transport_->flush(timeout) : true; }

}  // namespace kestovar::crash_report
