#include "fs_plugin.h"

#include "embedded_files.h"
#include "fs_files.h"
#include "fs_place.h"
#include "fs_write.h"
#include "json_limits.h"
#include "path_plugin.h"
#include "text.h"
#include "arguments.h"

#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace kestovar::shell {
namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

json options_of(const json& args) {
    const auto found = args.find("options");
    return found != args.end() && found->is_object() ? *found : json::object();
}

bool climbs(const fs::path& path) {
    return std::any_of(path.begin(), path.end(), [](const fs::path& part) { return part == ".."; });
}

// The path a command works on: an absolute path as given, a relative one inside the folder of its
// base-directory option. Refused unless the scope allows it; ".." is refused outright, so the path
// that was checked is the path the disk sees.
fs::path checked_path(const Shell& shell, const std::vector<Grant>& grants, const std::string& raw,
                      std::optional<int> base_dir) {
    if (raw.find('\0') != std::string::npos) throw FsFailure("invalid path: it contains a NUL character");
    fs::path path(raw);
    if (path.is_relative()) {
        if (!base_dir) throw FsFailure("path must be absolute: " + raw);
        const auto folder = resolve_base_directory(shell, *base_dir);
        if (!folder) throw FsFailure("unknown base directory " + std::to_string(*base_dir) + " for path: " + raw);
        path = *folder / path;
    }
    if (climbs(path) || !shell.fs_scope.allows(path, grants)) throw FsFailure(forbidden_path_message(path));
    return path;
}

// The checked path of argument `key`, whose base-directory option is `base_key`.
fs::path path_argument(const Shell& shell, const ipc::Request& request, const std::vector<Grant>& grants,
                       const std::string& command, const char* key = "path", const char* base_key = "baseDir") {
    const std::string raw = ipc::Arguments(command, request.args).required<std::string>(key);
    return checked_path(shell, grants, raw, ipc::Arguments(command, options_of(request.args)).optional<int>(base_key));
}

using FsWork = std::function<ipc::Reply(const Shell&, const ipc::Request&, const std::vector<Grant>&)>;

// Every file command runs on a worker thread: reads and writes of 100 MB must not stall the page.
PluginCommand in_background(FsWork work) {
    return [work = std::move(work)](PluginCall& call) {
        run_in_background([work, &shell = call.shell, request = std::move(call.request), grants = call.grants,
                           respond = call.respond]() {
            try {
                respond(work(shell, request, grants));
            } catch (const std::exception& error) {
                respond(ipc::Reply::failure(error.what()));
            }
        });
    };
}

// ---- disk operations on checked paths ----

// The file, open for the page to read itself; a folder is refused here, where the error names the path.
ipc::SharedFile open_for_page(const fs::path& path) {
    auto file = std::make_shared<helpers::FileDescriptor>(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file->get() < 0) fail_with_errno(errno, path.string());
    struct stat info {};
    if (::fstat(file->get(), &info) != 0) fail_with_errno(errno, path.string());
    if (S_ISDIR(info.st_mode)) fail_with_errno(EISDIR, path.string());
    return file;
}

WriteOptions parse_write_options(const std::string& header, const std::string& command) {
    const Result<json> read = header.empty() ? Result<json>(json::object()) : json_limits::parse_bounded(header);
    if (!read.ok() || !read.value().is_object())
        throw ipc::InvalidArgs("invalid args `options` for command `" + command +
                               "`: the options header must be a JSON object");
    WriteOptions parsed;
    const ipc::Arguments args(command, read.value());
    parsed.append = args.optional<bool>("append").value_or(false);
    parsed.create = args.optional<bool>("create").value_or(true);
    parsed.create_new = args.optional<bool>("createNew").value_or(false);
    if (const auto mode = args.optional<unsigned>("mode")) parsed.mode = static_cast<mode_t>(*mode & 07777);
    parsed.base_dir = args.optional<int>("baseDir");
    return parsed;
}

// One write as the page asked it, checked: the file it lands in (links resolved) and the bytes.
struct PlannedWrite {
    PlaceInScope place;
    WriteOptions options;
    ipc::RequestBody body;
};

