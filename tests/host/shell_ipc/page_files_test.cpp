#include "page_files.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;
using kestovar::shell::install_page_files_extension;

class PageFilesExtension : public ::testing::Test {
protected:
    fs::path install() {
        auto installed = install_page_files_extension(root_ / "KestovarByVeltrane");
        EXPECT_TRUE(installed.ok()) << installed.error();
        return installed.ok() ? installed.value() : fs::path();
    }

    static std::string read(const fs::path& file) { return kestovar::testing::read_file(file); }

    kestovar::testing::TempFolder temp_folder_;
    const fs::path root_ = temp_folder_.path();
};

TEST_F(PageFilesExtension, IsWrittenOnceIntoAFolderOfItsOwnAndRepairedWhenChanged) {
    const fs::path stale = root_ / "KestovarByVeltrane" / "page-extension-0000000000000000";
    fs::create_directories(stale);
    std::ofstream(stale / "libkestovar-page-files.so") << "an older build";

    const fs::path folder = install();
    const std::vector<fs::directory_entry> files{fs::directory_iterator(folder), fs::directory_iterator()};
    ASSERT_EQ(files.size(), 1u);  // the web process loads every library it finds there
    const fs::path library = files.front().path();
    const std::string built = read(library);
    EXPECT_EQ(built.substr(0, 4),
              "\x7f"
              "ELF");
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_EQ(fs::status(folder.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);

    const auto written = fs::last_write_time(library);
    EXPECT_EQ(install(), folder);
    EXPECT_EQ(fs::last_write_time(library), written);

    std::ofstream(library, std::ios::trunc) << "changed by someone";
    EXPECT_EQ(install(), folder);
    EXPECT_EQ(read(library), built);
}

}  // namespace
