/*
 * Takes apart and builds plugin command keys of the form "plugin:<plugin>|<command>", and words
 * the refusals for unknown and disallowed commands. parse_plugin_key reverses plugin_key as long
 * as the plugin name contains no bar.
 */
#include "command_key.h"

namespace kestovar::ipc {
namespace {

constexpr std::string_view plugin_prefix = "plugin:";

}  // namespace

std::optional<PluginCommandKey> parse_plugin_key(std::string_view key) {
    // substr stops at the end of a shorter key, so "plug" simply compares unequal.
    if (key.substr(0, plugin_prefix.size()) != plugin_prefix) return std::nullopt;
    const std::string_view rest = key.substr(plugin_prefix.size());
    // The first bar separates: "plugin:log|a|b" gives "log" and "a|b". Without a bar the result is
    // still a key, with an empty command.
    const auto bar = rest.find('|');
    if (bar == std::string_view::npos) return PluginCommandKey{std::string(rest), {}};
    return PluginCommandKey{std::string(rest.substr(0, bar)), std::string(rest.substr(bar + 1))};
}

std::string plugin_key(std::string_view plugin, std::string_view command) {
    return std::string(plugin_prefix) + std::string(plugin) + "|" + std::string(command);
}

std::string command_not_found(std::string_view name) { return "Command " + std::string(name) + " not found"; }

std::string command_not_allowed(std::string_view key) { return "Command " + std::string(key) + " not allowed by ACL"; }

}  // namespace kestovar::ipc
