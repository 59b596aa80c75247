#include "bridge.h"
#include "client.h"
#include "envelope_reading.h"
#include "local_http_server.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace cr = kestovar::crash_report;
using kestovar::testing::HttpRequest;
using kestovar::testing::HttpResponse;
using kestovar::testing::LocalHttpServer;
using kestovar::testing::read_file;
using namespace std::chrono_literals;

namespace {

// The injected reporter, running in a simulated page, hands an uncaught error to the bridge, and the host's client
// sends it to the service.
TEST(PageReporter, AnUncaughtPageErrorReachesTheServiceThroughTheBridge) {
    if (!std::filesystem::exists(std::filesystem::path(KESTOVAR_UI_DIR) / "node_modules/jsdom")) {
        GTEST_SKIP() << "the web UI's node_modules (jsdom) are not installed";
    }
    const kestovar::testing::TempFolder temp_folder;
    const auto& folder = temp_folder.path();
    const auto script = folder / "reporter.js";
    const auto output = folder / "calls.json";
    std::ofstream(script) << cr::browser_reporter_script(false);
    const std::string command = std::string("\"") + NODE_EXECUTABLE + "\" \"" + PAGE_REPORTER_CHECK + "\" \"" +
                                script.string() + "\" \"" + KESTOVAR_UI_DIR + "\" \"" + output.string() + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const auto recorded = nlohmann::json::parse(read_file(output));
    EXPECT_TRUE(recorded["sentryPublished"]);
    // The SDK's default capture and breadcrumbs, but no session (the host's client tracks the application's one)
    // and no wrappers around the page's callbacks: the error thrown in a timer above reaches the global handlers.
    EXPECT_EQ(recorded["integrations"], nlohmann::json::array({"GlobalHandlers", "Breadcrumbs"}));

    LocalHttpServer server([](const HttpRequest&) { return HttpResponse{200, "{}"}; });
    auto options = cr::host_client_options(
        "http://0123456789abcdef0123456789abcdef@127.0.0.1:" + std::to_string(server.port()) + "/1");
    options.session_tracking = false;
    cr::Client client(options);
    bool breadcrumb_seen = false;
    int envelopes = 0;
    for (const auto& call : recorded["calls"]) {
        if (call["command"] == "plugin:sentry|breadcrumb") {
            breadcrumb_seen |= call["args"]["breadcrumb"].value("category", "") == "console";
            EXPECT_TRUE(cr::accept_page_breadcrumb(client, call["args"]).ok());
        } else if (call["command"] == "plugin:sentry|envelope") {
            ++envelopes;
            EXPECT_TRUE(cr::accept_page_envelope(client, call["args"], std::nullopt).ok());
        }
    }
    EXPECT_TRUE(breadcrumb_seen);
    ASSERT_GE(envelopes, 1);
    ASSERT_TRUE(client.flush(5s));

    std::vector<std::string> bodies;
    for (const auto& request : server.requests()) bodies.push_back(request.body);
    const auto events = kestovar::testing::items_of_type(bodies, "event");
    ASSERT_EQ(events.size(), 1u);
    const auto event = nlohmann::json::parse(events[0].payload);
    EXPECT_EQ(event["exception"]["values"][0]["value"], "page boom");
    EXPECT_FALSE(event.contains("server_name"));
}

}  // namespace
