#pragma once

#include "command_key.h"
#include "shell.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace kestovar::shell::testing {

// The compact listing: one kind code per entry, then each name after a NUL.
inline std::string compact_listing(const std::vector<std::pair<std::string, char>>& entries) {
    std::string listing;
    for (const auto& [name, kind] : entries) listing += kind;
    for (const auto& [name, kind] : entries) listing += '\0' + name;
    return listing;
}

// A shell whose three scope folders lie in a fresh temporary folder, beside one that no scope opens.
class PluginHarness : public ::testing::Test {
protected:
    PluginHarness()
        // Resolved, so that the scope's link resolution and our expected paths agree.
        : root_(std::filesystem::canonical(temp_folder_.path())),
          shell_(build_app_description(),
                 ShellFolders{root_ / "appdata", root_ / "appdata", root_ / "downloads", root_ / "appdata" / "logs",
                              root_ / "web"},
                 ShellOptions{}) {
        for (const char* folder : {"appdata", "downloads", "outside"})
            std::filesystem::create_directories(root_ / folder);
    }

    std::filesystem::path app_data() const { return root_ / "appdata"; }
    std::filesystem::path downloads() const { return root_ / "downloads"; }
    std::filesystem::path outside() const { return root_ / "outside"; }
    Shell& shell() { return shell_; }

    // Runs one command as the shell would for the page of window "main", and waits for its answer.
    ipc::Reply run(const Plugin& plugin, const std::string& command, ipc::Request request) {
        const std::string key = ipc::plugin_key(plugin.name, command);
        const auto judgement = judge_call(*shell_.description().access_policy, Caller{"main", "main", true}, key);
        if (!judgement.ok()) return ipc::Reply::failure("refused by the policy: " + key);
        request.command = key;
        auto answer = std::make_shared<std::promise<ipc::Reply>>();
        std::future<ipc::Reply> future = answer->get_future();
        PluginCall call{shell_, request, judgement.value(),
                        [answer](ipc::Reply reply) { answer->set_value(std::move(reply)); }};
        try {
            plugin.commands.at(command)(call);
        } catch (const std::exception& error) {
            call.respond(ipc::Reply::failure(error.what()));
        }
        if (future.wait_for(std::chrono::seconds(20)) != std::future_status::ready)
            return ipc::Reply::failure("no answer within 20 s");
        return future.get();
    }

    ipc::Reply run(const Plugin& plugin, const std::string& command, nlohmann::json args) {
        ipc::Request request;
        request.args = std::move(args);
        return run(plugin, command, std::move(request));
    }

    static void write(const std::filesystem::path& path, const std::string& bytes) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // The bytes a file answer hands the page, read as the page's extension reads them.
    static std::optional<std::string> bytes_of(const ipc::Reply& reply) {
        if (!reply.file) return std::nullopt;
        std::string bytes;
        char buffer[1 << 16];
        for (off_t at = 0;;) {
            const ssize_t count = ::pread(reply.file->get(), buffer, sizeof buffer, at);
            if (count <= 0) return count == 0 ? std::optional(bytes) : std::nullopt;
            bytes.append(buffer, static_cast<std::size_t>(count));
            at += count;
        }
    }

    static std::string read(const std::filesystem::path& path) { return kestovar::testing::read_file(path); }

private:
    kestovar::testing::TempFolder temp_folder_;
    std::filesystem::path root_;
    Shell shell_;
};

}  // namespace kestovar::shell::testing