// `checked` passed the scope as where its links lead; the write goes there.
PlannedWrite planned_write(const Shell& shell, const std::vector<Grant>& grants, const fs::path& checked,
                           WriteOptions options, ipc::RequestBody body) {
    return {place_in_scope(shell.fs_scope, grants, checked, true), options, std::move(body)};
}

PlannedWrite write_from_body(const Shell& shell, ipc::Request& request, const std::vector<Grant>& grants,
                             const std::string& command) {
    if (!request.body)
        throw ipc::InvalidArgs("invalid args for command `" + command + "`: the request body must be the file's bytes");
    const auto header = request.headers.find("path");
    if (header == request.headers.end() || header->second.empty())
        throw ipc::InvalidArgs("invalid args `path` for command `" + command + "`: missing the header `path`");
    const auto options_header = request.headers.find("options");
    const WriteOptions options =
        parse_write_options(options_header != request.headers.end() ? options_header->second : std::string(), command);
    const fs::path path = checked_path(shell, grants, percent_decode(header->second), options.base_dir);
    return planned_write(shell, grants, path, options, std::move(*request.body));
}

// Writes of one file, in the order the page sent them: the plan is made when the command arrives,
// the disk work waits for the writes of that file that came before.
PluginCommand in_path_order(std::shared_ptr<OrderedByPath> order,
                            std::function<PlannedWrite(const Shell&, ipc::Request&, const std::vector<Grant>&)> plan) {
    return [order = std::move(order), plan = std::move(plan)](PluginCall& call) {
        auto write = std::make_shared<PlannedWrite>(plan(call.shell, call.request, call.grants));
        order->post(write->place.resolved, [write, respond = call.respond] {
            try {
                write_file_bytes(open_place(write->place), write->body, write->options, write->place.shown);
                respond(ipc::Reply::success(nullptr));
            } catch (const std::exception& error) {
                respond(ipc::Reply::failure(error.what()));
            }
        });
    };
}

// Creates a folder; with `recursive`, its missing parents too, and an existing folder is no error.
void make_folder(const PlaceInScope& place, mode_t mode, bool recursive) {
    const OpenedPlace opened = open_place(place, recursive, mode);
    if (::mkdirat(opened.folder.get(), opened.name.c_str(), mode) == 0) return;
    const int error = errno;
    struct stat info {};
    if (recursive && error == EEXIST && ::fstatat(opened.folder.get(), opened.name.c_str(), &info, 0) == 0 &&
        S_ISDIR(info.st_mode))
        return;
    fail_with_errno(error, place.shown);
}

// Removes the folder `name` of `parent` with all it holds; links inside are removed, never followed.
void remove_tree(int parent, const std::string& name, const std::string& shown) {
    const helpers::FileDescriptor folder(
        ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.valid()) fail_with_errno(errno, shown);
    const int fd = folder.get();
    const auto entries = helpers::folder_entries(fd);  // read whole before anything is removed
    if (!entries) fail_with_errno(errno, shown);
    for (const auto& [entry_name, is_folder] : *entries) {
        if (is_folder)
            remove_tree(fd, entry_name, shown);
        else if (::unlinkat(fd, entry_name.c_str(), 0) != 0 && errno != ENOENT)
            fail_with_errno(errno, shown);
    }
    if (::unlinkat(parent, name.c_str(), AT_REMOVEDIR) != 0) fail_with_errno(errno, shown);
}

