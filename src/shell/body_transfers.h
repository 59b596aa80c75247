#pragma once

#include "parked_bodies.h"

#include <webkit2/webkit2.h>

#include <functional>
#include <optional>
#include <string>

namespace kestovar::shell {

// Large bodies the page's file extension sends ahead of their command, as files of memory, kept by token until
// the command takes them. Used from the main loop only.
class BodyTransfers {
public:
    using Warn = std::function<void(const std::string& message)>;

    explicit BodyTransfers(Warn warn) : warn_(std::move(warn)) {}
    ~BodyTransfers();
    BodyTransfers(const BodyTransfers&) = delete;
    BodyTransfers& operator=(const BodyTransfers&) = delete;

    // Keeps the body a message of the page's extension carries. False: not one of its messages.
    bool receive(WebKitUserMessage* message);

    // The body sent ahead under `token`, once; nothing when it never came whole or was dropped.
    std::optional<ipc::RequestBody> take(const std::string& token) { return parked_.take(token); }

private:
    // Drops bodies whose command never came; runs while any body is parked.
    void sweep_stale();

    Warn warn_;
    ParkedBodies parked_;
    guint sweep_ = 0;
};

}  // namespace kestovar::shell
