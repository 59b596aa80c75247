// Packaging, extraction and folder copy against the tools a creator would use instead.
// Every figure is the median of several runs, ours and the anchor taken in turns
// (which goes first alternates), each run a child process measured with its peak memory.
#include <fcntl.h>
#include <malloc.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "copy_folder.h"
#include "package_archive.h"
#include "zip_extract.h"

namespace fs = std::filesystem;

namespace {

// One child process, from fork to reaping. The peak is in KiB, as Linux reports ru_maxrss, and
// `ok` stays false unless the child exits by itself with code 0.
struct Run {
    double seconds = 0;
    long peak_kib = 0;
    bool ok = false;
};

// What a row is printed from. Time and memory are condensed differently: one slow run hardly moves
// the median, while one run with a high peak sets peak_kib. A failed run still counts in both and
// only clears `ok`.
struct Figures {
    double seconds = 0;  // median
    long peak_kib = 0;   // largest
    bool ok = true;
};

// A program and its arguments, run from a folder.
struct Command {
    // The child changes to this folder before it starts the program, so a "." among the arguments
    // means this folder.
    fs::path folder;
    // The first one is the program, looked up in PATH when it holds no slash.
    std::vector<std::string> arguments;
};

// The bench program itself, which runs our side of a measurement as a fresh process.
fs::path self;

// Builds the command line that main recognises as a child's: the bench itself, "run", then what to
// do, from where and to where. main tests for exactly five arguments, so callers must pass three
// here, and `self` must be set before the first call.
Command ours(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {self.string(), "run"});
    return {fs::current_path(), std::move(arguments)};
}

// Runs `command` as a fresh process limited to `cores` CPUs (0: all the bench may use).
Run measure(const Command& command, unsigned cores = 0) {
    // Rows printed so far reach a file or pipe before the next long run starts.
    std::fflush(stdout);
    // A child's peak counts what it starts with, a copy of the bench: keep that small.
    malloc_trim(0);
    // Started before the fork, so process start-up counts, for our side and the anchor alike.
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        // The limit is set in the child alone and survives the exec, so the bench keeps its own
        // CPUs. The lowest-numbered allowed CPUs are taken: with 2 to 9 allowed and `cores` 2, the
        // program gets 2 and 3. With fewer allowed than asked for, it gets them all.
        if (cores > 0) {
            cpu_set_t allowed;
            sched_getaffinity(0, sizeof allowed, &allowed);
            cpu_set_t chosen;
            CPU_ZERO(&chosen);
            for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < static_cast<int>(cores); ++cpu) {
                if (CPU_ISSET(cpu, &allowed)) {
                    CPU_SET(cpu, &chosen);
                    ++taken;
                }
            }
            sched_setaffinity(0, sizeof chosen, &chosen);
        }
        // 127 is what a shell returns for a command it cannot run; here it makes the run count as
        // failed. _exit, unlike exit, leaves the exit handlers and stream buffers copied from the
        // bench alone.
        if (chdir(command.folder.c_str()) != 0) _exit(127);
        const int quiet = open("/dev/null", O_WRONLY);
        // Both streams are dropped, so no side pays for writing to a terminal. A failing program's
        // message is lost with them: only the FAILED mark in the row tells of it.
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        std::vector<char*> argv;
        // execvp takes pointers to non-const characters but does not write through them. The
        // strings belong to `command`, which outlives the call, and the list must end with a null
        // pointer.
        for (const auto& argument : command.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of this child and the descendants it waited for. getrusage with
    // RUSAGE_CHILDREN would give the largest peak of all children reaped so far, so one big run
    // would hide every later one.
    wait4(child, &status, 0, &usage);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    // A child ended by a signal has no exit code, so WIFEXITED is asked first and such a run
    // counts as failed.
    return {elapsed.count(), usage.ru_maxrss, WIFEXITED(status) && WEXITSTATUS(status) == 0};
}