void remove_entry(const PlaceInScope& place, bool recursive) {
    const OpenedPlace opened = open_place(place);
    const int folder = opened.folder.get();
    struct stat info {};
    if (::fstatat(folder, opened.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) fail_with_errno(errno, place.shown);
    if (!S_ISDIR(info.st_mode)) {
        if (::unlinkat(folder, opened.name.c_str(), 0) != 0) fail_with_errno(errno, place.shown);
        return;
    }
    if (!recursive) {
        if (::unlinkat(folder, opened.name.c_str(), AT_REMOVEDIR) != 0) fail_with_errno(errno, place.shown);
        return;
    }
    remove_tree(folder, opened.name, place.shown);
}

void rename_entry(PlaceInScope from, PlaceInScope to) {
    from.shown = to.shown = from.shown + " -> " + to.shown;
    const OpenedPlace old_place = open_place(from);
    const OpenedPlace new_place = open_place(to);
    if (::renameat(old_place.folder.get(), old_place.name.c_str(), new_place.folder.get(), new_place.name.c_str()) != 0)
        fail_with_errno(errno, from.shown);
}

// The kind of one entry in a compact listing, as the page's bindings read it back.
char kind_code(unsigned char type) {
    switch (type) {
        case DT_DIR:
            return 'd';
        case DT_REG:
            return 'f';
        case DT_LNK:
            return 'l';
        default:
            return '-';
    }
}

// The listing in its compact form (see ipc::Reply::listing), sorted by name. The kind comes from the folder's
// own entry; a file system that does not say is asked per entry.
std::string list_folder(const Shell& shell, const fs::path& path) {
    DIR* folder = ::opendir(path.c_str());
    if (folder == nullptr) fail_with_errno(errno, path.string());
    const std::unique_ptr<DIR, int (*)(DIR*)> closing(folder, ::closedir);
    std::string names;  // every name, one after the other; the entries point into it once it is whole
    struct Entry {
        std::size_t at;
        std::size_t length;
        char kind;
    };
    std::vector<Entry> entries;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(folder);
        if (entry == nullptr) break;
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (!helpers::is_valid_utf8(name)) {
            // The page could not name it back; it is left out rather than shown under a wrong name.
            shell.log("warn", "read_dir left out a name that is not valid UTF-8 in " + path.string());
            continue;
        }
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) {
            struct stat info {};
            if (::fstatat(::dirfd(folder), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
                continue;  // removed meanwhile
            type = IFTODT(info.st_mode);
        }
        entries.push_back({names.size(), name.size(), kind_code(type)});
        names += name;
    }
    if (errno != 0) fail_with_errno(errno, path.string());
    const auto name_of = [&names](const Entry& entry) {
        return std::string_view(names).substr(entry.at, entry.length);
    };
    std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) { return name_of(a) < name_of(b); });
    std::string listing;
    listing.reserve(2 * entries.size() + names.size());
    for (const Entry& entry : entries) listing += entry.kind;
    for (const Entry& entry : entries) {
        listing += '\0';
        listing += name_of(entry);
    }
    return listing;
}

json milliseconds(const struct statx_timestamp& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1000 + time.tv_nsec / 1'000'000;
}

json file_info(const fs::path& path, bool follow_links) {
    struct statx info {};
    const int flags = follow_links ? 0 : AT_SYMLINK_NOFOLLOW;
    if (::statx(AT_FDCWD, path.c_str(), flags, STATX_BASIC_STATS | STATX_BTIME, &info) != 0)
        fail_with_errno(errno, path.string());
    const mode_t mode = info.stx_mode;
    return {{"isFile", S_ISREG(mode)},
            {"isDirectory", S_ISDIR(mode)},
            {"isSymlink", S_ISLNK(mode)},
            {"size", info.stx_size},
            {"mtime", milliseconds(info.stx_mtime)},
            {"atime", milliseconds(info.stx_atime)},
            {"birthtime", (info.stx_mask & STATX_BTIME) != 0 ? milliseconds(info.stx_btime) : json(nullptr)},
            {"readonly", (mode & 0222) == 0}};
}

bool path_exists(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) return true;
    if (errno == ENOENT || errno == ENOTDIR) return false;
    fail_with_errno(errno, path.string());
}

}  // namespace

bool file_scope_allows(const Shell& shell, const std::string& raw) {
    const fs::path path(raw);
    return raw.find('\0') == std::string::npos && path.is_absolute() && !climbs(path) &&
           shell.fs_scope.allows(path, {});
}

