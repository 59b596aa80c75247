#pragma once

#include "request.h"

#include <gio/gio.h>

#include <cstddef>
#include <variant>

namespace kestovar::shell {

enum class BodyReadError {
    unreadable,  // the stream failed part-way: a cut body must never be used
    too_large,   // more than the limit arrived
};

// Reads `stream` to its end in pieces of 1 MiB (WebKit announces no length). Blocking: it runs off the main
// loop. A null stream is an empty body.
std::variant<ipc::RequestBody, BodyReadError> read_body_pieces(GInputStream* stream, std::size_t limit);

}  // namespace kestovar::shell
