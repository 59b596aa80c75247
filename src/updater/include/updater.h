#pragma once

#include "file_io.h"
#include "result.h"
#include "update_error.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kestovar::updater {

struct Timeouts {
    std::chrono::milliseconds connect{10'000};
    std::chrono::milliseconds check{30'000};  // the whole update check
    // A download slower than `min_bytes_per_second` for `stall` fails, and so does one not done by `download`.
    std::chrono::milliseconds stall{30'000};
    long min_bytes_per_second = 1024;
    std::chrono::milliseconds download{30 * 60'000};
    // Progress goes to the listener at most once per this, whatever the download's speed.
    std::chrono::milliseconds progress_interval{250};
};

struct UpdaterConfig {
    std::vector<std::string> endpoints;  // with {{target}}, {{current_version}} and {{arch}}
    std::string pubkey;                  // Base64 text of the minisign public-key file
    std::string current_version;
    std::string target = "linux";
    std::string arch = "x86_64";
    bool allow_insecure_transport = false;  // plain http; only for a service on this machine in tests
    Timeouts timeouts;
};

// Reads the "updater" entry of the plugin configuration: `endpoints`, `pubkey` and
// "dangerousInsecureTransportProtocol" (or its kebab-case alias).
Result<UpdaterConfig> config_from_plugin_entry(const nlohmann::json& entry, std::string current_version);

// The "updater" entry this build carries: the product service's update endpoint (none without an address)
// and the build's public key.
nlohmann::json plugin_entry_for_build(const std::string& product_service_url, const std::string& pubkey);

struct Update {
    std::string version;
    std::string current_version;
    std::string date;
    std::string body;
    std::string url;
    std::string signature;  // Base64 text of the minisign signature file
};

// Asks the endpoints in turn; nothing when the service answers 204 or offers a version that is not newer,
// and nothing without a request when there is no endpoint (a build without a product service).
Result<std::optional<Update>> check_for_update(const UpdaterConfig& config);

struct DownloadEvent {
    enum class Kind { started, progress, finished };
    Kind kind;
    std::optional<std::uint64_t> content_length;  // for started
    std::uint64_t chunk_length = 0;               // for progress
};
using DownloadListener = std::function<void(const DownloadEvent&)>;

// A downloaded package in a file of its own, removed when this goes unless it was installed.
class PackageFile {
public:
    PackageFile(std::filesystem::path path, int fd) : path_(std::move(path)), file_(fd) {}
    PackageFile(PackageFile&& other) noexcept;
    PackageFile& operator=(PackageFile&&) = delete;
    ~PackageFile();

    const std::filesystem::path& path() const { return path_; }
    int fd() const { return file_.get(); }
    void installed() { path_.clear(); }

private:
    std::filesystem::path path_;
    helpers::FileDescriptor file_;
};

// Downloads the package into a new file in `folder` (beside the file it will replace) and verifies its
// signature with the configured key on that file; the file only when it verifies.
Result<PackageFile> download_verified(const UpdaterConfig& config, const Update& update,
                                      const DownloadListener& listener, const std::filesystem::path& folder);

// Renames the verified package over `target`, with the permissions `target` has.
Result<void> install_file(const std::filesystem::path& target, PackageFile& package);

// The application file this process runs from.
std::filesystem::path running_application_file();

// The page-facing updater: "plugin:updater|check" and "plugin:updater|download_and_install".
class UpdaterPlugin {
public:
    UpdaterPlugin(UpdaterConfig config, std::filesystem::path install_target);

    // {}: null, or {rid, version, currentVersion, date, body}.
    Result<nlohmann::json> check(const nlohmann::json& args);
    // {rid, onEvent}: downloads, verifies and installs the update the check gave, sending its events as
    // {event: "Started", data: {contentLength}}, {event: "Progress", data: {chunkLength}}, {event: "Finished"};
    // progress at most once per `progress_interval`, each with the bytes received since the one before.
    Result<void> download_and_install(const nlohmann::json& args,
                                      const std::function<void(const nlohmann::json&)>& on_event);

private:
    UpdaterConfig config_;
    std::filesystem::path install_target_;
    std::mutex mutex_;
    std::vector<Update> checked_;  // by rid - 1
};

}  // namespace kestovar::updater
