#pragma once

#include "request.h"
#include "result.h"

#include <gio/gio.h>

#include <cstddef>
#include <system_error>

namespace kestovar::shell {

// Why a command's body is not there to use.
enum class BodyReadError {
    unreadable = 1,  // the stream failed part-way: a cut body must never be used
    too_large,       // more than the limit arrived
    not_whole,       // a body sent ahead of its command did not arrive whole
};

// What each reason means, as the code's message gives it.
constexpr std::string_view reason_text(BodyReadError reason) {
    switch (reason) {
        case BodyReadError::unreadable:
            return "the command's body broke off part-way";
        case BodyReadError::too_large:
            return "the command's body is larger than its limit";
        case BodyReadError::not_whole:
            return "a body sent ahead of its command did not arrive whole";
    }
    return {};
}

}  // namespace kestovar::shell

KESTOVAR_REASONS(kestovar::shell, BodyReadError, "command body")

namespace kestovar::shell {

// Reads `stream` to its end in pieces of 1 MiB (WebKit announces no length). Blocking: it runs off the main
// loop. A null stream is an empty body.
Result<ipc::RequestBody> read_body_pieces(GInputStream* stream, std::size_t limit);

}  // namespace kestovar::shell
