#pragma once

#include "request.h"

#include <functional>

namespace kestovar::shell {

// Runs work on a background thread and answers from there.
void run_in_background(std::function<void()> work);

// Runs `work` on a background thread and answers its reply there; what it throws becomes the rejection.
void answer_in_background(ipc::Responder respond, std::function<ipc::Reply()> work);

// Runs host commands one at a time, in the order of their calls, on the host's one command thread.
void run_in_order(std::function<void()> work);

// Queues a call on the main loop.
void run_on_main(std::function<void()> work);

}  // namespace kestovar::shell
