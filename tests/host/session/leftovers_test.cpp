/*
 * Lays out a data folder with the remains of ended and running sessions, runs remove_leftovers
 * over it, and checks both the counts returned and which paths are still on disk. In these cases a
 * path's fate hangs on its modification time against the start passed in, and on whether someone
 * holds an flock on the part file or the session folder. Locks have to be taken before the call,
 * and their descriptors must stay in scope until it returns, because closing a descriptor gives up
 * its flock. The other tests cover the form of part names and the errors of hold_session_folder.
 */
#include "file_io.h"
#include "global_session.h"
#include "leftovers.h"
#include "part_names.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace kestovar::session::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using kestovar::testing::write_file;

// No test locks the first session's folder, the second's is locked wherever it is used, and the
// third never gets a folder, so a marker naming it leads nowhere.
constexpr const char* dead_session = "0b9f5a52-2d8e-4f4b-9a51-8d1e3f6c7a20";
constexpr const char* live_session = "6a1c0d3e-7b4f-4e2a-9c5d-1f2e3a4b5c6d";
constexpr const char* missing_session = "c3d2e1f0-0a9b-4c8d-8e7f-6a5b4c3d2e1f";

class Leftovers : public TempFolderTest {
protected:
    // Files older than the run's start, and the start itself.
    const std::chrono::system_clock::time_point start = std::chrono::system_clock::now() - 1h;

    // Writes first and backdates afterwards, since writing would set the time to now again. An old
    // file is two hours old, one hour before `start`; with `before_start` false it keeps the
    // present time, an hour after it. Only the file is backdated, so the folders above it still
    // look new.
    fs::path made(const fs::path& relative, const std::string& content = "left", bool before_start = true) {
        const fs::path path = folder_ / relative;
        write_file(path, content);
        if (before_start) {
            // The two entries are the access time and the modification time, in that order.
            const timespec old[2] = {{time(nullptr) - 7200, 0}, {time(nullptr) - 7200, 0}};
            utimensat(AT_FDCWD, path.c_str(), old, AT_SYMLINK_NOFOLLOW);
        }
        return path;
    }

    // Creates only the part file, not the file it belongs to: settings.json gives
    // .settings.json.000000000abc.part, dated before `start`.
    fs::path part_of(const fs::path& relative_file) {
        return made(relative_file.parent_path() / helpers::part_name_beside(relative_file.filename().string(), 0xabc));
    }

    // The marker's text is the uuid of the importing session. `before_start` dates the marker
    // alone; project.json is old either way, so a test can show that the marker's age is what
    // counts.
    fs::path project_marked_by(const std::string& name, const std::string& session, bool before_start = true) {
        made(fs::path("Projects") / name / "project.json", "{}");
        made(fs::path("Projects") / name / std::string(import_marker_name), session, before_start);
        return folder_ / "Projects" / name;
    }
};

TEST(PartNames, ThePartNameOfASaveIsKnownAgainAndOthersAreNot) {
    EXPECT_EQ(helpers::part_name_beside("project.json", 0x12345678abcd), ".project.json.12345678abcd.part");
    // A name of 300 bytes is longer than the 255 that common Linux file systems allow, and the
    // number 1 has a single digit; the result must be recognised all the same.
    EXPECT_TRUE(helpers::is_part_name_beside(helpers::part_name_beside(std::string(300, 'n'), 1)));
    // Among the near misses are a name without the leading dot, one with g in place of a hex
    // digit, and one with eleven digits instead of twelve.
    for (const char* name : {"project.json", "notes.part", ".x.part", "a.12345678abcd.part", ".a.12345678abcg.part",
                             ".a.12345678abc.part", "archive.zip.0123456789ab.part"})
        EXPECT_FALSE(helpers::is_part_name_beside(name)) << name;
}

TEST_F(Leftovers, PartFilesOfSavesThatNobodyHoldsAreRemoved) {
    const std::vector<fs::path> stale = {
        part_of("settings.json"),
        part_of(fs::path("Sessions") / dead_session / "session.json"),
        part_of(fs::path("Projects") / "p1" / "project.json"),
    };
    const fs::path held = part_of(fs::path("Projects") / "p2" / "project.json");
    const helpers::FileDescriptor writer(::open(held.c_str(), O_RDONLY | O_CLOEXEC));
    // An flock belongs to the open file and not to the process, so this one test can play the part
    // of another program that is still saving. A descriptor opened for reading is enough to take
    // it.
    ASSERT_EQ(::flock(writer.get(), LOCK_EX), 0);
    // The first entry is as old as the stale ones and is kept for its lock alone. The second is
    // kept for its age, the third for its name, which lacks the dot and the digits.
    const std::vector<fs::path> kept = {
        held,
        made(fs::path("Projects") / "p1" / helpers::part_name_beside("project.json", 0xdef), "new", false),
        made("notes.part"),
        made(fs::path("Projects") / "p1" / "project.json", "{}"),
        made(fs::path("Projects") / "p1" / "out" / helpers::part_name_beside("deep.png", 1)),  // not looked for
    };

    const LeftoversRemoved removed = remove_leftovers(folder_, start);
    EXPECT_EQ(removed.part_files, stale.size());
    for (const auto& path : stale) EXPECT_FALSE(fs::exists(path)) << path;
    for (const auto& path : kept) EXPECT_TRUE(fs::exists(path)) << path;
}

