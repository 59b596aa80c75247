#include "bridge.h"
#include "client.h"
#include "dsn.h"
#include "envelope.h"
#include "envelope_reading.h"
#include "local_http_server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <latch>

namespace cr = kestovar::crash_report;
using kestovar::testing::HttpRequest;
using kestovar::testing::HttpResponse;
using kestovar::testing::LocalHttpServer;
using namespace std::chrono_literals;

namespace {

struct DsnCase {
    const char* text;
    const char* envelope_url;  // nullptr: refused
};

class DsnParsing : public ::testing::TestWithParam<DsnCase> {};

TEST_P(DsnParsing, GivesTheEnvelopeEndpointOrRefuses) {
    const auto dsn = cr::parse_dsn(GetParam().text);
    if (!GetParam().envelope_url) {
        ASSERT_FALSE(dsn.ok());
        EXPECT_FALSE(dsn.error().empty());
        EXPECT_EQ(dsn.code(), cr::CrashReportError::bad_address);
        return;
    }
    ASSERT_TRUE(dsn.ok()) << dsn.error();
    EXPECT_EQ(dsn.value().envelope_url(), GetParam().envelope_url);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, DsnParsing,
    ::testing::Values(DsnCase{"https://0123456789abcdef0123456789abcdef@reports.example.com/1",
                              "https://reports.example.com/api/1/envelope/"},
                      DsnCase{"http://key@127.0.0.1:8080/1", "http://127.0.0.1:8080/api/1/envelope/"},
                      DsnCase{"https://key:secret@host/prefix/42/", "https://host/prefix/api/42/envelope/"},
                      DsnCase{"ftp://key@host/1", nullptr}, DsnCase{"https://host/1", nullptr},
                      DsnCase{"https://@host/1", nullptr}, DsnCase{"https://key@host", nullptr},
                      DsnCase{"https://key@host/abc", nullptr}, DsnCase{"no address", nullptr}));

TEST(Envelope, RoundTripsItemsWithBinaryPayloads) {
    cr::Envelope envelope;
    envelope.header = {{"event_id", "abc"}};
    envelope.add_json_item("event", {{"message", "line\nbreak"}});
    envelope.add_attachment("minidump.dmp", "event.minidump", std::string("\0\n\xff\n", 4));
    const auto parsed = cr::parse_envelope(envelope.serialize());
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    const auto& read = parsed.value();
    EXPECT_EQ(read.header["event_id"], "abc");
    ASSERT_EQ(read.items.size(), 2u);
    EXPECT_EQ(nlohmann::json::parse(read.items[0].payload)["message"], "line\nbreak");
    EXPECT_EQ(read.items[1].payload, std::string("\0\n\xff\n", 4));
    EXPECT_EQ(read.items[1].header["attachment_type"], "event.minidump");
}

TEST(Envelope, ReadsItemsWithoutLength) {
    const auto parsed = cr::parse_envelope("{}\n{\"type\":\"event\"}\n{\"a\":1}\n");
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    ASSERT_EQ(parsed.value().items.size(), 1u);
    EXPECT_EQ(parsed.value().items[0].payload, "{\"a\":1}");
}

TEST(Envelope, RefusesMalformedInput) {
    const std::string deep_header =
        "{}\n{\"type\":\"event\",\"x\":" + std::string(100000, '[') + std::string(100000, ']') + "}\n{}\n";
    for (const std::string& wire : {std::string("not json\n"), std::string("{}\n[1]\n"),
                                    std::string("{}\n{\"type\":\"event\",\"length\":99}\nshort\n"), deep_header}) {
        const auto parsed = cr::parse_envelope(wire);
        ASSERT_FALSE(parsed.ok()) << wire.substr(0, 40);
        EXPECT_FALSE(parsed.error().empty());
        EXPECT_EQ(parsed.code(), cr::CrashReportError::bad_envelope) << wire.substr(0, 40);
    }
}

TEST(ReleaseName, IsFormattedOnce) {
    const std::string& first = cr::release_name();
    EXPECT_EQ(first, "app@1.0.8");
    EXPECT_EQ(&cr::release_name(), &first);
}

// A test service that records every envelope it is sent.
class ClientWithService : public ::testing::Test {
protected:
    LocalHttpServer server{[](const HttpRequest&) { return HttpResponse{200, "{}"}; }};

    cr::ClientOptions options() {
        auto options = cr::host_client_options(
            "http://0123456789abcdef0123456789abcdef@127.0.0.1:" + std::to_string(server.port()) + "/1");
        options.session_tracking = false;
        return options;
    }

