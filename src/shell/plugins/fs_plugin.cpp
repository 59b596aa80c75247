/*
 * Answers the page's file commands by turning their arguments into a checked path before any disk
 * work. Reads and queries use that path as it is; changes go on through place_in_scope and
 * open_place and act on a name inside an opened folder. Most commands run through in_background,
 * while create and the two writes share one OrderedByPath, so writes to the same resolved file
 * keep their order. Failures travel up as Result values and become a failure reply in the
 * command's wrapper.
 */
#include "fs_plugin.h"

#include "embedded_files.h"
#include "fs_files.h"
#include "fs_listing.h"
#include "fs_place.h"
#include "fs_write.h"
#include "json_limits.h"
#include "path_plugin.h"
#include "arguments.h"
#include "task_runners.h"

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

// Options that are absent or not an object count as an empty object, so the optional lookups that
// follow find nothing and the defaults apply.
json options_of(const json& args) {
    const auto found = args.find("options");
    return found != args.end() && found->is_object() ? *found : json::object();
}

// Whole components are compared: a/../b climbs, while a file named "..a" does not.
bool climbs(const fs::path& path) {
    return std::any_of(path.begin(), path.end(), [](const fs::path& part) { return part == ".."; });
}

// The path a command works on: an absolute path as given, a relative one inside the folder of its
// base-directory option. Refused unless the scope allows it; ".." is refused outright, so the path
// that was checked is the path the disk sees.
Result<fs::path> checked_path(const Shell& shell, const std::vector<Grant>& grants, const std::string& raw,
                              std::optional<int> base_dir) {
    // System calls take the path as a C string and stop at a NUL, so the disk would see a shorter
    // path than the one the scope judged.
    if (raw.find('\0') != std::string::npos)
        return Failure{"invalid path: it contains a NUL character", FsError::invalid_path};
    fs::path path(raw);
    // The base directory matters only to a relative path: with the folder /data, a.txt becomes
    // /data/a.txt, while /tmp/a.txt ignores the option.
    if (path.is_relative()) {
        if (!base_dir) return Failure{"path must be absolute: " + raw, FsError::invalid_path};
        const auto folder = resolve_base_directory(shell, *base_dir);
        if (!folder)
            return Failure{"unknown base directory " + std::to_string(*base_dir) + " for path: " + raw,
                           FsError::invalid_path};
        path = *folder / path;
    }
    // This comes after the join, so the scope judges the full path, and a ".." is refused before
    // the scope is asked.
    if (climbs(path) || !shell.fs_scope().allows(path, grants)) return forbidden_path_failure(path);
    return path;
}

// The checked path of argument `key`, whose base-directory option is `base_key`.
Result<fs::path> path_argument(const Shell& shell, const ipc::Request& request, const std::vector<Grant>& grants,
                               const std::string& command, const char* key = "path", const char* base_key = "baseDir") {
    // The path stands at the top level of the arguments, its base directory inside `options`.
    // Rename passes other keys for its two paths.
    KESTOVAR_TRY(raw, ipc::Arguments(command, request.args).required<std::string>(key));
    KESTOVAR_TRY(base_dir, ipc::Arguments(command, options_of(request.args)).optional<int>(base_key));
    return checked_path(shell, grants, raw, base_dir);
}

// A success passes through unchanged and a failure becomes a reply, so a command can leave early
// with KESTOVAR_TRY and the page still gets an answer.
ipc::Reply reply_of(Result<ipc::Reply> reply) {
    return reply.ok() ? std::move(reply).value() : ipc::Reply::failure(std::move(reply).error());
}

using FsWork = std::function<Result<ipc::Reply>(const Shell&, const ipc::Request&, const std::vector<Grant>&)>;

// Every file command runs on a worker thread: reads and writes of 100 MB must not stall the page.
PluginCommand in_background(FsWork work) {
    return [work = std::move(work)](PluginCall& call) {
        // The request is moved and the grants are copied into the work, since it may run after the
        // call has returned. The shell is held by reference and has to outlive the work.
        answer_in_background(call.respond, [work, &shell = call.shell, request = std::move(call.request),
                                            grants = call.grants] { return reply_of(work(shell, request, grants)); });
    };
}

// ---- disk operations on checked paths ----

// The file, open for the page to read itself; a folder or anything else that is no file is refused here, where
// the error names the path.
Result<ipc::SharedFile> open_for_page(const fs::path& path) {
    auto opened = helpers::open_regular_file(path);
    if (!opened.ok()) return errno_failure_on(opened.code().value(), path.string());
    // Shared ownership keeps the descriptor open until the last holder of the reply's file lets
    // go.
    return std::make_shared<helpers::FileDescriptor>(std::move(opened).value());
}

