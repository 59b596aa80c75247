#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace kestovar::commands {

struct HttpResponse {
    bool head_received = false;  // false: the request failed before any response arrived
    long status = 0;
    std::optional<std::string> content_type;
    std::string body;
    std::optional<std::string> error;  // the transfer failed (before or after the head)
};

// One GET through the process-wide client (created on first use, connections and DNS
// answers shared by all calls). Only http and https are followed, redirects included.
HttpResponse http_get(const std::string& url, std::chrono::milliseconds timeout);

}  // namespace kestovar::commands
