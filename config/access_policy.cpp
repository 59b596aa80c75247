/*
 * Decides whether a caller may run a plugin command and whether a path is one it may reach.
 * judge_call looks the command's key up in a policy built once from a fixed table and returns the
 * grants that apply; FsScope then takes those grants and weighs a path against denied patterns,
 * paths added at run time and allowed patterns, in that order. AssetScope does the same for a
 * plain list of patterns, without grants. Paths are first resolved through their links and then
 * compared component by component, never as raw text. RuntimeScope holds the added paths behind a
 * mutex and expects the path it is asked about to be resolved already.
 */
#include "access_policy.h"

#include "command_key.h"

#include <fnmatch.h>
#include <sys/stat.h>

#include <array>
#include <deque>
#include <system_error>

namespace kestovar {
namespace {

// Allowed commands per plugin; a number after ':' is the count of grants of a key that has several.
struct PluginKeys {
    // These are views into string literals and stay valid for the whole run; an entry made from a
    // temporary string would not.
    std::string_view plugin;
    std::vector<std::string_view> commands;
};

const std::vector<PluginKeys>& allowed_keys() {
    static const std::vector<PluginKeys> keys = {
        {"app", {"bundle_type", "identifier", "name", "shell_version", "version"}},
        {"clipboard-manager", {"read_image", "read_text", "write_image", "write_text"}},
        {"dialog", {"ask", "confirm:2", "message", "open:2", "save:2"}},
        {"event", {"emit", "emit_to", "listen", "unlisten"}},
        {"fs",
         {"copy_file:5",
          "create:5",
          "exists:8",
          "fstat:6",
          "ftruncate:4",
          "lstat:6",
          "mkdir:6",
          "open:5",
          "read:5",
          "read_dir:8",
          "read_file:6",
          "read_text_file:5",
          "read_text_file_lines:5",
          "read_text_file_lines_next:5",
          "remove:5",
          "rename:5",
          "scope-app-index",
          "scope-app-recursive",
          "seek:4",
          "size:2",
          "stat:6",
          "truncate:4",
          "unwatch:4",
          "watch:4",
          "write:5",
          "write_file:5",
          "write_text_file:5"}},
        {"log", {"log:2"}},
        {"menu",
         {"append",
          "create_default",
          "get",
          "insert",
          "is_checked",
          "is_enabled",
          "items",
          "new",
          "popup",
          "prepend",
          "remove",
          "remove_at",
          "set_accelerator",
          "set_as_app_menu",
          "set_as_help_menu_for_nsapp",
          "set_as_window_menu",
          "set_as_windows_menu_for_nsapp",
          "set_checked",
          "set_enabled",
          "set_icon",
          "set_text",
          "text"}},
        {"os", {"arch", "exe_extension", "family", "locale", "os_type", "platform", "version"}},
        {"path",
         {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory"}},
        {"process", {"exit", "restart"}},
        {"resources", {"close"}},
        {"sentry", {"breadcrumb", "envelope"}},
        {"shell", {"open"}},
        {"store",
         {"clear", "delete", "entries", "get", "get_store", "has", "keys", "length", "load", "reload", "reset", "save",
          "set", "values"}},
        {"tray",
         {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_menu",
          "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"}},
        {"updater", {"check:2", "download:2", "download_and_install:2", "install:2"}},
        {"webview", {"get_all_webviews", "internal_toggle_devtools:2", "webview_position", "webview_size"}},
        {"window", {"available_monitors", "close",           "current_monitor",
                    "cursor_position",    "get_all_windows", "hide",
                    "inner_position",     "inner_size",      "internal_toggle_maximize",
                    "is_always_on_top",   "is_closable",     "is_decorated",
                    "is_enabled",         "is_focused",      "is_fullscreen",
                    "is_maximizable",     "is_maximized",    "is_minimizable:2",
                    "is_minimized:2",     "is_resizable",    "is_visible",
                    "maximize",           "minimize",        "monitor_from_point",
                    "outer_position",     "outer_size",      "primary_monitor",
                    "scale_factor",       "set_decorations", "set_focus",
                    "set_fullscreen",     "set_size",        "show",
                    "start_dragging",     "theme",           "title",
                    "toggle_maximize",    "unmaximize",      "unminimize"}},
    };
    return keys;
}

// As the kernel's own limit on links in one path.
constexpr int max_links_followed = 40;

// The three keys one of whose grants carries command scope 1.
constexpr std::array<std::string_view, 3> keys_with_scope_1 = {"plugin:fs|write_file", "plugin:fs|write",
                                                               "plugin:fs|open"};

// Turns the table into a map from full key to grants and adds the scopes that grants refer to by
// number. The deny list is left empty.
AccessList build_main_capability_policy() {
    AccessList policy;
    for (const auto& [plugin, commands] : allowed_keys()) {
        for (const std::string_view entry : commands) {
            const auto colon = entry.find(':');
            const std::string_view command = entry.substr(0, colon);
            // "open:2" gives the command "open" and 2; "exit", without a colon, gives 1. Text
            // after the colon that is no number makes stoi throw when the policy is first asked
            // for.
            const int count = colon == std::string_view::npos ? 1 : std::stoi(std::string(entry.substr(colon + 1)));
            const std::string key = ipc::plugin_key(plugin, command);
            // Creates the entry on first use. The key must have the same form as those in
            // keys_with_scope_1, such as "plugin:fs|open", or the comparison below finds nothing.
            std::vector<Grant>& grants = policy.allowed[key];
            for (int i = 0; i < count; ++i) grants.push_back(Grant{true, {"main"}, {}, std::nullopt});
            // Only the last grant of such a key gets the scope. "plugin:fs|open" has five: four
            // without a scope and the fifth with scope 1. There must be at least one grant for
            // back() to be valid.
            for (const auto scoped : keys_with_scope_1)
                if (scoped == key) grants.back().scope = 1;
        }
    }
    // The index is the number that the grants carry in `scope`; the two must change together.
    policy.command_scopes[1] =
        Scope{{"$APPDATA/**/**", "$DOWNLOAD/**/**", "$APPDATA/Projects/**", "$APPDATA/logs/**", "file:///**"}, {}};
    policy.global_scopes["fs"] = Scope{{"$APPDATA", "$APPDATA/*", "$APPDATA/**", "$APPLOCALDATA", "$APPLOCALDATA/*",
                                        "$APPLOCALDATA/**", "$DOWNLOAD", "$DOWNLOAD/**"},
                                       {}};
    return policy;
}

// Without flags, "*" also matches names that begin with a dot, so hidden files are covered by the
// same patterns.
bool glob_matches(std::string_view pattern, std::string_view text) {
    // fnmatch needs terminated strings; components hold no '/'.
    return fnmatch(std::string(pattern).c_str(), std::string(text).c_str(), 0) == 0;
}

// One component of a path pattern. The folder a variable stands for is matched as it is written:
// a "[", "*" or "?" in the user's folder names is no wildcard.
struct PatternPart {
    std::string text;
    bool literal = false;
};

// A folder really named "a[b]" shows why the two differ: as a wildcard pattern it would match "ab"
// and not itself.
bool part_matches(const PatternPart& part, const std::string& component) {
    return part.literal ? part.text == component : glob_matches(part.text, component);
}

// Tells whether the pattern from part `p` on matches the path from component `i` on, down to the
// end of both. A path with components left over does not match, so a pattern without "**" never
// covers what lies below it.
bool components_match(const std::vector<PatternPart>& pattern, std::size_t p, const std::vector<std::string>& path,
                      std::size_t i) {
    if (p == pattern.size()) return i == path.size();
    if (!pattern[p].literal && pattern[p].text == "**") {
        for (std::size_t k = i; k <= path.size(); ++k)
            if (components_match(pattern, p + 1, path, k)) return true;
        return false;
    }
    // The bounds test comes first because path[i] does not exist once the path is used up.
    return i < path.size() && part_matches(pattern[p], path[i]) && components_match(pattern, p + 1, path, i + 1);
}

// Leaves out the root and the empty part that a trailing slash yields, so "/a/b/" and "/a/b" give
// the same two names. "/" itself gives an empty list, which matching_base treats as matching
// nothing.
std::vector<std::string> components(const std::filesystem::path& path) {
    std::vector<std::string> parts;
    for (const auto& part : path) {
        const std::string text = part.string();
        if (!text.empty() && text != "/") parts.push_back(text);
    }
    return parts;
}

std::optional<std::filesystem::path> expand_variable(std::string_view pattern, const ScopeFolders& folders,
                                                     std::string& rest) {
    static const std::array<std::pair<std::string_view, std::filesystem::path ScopeFolders::*>, 3> variables = {{
        {"$APPLOCALDATA", &ScopeFolders::app_local_data},
        {"$APPDATA", &ScopeFolders::app_data},
        {"$DOWNLOAD", &ScopeFolders::download},
    }};
    for (const auto& [name, member] : variables) {
        // substr stops at the end of a shorter pattern, so a pattern shorter than the name simply
        // differs.
        if (pattern.substr(0, name.size()) != name) continue;
        const std::string_view tail = pattern.substr(name.size());
        if (!tail.empty() && tail.front() != '/') continue;  // "$APPDATAX" is no variable
        rest = std::string(tail);
        return folders.*member;
    }
    // An absolute pattern starts from the root and keeps its whole text as the remainder, so all
    // of its components are read as wildcards.
    if (!pattern.empty() && pattern.front() == '/') {
        rest = std::string(pattern);
        return std::filesystem::path("/");
    }
    return std::nullopt;  // "file:///**" and other non-paths match nothing
}

// Compares whole components, so "/data/ab" is not within "/data/a", as it would be by comparing
// text. A folder is within itself.
bool is_within(const std::filesystem::path& path, const std::filesystem::path& folder) {
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
        if (f->empty()) continue;  // trailing separator
        if (p == path.end() || *p != *f) return false;
    }
    return true;
}

}  // namespace

const AccessList& main_capability_policy() {
    // Built on the first call, which the language makes safe across threads, and constant from
    // then on, so readers need no lock.
    static const AccessList policy = build_main_capability_policy();
    return policy;
}

const std::vector<std::string>& asset_scope_patterns() {
    static const std::vector<std::string> patterns = {"$APPDATA/**/**", "$APPDATA/Projects/**"};
    return patterns;
}

// Refusals come back as a Failure. A key that does not parse as a plugin key is not judged here
// and yields success with an empty list, so callers must not read an empty list as a refusal.
Result<std::vector<Grant>> judge_call(const AccessList& policy, const Caller& caller, std::string_view key) {
    if (!ipc::parse_plugin_key(key)) return std::vector<Grant>{};
    // The origin must agree; after that a match on either the window's or the webview's label is
    // enough. A grant with no pattern at all matches nobody.
    const auto matches = [&](const Grant& grant) {
        if (grant.local_context != caller.local_origin) return false;
        for (const auto& pattern : grant.window_patterns)
            if (glob_matches(pattern, caller.window_label)) return true;
        for (const auto& pattern : grant.webview_patterns)
            if (glob_matches(pattern, caller.webview_label)) return true;
        return false;
    };
    const std::string wanted(key);
    // The same answer whether the key is denied, unknown or granted only to other callers.
    const Failure refusal{ipc::command_not_allowed(wanted), AccessError::not_allowed};
    // Denials go before grants, so a key found in both is refused. Only the origin is compared
    // here: a denial holds for every window and webview of that origin, whatever labels it names.
    if (const auto denied = policy.denied.find(wanted); denied != policy.denied.end()) {
        for (const Grant& grant : denied->second)
            if (grant.local_context == caller.local_origin) return refusal;
    }
    const auto allowed = policy.allowed.find(wanted);
    if (allowed == policy.allowed.end()) return refusal;
    // All matching grants are returned, not just the first, because each may carry a scope of its
    // own. For "plugin:fs|open" called from "main", only the fifth one does.
    std::vector<Grant> granted;
    for (const Grant& grant : allowed->second)
        if (matches(grant)) granted.push_back(grant);
    if (granted.empty()) return refusal;
    return granted;
}

std::filesystem::path linux_app_data_folder(const char* xdg_data_home, const char* home, std::string_view identifier) {
    // XDG says a relative XDG_DATA_HOME is invalid and must be ignored.
    std::filesystem::path base;
    // "/data" gives /data/<identifier>. With "data", an empty value or none, and a home of
    // /home/u, the result is /home/u/.local/share/<identifier>; without a home it starts at the
    // root.
    if (xdg_data_home != nullptr && xdg_data_home[0] == '/')
        base = xdg_data_home;
    else
        base = std::filesystem::path(home != nullptr ? home : "/") / ".local" / "share";
    // Joining with an absolute path would drop the base, so the identifier must not begin with a
    // slash.
    return base / std::string(identifier);
}

// Gives the absolute path with ".", ".." and links worked out, or an empty path when a link cannot
// be followed. The scope checks take an empty result as not allowed.
std::filesystem::path resolved_for_check(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error) absolute = path;
    // Walked component by component, so that a link is judged by where it points, also when its
    // target does not exist yet (a write through a dangling link creates the target).
    std::deque<std::string> pending;
    // `pending` holds the names still to walk, and `resolved` the place reached so far, which
    // contains no link that has not been followed.
    for (const auto& part : absolute) pending.push_back(part.string());
    std::filesystem::path resolved = "/";
    int links_followed = 0;
    while (!pending.empty()) {
        const std::string part = std::move(pending.front());
        pending.pop_front();
        if (part.empty() || part == "." || part == "/") continue;
        // Applied after the links before it have been followed, as the kernel does. If /a/link
        // points to /b/c, then /a/link/.. is /b, while shortening the text first would give /a. At
        // the root it stays at the root.
        if (part == "..") {
            resolved = resolved.parent_path();
            continue;
        }
        std::filesystem::path next = resolved / part;
        struct stat info {};
        // lstat looks at the link itself, where stat would follow it. A name that does not exist
        // is kept as it stands, so a file about to be created can be judged too.
        if (::lstat(next.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            resolved = std::move(next);
            continue;
        }
        if (++links_followed > max_links_followed) return {};  // a loop names no place: nothing allows it
        const std::filesystem::path target = std::filesystem::read_symlink(next, error);
        // The link may have vanished since the lstat; then the path names no place either.
        if (error) return {};
        // A relative target counts from the folder that holds the link. `resolved` is still that
        // folder, because the link's own name was never added to it.
        if (target.is_absolute()) resolved = "/";
        std::vector<std::string> parts;
        for (const auto& target_part : target) parts.push_back(target_part.string());
        // The target's names go in front of those still waiting: for /a/l/f with l pointing to
        // b/c, the walk goes on with b, c, f. They pass through the same loop, so links within a
        // target are followed too.
        pending.insert(pending.begin(), parts.begin(), parts.end());
    }
    return resolved;
}

namespace {

// A pattern against a path already resolved, as its components; an empty list is a path that names no place.
// The folder the pattern's variable stands for, resolved, when it matches.
std::optional<std::filesystem::path> matching_base(std::string_view pattern, const std::vector<std::string>& path,
                                                   const ScopeFolders& folders) {
    if (path.empty()) return std::nullopt;
    std::string rest;
    const auto base = expand_variable(pattern, folders, rest);
    // A folder that was left empty makes its patterns match nothing, rather than stand for some
    // other place.
    if (!base || base->empty()) return std::nullopt;
    // Resolved the same way as the path. If the home folder is itself a link, the path has already
    // been led through it, and an unresolved base would never match.
    std::filesystem::path resolved_base = resolved_for_check(*base);
    std::vector<PatternPart> wanted;
    for (auto& part : components(resolved_base)) wanted.push_back({std::move(part), true});
    // The remainder begins with a slash, so normalising drops a ".." at its start: "/../x" becomes
    // "/x", which is still below the base.
    for (auto& part : components(std::filesystem::path(rest).lexically_normal())) {
        if (part == "..") return std::nullopt;  // a pattern never climbs out of its folder
        if (part != ".") wanted.push_back({std::move(part), false});
    }
    if (!components_match(wanted, 0, path, 0)) return std::nullopt;
    return resolved_base;
}

bool matches_resolved(std::string_view pattern, const std::vector<std::string>& path, const ScopeFolders& folders) {
    return matching_base(pattern, path, folders).has_value();
}

}  // namespace

// Resolves the path on each call. Code with many patterns for one path resolves it once and uses
// matches_resolved instead.
bool pattern_matches(std::string_view pattern, const std::filesystem::path& path, const ScopeFolders& folders) {
    return matches_resolved(pattern, components(resolved_for_check(path)), folders);
}

void RuntimeScope::add_file(const std::filesystem::path& path) {
    const std::lock_guard lock(mutex_);
    // Resolved when it is added: a link changed later does not move the entry to another place.
    entries_.emplace_back(resolved_for_check(path), Reach::itself);
}

void RuntimeScope::add_folder(const std::filesystem::path& path, bool recursive) {
    const std::lock_guard lock(mutex_);
    // Without `recursive` the folder and its direct children are covered, but nothing deeper.
    entries_.emplace_back(resolved_for_check(path), recursive ? Reach::subtree : Reach::children);
}

bool RuntimeScope::allows(const std::filesystem::path& resolved) const { return !folder_allowing(resolved).empty(); }

std::filesystem::path RuntimeScope::folder_allowing(const std::filesystem::path& resolved) const {
    if (resolved.empty()) return {};
    // Held over the whole search, because another thread may add an entry meanwhile. The result is
    // a copy, so it stays valid after the lock is released.
    const std::lock_guard lock(mutex_);
    for (const auto& [entry, reach] : entries_) {
        // Entries are tried in the order they were added. A file answers with the folder around
        // it, so /d/a.txt gives /d, while a folder answers with itself.
        if (resolved == entry) return reach == Reach::itself ? entry.parent_path() : entry;
        if (reach == Reach::children && resolved.parent_path() == entry) return entry;
        if (reach == Reach::subtree && is_within(resolved, entry)) return entry;
    }
    return {};
}

FsScope::FsScope(const AccessList& policy, ScopeFolders folders, const RuntimeScope& picked)
    : policy_(policy), folders_(std::move(folders)), picked_(picked) {}

bool FsScope::allows(const std::filesystem::path& path, const std::vector<Grant>& grants) const {
    return !folder_allowing(path, grants).empty();
}

// Returns the folder that permits the path, or an empty path when it is refused, which is all that
// allows looks at.
std::filesystem::path FsScope::folder_allowing(const std::filesystem::path& path,
                                               const std::vector<Grant>& grants) const {
    std::vector<const Scope*> scopes;
    if (const auto global = policy_.global_scopes.find("fs"); global != policy_.global_scopes.end())
        scopes.push_back(&global->second);
    for (const Grant& grant : grants) {
        // A grant without a scope adds no folders of its own; its paths are judged by the global
        // scope and the added paths alone.
        if (!grant.scope) continue;
        if (const auto scope = policy_.command_scopes.find(*grant.scope); scope != policy_.command_scopes.end())
            scopes.push_back(&scope->second);
    }
    // Resolved once, so every test below judges the same place.
    const std::filesystem::path resolved = resolved_for_check(path);
    const std::vector<std::string> parts = components(resolved);
    // The denials of all scopes are tested before anything may allow the path. One match is
    // enough, so even a path added at run time stays refused inside a denied folder.
    for (const Scope* scope : scopes)
        for (const auto& pattern : scope->deny)
            if (matches_resolved(pattern, parts, folders_)) return {};
    if (auto picked = picked_.folder_allowing(resolved); !picked.empty()) return picked;
    // Here too one match in any scope is enough. The global scope was put in first, so its folder
    // is the one returned when several would match.
    for (const Scope* scope : scopes)
        for (const auto& pattern : scope->allow)
            if (auto base = matching_base(pattern, parts, folders_)) return std::move(*base);
    return {};
}

AssetScope::AssetScope(std::vector<std::string> patterns, ScopeFolders folders, const RuntimeScope& picked)
    : patterns_(std::move(patterns)), folders_(std::move(folders)), picked_(picked) {}

// There is no deny list here: an added path or any one pattern is enough.
bool AssetScope::allows(const std::filesystem::path& path) const {
    const std::filesystem::path resolved = resolved_for_check(path);
    if (picked_.allows(resolved)) return true;
    for (const auto& pattern : patterns_)
        if (matches_resolved(pattern, components(resolved), folders_)) return true;
    return false;
}

std::string forbidden_path_message(const std::filesystem::path& path) { return "forbidden path: " + path.string(); }

}  // namespace kestovar
