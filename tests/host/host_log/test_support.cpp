#include "test_support.h"

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

namespace kestovar::host_log::testing {
namespace {

// Local time is what the log shows; fix the zone for every test.
class FixedZone : public ::testing::Environment {
public:
    void SetUp() override {
        setenv("TZ", "XST-9", 1);
        tzset();
    }
};

[[maybe_unused]] ::testing::Environment* const fixed_zone = ::testing::AddGlobalTestEnvironment(new FixedZone);

}  // namespace

std::chrono::system_clock::time_point golden_time() {
    return std::chrono::system_clock::time_point{std::chrono::seconds{1741150987} + std::chrono::milliseconds{45}};
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

void TempFolderTest::SetUp() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kestovar-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
}

void TempFolderTest::TearDown() {
    std::error_code ignored;
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ignored);
    std::filesystem::remove_all(folder_, ignored);
}

}  // namespace kestovar::host_log::testing
