#include "background_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "../copy_utils/temp_tree.h"
#include "file_io.h"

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
// Blocks large enough to pass several sync steps show that syncing behind the writing changes
// no byte.
TEST_F(BackgroundOutputTest, BlocksAndPatchesReachTheFileInTheOrderQueued) {
    struct Case {
        Syncing syncing;
        size_t block_scale;
    };
    for (const auto [syncing, block_scale] : {Case{Syncing::by_caller, 1}, Case{Syncing::behind_the_writing, 40}}) {
        const int fd = ::open(file().c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        std::string expected;
        {
            BackgroundOutput output(fd, syncing);
            for (int i = 0; i < 300; ++i) {
                std::vector<std::uint8_t> block = output.spare_block();
                ASSERT_TRUE(block.empty());
                const std::string text(static_cast<size_t>(8 + i * 37 % 5000) * block_scale,
                                       static_cast<char>('a' + i % 26));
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
        EXPECT_TRUE(read_file(file()) == expected) << static_cast<int>(syncing);
    }
}

// A pipe takes the writes but no sync: the failure of a sync behind the writing must reach the
// caller, as a later sync of the same descriptor would not report it again.
TEST_F(BackgroundOutputTest, AFailedSyncBehindTheWritingIsAnswered) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const kestovar::helpers::FileDescriptor read_end(ends[0]);
    const std::jthread reader([&] {
        std::vector<char> buffer(1 << 16);
        while (::read(read_end.get(), buffer.data(), buffer.size()) > 0) {
        }
    });
    // Closed before the reader is joined, so that it ends whatever the test finds.
    const kestovar::helpers::FileDescriptor write_end(ends[1]);
    BackgroundOutput output(write_end.get(), Syncing::behind_the_writing);
    for (int i = 0; i < 40; ++i) output.write(std::vector<std::uint8_t>(1 << 20, 'x'));
    const auto drained = output.drain();
    ASSERT_FALSE(drained.ok());
    EXPECT_EQ(drained.code(), std::errc::invalid_argument) << drained.error();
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
