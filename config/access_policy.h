#pragma once

#include "result.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace kestovar {

// Why the access policy refuses a call.
enum class AccessError {
    not_allowed = 1,  // no grant lets this caller send the command, or one denies it
};

// What each reason means, as the code's message gives it.
constexpr std::string_view reason_text(AccessError reason) {
    switch (reason) {
        case AccessError::not_allowed:
            return "no grant lets this caller send the command";
    }
    return {};
}

}  // namespace kestovar

KESTOVAR_REASONS(kestovar, AccessError, "access policy")

namespace kestovar {

// One route by which a command key is allowed.
struct Grant {
    bool local_context = true;  // pages the shell serves from the embedded files
    std::vector<std::string> window_patterns;
    std::vector<std::string> webview_patterns;
    std::optional<std::uint64_t> scope;  // command scope number
};

struct Scope {
    std::vector<std::string> allow;
    std::vector<std::string> deny;
};

struct AccessList {
    std::map<std::string, std::vector<Grant>> allowed;  // by command key, in byte order
    std::map<std::string, std::vector<Grant>> denied;
    std::map<std::uint64_t, Scope> command_scopes;
    std::map<std::string, Scope> global_scopes;  // by plugin name
};

// The resolved policy of capability "main-capability".
const AccessList& main_capability_policy();

// The asset-protocol scope: local files the page may load by local-file address.
const std::vector<std::string>& asset_scope_patterns();

struct Caller {
    std::string window_label;
    std::string webview_label;
    bool local_origin = false;  // the page came from the application's own scheme
};

// The grants that let the caller send the command, or the refusal "Command <key> not allowed by ACL"
// (AccessError::not_allowed).
// Host commands (no "plugin:" prefix) are not judged and give an empty grant list.
Result<std::vector<Grant>> judge_call(const AccessList& policy, const Caller& caller, std::string_view key);

// Folders the path variables stand for.
struct ScopeFolders {
    std::filesystem::path app_data;        // $APPDATA
    std::filesystem::path app_local_data;  // $APPLOCALDATA
    std::filesystem::path download;        // $DOWNLOAD
};

// Application data folder on Linux: $XDG_DATA_HOME/<identifier>, else ~/.local/share/<identifier>.
std::filesystem::path linux_app_data_folder(const char* xdg_data_home, const char* home, std::string_view identifier);

// Paths are compared after resolving links and "..", component by component: "$APPDATA/../x" and a
// sibling "<identifier>-x" are outside "$APPDATA/**". The folder a variable names is matched literally.
bool pattern_matches(std::string_view pattern, const std::filesystem::path& path, const ScopeFolders& folders);

// Paths the user picked in a dialog during this run: one record that the fs scope, the asset scope and the
// host commands all consult; shared by every call, written only by dialogs.
class RuntimeScope {
public:
    void add_file(const std::filesystem::path& path);
    void add_folder(const std::filesystem::path& path, bool recursive);
    bool allows(const std::filesystem::path& resolved) const;
    // The picked folder that lets `resolved` in (for a picked file, the folder it lies in); empty when none does.
    std::filesystem::path folder_allowing(const std::filesystem::path& resolved) const;

private:
    enum class Reach { itself, children, subtree };
    mutable std::mutex mutex_;
    std::vector<std::pair<std::filesystem::path, Reach>> entries_;
};

// A path's verdict under the fs plugin: the global fs scope, the command scopes of the matching grants,
// and the paths that dialogs added during this run.
class FsScope {
public:
    FsScope(const AccessList& policy, ScopeFolders folders, const RuntimeScope& picked);

    bool allows(const std::filesystem::path& path, const std::vector<Grant>& grants) const;
    // The folder of the scope that lets `path` in, its links resolved: the folder a pattern's variable stands
    // for, or the picked folder (for a picked file, the folder it lies in). Empty when the path is refused.
    // A change to the path is made beneath this folder, so that a link put in meanwhile cannot lead it out.
    std::filesystem::path folder_allowing(const std::filesystem::path& path, const std::vector<Grant>& grants) const;
    const ScopeFolders& folders() const { return folders_; }

private:
    const AccessList& policy_;
    ScopeFolders folders_;
    const RuntimeScope& picked_;
};

// The asset scope: its compiled-in patterns and what dialogs added.
class AssetScope {
public:
    AssetScope(std::vector<std::string> patterns, ScopeFolders folders, const RuntimeScope& picked);

    bool allows(const std::filesystem::path& path) const;

private:
    std::vector<std::string> patterns_;
    ScopeFolders folders_;
    const RuntimeScope& picked_;
};

std::string forbidden_path_message(const std::filesystem::path& path);

// The path as it is checked: absolute, "." and ".." resolved, every link resolved to where it points,
// a dangling one included. Empty when the links loop: such a path is allowed nowhere.
std::filesystem::path resolved_for_check(const std::filesystem::path& path);

}  // namespace kestovar
