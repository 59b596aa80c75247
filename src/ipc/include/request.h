#pragma once

#include "file_io.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestovar::ipc {

// An open file shared between the page and the host: one the host opened for the page to read itself, or one of
// memory the page filled with a body. Closed when the last holder lets it go.
using SharedFile = std::shared_ptr<helpers::FileDescriptor>;

// Raw bytes from the page, kept as they came: in pieces, or, for a large body, in a file of memory the page
// filled (its bytes never pass through the host's memory). Never joined into a second whole copy.
struct RequestBody {
    std::vector<std::string> pieces;
    SharedFile file;  // read from its start

    std::size_t size() const;
    std::string joined() const;  // for the few small bodies a reader needs in one piece
};

// One command from the page: JSON arguments, or raw bytes with their metadata in headers.
struct Request {
    std::string command;
    nlohmann::json args = nlohmann::json::object();
    std::optional<RequestBody> body;             // raw bytes, when the page sent bytes
    std::map<std::string, std::string> headers;  // lower-case names
};

// What one command gives the page: an answer in one of its forms, or the rejection text.
struct Reply {
    bool ok = true;
    nlohmann::json value;              // the answer, when ok and not bytes
    std::optional<std::string> bytes;  // a binary answer
    std::string error;                 // the rejection text
    SharedFile file;                   // a file whose bytes are the answer
    // A folder listing in its compact form, which the page's bridge expands into one entry object per name: one
    // kind code per entry ('d', 'f', 'l' or '-'), then each name after a NUL, in the same order. File names never
    // hold a NUL, so nothing in them needs escaping.
    std::optional<std::string> listing;

    static Reply success(nlohmann::json value) {
        return {true, std::move(value), std::nullopt, {}, nullptr, std::nullopt};
    }
    static Reply binary(std::string bytes) { return {true, nullptr, std::move(bytes), {}, nullptr, std::nullopt}; }
    static Reply opened(SharedFile file) { return {true, nullptr, std::nullopt, {}, std::move(file), std::nullopt}; }
    static Reply folder_listing(std::string listing) {
        return {true, nullptr, std::nullopt, {}, nullptr, std::move(listing)};
    }
    static Reply failure(std::string error) {
        return {false, nullptr, std::nullopt, std::move(error), nullptr, std::nullopt};
    }
};

// Completes one request; callable once, from any thread.
using Responder = std::function<void(Reply)>;

// The reply of `work`; what it throws becomes the rejection, with the exception's text. Commands run on threads
// where an exception that escapes would end the program.
Reply reply_or_rejection(const std::function<Reply()>& work);

}  // namespace kestovar::ipc
