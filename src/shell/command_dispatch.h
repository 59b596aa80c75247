#pragma once

#include "shell.h"

namespace kestovar::shell {

// Judges one command of the page and hands it to its plugin or to the host commands; refusals are answered here.
void dispatch_command(Shell& shell, const Caller& caller, ipc::Request request, ipc::Responder respond);

}  // namespace kestovar::shell
