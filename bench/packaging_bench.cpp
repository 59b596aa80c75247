// Packaging, extraction and folder copy on a generated world-sized tree, against the
// usual command-line tools. Prints one run's times as ratios and each run's peak memory.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <fcntl.h>
#include <thread>
#include <string>
#include <vector>

#include "copy_folder.h"
#include "package_archive.h"
#include "zip_extract.h"

namespace fs = std::filesystem;
extern char** environ;

namespace {

struct Run {
    double seconds = 0;
    long peak_kib = 0;
    bool ok = false;
};

Run measure_child(const std::function<bool()>& work) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) _exit(work() ? 0 : 1);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return {elapsed.count(), usage.ru_maxrss, WIFEXITED(status) && WEXITSTATUS(status) == 0};
}

Run measure_tool(const fs::path& folder, std::vector<std::string> arguments) {
    return measure_child([&] {
        if (chdir(folder.c_str()) != 0) return false;
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        std::vector<char*> argv;
        for (auto& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        return false;
    });
}

// Deterministic content of three kinds: text that compresses well, noise that does
// not, and blocks that mix the two (like a world's database files).
std::string content(size_t size, unsigned seed, int kind) {
    std::string data(size, '\0');
    std::uint32_t state = seed * 2654435761u + 7;
    static const char* words[] = {"\"format_version\": ", "\"minecraft:block\"", "{\"uuid\": ", "texture", "\n    ",
                                  "\"description\": \"", "1.21.0", "geometry.humanoid"};
    for (size_t i = 0; i < size;) {
        state = state * 1664525u + 1013904223u;
        const bool noise = kind == 1 || (kind == 2 && (i / 4096) % 2 == 1);
        if (noise) {
            data[i++] = static_cast<char>(state >> 24);
            continue;
        }
        for (const char* w = words[state >> 29]; *w && i < size; ++w) data[i++] = *w;
    }
    return data;
}

std::uintmax_t generate(const fs::path& tree) {
    std::uintmax_t total = 0;
    const auto write = [&](const fs::path& path, const std::string& data) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << data;
        total += data.size();
    };
    for (unsigned i = 0; i < 19900; ++i) {
        const fs::path folder = tree / ("pack" + std::to_string(i % 20)) / ("folder" + std::to_string(i % 150));
        const size_t size = 512 + (i * 7919u) % 16000;
        write(folder / ("file" + std::to_string(i) + (i % 3 == 1 ? ".png" : ".json")), content(size, i, static_cast<int>(i % 3)));
    }
    for (unsigned i = 0; i < 100; ++i) {
        write(tree / "Content/world_template/db" / ("00" + std::to_string(1000 + i) + ".ldb"), content(1 << 20, i, 2));
    }
    return total;
}

std::uintmax_t size_of(const fs::path& path) {
    std::error_code error;
    const auto size = fs::file_size(path, error);
    return error ? 0 : size;
}

void report(const std::string& ours_name, const Run& ours, const std::string& tool_name, const Run& tool,
            const std::string& note = "") {
    std::printf("%-22s %7.2f s  peak %6ld MiB%s\n", ours_name.c_str(), ours.seconds, ours.peak_kib / 1024,
                ours.ok ? "" : "  FAILED");
    std::printf("%-22s %7.2f s  peak %6ld MiB%s\n", tool_name.c_str(), tool.seconds, tool.peak_kib / 1024,
                tool.ok ? "" : "  FAILED");
    std::printf("  ratio %s / %s = %.2f%s\n\n", tool_name.c_str(), ours_name.c_str(),
                ours.seconds > 0 ? tool.seconds / ours.seconds : 0.0, note.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " <empty work folder>\n";
        return 2;
    }
    const fs::path work = fs::absolute(argv[1]);
    const fs::path tree = work / "tree";
    fs::remove_all(work);
    fs::create_directories(work);
    const auto bytes = generate(tree);
    std::printf("tree: 20000 files, %.0f MB, %u cores\n\n", static_cast<double>(bytes) / 1e6,
                std::thread::hardware_concurrency());

    const Run pack = measure_child([&] {
        std::ostringstream out;
        return app::zip_utils::package_folder({.folder = tree, .archive = work / "ours.zip"}, out, std::cerr);
    });
    const Run zip = measure_tool(tree, {"zip", "-q", "-r", "-6", (work / "zip.zip").string(), "."});
    const Run seven = measure_tool(tree, {"7zz", "a", "-tzip", (work / "7zz.zip").string(), "."});
    char sizes[200];
    std::snprintf(sizes, sizeof sizes, "  (archives: ours %.1f MB, zip %.1f MB, 7zz %.1f MB)",
                  size_of(work / "ours.zip") / 1e6, size_of(work / "zip.zip") / 1e6, size_of(work / "7zz.zip") / 1e6);
    report("package_pack", pack, "zip -r -6", zip, sizes);
    report("package_pack", pack, "7zz a -tzip", seven);

    const Run extract = measure_child([&] {
        return app::zip_utils::extract_archive(work / "ours.zip", work / "extracted-ours", {}, std::cerr);
    });
    const Run unzip = measure_tool(work, {"unzip", "-q", (work / "ours.zip").string(), "-d", (work / "extracted-unzip").string()});
    report("decompress_zip_file", extract, "unzip", unzip);

    const Run copy = measure_child([&] {
        const auto outcome = app::copy_utils::copy_folder(tree, work / "copied-ours", {}, {}, {});
        return outcome.copied && !outcome.io_error;
    });
    const Run cp = measure_tool(work, {"cp", "-r", tree.string(), (work / "copied-cp").string()});
    report("copy_folder_command", copy, "cp -r", cp);

    fs::remove_all(work);
    return pack.ok && extract.ok && copy.ok ? 0 : 1;
}