Result<WriteOptions> parse_write_options(const std::string& header, const std::string& command) {
    // An empty header means no options were given. Any other text has to parse within the limits
    // and be an object; both kinds of failure give the same error.
    const Result<json> read = header.empty() ? Result<json>(json::object()) : json_limits::parse_bounded(header);
    if (!read.ok() || !read.value().is_object())
        return ipc::invalid_args(
            "invalid args `options` for command `" + command + "`: the options header must be a JSON object",
            ipc::ArgumentError::malformed);
    WriteOptions parsed;
    const ipc::Arguments args(command, read.value());
    KESTOVAR_TRY(append, args.optional<bool>("append"));
    KESTOVAR_TRY(create, args.optional<bool>("create"));
    KESTOVAR_TRY(create_new, args.optional<bool>("createNew"));
    KESTOVAR_TRY(mode, args.optional<unsigned>("mode"));
    KESTOVAR_TRY(base_dir, args.optional<int>("baseDir"));
    // With no options, append and createNew are off and create is on; without `mode`, the value
    // WriteOptions starts with stays.
    parsed.append = append.value_or(false);
    parsed.create = create.value_or(true);
    parsed.create_new = create_new.value_or(false);
    // The mask keeps the permission bits with setuid, setgid and sticky, and drops file type bits:
    // 0100644 becomes 0644.
    if (mode) parsed.mode = static_cast<mode_t>(*mode & 07777);
    parsed.base_dir = base_dir;
    return parsed;
}

// One write as the page asked it, checked: the file it lands in (links resolved) and the bytes.
struct PlannedWrite {
    // Its resolved path is also the key by which writes are put in order.
    PlaceInScope place;
    WriteOptions options;
    // Moved out of the request, because the write may run after the call has returned.
    ipc::RequestBody body;
};

// `checked` passed the scope as where its links lead; the write goes there.
Result<PlannedWrite> planned_write(const Shell& shell, const std::vector<Grant>& grants, const fs::path& checked,
                                   WriteOptions options, ipc::RequestBody body) {
    // The last link is followed, so a write through a link and a write to its target get the same
    // resolved path and wait for each other.
    KESTOVAR_TRY(place, place_in_scope(shell.fs_scope(), grants, checked, true));
    return PlannedWrite{std::move(place), options, std::move(body)};
}

// The body is taken up by the file's bytes, so the path and the options come as headers. The body
// is moved out last, once the options and the path have passed.
Result<PlannedWrite> write_from_body(const Shell& shell, ipc::Request& request, const std::vector<Grant>& grants,
                                     const std::string& command) {
    if (!request.body)
        return ipc::invalid_args(
            "invalid args for command `" + command + "`: the request body must be the file's bytes",
            ipc::ArgumentError::malformed);
    const auto header = request.headers.find("path");
    if (header == request.headers.end() || header->second.empty())
        return ipc::invalid_args("invalid args `path` for command `" + command + "`: missing the header `path`",
                                 ipc::ArgumentError::missing);
    const auto options_header = request.headers.find("options");
    KESTOVAR_TRY(
        options,
        parse_write_options(options_header != request.headers.end() ? options_header->second : std::string(), command));
    // Decoding comes before the check, so the scope judges the name the disk will see: %2E%2E is
    // refused as ".." and %00 as a NUL.
    KESTOVAR_TRY(path, checked_path(shell, grants, percent_decode(header->second), options.base_dir));
    return planned_write(shell, grants, path, options, std::move(*request.body));
}

Result<void> write_planned(const PlannedWrite& write) {
    // Missing parent folders are not made for a write; it fails with the system's error instead.
    KESTOVAR_TRY(target, open_place(write.place));
    return write_file_bytes(target, write.body, write.options, write.place.shown);
}

