#include "file_io.h"
#include "http_client.h"
#include "local_http_server.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kestovar::testing::HttpRequest;
using kestovar::testing::HttpResponse;
using kestovar::testing::LocalHttpServer;

bool libcurl_is_loaded() {
    const auto maps = kestovar::helpers::read_file("/proc/self/maps");
    return maps.ok() && maps.value().find("libcurl.so") != std::string::npos;
}

// The program starts without libcurl and the libraries it brings; the first request loads them. ctest runs
// every case in a process of its own, so nothing has asked for a request before this one.
TEST(HttpClient, LibcurlIsLoadedWithTheFirstRequest) {
    LocalHttpServer server([](const HttpRequest&) { return HttpResponse{200, "answered"}; });
    EXPECT_FALSE(libcurl_is_loaded());

    std::string body;
    kestovar::http::Request request;
    request.url = server.base_url() + "/first";
    request.on_body = [&body](std::string_view piece, const kestovar::http::TransferState&) {
        body += piece;
        return true;
    };
    const kestovar::http::Outcome outcome = kestovar::http::perform(request);

    EXPECT_TRUE(outcome.started);
    EXPECT_FALSE(outcome.failure) << *outcome.failure;
    EXPECT_EQ(outcome.status, 200);
    EXPECT_EQ(body, "answered");
    EXPECT_TRUE(libcurl_is_loaded());
}

}  // namespace
