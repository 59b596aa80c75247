/*
 * Answers the page's questions about paths and turns its folder codes into folders of this
 * machine. Each command is registered through one helper, which reads a Result: a rejected
 * argument ends the command early and becomes a failure reply, while the command's own refusals
 * are already replies. Joining, normalizing and taking a path apart work on the text alone, so the
 * path need not exist and links are not followed. Only resolving also depends on the process's
 * current folder.
 */
#include "path_plugin.h"

#include "arguments.h"
#include "text.h"

#include <glib.h>

#include <cstdlib>

namespace kestovar::shell {
namespace {

// GLib gives null for a user folder that is not set up, and a path must not be built from null;
// the empty result ends as the page's "unknown path" failure. The string belongs to GLib and is
// copied into the path.
std::optional<std::filesystem::path> special_folder(GUserDirectory which) {
    const char* folder = g_get_user_special_dir(which);
    if (folder == nullptr) return std::nullopt;
    return std::filesystem::path(folder);
}

// A base of "/home/u/.config" and an identifier of "org.example.app" give
// "/home/u/.config/org.example.app".
std::filesystem::path app_folder(const char* base, const Shell& shell) {
    return std::filesystem::path(base) / shell.description().config.identifier;
}

// Answers a path, refusing one the page could not read back as text.
ipc::Reply path_answer(const std::filesystem::path& path) {
    const std::string text = path.string();
    if (!helpers::is_valid_utf8(text)) return ipc::Reply::failure("the path is not valid UTF-8: " + text);
    return ipc::Reply::success(text);
}

// Adds a command that answers at once: its reply, or the rejection of its arguments.
template <typename F>
void add(Plugin& plugin, const std::string& name, F answer) {
    // The handler keeps its own copy of `answer`, because it runs long after this function has
    // returned.
    plugin.commands[name] = [answer](PluginCall& call) {
        Result<ipc::Reply> reply = answer(call);
        call.respond(reply.ok() ? std::move(reply).value() : ipc::Reply::failure(std::move(reply).error()));
    };
}

Result<std::string> path_arg(PluginCall& call, const std::string& command) {
    return ipc::Arguments(command, call.request.args).required<std::string>("path");
}

}  // namespace

std::optional<std::filesystem::path> resolve_base_directory(const Shell& shell, int code) {
    const ShellFolders& folders = shell.folders();
    // The numbers are a contract with the page, so a case must not be renumbered. Codes without a
    // case, such as 11, fall to the default and give nothing.
    switch (code) {
        case 1:
            return special_folder(G_USER_DIRECTORY_MUSIC);
        case 2:
            return std::filesystem::path(g_get_user_cache_dir());
        case 3:
            return std::filesystem::path(g_get_user_config_dir());
        case 4:
        case 5:
            return std::filesystem::path(g_get_user_data_dir());
        case 6:
            return special_folder(G_USER_DIRECTORY_DOCUMENTS);
        case base_directory::download:
            return folders.download;
        case 8:
            return special_folder(G_USER_DIRECTORY_PICTURES);
        case 9:
            return special_folder(G_USER_DIRECTORY_PUBLIC_SHARE);
        case 10:
            return special_folder(G_USER_DIRECTORY_VIDEOS);
        case 12:
            return std::filesystem::path(g_get_tmp_dir());
        case 13:
            return app_folder(g_get_user_config_dir(), shell);
        case base_directory::app_data:
            return folders.app_data;
        case base_directory::app_local_data:
            return folders.app_local_data;
        case 16:
            return app_folder(g_get_user_cache_dir(), shell);
        case 17:
            return folders.app_log;
        case 18:
            return special_folder(G_USER_DIRECTORY_DESKTOP);
        case 21:
            return std::filesystem::path(g_get_home_dir());
        case 22:
            return std::filesystem::path(g_get_user_runtime_dir());
        case 23:
            return special_folder(G_USER_DIRECTORY_TEMPLATES);
        default:
            return std::nullopt;  // resource, executable and font folders: none for this application
    }
}

std::string join_paths(const std::vector<std::string>& parts) {
    std::string joined;
    // {"a", "/b", "c"} gives "/b/c": the absolute part drops what came before it. An empty part
    // after others adds just a slash, so {"a", "", "b"} is "a//b" until the folding below.
    for (const std::string& part : parts) {
        if (!part.empty() && part.front() == '/')
            joined = part;
        else if (joined.empty())
            joined = part;
        else
            joined += "/" + part;
    }
    std::string folded;
    // A slash is dropped only when the last kept character is one too: "a//b///c" becomes "a/b/c".
    // Parts such as ".." stay as they are.
    for (const char c : joined)
        if (c != '/' || folded.empty() || folded.back() != '/') folded += c;
    return folded;
}

Plugin make_path_plugin() {
    Plugin plugin;
    plugin.name = "path";
    add(plugin, "resolve_directory", [](PluginCall& call) -> Result<ipc::Reply> {
        KESTOVAR_TRY(code, ipc::Arguments("resolve_directory", call.request.args).required<int>("directory"));
        const std::optional<std::filesystem::path> folder = resolve_base_directory(call.shell, code);
        if (!folder) return ipc::Reply::failure("unknown path: no folder for directory " + std::to_string(code));
        return path_answer(*folder);
    });
    add(plugin, "join", [](PluginCall& call) -> Result<ipc::Reply> {
        KESTOVAR_TRY(paths, ipc::Arguments("join", call.request.args).required<std::vector<std::string>>("paths"));
        return ipc::Reply::success(join_paths(paths));
    });
    add(plugin, "normalize", [](PluginCall& call) -> Result<ipc::Reply> {
        KESTOVAR_TRY(given, path_arg(call, "normalize"));
        // "a/b/../c/" becomes "a/c/" here and "a/c" after the next line. The root "/" has no
        // relative part, so it keeps its slash.
        std::filesystem::path normal = std::filesystem::path(given).lexically_normal();
        if (normal.has_relative_path() && !normal.has_filename()) normal = normal.parent_path();  // no trailing "/"
        return ipc::Reply::success(normal.empty() ? "." : normal.string());
    });
    add(plugin, "resolve", [](PluginCall& call) -> Result<ipc::Reply> {
        KESTOVAR_TRY(paths, ipc::Arguments("resolve", call.request.args).required<std::vector<std::string>>("paths"));
        const std::string joined = join_paths(paths);
        std::error_code error;
        // Joining nothing stands for the current folder. A relative path is put under that folder,
        // an absolute one stays.
        std::filesystem::path absolute = std::filesystem::absolute(joined.empty() ? "." : joined, error);
        if (error) return ipc::Reply::failure("unable to resolve " + joined + ": " + error.message());
        // Lexical, so "/a/link/.." becomes "/a" wherever the link points.
        absolute = absolute.lexically_normal();
        if (absolute.has_relative_path() && !absolute.has_filename()) absolute = absolute.parent_path();
        return path_answer(absolute);
    });
    add(plugin, "is_absolute", [](PluginCall& call) -> Result<ipc::Reply> {
        KESTOVAR_TRY(given, path_arg(call, "is_absolute"));
        return ipc::Reply::success(std::filesystem::path(given).is_absolute());
    });
    add(plugin, "dirname", [](PluginCall& call) -> Result<ipc::Reply> {
        KESTOVAR_TRY(given, path_arg(call, "dirname"));
        const std::filesystem::path path = std::filesystem::path(given).lexically_normal();
        // A normalized path with a trailing slash has an empty file name, so the first parent_path
        // only strips the slash: "/a/b/" goes to "/a/b" and then to "/a", the same answer as for
        // "/a/b".
        const std::filesystem::path parent =
            path.has_filename() ? path.parent_path() : path.parent_path().parent_path();
        // A lone name such as "a" has an empty parent, and "/" is its own parent; both are
        // refused, while "/a" answers "/".
        if (parent.empty() || parent == path)
            return ipc::Reply::failure("the path has no parent folder: " + path.string());
        return ipc::Reply::success(parent.string());
    });
    add(plugin, "basename", [](PluginCall& call) -> Result<ipc::Reply> {
        KESTOVAR_TRY(given, path_arg(call, "basename"));
        std::filesystem::path path = std::filesystem::path(given).lexically_normal();
        if (!path.has_filename()) path = path.parent_path();
        std::string name = path.filename().string();
        // "/" leaves an empty name, and "a/.." normalizes to ".", so neither has a name to give.
        if (name.empty() || name == "." || name == "..")
            return ipc::Reply::failure("the path has no file name: " + path.string());
        KESTOVAR_TRY(ext, ipc::Arguments("basename", call.request.args).optional<std::string>("ext"));
        // The name must be longer than the ending, so it never becomes empty: "notes.txt" less
        // ".txt" is "notes", but ".txt" stays whole. The ending is matched as given, so "txt"
        // without its dot leaves "notes.".
        if (ext && !ext->empty() && name.size() > ext->size() && name.ends_with(*ext))
            name.resize(name.size() - ext->size());
        return ipc::Reply::success(name);
    });
    add(plugin, "extname", [](PluginCall& call) -> Result<ipc::Reply> {
        KESTOVAR_TRY(given, path_arg(call, "extname"));
        const std::filesystem::path path(given);
        const std::string extension = path.extension().string();
        // The extension comes with its dot, so a size below 2 means none or a bare dot: "a." and
        // ".profile" are refused, and "x.tar.gz" answers "gz".
        if (extension.size() < 2) return ipc::Reply::failure("the path has no extension: " + path.string());
        return ipc::Reply::success(extension.substr(1));
    });
    return plugin;
}

}  // namespace kestovar::shell
