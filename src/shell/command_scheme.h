#pragma once

#include "shell.h"

#include <webkit2/webkit2.h>

#include <string_view>

namespace kestovar::shell {

// Whether a request of our scheme carries a command of the page: kestovar://localhost/__kestovar_ipc/<command>.
bool is_command_request(std::string_view path);

// Reads the command's arguments or body off the main loop, dispatches it, and answers the request with its reply.
void handle_command_request(WebKitURISchemeRequest* request, Shell& shell);

}  // namespace kestovar::shell
