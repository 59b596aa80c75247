/*
 * Reports a fatal error to stderr and, if there is one, to the client, then ends the process.
 * Uncaught exceptions take the same path through on_terminate, which finds its client in
 * fatal_client.
 */
#include "fatal_error.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

namespace kestovar::crash_report {

namespace {

std::atomic<Client*> fatal_client{nullptr};

[[noreturn]] void on_terminate() {
    std::string message = "terminate called without an active exception";
    if (auto current = std::current_exception()) {
        try {
            // Rethrowing is how the handler gets at the exception's type and text.
            std::rethrow_exception(current);
        } catch (const std::exception& error) {
            message = std::string("uncaught exception: ") + error.what();
        } catch (...) {
            message = "uncaught exception of an unknown type";
        }
    }
    exit_with_fatal_error(fatal_client.load(), message);
}

}  // namespace

void report_fatal_error(Client* client, std::string_view message) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
    std::fflush(stderr);
    if (client) client->capture_fatal(message);
}

void exit_with_fatal_error(Client* client, std::string_view message) {
    report_fatal_error(client, message);
    // Capturing only queues the report, and _Exit runs no destructors, so the queue has to be
    // flushed here.
    if (client) client->flush(client->options().shutdown_timeout);
    std::_Exit(fatal_exit_code);
}

void install_fatal_error_handler(Client& client) {
    // Only the address is kept, so the client must outlive any call to the handler.
    fatal_client.store(&client);
    std::set_terminate(on_terminate);
}

}  // namespace kestovar::crash_report