// Needs at least one run, which main ensures by raising the count to 1. The runs are taken by
// value because they are sorted here. Of five runs the third is the median; of an even number it
// is the slower of the middle two, so of two runs the slower one.
Figures summarise(std::vector<Run> runs) {
    Figures figures;
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.seconds < b.seconds; });
    figures.seconds = runs[runs.size() / 2].seconds;
    for (const auto& run : runs) {
        figures.peak_kib = std::max(figures.peak_kib, run.peak_kib);
        figures.ok = figures.ok && run.ok;
    }
    return figures;
}

// One contender in a comparison. With `cores` left at 0 it may use every CPU the bench may use.
struct Side {
    Command command;
    unsigned cores = 0;
    fs::path output;  // removed before each run, untimed
};

// Both sides `runs` times, taking turns, each with its clean-up first.
std::pair<Figures, Figures> compare(const Side& ours, const Side& anchor, int runs) {
    std::vector<Run> our_runs;
    std::vector<Run> anchor_runs;
    for (int i = 0; i < runs; ++i) {
        for (int turn = 0; turn < 2; ++turn) {
            // Round 0 goes ours, anchor; round 1 goes anchor, ours; and so on. Neither side is
            // then always the one that finds the input files already cached by the other.
            const bool our_turn = (turn == 0) == (i % 2 == 0);
            const Side& side = our_turn ? ours : anchor;
            std::error_code ignored;
            // Works for an archive as for a folder, and a path that does not exist yet is no
            // error, so the first round needs no special case.
            fs::remove_all(side.output, ignored);
            (our_turn ? our_runs : anchor_runs).push_back(measure(side.command, side.cores));
        }
    }
    // Nothing is removed after the last round: callers read sizes from, or test, the outputs it
    // left behind.
    return {summarise(our_runs), summarise(anchor_runs)};
}

// A child starts with the bench's own resident memory, which its peak includes.
long own_resident_kib() {
    // The line looks like "VmRSS:    5120 kB". Past the six characters of the label, atol skips
    // the blanks and stops at the unit, giving 5120. Without such a line the answer is 0.
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("VmRSS:")) return std::atol(line.c_str() + 6);
    }
    return 0;
}

// The first three fields are the averages over 1, 5 and 15 minutes; the rest of the line is left
// unread.
std::string load_average() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

void print_header() { std::printf("%-44s %16s %26s %8s  %s\n", "", "ours", "anchor", "ratio", "target"); }

// `ratio` is ours over the anchor; the target is met at or below `at_most`.
void print_row(const std::string& what, const Figures& ours, const std::string& anchor_name, const Figures& anchor,
               double at_most) {
    // 0.30 s against 1.20 s gives 0.25x, which meets a target of 0.30x. The verdict looks at time
    // alone; memory is shown beside it, and a failed run on either side is marked at the end of
    // the row. An anchor time of zero is not divided by.
    const double ratio = anchor.seconds > 0 ? ours.seconds / anchor.seconds : 0;
    std::printf("%-44s %6.2f s %5ld MiB %-12s %6.2f s %4ld MiB %7.2fx  <= %.2fx %s%s\n", what.c_str(), ours.seconds,
                ours.peak_kib / 1024, anchor_name.c_str(), anchor.seconds, anchor.peak_kib / 1024, ratio, at_most,
                ratio <= at_most ? "met" : "MISSED", ours.ok && anchor.ok ? "" : "  (a run FAILED)");
}