// Writes of one file, in the order the page sent them: the plan is made when the command arrives,
// the disk work waits for the writes of that file that came before.
PluginCommand in_path_order(
    std::shared_ptr<OrderedByPath> order,
    std::function<Result<PlannedWrite>(const Shell&, ipc::Request&, const std::vector<Grant>&)> plan) {
    return [order = std::move(order), plan = std::move(plan)](PluginCall& call) {
        // The plan is made within the call itself, before anything is handed to a worker, so the
        // order of posting is the order of arrival. It also settles which file the write belongs
        // to.
        Result<PlannedWrite> planned = plan(call.shell, call.request, call.grants);
        // A refused write is answered at once and takes no place in the order.
        if (!planned.ok()) {
            call.respond(ipc::Reply::failure(std::move(planned).error()));
            return;
        }
        // The posted work holds only a pointer to the plan, so copying that work does not copy the
        // body's bytes.
        auto write = std::make_shared<PlannedWrite>(std::move(planned).value());
        order->post(write->place.resolved, [write, respond = call.respond] {
            const Result<void> written = write_planned(*write);
            respond(written.ok() ? ipc::Reply::success(nullptr) : ipc::Reply::failure(written.error()));
        });
    };
}

// Creates a folder; with `recursive`, its missing parents too, and an existing folder is no error.
Result<void> make_folder(const PlaceInScope& place, mode_t mode, bool recursive) {
    // Only the parents are made here. The last folder is left to mkdirat below, whose error tells
    // whether it was there already.
    KESTOVAR_TRY(opened, open_place(place, recursive, mode));
    // The process's umask still applies: mode 0777 under a umask of 022 gives a folder with 0755.
    if (::mkdirat(opened.folder.get(), opened.name.c_str(), mode) == 0) return {};
    // Saved first, because the fstatat below can overwrite errno and the failure has to report
    // what mkdirat said.
    const int error = errno;
    struct stat info {};
    // Links are followed here, so a link to a folder passes as an existing folder. A file of that
    // name still fails with EEXIST.
    if (recursive && error == EEXIST && ::fstatat(opened.folder.get(), opened.name.c_str(), &info, 0) == 0 &&
        S_ISDIR(info.st_mode))
        return {};
    return errno_failure_on(error, place.shown);
}

// Removes the folder `name` of `parent` with all it holds; links inside are removed, never followed.
Result<void> remove_tree(int parent, const std::string& name, const std::string& shown) {
    // O_NOFOLLOW makes the open fail if the name is a link. Everything below is removed relative
    // to this descriptor, which stays open while the subfolders are emptied, so each level of
    // depth costs a descriptor as well as stack.
    const helpers::FileDescriptor folder(
        ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.valid()) return errno_failure_on(errno, shown);
    const int fd = folder.get();
    const auto entries = helpers::folder_entries(fd);  // read whole before anything is removed
    if (!entries.ok()) return errno_failure_on(entries.code().value(), shown);
    // The first failure ends the walk, and what was removed before it stays removed. A file
    // already gone (ENOENT) counts as removed.
    for (const auto& [entry_name, is_folder] : entries.value()) {
        if (is_folder)
            KESTOVAR_CHECK(remove_tree(fd, entry_name, shown));
        else if (::unlinkat(fd, entry_name.c_str(), 0) != 0 && errno != ENOENT)
            return errno_failure_on(errno, shown);
    }
    // This works only on an empty folder, so it has to come after the loop. An entry added since
    // the list was read makes it fail.
    if (::unlinkat(parent, name.c_str(), AT_REMOVEDIR) != 0) return errno_failure_on(errno, shown);
    return {};
}

