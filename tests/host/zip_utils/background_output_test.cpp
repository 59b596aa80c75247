#include "background_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../copy_utils/temp_tree.h"

using namespace kestovar::zip_utils;

namespace {

class BackgroundOutputTest : public TempTree {
protected:
    fs::path file() const { return root_ / "out.bin"; }
};

std::vector<std::uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

}  // namespace

// Many more blocks than may wait at once, each patch aimed at bytes queued just before it, and
// patches over patches: only writing everything in the order queued gives the expected file.
TEST_F(BackgroundOutputTest, BlocksAndPatchesReachTheFileInTheOrderQueued) {
    const int fd = ::open(file().c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    std::string expected;
    {
        BackgroundOutput output(fd);
        for (int i = 0; i < 300; ++i) {
            std::vector<std::uint8_t> block = output.spare_block();
            ASSERT_TRUE(block.empty());
            const std::string text(static_cast<size_t>(8 + i * 37 % 5000), static_cast<char>('a' + i % 26));
            block.insert(block.end(), text.begin(), text.end());
            const std::uint64_t at = expected.size();
            expected += text;
            output.write(std::move(block));
            const std::string first = "<" + std::to_string(i) + ">";
            const std::string second = "#" + std::to_string(i);
            output.patch(at, bytes_of(first));
            output.patch(at, bytes_of(second));
            expected.replace(at, first.size(), first);
            expected.replace(at, second.size(), second);
        }
        ASSERT_TRUE(output.drain().ok());
    }
    ::close(fd);
    EXPECT_TRUE(read_file(file()) == expected);
}

TEST_F(BackgroundOutputTest, AFailedWriteIsAnsweredFromThenOn) {
    const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    {
        BackgroundOutput output(fd);
        output.write(bytes_of("no room"));
        const auto drained = output.drain();
        ASSERT_FALSE(drained.ok());
        EXPECT_NE(drained.error().find("space"), std::string::npos) << drained.error();
        output.write(bytes_of("more"));
        EXPECT_FALSE(output.drain().ok());
        EXPECT_FALSE(output.state().ok());
    }
    ::close(fd);
}