// Deterministic content of three kinds: text that compresses well, noise that does
// not, and blocks that mix the two (like a world's database files).
std::string content(size_t size, unsigned seed, int kind) {
    // The same size, seed and kind give the same bytes, so every bench run works on equal input.
    std::string data(size, '\0');
    // The multiplier is odd, so in 32-bit wrapping arithmetic different seeds start from different
    // states; seed 0 starts from 7.
    std::uint32_t state = seed * 2654435761u + 7;
    static const char* words[] = {"\"format_version\": ",
                                  "\"minecraft:block\"",
                                  "{\"uuid\": ",
                                  "texture",
                                  "\n    ",
                                  "\"description\": \"",
                                  "1.21.0",
                                  "geometry.humanoid"};
    for (size_t i = 0; i < size;) {
        // A linear congruential generator modulo 2^32. Its low bits repeat after short periods, so
        // the code below takes only the top ones: eight for a noise byte, three for a word.
        state = state * 1664525u + 1013904223u;
        // Kind 0 is all text, kind 1 all noise. Kind 2 changes every 4096 bytes: text from 0,
        // noise from 4096, text again from 8192. A word begun before a boundary is still written
        // out past it.
        const bool noise = kind == 1 || (kind == 2 && (i / 4096) % 2 == 1);
        if (noise) {
            data[i++] = static_cast<char>(state >> 24);
            continue;
        }
        // The top three bits give 0 to 7, one for each of the eight words; a longer or shorter
        // list needs another shift. The last word is cut off at `size`, which keeps the write
        // inside the string.
        for (const char* w = words[state >> 29]; *w && i < size; ++w) data[i++] = *w;
    }
    return data;
}

// Writes files and keeps the totals that main prints for each generated folder.
struct TreeWriter {
    std::uintmax_t bytes = 0;
    size_t files = 0;
    void operator()(const fs::path& path, const std::string& data) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << data;
        bytes += data.size();
        ++files;
    }
};

// About 250 MB in 20,000 files: packs of small JSON and PNG-like files and a world database.
TreeWriter generate_tree(const fs::path& tree, const fs::path& prefix = {}, unsigned count = 19900) {
    TreeWriter write;
    for (unsigned i = 0; i < count; ++i) {
        // The two remainders share the factor 10, so they meet in 300 pairs: 15 folders in each of
        // the 20 packs, with about 66 files apiece for 19,900 files.
        const fs::path folder =
            tree / prefix / ("pack" + std::to_string(i % 20)) / ("folder" + std::to_string(i % 150));
        // Sizes run from 512 to 16,511 bytes. 7919 has no factor in common with 16000, so no size
        // comes back before 16,000 files. File 3: 23757 % 16000 + 512 = 8269.
        const size_t size = 512 + (i * 7919u) % 16000;
        // The remainder by 3 picks both name and content: 0 is JSON-like text, 1 a .png of noise,
        // 2 a .json of mixed blocks.
        write(folder / ("file" + std::to_string(i) + (i % 3 == 1 ? ".png" : ".json")),
              content(size, i, static_cast<int>(i % 3)));
    }
    // The database grows with `count`: 19,900 files bring 100 tables of 1 MiB, 5,000 bring 25.
    for (unsigned i = 0; i < count / 199; ++i) {
        write(tree / prefix / "Content/world_template/db" / ("00" + std::to_string(1000 + i) + ".ldb"),
              content(1 << 20, i, 2));
    }
    return write;
}

// A 500 MB world: database tables of about 2 MB (already compressed, so mostly noise) and a few small files.
TreeWriter generate_world(const fs::path& world) {
    TreeWriter write;
    const fs::path root = world / "Content/world_template";
    for (unsigned i = 0; i < 240; ++i) {
        // Every fourth table mixes text and noise, the others are noise alone. Each is 4099 bytes
        // longer than the one before, so no two have the same size.
        write(root / "db" / ("00" + std::to_string(2000 + i) + ".ldb"),
              content((2 << 20) + i * 4099, i, i % 4 == 0 ? 2 : 1));
    }
    write(root / "level.dat", content(40000, 1, 2));
    write(root / "levelname.txt", "Benchmark World");
    write(root / "manifest.json", content(900, 2, 0));
    return write;
}

// Whether it was done; why not goes to standard error.
bool done(const kestovar::Result<void>& result) {
    // In a measured child standard error goes to /dev/null; the text is seen when the bench
    // packages the extraction inputs itself.
    if (!result.ok()) std::cerr << result.error() << '\n';
    return result.ok();
}