Result<void> remove_entry(const PlaceInScope& place, bool recursive) {
    KESTOVAR_TRY(opened, open_place(place));
    const int folder = opened.folder.get();
    struct stat info {};
    // The entry itself is looked at, not what it points to: a link to a folder is no folder here,
    // so it is unlinked below and its target stays.
    if (::fstatat(folder, opened.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno_failure_on(errno, place.shown);
    if (!S_ISDIR(info.st_mode)) {
        if (::unlinkat(folder, opened.name.c_str(), 0) != 0) return errno_failure_on(errno, place.shown);
        return {};
    }
    // AT_REMOVEDIR behaves as rmdir does, so without `recursive` a folder that still holds
    // something is refused by the system.
    if (!recursive) {
        if (::unlinkat(folder, opened.name.c_str(), AT_REMOVEDIR) != 0) return errno_failure_on(errno, place.shown);
        return {};
    }
    return remove_tree(folder, opened.name, place.shown);
}

Result<void> rename_entry(PlaceInScope from, PlaceInScope to) {
    // Both places get the joined text, so a failure to open either folder, or of the rename
    // itself, names both paths, as in "/a -> /b".
    from.shown = to.shown = from.shown + " -> " + to.shown;
    KESTOVAR_TRY(old_place, open_place(from));
    KESTOVAR_TRY(new_place, open_place(to));
    // An existing file at the new name is replaced in one step. The system refuses the call with
    // EXDEV when the two folders are on different file systems.
    if (::renameat(old_place.folder.get(), old_place.name.c_str(), new_place.folder.get(), new_place.name.c_str()) != 0)
        return errno_failure_on(errno, from.shown);
    return {};
}

// The nanoseconds are cut down to whole milliseconds: 1 s and 1,999,999 ns give 1001. Before 1970
// the seconds are negative while the nanoseconds still count upward, so -1 s and 500,000,000 ns
// give -500.
json milliseconds(const struct statx_timestamp& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1000 + time.tv_nsec / 1'000'000;
}

Result<json> file_info(const fs::path& path, bool follow_links) {
    struct statx info {};
    // Without the flag a link is described by its target, so isSymlink can be true only when links
    // are not followed.
    const int flags = follow_links ? 0 : AT_SYMLINK_NOFOLLOW;
    // statx is used because plain stat has no birth time. Asking for it is only a request: the
    // returned mask says whether the file system had one, and the page gets null otherwise.
    if (::statx(AT_FDCWD, path.c_str(), flags, STATX_BASIC_STATS | STATX_BTIME, &info) != 0)
        return errno_failure_on(errno, path.string());
    const mode_t mode = info.stx_mode;
    // `readonly` looks at the mode alone: 0444 is read-only, 0644 is not. Whether this process may
    // write is not asked.
    return json{{"isFile", S_ISREG(mode)},
                {"isDirectory", S_ISDIR(mode)},
                {"isSymlink", S_ISLNK(mode)},
                {"size", info.stx_size},
                {"mtime", milliseconds(info.stx_mtime)},
                {"atime", milliseconds(info.stx_atime)},
                {"birthtime", (info.stx_mask & STATX_BTIME) != 0 ? milliseconds(info.stx_btime) : json(nullptr)},
                {"readonly", (mode & 0222) == 0}};
}

// Links are followed, so one that points nowhere does not exist. ENOTDIR covers a path such as
// a.txt/b where a.txt is a file. Other errors, such as a folder that may not be searched, leave
// the answer open and are returned as failures.
Result<bool> path_exists(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) return true;
    if (errno == ENOENT || errno == ENOTDIR) return false;
    return errno_failure_on(errno, path.string());
}

}  // namespace

// Makes the tests of checked_path with no base directory and no grants, so a relative path is not
// allowed here.
bool file_scope_allows(const Shell& shell, const std::string& raw) {
    const fs::path path(raw);
    return raw.find('\0') == std::string::npos && path.is_absolute() && !climbs(path) &&
           shell.fs_scope().allows(path, {});
}

