#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "arguments.h"
#include "device_id.h"
#include "game_versions.h"
#include "open_something.h"
#include "request.h"

namespace kestovar::commands {

enum class Execution {
    in_order,    // one at a time, in the order of their calls, on the host's command thread
    background,  // as a detached task; answers when it ends
};

// What the commands need of the window and the process; tests give fakes.
struct CommandHost {
    // Focuses the window "main" when it exists and is visible; failures are ignored.
    std::function<void()> bring_to_front;
    // The uuid of the stored Session, waiting while another holder has GLOBAL_SESSION.
    std::function<std::optional<std::string>()> session_uuid;
    // Starts `task` on a detached thread of its own.
    std::function<void(std::function<void()> task)> run_in_background;
    // Queues `task` behind the in-order commands called before it.
    std::function<void(std::function<void()> task)> run_in_order;
    // Whether a path argument lies where the page's file commands may reach.
    ipc::PathCheck path_allowed;
};

struct CommandSettings {
    std::string launcher = default_launcher;
    std::string game_versions_url;  // empty: the build setting
    std::chrono::milliseconds game_versions_timeout = default_game_versions_timeout;
    std::function<MachineQueries()> machine_queries = &this_machine_queries;
    // Where packaging runs record their part files for the next start; empty: not recorded.
    std::filesystem::path package_runs_folder;
};

using CommandHandler = std::function<ipc::Reply(const nlohmann::json& arguments)>;

struct Command {
    std::string name;
    Execution execution;
    // Reads its arguments (rejecting a missing or mistyped one) and runs the command.
    CommandHandler handler;
};

class CommandDispatcher {
public:
    explicit CommandDispatcher(CommandHost host, CommandSettings settings = {});

    // The commands in registration order.
    const std::vector<Command>& commands() const { return commands_; }
    // Exact, case-sensitive match.
    const Command* find(std::string_view name) const;

    // Handles one invocation. False when `name` is no command: nothing is answered and
    // the caller rejects with ipc::command_not_found(name). Otherwise true: the command answers
    // from its task, in order or in the background.
    bool dispatch(std::string_view name, nlohmann::json arguments, ipc::Responder respond) const;

private:
    CommandHost host_;
    std::vector<Command> commands_;
};

}  // namespace kestovar::commands
