/*
 * Asks update endpoints for a newer version, downloads its package, verifies the signature and
 * puts the package in place of the installed file. UpdaterPlugin::check stores what
 * check_for_update found and gives out an id; download_and_install takes that id, runs
 * download_verified and then install_file. Both kinds of request go through http_get, which
 * gathers a check's answer in memory and writes a download to a temporary file. That file belongs
 * to a PackageFile, so a failed step removes it.
 */
#include "updater.h"

#include "file_io.h"
#include "http_client.h"
#include "minisign.h"
#include "progress_pacer.h"
#include "version.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kestovar::updater {

namespace {

constexpr std::uint64_t max_package_bytes = 1ull << 30;
constexpr std::string_view insecure_key = "dangerousInsecureTransportProtocol";
constexpr std::string_view insecure_alias = "dangerous-insecure-transport-protocol";

// What receive and http_get share during one request. receive notes here why it stopped, since its
// bool cannot carry a reason, and http_get turns that into a Failure.
struct Transfer {
    std::string body;  // a check's answer
    int file = -1;     // where a download goes
    std::uint64_t received = 0;
    int write_error = 0;
    const DownloadListener* listener = nullptr;
    std::optional<ProgressPacer> pacer;
    bool started = false;
    bool too_large = false;
};

bool listening(const Transfer& transfer) { return transfer.listener && *transfer.listener; }

void announce_start(Transfer& transfer, std::optional<std::uint64_t> content_length) {
    if (transfer.started || !listening(transfer)) return;
    transfer.started = true;
    (*transfer.listener)({DownloadEvent::Kind::started, content_length, 0});
}

void announce_progress(Transfer& transfer, std::optional<std::uint64_t> bytes) {
    if (bytes && listening(transfer)) (*transfer.listener)({DownloadEvent::Kind::progress, std::nullopt, *bytes});
}

bool receive(Transfer& transfer, std::string_view piece, const http::TransferState& state) {
    const std::size_t length = piece.size();
    // Tested before the piece is stored, whatever length the server announced. With 1073741000
    // bytes received, a piece of 1000 is refused, as 824 are left; a total of exactly 1 GiB
    // passes.
    if (transfer.received + length > max_package_bytes) {
        transfer.too_large = true;
        return false;
    }
    if (transfer.file < 0) {
        transfer.body.append(piece);
    } else if (const auto written = helpers::write_all(transfer.file, piece.data(), length); !written.ok()) {
        transfer.write_error = written.code().value();
        return false;
    }
    transfer.received += length;
    announce_start(transfer, state.content_length());
    if (transfer.pacer) announce_progress(transfer, transfer.pacer->add(length, ProgressPacer::Clock::now()));
    return true;
}

struct Response {
    long status = 0;
    std::string body;
};

// The failure of the system call that just set errno: `what` and the errno's text.
Failure update_errno_failure(const std::string& what) {
    // Taken first, because building the message may change errno.
    const int error = errno;
    return errno_failure(error, what + std::strerror(error));
}

std::string seconds_text(std::chrono::milliseconds duration) {
    return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(duration).count()) + " s";
}

