/*
 * Fixes the time zone for the tests linked with it, reads files whole, and gives each test a
 * temporary folder.
 */
#include "local_time_tests.h"

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

namespace kestovar::testing {
namespace {

class FixedZone : public ::testing::Environment {
public:
    void SetUp() override {
        // POSIX counts zones west of Greenwich as positive, so -9 means nine hours ahead of UTC.
        setenv("TZ", "XST-9", 1);
        tzset();
    }
};

// Registered during static initialisation, before the tests run; GoogleTest owns and deletes the
// object.
[[maybe_unused]] ::testing::Environment* const fixed_zone = ::testing::AddGlobalTestEnvironment(new FixedZone);

}  // namespace

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void TempFolderTest::SetUp() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kestovar-test-XXXXXX").string();
    // mkdtemp replaces the X's in pattern itself, so the folder's real name is read from there.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
}

void TempFolderTest::TearDown() {
    std::error_code ignored;
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ignored);
    std::filesystem::remove_all(folder_, ignored);
}

}  // namespace kestovar::testing
