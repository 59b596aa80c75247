#include "task_runners.h"

#include "serial_worker.h"

#include <glib.h>

#include <thread>

namespace kestovar::shell {

void run_in_background(std::function<void()> work) {
    // Background commands are few and long; a detached thread each keeps the main loop free.
    std::thread(std::move(work)).detach();
}

void answer_in_background(ipc::Responder respond, std::function<ipc::Reply()> work) {
    run_in_background(
        [respond = std::move(respond), work = std::move(work)] { respond(ipc::reply_or_rejection(work)); });
}

void run_in_order(std::function<void()> work) {
    // Lives as long as the process: the shell ends the process from its event loop without joining it.
    static SerialWorker& host_commands = *new SerialWorker();
    host_commands.post(std::move(work));
}

void run_on_main(std::function<void()> work) {
    auto* task = new std::function<void()>(std::move(work));
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        task, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace kestovar::shell
