#include "dispatcher.h"

#include <build_settings.h>

#include <iostream>

#include "command_args.h"
#include "copy_folder.h"
#include "package_archive.h"
#include "zip_extract.h"

namespace kestovar::commands {
namespace {

// Modules that still live under their former root namespace.
namespace copy_utils = ::app::copy_utils;
namespace zip_utils = ::app::zip_utils;

// Runs `body` with the decoded arguments, or rejects with the first argument error.
template <typename Body>
CommandHandler with_arguments(std::string name, PathCheck path_allowed, Body body) {
    return [name = std::move(name), path_allowed = std::move(path_allowed), body = std::move(body)](const nlohmann::json& arguments) {
        CommandArguments reader(name, arguments, path_allowed);
        return body(reader);
    };
}

CommandResult rejected(const CommandArguments& arguments) { return CommandResult::reject(*arguments.rejection()); }

CommandHandler open_something_command(std::string launcher, PathCheck path_allowed) {
    return with_arguments("open_something", std::move(path_allowed), [launcher = std::move(launcher)](CommandArguments& arguments) {
        const auto path = arguments.path("path");
        if (!path) return rejected(arguments);
        return CommandResult::answer(open_something(launcher, *path));
    });
}

CommandHandler game_versions_command(std::string url, std::chrono::milliseconds timeout) {
    return [url = std::move(url), timeout](const nlohmann::json&) {
        auto answer = get_bedrock_windows_versions(url, timeout);
        if (!answer.versions) return CommandResult::reject(std::move(answer.rejection));
        return CommandResult::answer(std::move(*answer.versions));
    };
}

CommandHandler package_pack_command(PathCheck path_allowed) {
    return with_arguments("package_pack", std::move(path_allowed), [](CommandArguments& arguments) {
        const auto path = arguments.path("path");
        const auto final_file_path = arguments.path("finalFilePath");
        const auto excluded_folders = arguments.optional_texts("excludedFolders");
        const auto excluded_files = arguments.optional_texts("excludedFiles");
        if (arguments.rejection()) return rejected(arguments);
        const zip_utils::PackageRequest request{.folder = *path,
                                                .archive = *final_file_path,
                                                .excluded_folders = *excluded_folders,
                                                .excluded_files = *excluded_files};
        return CommandResult::answer(zip_utils::package_folder(request, std::cout, std::cerr));
    });
}

CommandHandler copy_folder_command(PathCheck path_allowed) {
    return with_arguments("copy_folder_command", std::move(path_allowed), [](CommandArguments& arguments) {
        const auto source = arguments.path("sourcePath");
        const auto target = arguments.path("targetPath");
        const auto path_to_replace = arguments.optional_text("pathToReplace");
        const auto bp_folder_name = arguments.optional_text("bpFolderName");
        const auto rp_folder_name = arguments.optional_text("rpFolderName");
        if (arguments.rejection()) return rejected(arguments);
        const auto outcome =
            copy_utils::copy_folder(*source, *target, *path_to_replace, *bp_folder_name, *rp_folder_name);
        if (outcome.io_error) {
            std::cerr << "Error copying folder: " << *outcome.io_error << std::endl;
            return CommandResult::answer(false);
        }
        return CommandResult::answer(outcome.copied);
    });
}

CommandHandler decompress_command(std::string name, bool addon, PathCheck path_allowed) {
    return with_arguments(name, std::move(path_allowed), [addon](CommandArguments& arguments) {
        const auto file_path = arguments.path("filePath");
        const auto target = arguments.path("fileTargetPath");
        const auto delete_file = arguments.boolean("deleteFile");
        const auto path_to_replace = arguments.optional_text("pathToReplace");
        zip_utils::ExtractOptions options;
        if (addon) {
            const auto bp_folder_name = arguments.optional_text("bpFolderName");
            const auto rp_folder_name = arguments.optional_text("rpFolderName");
            if (arguments.rejection()) return rejected(arguments);
            options.relocate = true;
            options.bp_folder_name = *bp_folder_name;
            options.rp_folder_name = *rp_folder_name;
        }
        if (arguments.rejection()) return rejected(arguments);
        options.delete_file = *delete_file;
        options.path_to_replace = *path_to_replace;
        return CommandResult::answer(zip_utils::extract_archive(*file_path, *target, options, std::cerr));
    });
}

}  // namespace

std::string command_not_found(std::string_view name) { return "Command " + std::string(name) + " not found"; }

CommandDispatcher::CommandDispatcher(CommandHost host, CommandSettings settings) : host_(std::move(host)) {
    std::string url = settings.game_versions_url.empty() ? std::string(kestovar::build_settings::game_versions_url)
                                                         : settings.game_versions_url;
    const auto session_uuid = host_.session_uuid;
    const auto bring_to_front = host_.bring_to_front;
    const auto machine_queries = settings.machine_queries;
    const PathCheck& path_allowed = host_.path_allowed;
    commands_ = {
        {"open_something", Execution::background, open_something_command(settings.launcher, path_allowed)},
        {"get_bedrock_windows_versions", Execution::background,
         game_versions_command(std::move(url), settings.game_versions_timeout)},
        {"package_pack", Execution::background, package_pack_command(path_allowed)},
        {"get_session_uuid", Execution::background,
         [session_uuid](const nlohmann::json&) { return CommandResult::answer(session_uuid().value_or("")); }},
        // Its window work is handed to the main loop; it waits its turn so that it follows an extraction called before it.
        {"bring_to_front", Execution::in_order,
         [bring_to_front](const nlohmann::json&) {
             bring_to_front();
             return CommandResult::answer(nullptr);
         }},
        {"copy_folder_command", Execution::in_order, copy_folder_command(path_allowed)},
        {"decompress_zip_file", Execution::in_order, decompress_command("decompress_zip_file", false, path_allowed)},
        {"decompress_addon_zip_file", Execution::in_order, decompress_command("decompress_addon_zip_file", true, path_allowed)},
        {"get_device_unique_id", Execution::background,
         [machine_queries](const nlohmann::json&) {
             return CommandResult::answer(get_device_unique_id(machine_queries(), std::cout));
         }},
    };
}

const Command* CommandDispatcher::find(std::string_view name) const {
    for (const auto& command : commands_) {
        if (command.name == name) return &command;
    }
    return nullptr;
}

bool CommandDispatcher::dispatch(std::string_view name, nlohmann::json arguments, Responder respond) const {
    const Command* command = find(name);
    if (command == nullptr) return false;
    auto task = [handler = command->handler, arguments = std::move(arguments), respond = std::move(respond)]() {
        respond(handler(arguments));
    };
    if (command->execution == Execution::in_order) host_.run_in_order(std::move(task));
    else host_.run_in_background(std::move(task));
    return true;
}

}  // namespace kestovar::commands