TEST_F(Leftovers, AProjectFolderOfAnImportCutOffIsRemovedAndARunningOneKept) {
    made(fs::path("Sessions") / dead_session / "session.json", "{}");
    made(fs::path("Sessions") / live_session / "session.json", "{}");
    // Another instance that runs now holds its session.
    const helpers::FileDescriptor other_instance(::open((folder_ / "Sessions" / live_session).c_str(), O_RDONLY));
    // A shared lock is enough to mark the session as running.
    ASSERT_EQ(::flock(other_instance.get(), LOCK_SH), 0);

    // Three ways for an import to have no living session: its session folder is there but
    // unlocked, the folder is gone, or the marker is empty and names none. All three markers are
    // dated before `start`.
    const std::vector<fs::path> cut_off = {project_marked_by("cut", dead_session),
                                           project_marked_by("no-session", missing_session),
                                           project_marked_by("empty-mark", "")};
    // Each of these lacks one condition for removal: the first has a locked session, the second a
    // marker newer than `start` although its session is dead, and the third has no marker.
    const std::vector<fs::path> kept = {project_marked_by("running-elsewhere", live_session),
                                        project_marked_by("marked-after-start", dead_session, false),
                                        made(fs::path("Projects") / "finished" / "project.json", "{}").parent_path()};
    // A link among the projects is not followed: what it leads to stays.
    const fs::path elsewhere = folder_ / "elsewhere";
    // This marker is old and names the dead session, so the folder would qualify for removal if
    // the link were followed.
    made(fs::path("elsewhere") / std::string(import_marker_name), dead_session);
    fs::create_directory_symlink(elsewhere, folder_ / "Projects" / "link");

    // The archives the imports of both sessions were unpacking.
    const fs::path dead_unpacked =
        made(fs::path("Sessions") / dead_session / std::string(unpacked_archives_folder) / "a.zip", "PK");
    const fs::path live_unpacked =
        made(fs::path("Sessions") / live_session / std::string(unpacked_archives_folder) / "b.zip", "PK");

    const LeftoversRemoved removed = remove_leftovers(folder_, start);
    EXPECT_EQ(removed.cut_off_imports, cut_off.size());
    EXPECT_EQ(removed.unpacked_archives, 1u);
    // The whole folder of unpacked archives has to go, not just the archive in it.
    EXPECT_FALSE(fs::exists(dead_unpacked.parent_path()));
    EXPECT_TRUE(fs::exists(live_unpacked));
    for (const auto& path : cut_off) EXPECT_FALSE(fs::exists(path)) << path;
    for (const auto& path : kept) EXPECT_TRUE(fs::exists(path)) << path;
    EXPECT_TRUE(fs::exists(elsewhere / std::string(import_marker_name)));
}

TEST_F(Leftovers, NothingOfTheRunningSessionIsTaken) {
    SessionSlot slot;
    // Runs the work at once on the calling thread, so what start_session hands over is finished
    // before the checks begin.
    const BackgroundRunner run_now = [](std::function<void()> work) { work(); };
    ASSERT_TRUE(
        start_session(slot, folder_, std::chrono::system_clock::now(), run_now, [](const std::string&) {}).ok());
    const std::string uuid = *slot.uuid();
    // Its import and its save, as if they had begun before the start.
    const fs::path importing = project_marked_by("importing", uuid);
    const fs::path unpacked = made(fs::path("Sessions") / uuid / std::string(unpacked_archives_folder) / "a.zip", "PK");
    const fs::path saving = part_of(fs::path("Sessions") / uuid / "session.json");
    const helpers::FileDescriptor writer(::open(saving.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_EQ(::flock(writer.get(), LOCK_EX), 0);

    // With the present moment as the start, everything made above counts as older, so age protects
    // nothing here: the import, the archive and the save have to be kept because they are in use.
    const LeftoversRemoved removed = remove_leftovers(folder_, std::chrono::system_clock::now());
    EXPECT_EQ(removed.cut_off_imports + removed.part_files + removed.unpacked_archives, 0u);
    EXPECT_TRUE(fs::exists(importing / std::string(import_marker_name)));
    EXPECT_TRUE(fs::exists(unpacked));
    EXPECT_TRUE(fs::exists(saving));
    EXPECT_TRUE(fs::exists(folder_ / "Sessions" / uuid / "session.json"));
}

TEST_F(Leftovers, HoldingTheSessionFolderTellsWhyItCannot) {
    const fs::path held = folder_ / "Sessions" / live_session;
    fs::create_directories(held);
    const helpers::FileDescriptor other(::open(held.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_EQ(::flock(other.get(), LOCK_EX), 0);
    // A folder that does not exist, a plain file in the folder's place, and a folder locked by
    // someone else. The last must fail at once with EWOULDBLOCK instead of waiting for the lock.
    const struct {
        fs::path folder;
        int code;
    } cases[] = {
        {folder_ / "Sessions" / missing_session, ENOENT},
        {made(fs::path("Sessions") / dead_session), ENOTDIR},
        {held, EWOULDBLOCK},
    };
    for (const auto& [folder, code] : cases) {
        const auto holding = hold_session_folder(folder);
        ASSERT_FALSE(holding.ok()) << folder;
        EXPECT_EQ(holding.code(), std::error_code(code, std::generic_category())) << folder;
        EXPECT_EQ(holding.error(), helpers::errno_text(code) + ": " + folder.string());
    }
    // Once the lock is released the same folder can be held, which shows that the lock was the
    // only obstacle.
    ASSERT_EQ(::flock(other.get(), LOCK_UN), 0);
    EXPECT_TRUE(hold_session_folder(held).ok());
}

}  // namespace
}  // namespace kestovar::session::testing