Plugin make_fs_plugin() {
    Plugin plugin;
    plugin.name = "fs";
    auto& commands = plugin.commands;
    commands["exists"] =
        in_background([](const Shell& shell, const ipc::Request& request, const std::vector<Grant>& grants) {
            return ipc::Reply::success(path_exists(path_argument(shell, request, grants, "exists")));
        });
    commands["mkdir"] =
        in_background([](const Shell& shell, const ipc::Request& request, const std::vector<Grant>& grants) {
            const fs::path path = path_argument(shell, request, grants, "mkdir");
            const json options = options_of(request.args);
            const ipc::Arguments args("mkdir", options);
            const auto mode = args.optional<unsigned>("mode").value_or(0777) & 07777;
            make_folder(place_in_scope(shell.fs_scope, grants, path, false), static_cast<mode_t>(mode),
                        args.optional<bool>("recursive").value_or(false));
            return ipc::Reply::success(nullptr);
        });
    auto write_order =
        std::make_shared<OrderedByPath>([](std::function<void()> work) { run_in_background(std::move(work)); });
    commands["create"] =
        in_path_order(write_order, [](const Shell& shell, ipc::Request& request, const std::vector<Grant>& grants) {
            // Creates or empties the file. No command reads or writes through an open file, so no
            // resource id is handed out: the answer is null.
            return planned_write(shell, grants, path_argument(shell, request, grants, "create"), WriteOptions{},
                                 ipc::RequestBody{});
        });
    commands["read_file"] =
        in_background([](const Shell& shell, const ipc::Request& request, const std::vector<Grant>& grants) {
            return ipc::Reply::opened(open_for_page(path_argument(shell, request, grants, "read_file")));
        });
    commands["read_text_file"] =
        in_background([](const Shell& shell, const ipc::Request& request, const std::vector<Grant>& grants) {
            // The bytes as they are; the page decodes them as UTF-8.
            return ipc::Reply::opened(open_for_page(path_argument(shell, request, grants, "read_text_file")));
        });
    commands["write_file"] =
        in_path_order(write_order, [](const Shell& shell, ipc::Request& request, const std::vector<Grant>& grants) {
            return write_from_body(shell, request, grants, "write_file");
        });
    commands["write_text_file"] =
        in_path_order(write_order, [](const Shell& shell, ipc::Request& request, const std::vector<Grant>& grants) {
            return write_from_body(shell, request, grants, "write_text_file");
        });
    commands["remove"] = in_background([](const Shell& shell, const ipc::Request& request,
                                          const std::vector<Grant>& grants) {
        const fs::path path = path_argument(shell, request, grants, "remove");
        remove_entry(place_in_scope(shell.fs_scope, grants, path, false),
                     ipc::Arguments("remove", options_of(request.args)).optional<bool>("recursive").value_or(false));
        return ipc::Reply::success(nullptr);
    });
    commands["rename"] =
        in_background([](const Shell& shell, const ipc::Request& request, const std::vector<Grant>& grants) {
            const fs::path from = path_argument(shell, request, grants, "rename", "oldPath", "oldPathBaseDir");
            const fs::path to = path_argument(shell, request, grants, "rename", "newPath", "newPathBaseDir");
            rename_entry(place_in_scope(shell.fs_scope, grants, from, false),
                         place_in_scope(shell.fs_scope, grants, to, false));
            return ipc::Reply::success(nullptr);
        });
    commands["read_dir"] =
        in_background([](const Shell& shell, const ipc::Request& request, const std::vector<Grant>& grants) {
            return ipc::Reply::folder_listing(list_folder(shell, path_argument(shell, request, grants, "read_dir")));
        });
    commands["stat"] =
        in_background([](const Shell& shell, const ipc::Request& request, const std::vector<Grant>& grants) {
            return ipc::Reply::success(file_info(path_argument(shell, request, grants, "stat"), true));
        });
    commands["lstat"] =
        in_background([](const Shell& shell, const ipc::Request& request, const std::vector<Grant>& grants) {
            return ipc::Reply::success(file_info(path_argument(shell, request, grants, "lstat"), false));
        });
    return plugin;
}

}  // namespace kestovar::shell