// The output is opened first and then moved into write_package, so a destination that cannot be
// opened ends the work before packaging starts.
bool package(const fs::path& tree, const fs::path& archive) {
    auto output = kestovar::zip_utils::open_package_output(archive);
    if (!output.ok()) return done(output.failure());
    return done(kestovar::zip_utils::write_package({.folder = tree, .archive = archive}, std::move(output).value()));
}

bool extract(const fs::path& from, const fs::path& to) {
    auto archive = kestovar::zip_utils::open_archive(from);
    if (!archive.ok()) return done(archive.failure());
    return done(kestovar::zip_utils::extract_archive(std::move(archive).value(), to, {}, std::cerr));
}

// Our side of a measurement, in the process the bench started for it.
int run_ours(const std::string& what, const fs::path& from, const fs::path& to) {
    // The exit code is all that goes back to the bench: measure takes 0 as success and anything
    // else as a failed run.
    if (what == "package") return package(from, to) ? 0 : 1;
    if (what == "extract") return extract(from, to) ? 0 : 1;
    if (what == "copy") {
        const auto copied = kestovar::app::copy_utils::copy_folder(from, to, {}, {}, {});
        // A copy counts only when it both had no error and returned true.
        return copied.ok() && copied.value() ? 0 : 1;
    }
    return 2;
}

// Our side is measured anew against each anchor, so that both numbers of a ratio come from runs
// taken in turns under the same load.
void package_rows(const std::string& label, const fs::path& tree, const fs::path& work, int runs) {
    const fs::path archive = work / "ours.zip";
    const Side our_side{.command = ours({"package", tree.string(), archive.string()}), .output = archive};
    const fs::path seven = work / "7zz.zip";
    const auto [ours_vs_seven, seven_figures] = compare(
        our_side, {.command = {tree, {"7zz", "a", "-tzip", "-mx=5", "-mmt=on", seven.string(), "."}}, .output = seven},
        runs);
    print_row("package_pack vs 7zz a -tzip -mx=5 (" + label + ")", ours_vs_seven, "7zz", seven_figures, 0.30);
    const fs::path zip = work / "zip.zip";
    const auto [ours_vs_zip, zip_figures] =
        compare(our_side, {.command = {tree, {"zip", "-q", "-r", "-6", zip.string(), "."}}, .output = zip}, runs);
    print_row("package_pack vs zip -r -6 (" + label + ")", ours_vs_zip, "zip -6", zip_figures, 1.0);
    // Sizes of the archives that the last round of each comparison left in the work folder.
    std::printf("%44s archives: ours %.1f MB, 7zz %.1f MB, zip %.1f MB\n", "", fs::file_size(archive) / 1e6,
                fs::file_size(seven) / 1e6, fs::file_size(zip) / 1e6);
}

void scaling_rows(const fs::path& tree, const fs::path& work, int runs, unsigned cores) {
    if (cores < 8) {
        std::printf("%-44s only %u cores: not measured\n", "8 cores against 2", cores);
        return;
    }
    const fs::path archive = work / "ours.zip";
    // One command for both sides; only the number of CPUs differs. They may share one archive path
    // because compare removes it before each run.
    const Command our_command = ours({"package", tree.string(), archive.string()});
    const auto [eight, two] = compare({.command = our_command, .cores = 8, .output = archive},
                                      {.command = our_command, .cores = 2, .output = archive}, runs);
    // The archive of the last run must read back whole.
    const bool valid = measure({work, {"unzip", "-tq", archive.string()}}).ok;
    const fs::path seven = work / "7zz.zip";
    const Command seven_command{tree, {"7zz", "a", "-tzip", "-mx=5", "-mmt=on", seven.string(), "."}};
    const auto [seven_eight, seven_two] = compare({.command = seven_command, .cores = 8, .output = seven},
                                                  {.command = seven_command, .cores = 2, .output = seven}, runs);
    // The machine's own scaling is what 7-Zip, almost all parallel compression, gains on the same cores.
    const double gain = two.seconds / eight.seconds;
    // If 7zz needs 8 s on two cores and 2.5 s on eight, its gain is 3.2x, and ours must reach
    // that. Four times the cores would give 4x at best if all the work ran in parallel.
    const double seven_gain = seven_two.seconds / seven_eight.seconds;
    std::printf(
        "%-44s %6.2f s on 8, %6.2f s on 2: %.2fx faster on 8 (target: at least 7zz's gain, %s); 7zz: %.2f s, "
        "%.2f s: %.2fx; unzip -t: %s\n",
        "package_pack, 8 cores against 2", eight.seconds, two.seconds, gain, gain >= seven_gain ? "met" : "MISSED",
        seven_eight.seconds, seven_two.seconds, seven_gain, valid ? "passed" : "FAILED");
}