// One GET with time-outs: for a check, the whole request; for a download (into `file`), a lowest speed and an
// overall deadline. A download's body goes to the file, a check's into the response.
Result<Response> http_get(const std::string& url, const Timeouts& timeouts, bool allow_insecure,
                          const DownloadListener* listener, int file = -1) {
    Transfer transfer;
    transfer.listener = listener;
    transfer.file = file;
    if (file >= 0) transfer.pacer.emplace(timeouts.progress_interval);
    http::Request request{.url = url,
                          .protocols = allow_insecure ? "https,http" : "https",
                          .max_redirects = 5,
                          .user_agent = "kestovar-updater",
                          .connect_timeout = timeouts.connect};
    // curl takes whole seconds and reads 0 as no limit, so a stall time of 500 ms becomes 1 s
    // instead of switching the watch off. The byte rate below has the same lower bound.
    const long stall_seconds = std::max(1L, static_cast<long>(timeouts.stall.count() / 1000));
    if (file >= 0) {
        request.low_speed_bytes_per_second = std::max(1L, timeouts.min_bytes_per_second);
        request.low_speed_seconds = stall_seconds;
        request.timeout = timeouts.download;
    } else {
        request.timeout = timeouts.check;
    }
    request.on_body = [&transfer](std::string_view piece, const http::TransferState& state) {
        return receive(transfer, piece, state);
    };
    const auto began = std::chrono::steady_clock::now();
    const http::Outcome outcome = http::perform(request);
    const auto took = std::chrono::steady_clock::now() - began;
    if (!outcome.started) return Failure{*outcome.failure, UpdateError::request_failed};
    // The reasons noted by receive come ahead of the outcome's own failure; otherwise a full disk
    // or an oversized package could be reported as a broken request.
    if (transfer.too_large) return Failure{"the update package is larger than 1 GiB", UpdateError::too_large};
    if (transfer.write_error != 0)
        return errno_failure(transfer.write_error,
                             std::string("cannot write the update: ") + std::strerror(transfer.write_error));
    // The deadline and a stall both arrive as `timed_out`, so the measured time tells them apart.
    // With the default deadline of 1800000 ms, a download cut off after 1799950 ms counts as past
    // it, one cut off after 45000 ms as stalled.
    if (outcome.timed_out && file >= 0) {
        // curl's clock for the deadline may end a little before ours.
        if (took + std::chrono::milliseconds(100) >= timeouts.download)
            return Failure{
                "the update download did not finish within " + seconds_text(timeouts.download) + " (" + url + ")",
                UpdateError::timed_out};
        return Failure{"the update server stopped answering (" + url + "): under " +
                           std::to_string(timeouts.min_bytes_per_second) + " bytes a second for " +
                           std::to_string(stall_seconds) + " s",
                       UpdateError::timed_out};
    }
    if (outcome.timed_out) return Failure{"the update server stopped answering (" + url + ")", UpdateError::timed_out};
    if (outcome.failure)
        return Failure{std::string("the request to ") + url + " failed: " + *outcome.failure,
                       UpdateError::request_failed};
    // Makes up for an answer without a body, for which receive did not run; once the start has
    // been announced it does nothing.
    announce_start(transfer, outcome.content_length);
    if (transfer.pacer) announce_progress(transfer, transfer.pacer->rest());
    // The status is passed on unjudged: read_answer accepts 200 and 204, download_verified just
    // 200.
    return Response{outcome.status, std::move(transfer.body)};
}

// Goes on behind the inserted text, so a value that contains `from` is not replaced again. `from`
// must not be empty, or the search would match without end.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

std::string filled_endpoint(const UpdaterConfig& config, std::string endpoint) {
    replace_all(endpoint, "{{target}}", config.target);
    replace_all(endpoint, "{{current_version}}", config.current_version);
    replace_all(endpoint, "{{arch}}", config.arch);
    return endpoint;
}

// The versions are compared before the optional fields are read, so an answer with nothing newer
// gives no update even if its notes are malformed.
Result<std::optional<Update>> read_answer(const UpdaterConfig& config, const Response& response) {
    if (response.status == 204) return std::nullopt;
    if (response.status != 200)
        return Failure{"the update server answered HTTP " + std::to_string(response.status),
                       UpdateError::server_status};
    const auto answer = nlohmann::json::parse(response.body, nullptr, false);
    if (answer.is_discarded() || !answer.is_object())
        return Failure{"the update server's answer is not a JSON object", UpdateError::bad_answer};
    for (const char* key : {"version", "url", "signature"}) {
        if (!answer.contains(key) || !answer[key].is_string()) {
            return Failure{std::string("the update server's answer has no text `") + key + "`",
                           UpdateError::bad_answer};
        }
    }
    const auto offered = parse_version(answer["version"].get<std::string>());
    const auto current = parse_version(config.current_version);
    if (!offered)
        return Failure{"the update server offers an invalid version \"" + answer["version"].get<std::string>() + "\"",
                       UpdateError::bad_version};
    if (!current)
        return Failure{"the running version \"" + config.current_version + "\" is not a version",
                       UpdateError::bad_version};
    // Running 1.4.0, an offer of 1.4.0 or 1.3.9 ends here and 1.4.1 goes on.
    if (compare(*offered, *current) <= 0) return std::nullopt;
    Update update;
    update.version = answer["version"].get<std::string>();
    if (update.version.front() == 'v') update.version.erase(0, 1);
    update.current_version = config.current_version;
    for (auto [key, member] : {std::pair{"pub_date", &update.date}, std::pair{"notes", &update.body}}) {
        const auto value = answer.find(key);
        if (value == answer.end() || value->is_null()) continue;  // optional: null is as good as absent
        if (!value->is_string())
            return Failure{std::string("the update server's `") + key + "` is not a text", UpdateError::bad_answer};
        *member = value->get<std::string>();
    }
    update.url = answer["url"].get<std::string>();
    update.signature = answer["signature"].get<std::string>();
    return std::optional<Update>(std::move(update));
}

