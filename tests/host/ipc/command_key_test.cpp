/*
 * Checks how command keys are split into plugin and command, how they are built, and the texts for
 * unknown and disallowed commands.
 */
#include "command_key.h"

#include <gtest/gtest.h>

using namespace kestovar::ipc;

TEST(CommandKey, APluginKeyNamesItsPluginAndCommand) {
    struct Case {
        std::string key;
        std::optional<std::pair<std::string, std::string>> parsed;
    };
    // The split is at the first bar, so "plugin:fs|a|b" gives "fs" and "a|b". Without a bar the
    // command is empty, and the prefix is case-sensitive.
    const Case cases[] = {
        {"plugin:fs|read_file", std::pair<std::string, std::string>{"fs", "read_file"}},
        {"plugin:clipboard-manager|write_text", std::pair<std::string, std::string>{"clipboard-manager", "write_text"}},
        {"plugin:fs|a|b", std::pair<std::string, std::string>{"fs", "a|b"}},
        {"plugin:store", std::pair<std::string, std::string>{"store", ""}},
        {"get_session_uuid", std::nullopt},
        {"Plugin:fs|exists", std::nullopt},
    };
    for (const auto& [key, parsed] : cases) {
        const auto found = parse_plugin_key(key);
        // Must stop the test on a mismatch, since *parsed below is valid only when both sides hold
        // a value.
        ASSERT_EQ(found.has_value(), parsed.has_value()) << key;
        if (found) {
            EXPECT_EQ(std::pair(found->plugin, found->command), *parsed) << key;
        }
    }
    EXPECT_EQ(plugin_key("fs", "exists"), "plugin:fs|exists");
    EXPECT_EQ(command_not_found("Open_something"), "Command Open_something not found");
    EXPECT_EQ(command_not_allowed("plugin:os|hostname"), "Command plugin:os|hostname not allowed by ACL");
}
