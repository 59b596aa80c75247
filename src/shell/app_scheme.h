#pragma once

#include "shell.h"

namespace kestovar::shell {

// kestovar://localhost/...: the embedded UI files, and the page's commands under /__kestovar_ipc/.
void handle_app_scheme(WebKitURISchemeRequest* request, Shell& shell);

// asset://localhost/<path>: image files within the asset scope.
void handle_asset_scheme(WebKitURISchemeRequest* request, Shell& shell);

// A message of the page's file extension: a large body sent ahead of its command. False: not one of ours.
bool handle_page_message(Shell& shell, WebKitUserMessage* message);

// Judges and runs one command of the page.
void dispatch_command(Shell& shell, const Caller& caller, IpcRequest request, Responder respond);

}  // namespace kestovar::shell
