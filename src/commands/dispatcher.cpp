/*
 * Maps command names to handlers and runs each call on one of two queues of the host. The
 * constructor builds the table from factory functions, each of which returns a handler that owns
 * its settings and path check. dispatch looks the name up, packs handler, arguments and responder
 * into a task, and hands it to the ordered or the background runner, so the answer arrives through
 * the responder and not as a return value. A handler reads its arguments first and then works;
 * some failures reject the call, while others are sent as an ordinary answer that describes them.
 */
#include "dispatcher.h"

#include <build_settings.h>

#include <iostream>

#include "archive_copy.h"
#include "copy_folder.h"
#include "failure_answer.h"
#include "file_range.h"
#include "nested_archives.h"
#include "package_archive.h"
#include "text.h"
#include "zip_extract.h"

namespace kestovar::commands {
namespace {

namespace copy_utils = app::copy_utils;

using ipc::Arguments;
using ipc::PathCheck;
using ipc::Reply;

// Runs `body` with the command's arguments, or rejects with the first argument error in reading order.
template <typename Body>
CommandHandler with_arguments(std::string name, Body body) {
    // The name is kept in the handler because Arguments is given it on each call. Body returns a
    // Result, so an argument error that leaves it early arrives here as a failed reply and is
    // turned into Reply::failure.
    return [name = std::move(name), body = std::move(body)](const nlohmann::json& arguments) {
        Result<Reply> reply = body(Arguments(name, arguments, Arguments::Null::mistyped));
        return reply.ok() ? std::move(reply).value() : Reply::failure(std::move(reply).error());
    };
}

// The launcher and the path check are moved into the handler, which must own them because it runs
// long after this function has returned.
CommandHandler open_something_command(std::string launcher, PathCheck path_allowed) {
    return with_arguments("open_something",
                          [launcher = std::move(launcher),
                           path_allowed = std::move(path_allowed)](const Arguments& arguments) -> Result<Reply> {
                              KESTOVAR_TRY(path, arguments.path("path", path_allowed));
                              // The outcome of the launch is the value of the answer, so the call
                              // itself succeeds whatever open_something reports.
                              return Reply::success(open_something(launcher, path));
                          });
}

// Takes no arguments and ignores what was passed, so it does without with_arguments.
CommandHandler game_versions_command(std::string url, std::chrono::milliseconds timeout) {
    return [url = std::move(url), timeout](const nlohmann::json&) {
        auto versions = get_bedrock_windows_versions(url, timeout);
        // A failed fetch rejects the call with the error text, unlike the file commands that
        // answer with a failure value.
        if (!versions.ok()) return Reply::failure(std::move(versions).error());
        return Reply::success(std::move(versions).value());
    };
}

// True once written, else why not. A file that cannot be opened or created is told on standard output, a failure
// after that on standard error.
nlohmann::json package_folder(const zip_utils::PackageRequest& request, const std::filesystem::path& runs_folder) {
    // Opening is a step of its own so that a failure to create the output is told apart from one
    // while writing. The opened output is then moved into write_package.
    auto output = zip_utils::open_package_output(request.archive, runs_folder);
    if (!output.ok()) {
        std::cout << output.error() << std::endl;
        return failure_answer(output.failure());
    }
    const auto written = zip_utils::write_package(request, std::move(output).value());
    if (!written.ok()) {
        std::cerr << "Error writing zip file " << request.archive.string() << ": " << written.error() << std::endl;
        return failure_answer(written.failure());
    }
    // Becomes a JSON true. Both failures above are returned as JSON values as well, so the caller
    // wraps each outcome in a successful reply.
    return true;
}

// Both the folder and the archive path must pass the check before anything is opened. With both
// refused, the error names "path", because it is read first.
CommandHandler package_pack_command(PathCheck path_allowed, std::filesystem::path runs_folder) {
    return with_arguments(
        "package_pack",
        [path_allowed = std::move(path_allowed),
         runs_folder = std::move(runs_folder)](const Arguments& arguments) -> Result<Reply> {
            KESTOVAR_TRY(folder, arguments.path("path", path_allowed));
            KESTOVAR_TRY(archive, arguments.path("finalFilePath", path_allowed));
            KESTOVAR_TRY(excluded_folders, arguments.optional<std::vector<std::string>>("excludedFolders"));
            KESTOVAR_TRY(excluded_files, arguments.optional<std::vector<std::string>>("excludedFiles"));
            // The strings are moved into the request, so folder and archive must not be used after
            // this point.
            const zip_utils::PackageRequest request{.folder = std::move(folder),
                                                    .archive = std::move(archive),
                                                    .excluded_folders = std::move(excluded_folders),
                                                    .excluded_files = std::move(excluded_files)};
            return Reply::success(package_folder(request, runs_folder));
        });
}

// Has three outcomes: true for a finished copy, a failure value for an error during it, and a
// failure value for a missing source.
CommandHandler copy_folder_command(PathCheck path_allowed) {
    return with_arguments(
        "copy_folder_command", [path_allowed = std::move(path_allowed)](const Arguments& arguments) -> Result<Reply> {
            KESTOVAR_TRY(source, arguments.path("sourcePath", path_allowed));
            KESTOVAR_TRY(target, arguments.path("targetPath", path_allowed));
            KESTOVAR_TRY(path_to_replace, arguments.optional<std::string>("pathToReplace"));
            KESTOVAR_TRY(bp_folder_name, arguments.optional<std::string>("bpFolderName"));
            KESTOVAR_TRY(rp_folder_name, arguments.optional<std::string>("rpFolderName"));
            KESTOVAR_TRY(left_out_folders, arguments.optional<std::vector<std::string>>("leftOutFolders"));
            // An absent leftOutFolders means that no folder is left out, while the other optional
            // arguments are passed on as none.
            const auto copied = copy_utils::copy_folder(source, target, path_to_replace, bp_folder_name, rp_folder_name,
                                                        left_out_folders.value_or(std::vector<std::string>{}));
            if (!copied.ok()) {
                std::cerr << "Error copying folder: " << copied.error() << std::endl;
                return Reply::success(failure_answer(copied.failure()));
            }
            // copy_folder succeeds with false when there was no source folder. That is turned into
            // an ENOENT failure here, so the page sees one form for all failures, and nothing is
            // logged for it.
            if (!copied.value()) return Reply::success(failure_answer(errno_failure(ENOENT, "no source folder")));
            return Reply::success(true);
        });
}

// Extracts the archive, reporting single entries on standard error as they go. A refused archive or a stopped
// extraction is told there too; an archive that cannot be opened only by the answer.
Result<void> extract_archive(const std::filesystem::path& file_path, const std::filesystem::path& target,
                             const zip_utils::ExtractOptions& options,
                             std::vector<zip_utils::LeftOutEntry>* left_out = nullptr) {
    // Returns at once when the archive cannot be opened, which is why that failure does not reach
    // the log line below.
    KESTOVAR_TRY(archive, zip_utils::open_archive(file_path));
    // left_out may be null, for callers that do not want the list.
    auto extracted = zip_utils::extract_archive(std::move(archive), target, options, std::cerr, left_out);
    if (!extracted.ok()) std::cerr << extracted.error() << '\n';
    return extracted;
}

// Gives true or a description of the failure; the test for success must come first, as failure()
// belongs to a failed result.
nlohmann::json answer_of(const Result<void>& done) {
    return done.ok() ? nlohmann::json(true) : failure_answer(done.failure());
}

// Serves both extraction commands. The addon flag is fixed when the table is built and adds
// relocation with two more optional folder names.
CommandHandler decompress_command(std::string name, bool addon, PathCheck path_allowed) {
    return with_arguments(
        name, [addon, path_allowed = std::move(path_allowed)](const Arguments& arguments) -> Result<Reply> {
            KESTOVAR_TRY(file_path, arguments.path("filePath", path_allowed));
            KESTOVAR_TRY(target, arguments.path("fileTargetPath", path_allowed));
            // The one flag that must be given: the caller has to say whether the archive is to be
            // deleted, and no default is assumed.
            KESTOVAR_TRY(delete_file, arguments.required<bool>("deleteFile"));
            KESTOVAR_TRY(path_to_replace, arguments.optional<std::string>("pathToReplace"));
            KESTOVAR_TRY(entries_below, arguments.optional<std::string>("entriesBelow"));
            KESTOVAR_TRY(left_out_names, arguments.optional<std::vector<std::string>>("leftOut"));
            KESTOVAR_TRY(left_out_folders, arguments.optional<std::vector<std::string>>("leftOutFolders"));
            zip_utils::ExtractOptions options;
            options.delete_file = delete_file;
            options.path_to_replace = std::move(path_to_replace);
            options.entries_below = std::move(entries_below);
            // Absent lists become empty ones, so nothing is left out by name or by folder.
            options.left_out = std::move(left_out_names).value_or(std::vector<std::string>{});
            options.left_out_folders = std::move(left_out_folders).value_or(std::vector<std::string>{});
            // The plain command does not read these two names, so a mistyped one cannot reject it.
            if (addon) {
                KESTOVAR_TRY(bp_folder_name, arguments.optional<std::string>("bpFolderName"));
                KESTOVAR_TRY(rp_folder_name, arguments.optional<std::string>("rpFolderName"));
                options.relocate = true;
                options.bp_folder_name = std::move(bp_folder_name);
                options.rp_folder_name = std::move(rp_folder_name);
            }
            // The last argument is read before any extraction starts, so a mistyped argument
            // cannot leave a half-filled target folder.
            KESTOVAR_TRY(report_left_out, arguments.optional<bool>("reportLeftOut"));
            // The import asks which entries were passed over, to tell the user; other callers take the bool.
            if (!report_left_out.value_or(false))
                return Reply::success(answer_of(extract_archive(file_path, target, options)));
            // Filled during the call below through a pointer and read after it, even when the
            // extraction failed.
            std::vector<zip_utils::LeftOutEntry> left_out;
            const auto extracted = extract_archive(file_path, target, options, &left_out);
            auto entries = nlohmann::json::array();
            for (const auto& entry : left_out)
                entries.push_back({{"name", entry.name}, {"reason", zip_utils::reason_key(entry.reason)}});
            // This form is an object on success and failure alike. A clean run answers extracted
            // true, an empty leftOut and a null failure; a failed one has extracted false and the
            // description under failure.
            return Reply::success({{"extracted", extracted.ok()},
                                   {"leftOut", std::move(entries)},
                                   {"failure", extracted.ok() ? nullptr : failure_answer(extracted.failure())}});
        });
}

// Answers with raw bytes instead of JSON. A failed read rejects the call, since a binary answer
// has no room for an error description.
CommandHandler read_file_range_command(PathCheck path_allowed) {
    return with_arguments("read_file_range",
                          [path_allowed = std::move(path_allowed)](const Arguments& arguments) -> Result<Reply> {
                              KESTOVAR_TRY(path, arguments.path("path", path_allowed));
                              // Offset and length are read as unsigned 64-bit numbers, so
                              // positions beyond 4 GiB can be named.
                              KESTOVAR_TRY(offset, arguments.required<std::uint64_t>("offset"));
                              KESTOVAR_TRY(length, arguments.required<std::uint64_t>("length"));
                              auto bytes = read_file_range(path, offset, length);
                              if (!bytes.ok()) return Reply::failure(std::move(bytes).error());
                              return Reply::binary(std::move(bytes).value());
                          });
}

// The page learns just whether the copy was made; the reason for a failure goes to standard error.
CommandHandler keep_archive_copy_command(PathCheck path_allowed) {
    return with_arguments(
        "keep_archive_copy", [path_allowed = std::move(path_allowed)](const Arguments& arguments) -> Result<Reply> {
            KESTOVAR_TRY(from, arguments.path("filePath", path_allowed));
            KESTOVAR_TRY(to, arguments.path("targetPath", path_allowed));
            const auto copied = zip_utils::copy_archive(from, to);
            if (!copied.ok()) std::cerr << "Error keeping a copy of " << from << ": " << copied.error() << std::endl;
            return Reply::success(copied.ok());
        });
}

// Answers null once the archive is written, or the refusal: {"entry", "reason"}.
CommandHandler unpack_nested_archives_command(PathCheck path_allowed) {
    return with_arguments(
        "unpack_nested_archives",
        [path_allowed = std::move(path_allowed)](const Arguments& arguments) -> Result<Reply> {
            KESTOVAR_TRY(from, arguments.path("filePath", path_allowed));
            KESTOVAR_TRY(to, arguments.path("targetPath", path_allowed));
            auto unpacked = zip_utils::unpack_nested_archives(from, to);
            // An error and a refusal are different outcomes. An error rejects the call, while a
            // refusal is a successful answer that names the entry and the reason.
            if (!unpacked.ok()) {
                std::cerr << "Error unpacking the archives inside " << from << ": " << unpacked.error() << std::endl;
                return Reply::failure(std::move(unpacked).error());
            }
            const auto& refusal = unpacked.value();
            if (!refusal) return Reply::success(nullptr);
            return Reply::success(nlohmann::json{{"entry", refusal->entry}, {"reason", refusal->reason}});
        });
}

}  // namespace

// The host is moved into host_ before the body runs, so everything below must read from host_; the
// parameter has been emptied.
CommandDispatcher::CommandDispatcher(CommandHost host, CommandSettings settings) : host_(std::move(host)) {
    // An empty setting selects the address fixed at build time.
    std::string url = settings.game_versions_url.empty() ? std::string(kestovar::build_settings::game_versions_url)
                                                         : settings.game_versions_url;
    // These copies are captured by the handlers below, so the handlers do not refer back to this
    // dispatcher.
    const auto session_uuid = host_.session_uuid;
    const auto bring_to_front = host_.bring_to_front;
    const auto machine_queries = settings.machine_queries;
    const PathCheck& path_allowed = host_.path_allowed;
    // Each entry pairs a name with its queue and handler. Commands marked in_order go to the
    // host's ordered runner, so that a copy or extraction can be followed by a command that
    // depends on it; the others may overlap. Names must be unique, because find returns the first
    // match.
    commands_ = {
        {"open_something", Execution::background, open_something_command(settings.launcher, path_allowed)},
        {"get_bedrock_windows_versions", Execution::background,
         game_versions_command(std::move(url), settings.game_versions_timeout)},
        {"package_pack", Execution::background, package_pack_command(path_allowed, settings.package_runs_folder)},
        {"get_session_uuid", Execution::background,
         [session_uuid](const nlohmann::json&) { return Reply::success(session_uuid().value_or("")); }},
        // Its window work is handed to the main loop; it waits its turn so that it follows an extraction called before
        // it.
        {"bring_to_front", Execution::in_order,
         [bring_to_front](const nlohmann::json&) {
             // Answers null once the request has been passed to the host.
             bring_to_front();
             return Reply::success(nullptr);
         }},
        {"copy_folder_command", Execution::in_order, copy_folder_command(path_allowed)},
        {"decompress_zip_file", Execution::in_order, decompress_command("decompress_zip_file", false, path_allowed)},
        {"decompress_addon_zip_file", Execution::in_order,
         decompress_command("decompress_addon_zip_file", true, path_allowed)},
        {"read_file_range", Execution::background, read_file_range_command(path_allowed)},
        {"keep_archive_copy", Execution::in_order, keep_archive_copy_command(path_allowed)},
        {"unpack_nested_archives", Execution::in_order, unpack_nested_archives_command(path_allowed)},
        {"get_device_unique_id", Execution::background,
         [machine_queries](const nlohmann::json&) {
             // The query set is built anew for each call, and the progress lines of the search go
             // to standard output.
             return Reply::success(get_device_unique_id(machine_queries(), std::cout));
         }},
    };
}

// Names are compared exactly, with case. The pointer leads into commands_, so it stays valid while
// that table is unchanged; null means an unknown name.
const Command* CommandDispatcher::find(std::string_view name) const {
    for (const auto& command : commands_) {
        if (command.name == name) return &command;
    }
    return nullptr;
}

// True means that the command was handed to a runner, not that it succeeded. For an unknown name
// the result is false and respond is not called, so the caller has to answer.
bool CommandDispatcher::dispatch(std::string_view name, nlohmann::json arguments, ipc::Responder respond) const {
    const Command* command = find(name);
    if (command == nullptr) return false;
    // The task owns the handler copy, the arguments and the responder, because it may run after
    // this call has returned.
    auto task = [handler = command->handler, arguments = std::move(arguments), respond = std::move(respond)]() {
        // The handler is passed as a callable instead of being called first, so reply_or_rejection
        // encloses its whole run and respond gets what that returns.
        respond(ipc::reply_or_rejection([&] { return handler(arguments); }));
    };
    // The choice of queue comes from the table, so a command's ordering is changed there and not
    // here.
    if (command->execution == Execution::in_order)
        host_.run_in_order(std::move(task));
    else
        host_.run_in_background(std::move(task));
    return true;
}

}  // namespace kestovar::commands
