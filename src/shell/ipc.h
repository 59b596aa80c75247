#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestovar::shell {

// Raw bytes from the page, kept in the pieces they arrived in: a large body is never joined into a second copy.
struct RequestBody {
    std::vector<std::string> pieces;

    std::size_t size() const;
    std::string joined() const;  // for the few small bodies a reader needs in one piece
};

// One command from the page: JSON arguments, or raw bytes with their metadata in headers.
struct IpcRequest {
    std::string command;
    nlohmann::json args = nlohmann::json::object();
    std::optional<RequestBody> body;             // raw bytes, when the page sent bytes
    std::map<std::string, std::string> headers;  // lower-case names
};

struct IpcReply {
    bool ok = true;
    nlohmann::json value;                // the answer, when ok and not bytes
    std::optional<std::string> bytes;    // a binary answer
    std::string error;                   // the rejection text

    static IpcReply success(nlohmann::json value) { return {true, std::move(value), std::nullopt, {}}; }
    static IpcReply binary(std::string bytes) { return {true, nullptr, std::move(bytes), {}}; }
    static IpcReply failure(std::string error) { return {false, nullptr, std::nullopt, std::move(error)}; }
};

// Completes one request; callable once, from any thread (the answer is handed to the main loop).
using Responder = std::function<void(IpcReply)>;

// Runs work on a background thread and answers from there.
void run_in_background(std::function<void()> work);

// Runs host commands one at a time, in the order of their calls, on the host's one command thread.
void run_in_order(std::function<void()> work);

// Queues a call on the main loop.
void run_on_main(std::function<void()> work);

}  // namespace kestovar::shell
