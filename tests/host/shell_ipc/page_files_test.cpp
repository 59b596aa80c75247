/*
 * Checks how the page extension's library is installed and how a token travels with a file
 * descriptor. Each build gets a folder of its own plus a hold on it; an install clears away the
 * folders of other builds that nobody holds, so a hold has to last as long as its program may need
 * the library. On the message side, token_file_of gives a result only when the parameters and the
 * file list both have the agreed form.
 */
#include "page_files.h"

#include "file_io.h"
#include "page_extension/page_files_protocol.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using kestovar::shell::install_page_files_extension;

// Members are made in the order declared, so the temporary folder must come before the paths built
// from it. They are destroyed in reverse, which releases the holds before that folder goes.
class PageFilesExtension : public ::testing::Test {
protected:
    // Keeps each hold until the test ends, so a later install in the same test meets this build as
    // still running. Uses EXPECT because gtest's ASSERT macros cannot be used in a function that
    // returns a value; a failed install gives an empty path.
    fs::path install() {
        auto installed = install_page_files_extension(base_);
        EXPECT_TRUE(installed.ok()) << installed.error();
        if (!installed.ok()) return {};
        EXPECT_TRUE(installed.value().hold.valid());
        holds_.push_back(std::move(installed.value().hold));
        return installed.value().folder;
    }

    // Sorted because directory_iterator promises no order.
    std::vector<fs::path> entries() const {
        std::vector<fs::path> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(base_)) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    static std::string read(const fs::path& file) { return kestovar::testing::read_file(file); }

    kestovar::testing::TempFolder temp_folder_;
    const fs::path root_ = temp_folder_.path();
    const fs::path base_ = root_ / "KestovarByVeltrane";
    std::vector<kestovar::helpers::FileDescriptor> holds_;  // as a running program keeps its own
};

TEST_F(PageFilesExtension, IsWrittenOnceIntoAFolderOfItsOwnAndRepairedWhenChanged) {
    // Nobody holds this folder, so the first install has to remove it.
    const fs::path stale = base_ / "page-extension-0000000000000000";
    fs::create_directories(stale);
    std::ofstream(stale / "libkestovar-page-files.so") << "an older build";

    const fs::path folder = install();
    const std::vector<fs::directory_entry> files{fs::directory_iterator(folder), fs::directory_iterator()};
    ASSERT_EQ(files.size(), 1u);  // the web process loads every library it finds there
    const fs::path library = files.front().path();
    const std::string built = read(library);
    // The literal is split because E is a hex digit and would otherwise be read as part of \x7f.
    EXPECT_EQ(built.substr(0, 4),
              "\x7f"
              "ELF");
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_EQ(fs::status(folder.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);

    // An unchanged modification time shows that a second install leaves an intact library alone
    // and does not write it again.
    const auto written = fs::last_write_time(library);
    EXPECT_EQ(install(), folder);
    EXPECT_EQ(fs::last_write_time(library), written);

    // The file is still in its place but its bytes differ, so finding it there is not enough: the
    // install must put the built content back.
    std::ofstream(library, std::ios::trunc) << "changed by someone";
    EXPECT_EQ(install(), folder);
    EXPECT_EQ(read(library), built);
}

// A build that runs beside this one (the installed application beside a newer one) may start a web process at any
// time: its folder stays until it has ended.
TEST_F(PageFilesExtension, TheFolderOfAnotherBuildStaysWhileThatBuildRuns) {
    // The second argument stands in for the library of another build. Its hold stays in `other`
    // and not in holds_, so the test can release it separately.
    auto other = install_page_files_extension(base_, "the extension of another build");
    ASSERT_TRUE(other.ok()) << other.error();
    const fs::path other_library = other.value().folder / "libkestovar-page-files.so";
    ASSERT_EQ(read(other_library), "the extension of another build");

    const fs::path folder = install();
    ASSERT_NE(folder, other.value().folder);
    EXPECT_EQ(read(other_library), "the extension of another build");
    EXPECT_TRUE(fs::exists(folder / "libkestovar-page-files.so"));

    // Releasing the hold deletes nothing yet; the next install clears the folder away.
    other.value().hold = {};  // that build has ended
    EXPECT_EQ(install(), folder);
    EXPECT_FALSE(fs::exists(other.value().folder));
    const std::string name = folder.filename().string();
    // The lock file of the ended build has gone along with its folder.
    EXPECT_EQ(entries(), (std::vector<fs::path>{"install.lock", name, name + ".lock"}));
}

}  // namespace

namespace page_files_protocol {

namespace page_files = kestovar::page_files;

// Both sides read a message of one file under a token alike, and pass over any other.
TEST(PageFilesMessage, GivesTheTokenAndAFileOfItsOwnOnlyWhenBothCameAsAgreed) {
    int pipe_ends[2] = {-1, -1};
    ASSERT_EQ(::pipe(pipe_ends), 0);
    const kestovar::helpers::FileDescriptor read_end(pipe_ends[0]), write_end(pipe_ends[1]);

    // The list keeps a duplicate of the descriptor, so read_end still owns its own. Nothing passes
    // through the pipe; it only supplies two open files.
    GUnixFDList* one = page_files::one_file(read_end.get());
    GUnixFDList* two = page_files::one_file(read_end.get());
    g_unix_fd_list_append(two, write_end.get(), nullptr);
    GUnixFDList* none = g_unix_fd_list_new();
    // A new GVariant has a floating reference; sinking it makes the test an owner, so the value
    // can be used in several calls and is released once at the end.
    GVariant* token = g_variant_ref_sink(page_files::token_parameters("9f3c"));
    GVariant* number = g_variant_ref_sink(g_variant_new("(i)", 7));

    const auto sent = page_files::token_file_of(token, one);
    ASSERT_TRUE(sent.has_value());
    EXPECT_EQ(sent->token, "9f3c");
    EXPECT_GE(sent->fd, 0);
    EXPECT_NE(sent->fd, read_end.get()) << "the receiver's file must be a copy of its own";
    ::close(sent->fd);

    // In turn: no parameters, parameters of the wrong type, no list, an empty list, and a list
    // with one file too many.
    const std::pair<GVariant*, GUnixFDList*> refused[] = {
        {nullptr, one}, {number, one}, {token, nullptr}, {token, none}, {token, two}};
    for (const auto& [parameters, files] : refused)
        EXPECT_EQ(page_files::token_file_of(parameters, files), std::nullopt);

    for (GUnixFDList* list : {one, two, none}) g_object_unref(list);
    g_variant_unref(token);
    g_variant_unref(number);
}

}  // namespace page_files_protocol
