#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestovar::ipc {

// A plugin's command as the page names it: "plugin:<plugin>|<command>".
struct PluginCommandKey {
    std::string plugin;
    std::string command;  // empty when the key has no "|"
};

// The plugin and command a key names; nothing for a key without the "plugin:" prefix, which names a host command.
std::optional<PluginCommandKey> parse_plugin_key(std::string_view key);

// The key the page sends for `command` of `plugin`.
std::string plugin_key(std::string_view plugin, std::string_view command);

// "Command <name> not found": the rejection for a name that no command answers.
std::string command_not_found(std::string_view name);

// "Command <key> not allowed by ACL": the rejection for a command the caller may not send.
std::string command_not_allowed(std::string_view key);

}  // namespace kestovar::ipc
