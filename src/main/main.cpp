#include "app_description.h"
#include "shell.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace {

[[noreturn]] void fail_start_up(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    std::exit(101);
}

// The description is built on a thread of its own with an 8 MiB stack.
kestovar::AppDescription build_description_on_context_thread() {
    struct Work {
        std::optional<kestovar::AppDescription> description;
        std::string error;
    } work;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 8 * 1024 * 1024);
    pthread_t thread;
    const int created = pthread_create(
        &thread, &attributes,
        [](void* data) -> void* {
            auto& w = *static_cast<Work*>(data);
            try {
                w.description = kestovar::build_app_description();
            } catch (const std::exception& error) {
                w.error = error.what();
            }
            return nullptr;
        },
        &work);
    pthread_attr_destroy(&attributes);
    if (created != 0) fail_start_up("unable to create thread with 8MiB stack");
    pthread_join(thread, nullptr);
    if (!work.description) fail_start_up("the application context failed during creation: " + work.error);
    return std::move(*work.description);
}

}  // namespace

int main(int argc, char** argv) {
    kestovar::shell::ShellOptions options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--automation") == 0) options.automation = true;
    }
    if (!gtk_init_check(&argc, &argv)) fail_start_up("unable to open the display");
    kestovar::AppDescription description = build_description_on_context_thread();
    const std::string identifier = description.config.identifier;
    kestovar::shell::Shell shell(std::move(description), kestovar::shell::resolve_folders(identifier), options);
    return kestovar::shell::run(shell);
}