void large_file_row(const fs::path& work, int runs) {
    const fs::path tree = work / "large";
    fs::create_directories(tree);
    {
        // The braces close the stream, so the whole file is written out before the first
        // measurement. It is made 1 MiB at a time, cycling through the three kinds, which keeps
        // the bench's own memory low.
        std::ofstream big(tree / "big.bin", std::ios::binary);
        for (int i = 0; i < 1024; ++i) big << content(1 << 20, static_cast<unsigned>(i), i % 3);
    }
    const fs::path archive = work / "large-ours.zip";
    const fs::path zip = work / "large-zip.zip";
    const auto [our_figures, zip_figures] =
        compare({.command = ours({"package", tree.string(), archive.string()}), .output = archive},
                {.command = {tree, {"zip", "-q", "-r", "-6", zip.string(), "."}}, .output = zip}, std::min(runs, 2));
    // The verdict here is about memory: our largest peak must stay below 256 MiB, a quarter of the
    // file. Times are shown without a target.
    std::printf("%-44s %6.2f s %5ld MiB %-12s %6.2f s %4ld MiB    peak under 256 MiB: %s\n",
                "package_pack of one 1 GiB file vs zip -r -6", our_figures.seconds, our_figures.peak_kib / 1024,
                "zip -6", zip_figures.seconds, zip_figures.peak_kib / 1024,
                our_figures.peak_kib < 256 * 1024 ? "met" : "MISSED");
    fs::remove_all(tree);
    fs::remove(archive);
    fs::remove(zip);
}

// Our side writes `what` of `from` into a fresh folder; the anchor writes into `anchor_output`.
void writing_row(const std::string& title, const std::string& what, const fs::path& from,
                 const std::string& anchor_name, const std::vector<std::string>& anchor_arguments,
                 const fs::path& anchor_output, double at_most, const fs::path& work, int runs) {
    const fs::path output = work / "ours-output";
    const auto [our_figures, anchor_figures] =
        compare({.command = ours({what, from.string(), output.string()}), .output = output},
                {.command = {work, anchor_arguments}, .output = anchor_output}, runs);
    print_row(title, our_figures, anchor_name, anchor_figures, at_most);
    // Both copies go at once, so that the next row does not need disk space on top of them.
    fs::remove_all(output);
    fs::remove_all(anchor_output);
}

void extraction_row(const std::string& label, const fs::path& archive, const fs::path& work, int runs) {
    const fs::path unzip = work / "extracted-unzip";
    writing_row("decompress_zip_file vs unzip (" + label + ")", "extract", archive, "unzip",
                {"unzip", "-q", "-o", archive.string(), "-d", unzip.string()}, unzip, 0.5, work, runs);
}

void copy_row(const std::string& label, const fs::path& tree, const fs::path& work, int runs) {
    // Given a name that does not exist, cp makes the copy under that name; given an existing
    // folder, it would copy into it, one level deeper. The clean-up before each run keeps it to
    // the first case.
    const fs::path cp = work / "copied-cp";
    writing_row("copy_folder_command vs cp -r (" + label + ")", "copy", tree, "cp -r",
                {"cp", "-r", tree.string(), cp.string()}, cp, 1.0, work, runs);
}