    std::vector<std::string> bodies() {
        std::vector<std::string> all;
        for (const auto& request : server.requests()) all.push_back(request.body);
        return all;
    }
};

TEST_F(ClientWithService, SendsAnEventWithoutTheServerNameAndOtherwiseUnchanged) {
    cr::Client client(options());
    const auto id = client.capture_event(
        {{"message", {{"formatted", "boom"}}}, {"server_name", "my-machine"}, {"tags", {{"where", "test"}}}});
    ASSERT_FALSE(id.empty());
    ASSERT_TRUE(client.flush(5s));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/api/1/envelope/");
    EXPECT_NE(requests[0].headers.at("x-sentry-auth").find("sentry_key=0123456789abcdef0123456789abcdef"),
              std::string::npos);
    const auto events = kestovar::testing::items_of_type(bodies(), "event");
    ASSERT_EQ(events.size(), 1u);
    const auto event = nlohmann::json::parse(events[0].payload);
    EXPECT_FALSE(event.contains("server_name"));
    EXPECT_EQ(event["event_id"], id);
    EXPECT_EQ(event["message"]["formatted"], "boom");
    EXPECT_EQ(event["tags"]["where"], "test");
    EXPECT_EQ(event["release"], "app@1.0.8");
}

TEST_F(ClientWithService, SendsNothingWithoutAnAddress) {
    auto no_address = options();
    no_address.dsn = "";
    no_address.session_tracking = true;
    {
        cr::Client client(no_address);
        EXPECT_FALSE(client.enabled());
        EXPECT_EQ(client.capture_message("lost", "error"), "");
    }
    EXPECT_FALSE(server.wait_for_requests(1, 200ms));
}

TEST_F(ClientWithService, SampleRateZeroSendsNoEvent) {
    auto sampled = options();
    sampled.sample_rate = 0.0;
    cr::Client client(sampled);
    EXPECT_EQ(client.capture_message("sampled out", "error"), "");
    ASSERT_TRUE(client.flush(2s));
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(ClientWithService, KeepsTheNewestBreadcrumbsUpToTheLimit) {
    cr::Client client(options());
    for (int i = 0; i < 105; ++i) client.add_breadcrumb({{"message", std::to_string(i)}});
    client.capture_message("with crumbs", "error");
    ASSERT_TRUE(client.flush(5s));
    const auto event = nlohmann::json::parse(kestovar::testing::items_of_type(bodies(), "event").at(0).payload);
    const auto& crumbs = event["breadcrumbs"]["values"];
    ASSERT_EQ(crumbs.size(), 100u);
    EXPECT_EQ(crumbs.front()["message"], "5");
    EXPECT_EQ(crumbs.back()["message"], "104");
}

TEST_F(ClientWithService, TracksOneSessionFromStartToExit) {
    auto tracked = options();
    tracked.session_tracking = true;
    std::string id;
    {
        cr::Client client(tracked);
        id = client.session_id();
        client.capture_message("an error", "error");
    }
    const auto sessions = kestovar::testing::items_of_type(bodies(), "session");
    ASSERT_EQ(sessions.size(), 3u);
    std::vector<nlohmann::json> updates;
    for (const auto& item : sessions) updates.push_back(nlohmann::json::parse(item.payload));
    EXPECT_EQ(updates[0]["init"], true);
    EXPECT_EQ(updates[0]["status"], "ok");
    EXPECT_EQ(updates[1]["errors"], 1);
    EXPECT_EQ(updates[2]["status"], "exited");
    for (const auto& update : updates) {
        EXPECT_EQ(update["sid"], id);
        EXPECT_EQ(update["attrs"]["release"], "app@1.0.8");
    }
}

// Holds the service's answers until the test has had its calls back; a caller that waited for the service
// would keep it closed until the guard's time ran out.
struct AnswerGate {
    std::promise<void> opening;
    std::shared_future<void> opened = opening.get_future().share();
    std::latch first_request{1};
    std::atomic<bool> seen{false};
    std::atomic<bool> ran_out{false};
    void open() { opening.set_value(); }
    void hold() {
        if (!seen.exchange(true)) first_request.count_down();
        if (opened.wait_for(20s) != std::future_status::ready) ran_out = true;
    }
};

TEST(ClientWithStalledService, NeverBlocksTheCallerAndFlushGivesUpAtItsTimeout) {
    AnswerGate gate;
    LocalHttpServer stalled([&gate](const HttpRequest&) {
        gate.hold();
        return HttpResponse{200, "{}", "text/plain", HttpResponse::Mode::stalled};
    });
    auto options = cr::host_client_options("http://key@127.0.0.1:" + std::to_string(stalled.port()) + "/1");
    options.session_tracking = false;
    options.timeouts.request = 3s;
    cr::Client client(options);
    for (int i = 0; i < 5; ++i) client.capture_message("to a stalled service", "error");
    gate.first_request.wait();
    const auto flush_started = std::chrono::steady_clock::now();
    EXPECT_FALSE(client.flush(300ms));
    EXPECT_LT(std::chrono::steady_clock::now() - flush_started, 2s);
    gate.open();
    EXPECT_FALSE(gate.ran_out) << "the captures waited for the service";
}

TEST_F(ClientWithService, BridgeForwardsThePageEnvelopeToOurService) {
    cr::Client client(options());
    const std::string page_envelope =
        "{\"event_id\":\"9f3c\",\"dsn\":\"https://123456@kestovar.invalid/0\",\"sent_at\":\"2024-01-01T00:00:00Z\"}\n"
        "{\"type\":\"event\"}\n"
        "{\"event_id\":\"9f3c\",\"server_name\":\"page\",\"exception\":{\"values\":[{\"type\":\"Error\",\"value\":"
        "\"page boom\"}]}}\n";
    EXPECT_TRUE(cr::accept_page_envelope(client, {{"envelope", page_envelope}}, std::nullopt).ok());
    ASSERT_TRUE(client.flush(5s));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto sent = cr::parse_envelope(requests[0].body);
    ASSERT_TRUE(sent.ok()) << sent.error();
    EXPECT_EQ(sent.value().header["dsn"], options().dsn);
    const auto event = nlohmann::json::parse(sent.value().items.at(0).payload);
    EXPECT_FALSE(event.contains("server_name"));
    EXPECT_EQ(event["exception"]["values"][0]["value"], "page boom");
}

TEST_F(ClientWithService, BridgePassesOddPageItemsOnWithoutFailing) {
    cr::Client client(options());
    const std::string page_envelope =
        "{\"dsn\":\"https://123456@kestovar.invalid/0\"}\n"
        "{\"type\":5}\n{}\n"
        "{\"type\":\"event\"}\n[1,2]\n"
        "{\"type\":\"event\"}\n\"text\"\n";
    EXPECT_TRUE(cr::accept_page_envelope(client, {{"envelope", page_envelope}}, std::nullopt).ok());
    ASSERT_TRUE(client.flush(5s));
    ASSERT_EQ(server.requests().size(), 1u);
    const auto sent = cr::parse_envelope(server.requests()[0].body);
    ASSERT_TRUE(sent.ok()) << sent.error();
    ASSERT_EQ(sent.value().items.size(), 3u);
    EXPECT_EQ(sent.value().items[1].payload, "[1,2]");
}

TEST_F(ClientWithService, BridgeKeepsPageBreadcrumbsForTheNextEvent) {
    cr::Client client(options());
    EXPECT_TRUE(
        cr::accept_page_breadcrumb(client, {{"breadcrumb", {{"category", "ui.click"}, {"message", "button"}}}}).ok());
    client.capture_message("after a click", "error");
    ASSERT_TRUE(client.flush(5s));
    const auto event = nlohmann::json::parse(kestovar::testing::items_of_type(bodies(), "event").at(0).payload);
    EXPECT_EQ(event["breadcrumbs"]["values"][0]["category"], "ui.click");
}

struct BadBridgeCall {
    const char* command;
    nlohmann::json args;
    const char* error;
};

TEST(Bridge, RefusesBadArgumentsWithTheCommandConvention) {
    cr::Client client(cr::ClientOptions{});
    const BadBridgeCall calls[] = {
        {"envelope", nlohmann::json::object(),
         "invalid args `envelope` for command `envelope`: command envelope missing required key envelope"},
        {"envelope",
         {{"envelope", 5}},
         "invalid args `envelope` for command `envelope`: invalid type: integer `5`, expected a string"},
        {"envelope",
         {{"envelope", "not an envelope"}},
         "invalid args `envelope` for command `envelope`: an envelope header line is not a JSON object"},
        {"breadcrumb", nlohmann::json::object(),
         "invalid args `breadcrumb` for command `breadcrumb`: command breadcrumb missing required key breadcrumb"},
        {"breadcrumb",
         {{"breadcrumb", "text"}},
         "invalid args `breadcrumb` for command `breadcrumb`: invalid type: string \"text\", expected an object"},
    };
    for (const auto& call : calls) {
        const auto accepted = std::string(call.command) == "envelope"
                                  ? cr::accept_page_envelope(client, call.args, std::nullopt)
                                  : cr::accept_page_breadcrumb(client, call.args);
        ASSERT_FALSE(accepted.ok()) << call.args.dump();
        EXPECT_EQ(accepted.error(), call.error) << call.args.dump();
    }
}

TEST(Bridge, ReporterScriptHasItsDebugFlagFilledIn) {
    const std::string script = cr::browser_reporter_script(false);
    EXPECT_EQ(script.find("__SENTRY_DEBUG__"), std::string::npos);
    EXPECT_NE(script.find("plugin:sentry|envelope"), std::string::npos);
    EXPECT_NE(script.find("plugin:sentry|breadcrumb"), std::string::npos);
    EXPECT_NE(script.find("debug:false"), std::string::npos);
}

}  // namespace