Plugin make_fs_plugin() {
    Plugin plugin;
    plugin.name = "fs";
    auto& commands = plugin.commands;
    commands["exists"] = in_background(
        [](const Shell& shell, const ipc::Request& request, const std::vector<Grant>& grants) -> Result<ipc::Reply> {
            KESTOVAR_TRY(path, path_argument(shell, request, grants, "exists"));
            KESTOVAR_TRY(exists, path_exists(path));
            return ipc::Reply::success(exists);
        });
    commands["mkdir"] = in_background([](const Shell& shell, const ipc::Request& request,
                                         const std::vector<Grant>& grants) -> Result<ipc::Reply> {
        KESTOVAR_TRY(path, path_argument(shell, request, grants, "mkdir"));
        const json options = options_of(request.args);
        const ipc::Arguments args("mkdir", options);
        KESTOVAR_TRY(mode, args.optional<unsigned>("mode"));
        // Only the parent's links are resolved. A link already at this path stays the entry, and
        // mkdirat finds the name taken.
        KESTOVAR_TRY(place, place_in_scope(shell.fs_scope(), grants, path, false));
        KESTOVAR_TRY(recursive, args.optional<bool>("recursive"));
        KESTOVAR_CHECK(make_folder(place, static_cast<mode_t>(mode.value_or(0777) & 07777), recursive.value_or(false)));
        return ipc::Reply::success(nullptr);
    });
    // One order is shared by create and both writes. With an order for each, a create sent before
    // a write to the same file could run after it and empty what was written.
    auto write_order =
        std::make_shared<OrderedByPath>([](std::function<void()> work) { run_in_background(std::move(work)); });
    commands["create"] = in_path_order(
        write_order,
        [](const Shell& shell, ipc::Request& request, const std::vector<Grant>& grants) -> Result<PlannedWrite> {
            // Creates or empties the file. No command reads or writes through an open file, so no
            // resource id is handed out: the answer is null.
            KESTOVAR_TRY(path, path_argument(shell, request, grants, "create"));
            return planned_write(shell, grants, path, WriteOptions{}, ipc::RequestBody{});
        });
    commands["read_file"] = in_background(
        [](const Shell& shell, const ipc::Request& request, const std::vector<Grant>& grants) -> Result<ipc::Reply> {
            KESTOVAR_TRY(path, path_argument(shell, request, grants, "read_file"));
            // Only the opening happens here: the reply carries the open file, not its bytes.
            KESTOVAR_TRY(file, open_for_page(path));
            return ipc::Reply::opened(std::move(file));
        });
    commands["read_text_file"] = in_background(
        [](const Shell& shell, const ipc::Request& request, const std::vector<Grant>& grants) -> Result<ipc::Reply> {
            // The bytes as they are; the page decodes them as UTF-8.
            KESTOVAR_TRY(path, path_argument(shell, request, grants, "read_text_file"));
            KESTOVAR_TRY(file, open_for_page(path));
            return ipc::Reply::opened(std::move(file));
        });
    commands["write_file"] =
        in_path_order(write_order, [](const Shell& shell, ipc::Request& request, const std::vector<Grant>& grants) {
            return write_from_body(shell, request, grants, "write_file");
        });
    // The text arrives as bytes, so this differs from write_file only in the command name its
    // errors give.
    commands["write_text_file"] =
        in_path_order(write_order, [](const Shell& shell, ipc::Request& request, const std::vector<Grant>& grants) {
            return write_from_body(shell, request, grants, "write_text_file");
        });
    commands["remove"] = in_background(
        [](const Shell& shell, const ipc::Request& request, const std::vector<Grant>& grants) -> Result<ipc::Reply> {
            KESTOVAR_TRY(path, path_argument(shell, request, grants, "remove"));
            // The last link is not followed, so removing a link takes away the link and not its
            // target.
            KESTOVAR_TRY(place, place_in_scope(shell.fs_scope(), grants, path, false));
            KESTOVAR_TRY(recursive, ipc::Arguments("remove", options_of(request.args)).optional<bool>("recursive"));
            KESTOVAR_CHECK(remove_entry(place, recursive.value_or(false)));
            return ipc::Reply::success(nullptr);
        });
    commands["rename"] = in_background(
        [](const Shell& shell, const ipc::Request& request, const std::vector<Grant>& grants) -> Result<ipc::Reply> {
            KESTOVAR_TRY(from, path_argument(shell, request, grants, "rename", "oldPath", "oldPathBaseDir"));
            KESTOVAR_TRY(to, path_argument(shell, request, grants, "rename", "newPath", "newPathBaseDir"));
            // Both paths have to pass the scope before either folder is opened, and each may lie
            // in a different scope folder.
            KESTOVAR_TRY(from_place, place_in_scope(shell.fs_scope(), grants, from, false));
            KESTOVAR_TRY(to_place, place_in_scope(shell.fs_scope(), grants, to, false));
            KESTOVAR_CHECK(rename_entry(std::move(from_place), std::move(to_place)));
            return ipc::Reply::success(nullptr);
        });
    commands["read_dir"] = in_background(
        [](const Shell& shell, const ipc::Request& request, const std::vector<Grant>& grants) -> Result<ipc::Reply> {
            KESTOVAR_TRY(path, path_argument(shell, request, grants, "read_dir"));
            // The callback borrows the shell and the path from this call, so it must not be kept
            // once list_folder has returned.
            const auto left_out = [&] {
                shell.log("warn", "read_dir left out a name that is not valid UTF-8 in " + path.string());
            };
            KESTOVAR_TRY(listing, list_folder(path, left_out));
            return ipc::Reply::folder_listing(std::move(listing));
        });
    commands["stat"] = in_background(
        [](const Shell& shell, const ipc::Request& request, const std::vector<Grant>& grants) -> Result<ipc::Reply> {
            KESTOVAR_TRY(path, path_argument(shell, request, grants, "stat"));
            KESTOVAR_TRY(info, file_info(path, true));
            return ipc::Reply::success(std::move(info));
        });
    commands["lstat"] = in_background(
        [](const Shell& shell, const ipc::Request& request, const std::vector<Grant>& grants) -> Result<ipc::Reply> {
            KESTOVAR_TRY(path, path_argument(shell, request, grants, "lstat"));
            // The links are left unfollowed only at the end of the path; those in its folders are
            // still followed by the system.
            KESTOVAR_TRY(info, file_info(path, false));
            return ipc::Reply::success(std::move(info));
        });
    return plugin;
}

}  // namespace kestovar::shell
