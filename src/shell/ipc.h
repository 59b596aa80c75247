#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestovar::shell {

// An open file shared between the page and the host: one the host opened for the page to read itself, or one
// of memory the page filled with a body. Closed when the last holder lets it go.
class OpenFile {
public:
    explicit OpenFile(int fd) : fd_(fd) {}
    ~OpenFile();
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// Raw bytes from the page, kept as they came: in pieces, or, for a large body, in a file of memory the page
// filled (its bytes never pass through the host's memory). Never joined into a second whole copy.
struct RequestBody {
    std::vector<std::string> pieces;
    std::shared_ptr<OpenFile> file;  // read from its start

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
    std::shared_ptr<OpenFile> file;      // a file whose bytes are the answer
    std::optional<std::string> json;     // the answer already written as JSON text

    static IpcReply success(nlohmann::json value) { return {true, std::move(value), std::nullopt, {}, nullptr, std::nullopt}; }
    static IpcReply binary(std::string bytes) { return {true, nullptr, std::move(bytes), {}, nullptr, std::nullopt}; }
    static IpcReply opened(std::shared_ptr<OpenFile> file) { return {true, nullptr, std::nullopt, {}, std::move(file), std::nullopt}; }
    static IpcReply json_text(std::string text) { return {true, nullptr, std::nullopt, {}, nullptr, std::move(text)}; }
    static IpcReply failure(std::string error) { return {false, nullptr, std::nullopt, std::move(error), nullptr, std::nullopt}; }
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