// Checks the signature against the file's bytes as they lie on disk.
Result<void> verify_file(int fd, std::string_view signature_file, const PublicKey& key) {
    struct stat info {};
    if (fstat(fd, &info) != 0) return update_errno_failure("cannot read the downloaded update: ");
    const auto size = static_cast<std::size_t>(info.st_size);
    // mmap refuses a length of zero, so an empty file is checked as empty data and still has to
    // match the signature.
    if (size == 0) return verify_signature({}, signature_file, key);
    // The signature check needs the data as one block; mapping provides it without a heap copy of
    // up to 1 GiB. It starts at offset 0, wherever the writes left the descriptor's position.
    void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapped == MAP_FAILED) return update_errno_failure("cannot read the downloaded update: ");
    auto verified = verify_signature(std::string_view(static_cast<const char*>(mapped), size), signature_file, key);
    munmap(mapped, size);
    return verified;
}

}  // namespace

// An empty endpoint list is accepted and makes check_for_update return without a request. The key
// is merely tested for being a text; download_verified parses it, so a malformed one shows up
// there.
Result<UpdaterConfig> config_from_plugin_entry(const nlohmann::json& entry, std::string current_version) {
    if (!entry.is_object()) return Failure{"the updater configuration is not an object", UpdateError::bad_config};
    UpdaterConfig config;
    config.current_version = std::move(current_version);
    const auto endpoints = entry.find("endpoints");
    if (endpoints == entry.end() || !endpoints->is_array()) {
        return Failure{"the updater configuration has no endpoints", UpdateError::bad_config};
    }
    for (const auto& endpoint : *endpoints) {
        if (!endpoint.is_string()) return Failure{"an updater endpoint is not a text", UpdateError::bad_config};
        config.endpoints.push_back(endpoint.get<std::string>());
    }
    const auto pubkey = entry.find("pubkey");
    if (pubkey == entry.end() || !pubkey->is_string())
        return Failure{"the updater configuration has no pubkey", UpdateError::bad_config};
    config.pubkey = pubkey->get<std::string>();
    // The alias is read second and wins when both are present: true under the first name and false
    // under the alias gives false. Values that are not booleans are passed over.
    for (auto key : {insecure_key, insecure_alias}) {
        const auto flag = entry.find(key);
        if (flag != entry.end() && flag->is_boolean()) config.allow_insecure_transport = flag->get<bool>();
    }
    for (const auto& endpoint : config.endpoints) {
        if (endpoint.rfind("https://", 0) != 0 && !config.allow_insecure_transport) {
            return Failure{"the updater endpoint " + endpoint + " does not use https", UpdateError::bad_config};
        }
    }
    return config;
}

nlohmann::json plugin_entry_for_build(const std::string& product_service_url, const std::string& pubkey) {
    const auto endpoints =
        product_service_url.empty()
            ? nlohmann::json::array()
            : nlohmann::json::array({product_service_url + "/update/{{target}}/{{current_version}}/{{arch}}"});
    return {{"endpoints", endpoints},
            {"pubkey", pubkey},
            {"windows", {{"installMode", "passive"}}},
            {"createUpdaterArtifacts", "v1Compatible"}};
}

Result<std::optional<Update>> check_for_update(const UpdaterConfig& config) {
    if (config.endpoints.empty()) return std::nullopt;  // updates are off in this build
    Failure last{"no update endpoint answered", UpdateError::request_failed};
    for (const auto& endpoint : config.endpoints) {
        const std::string url = filled_endpoint(config, endpoint);
        const auto response = http_get(url, config.timeouts, config.allow_insecure_transport, nullptr);
        if (!response.ok()) {
            last = response.failure();
            continue;  // the next endpoint may answer
        }
        // An answer of whatever status ends the search: a 500 from the first endpoint comes back
        // as server_status, and the second is not asked.
        return read_answer(config, response.value());
    }
    return last;
}

// The old path is emptied by hand because a move may leave text in it, and the old object's
// destructor would then delete the file the new one owns.
PackageFile::PackageFile(PackageFile&& other) noexcept : path_(std::move(other.path_)), file_(std::move(other.file_)) {
    other.path_.clear();
}

PackageFile::~PackageFile() {
    file_.reset();
    if (!path_.empty()) unlink(path_.c_str());
}

// The key is parsed first, so a bad one costs no download. After the transfer come the status, the
// finished event, the flush and the signature check, in that order.
Result<PackageFile> download_verified(const UpdaterConfig& config, const Update& update,
                                      const DownloadListener& listener, const std::filesystem::path& target) {
    const auto key = parse_public_key(config.pubkey);
    if (!key.ok()) return key.failure();
    // In the target's own folder, because rename cannot cross file systems. For a target named app
    // the name is like .app.update-a1B2c3; mkostemp writes the last six characters into this
    // string.
    std::string temporary = (target.parent_path() / ("." + target.filename().string() + ".update-XXXXXX")).string();
    // Close-on-exec: a relaunch or a desktop opener started meanwhile must not inherit it.
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return update_errno_failure("cannot write the update beside " + target.string() + ": ");
    // Owns the descriptor and the file from here on, so the returns below need no cleanup.
    PackageFile package(temporary, fd);
    const auto response = http_get(update.url, config.timeouts, config.allow_insecure_transport, &listener, fd);
    if (!response.ok()) return response.failure();
    const long status = response.value().status;
    if (status != 200)
        return Failure{"the update download answered HTTP " + std::to_string(status), UpdateError::server_status};
    // Tells that the bytes have arrived, not that they verified: the signature check comes later,
    // and its failure reaches the caller through the Result.
    if (listener) listener({DownloadEvent::Kind::finished, std::nullopt, 0});
    // Flushed before the rename in install_file; otherwise a power cut could leave the target's
    // name on incomplete data.
    if (fsync(fd) != 0) return update_errno_failure("cannot finish writing the update: ");
    KESTOVAR_CHECK(verify_file(fd, update.signature, key.value()));
    return package;
}