// KESTOVAR_BENCH_ROWS, when set, names the groups of rows to run (package, scaling, large, extract, copy).
bool wanted(const std::string& rows) {
    const char* chosen = std::getenv("KESTOVAR_BENCH_ROWS");
    // Unset and empty both mean every group.
    if (chosen == nullptr || *chosen == '\0') return true;
    std::stringstream list(chosen);
    // Names are split at commas and compared exactly: "package,copy" runs two groups, while a
    // blank after the comma would become part of the name.
    for (std::string row; std::getline(list, row, ',');) {
        if (row == rows) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // The child's entry. It must come first: five arguments would fail the usage test below, and a
    // child must never reach the lines that empty the work folder.
    if (argc == 5 && std::string(argv[1]) == "run") return run_ours(argv[2], argv[3], argv[4]);
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: " << argv[0] << " <empty work folder> [folder of real content]\n";
        return 2;
    }
    // The real path of the running program, so that a child can start it whatever name or folder
    // the bench was called from.
    self = fs::canonical("/proc/self/exe");
    // Made absolute because the anchors run from other folders, where a relative path would name
    // another place.
    const fs::path work = fs::absolute(argv[1]);
    const char* runs_text = std::getenv("KESTOVAR_BENCH_RUNS");
    // Five runs by default. Text that is no number reads as 0 and is raised to 1, since a median
    // needs at least one run.
    const int runs = std::max(1, runs_text != nullptr ? std::atoi(runs_text) : 5);
    // Whatever the folder held is deleted here, and the folder itself again at the end.
    fs::remove_all(work);
    fs::create_directories(work);
    cpu_set_t allowed;
    sched_getaffinity(0, sizeof allowed, &allowed);
    // Counts the CPUs this process may use, which can be fewer than the machine has.
    const auto cores = static_cast<unsigned>(CPU_COUNT(&allowed));

    const fs::path tree = work / "tree";
    const auto generated = generate_tree(tree);
    const fs::path world = work / "world";
    const auto world_files = generate_world(world);
    // Generating the files leaves freed memory in the heap. It is given back before the resident
    // size is read below, as measure does before each fork, so the printed figure is close to what
    // a child starts with.
    malloc_trim(0);
    std::printf(
        "load average at start: %s; %u cores; medians of %d runs, taken in turns; a peak is at least the %ld"
        " MiB a child starts with\n",
        load_average().c_str(), cores, runs, own_resident_kib() / 1024);
    std::printf("tree: %zu files, %.0f MB; world: %zu files, %.0f MB\n\n", generated.files, generated.bytes / 1e6,
                world_files.files, world_files.bytes / 1e6);
    print_header();

    if (wanted("package")) {
        package_rows("tree", tree, work, runs);
        if (argc == 3) {
            package_rows("real content", fs::absolute(argv[2]), work, runs);
        } else {
            std::printf("%-44s not measured: name a folder of real content as the second argument\n",
                        "package_pack (real content)");
        }
    }
    if (wanted("scaling")) scaling_rows(tree, work, runs, cores);
    if (wanted("large")) large_file_row(work, runs);
    if (wanted("extract")) {
        const fs::path tree_archive = work / "tree.zip";
        const fs::path world_archive = work / "world.zip";
        // Made once by our own packager, outside any timing; both extractors then read the same
        // archives.
        if (!package(tree, tree_archive) || !package(world, world_archive)) {
            std::cerr << "packaging the inputs of the extraction failed\n";
            return 1;
        }
        extraction_row("tree", tree_archive, work, runs);
        extraction_row("500 MB world", world_archive, work, runs);
    }
    if (wanted("copy")) {
        copy_row("tree, depth 3", tree, work, runs);
        const fs::path deep = work / "deep";
        std::string levels;
        // Thirteen levels, the pack and folder that generate_tree adds, and the file itself make
        // the 16 of the row's title.
        for (int i = 0; i < 13; ++i) levels += "level" + std::to_string(i) + "/";
        generate_tree(deep, levels, 5000);
        copy_row("5,000 files at depth 16", deep, work, runs);
    }

    std::printf("\nload average at end: %s\n", load_average().c_str());
    fs::remove_all(work);
    return 0;
}
