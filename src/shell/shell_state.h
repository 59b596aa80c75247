#pragma once

#include "body_transfers.h"
#include "file_io.h"
#include "shell.h"

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kestovar::shell {

// The program file this process was started from, as its path names it at start. An installed
// update renames a new file over that path, while /proc/self/exe keeps naming the old one.
std::filesystem::path started_program_file();

// What a Shell holds; only the shell's own files (and their tests) see it.
struct ShellState {
    ShellState(AppDescription description, ShellFolders folders, ShellOptions options, ShellBuilder builder);

    const Plugin* find_plugin(const std::string& name) const;

    struct Listener {
        std::string event;
        std::uint64_t event_id;
        std::uint64_t handler;
    };

    AppDescription description;
    ShellFolders folders;
    ShellOptions options;
    std::filesystem::path program_file = started_program_file();  // what a relaunch runs
    RuntimeScope picked_paths;  // what the user picked in a dialog during this run; the scopes below read it
    FsScope fs_scope;
    AssetScope asset_scope;
    std::vector<Plugin> plugins;  // in registration order
    HostCommandHandler host_commands;
    std::vector<SetupHook> setup_hooks;
    LogSink log;
    BodyTransfers body_transfers{[this](const std::string& message) { log("warn", message); }};
    std::unique_ptr<MainWindow> main_window;  // what the application drives of the window, once it exists
    helpers::FileDescriptor page_files_hold;  // keeps the page's file extension in place while the program runs
    std::vector<Listener> listeners;
    std::vector<std::pair<std::string, nlohmann::json>> pending_events;  // sent before the page listened
    int exit_code = 0;
};

// The state behind a handle: for the shell's own files and the tests that place a window of their own.
ShellState& state_of(Shell& shell);
const ShellState& state_of(const Shell& shell);

}  // namespace kestovar::shell