Result<void> install_file(const std::filesystem::path& target, PackageFile& package) {
    struct stat current {};
    // mkostemp creates the file with mode 0600, which could not be run. The mask drops the file
    // type, so 0100755 becomes 0755. Set before the rename, so the target does not appear without
    // its permissions.
    const mode_t mode = stat(target.c_str(), &current) == 0 ? (current.st_mode & 07777) : 0755;
    if (fchmod(package.fd(), mode) != 0) return update_errno_failure("cannot finish writing the update: ");
    if (rename(package.path().c_str(), target.c_str()) != 0) {
        return update_errno_failure("cannot replace " + target.string() + ": ");
    }
    package.installed();
    // Writes the changed folder entry to disk so that the rename outlasts a crash. Errors here are
    // not reported, since the target has already been replaced.
    const int folder_fd = open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_fd >= 0) {
        fsync(folder_fd);
        close(folder_fd);
    }
    return {};
}

std::filesystem::path running_application_file() {
    std::error_code error;
    // Empty when the link cannot be read. Once the running file has been replaced, Linux adds "
    // (deleted)" to this link, so the path has to be taken before an installation.
    return std::filesystem::read_symlink("/proc/self/exe", error);
}

UpdaterPlugin::UpdaterPlugin(UpdaterConfig config, std::filesystem::path install_target)
    : config_(std::move(config)), install_target_(std::move(install_target)) {}

Result<nlohmann::json> UpdaterPlugin::check(const nlohmann::json&) {
    const auto checked = check_for_update(config_);
    if (!checked.ok()) return checked.failure();
    const auto& update = checked.value();
    if (!update) return nlohmann::json(nullptr);
    // Taken after the request, so a slow server does not hold up a download_and_install that looks
    // up its id.
    std::lock_guard lock(mutex_);
    checked_.push_back(*update);
    // The size after the push is the id: the first update gets 1, the second 2. Entries are not
    // removed, so an id stays good.
    return nlohmann::json{{"rid", checked_.size()},
                          {"version", update->version},
                          {"currentVersion", update->current_version},
                          {"date", update->date},
                          {"body", update->body}};
}

Result<void> UpdaterPlugin::download_and_install(const nlohmann::json& args,
                                                 const std::function<void(const nlohmann::json&)>& on_event) {
    // A copy, because the lock is released before the download and a push_back in check may move
    // the entries meanwhile.
    Update update;
    {
        std::lock_guard lock(mutex_);
        const auto rid = args.is_object() ? args.find("rid") : args.end();
        // Zero is refused because the index is rid - 1; with two checked updates, 1 and 2 pass and
        // 3 fails. If `args` is not an object, `rid` equals args.end() and the first test catches
        // it.
        if (rid == args.end() || !rid->is_number_unsigned() || rid->get<std::size_t>() == 0 ||
            rid->get<std::size_t>() > checked_.size()) {
            return Failure{"invalid args `rid` for command `download_and_install`: no checked update has this id",
                           UpdateError::unknown_update};
        }
        update = checked_[rid->get<std::size_t>() - 1];
    }
    const DownloadListener listener = [&on_event](const DownloadEvent& event) {
        switch (event.kind) {
            case DownloadEvent::Kind::started:
                on_event(
                    {{"event", "Started"},
                     {"data",
                      {{"contentLength", event.content_length ? nlohmann::json(*event.content_length) : nullptr}}}});
                break;
            case DownloadEvent::Kind::progress:
                on_event({{"event", "Progress"}, {"data", {{"chunkLength", event.chunk_length}}}});
                break;
            case DownloadEvent::Kind::finished:
                on_event({{"event", "Finished"}});
                break;
        }
    };
    // config_ and install_target_ are read without the lock, as nothing changes them after
    // construction.
    auto package = download_verified(config_, update, listener, install_target_);
    if (!package.ok()) return std::move(package).failure();
    return install_file(install_target_, package.value());
}

}  // namespace kestovar::updater
