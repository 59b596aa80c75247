// The kernel copy under calls that fail the way a signal or a file system makes them fail. This program stands in
// for the C library's copy_file_range, so it is a program of its own.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <deque>

#include "archive_builders.h"
#include "archive_copy.h"
#include "copy_folder.h"
#include "file_io.h"
#include "temp_folder.h"

namespace {

using kestovar::testing::read_file;
using kestovar::testing::write_file;

// The errors the next calls of copy_file_range answer with before the real call runs again.
std::deque<int> next_errors;

}  // namespace

// A definition in the executable comes before the C library's when the dynamic linker resolves the
// name, so the copying code under test lands here without any change to it. The signature and
// `noexcept` have to agree with the declaration in `unistd.h`, or this does not compile as the
// same function.
extern "C" ssize_t copy_file_range(int in, loff_t* in_offset, int out, loff_t* out_offset, size_t length,
                                   unsigned flags) noexcept {
    // Each call takes one error from the front. With {EINTR, EINTR, EXDEV} three calls in a row
    // fail in that order, and a fourth would reach the kernel.
    if (!next_errors.empty()) {
        errno = next_errors.front();
        next_errors.pop_front();
        return -1;
    }
    using Call = ssize_t (*)(int, loff_t*, int, loff_t*, size_t, unsigned);
    // `RTLD_NEXT` searches the libraries after this program. A plain lookup by name would find
    // this very function, and the call would recurse without end.
    static const auto real = reinterpret_cast<Call>(::dlsym(RTLD_NEXT, "copy_file_range"));
    return real(in, in_offset, out, out_offset, length, flags);
}

class InterruptedCopy : public kestovar::testing::TempFolderTest {
protected:
    // The queue is global to the process, so errors left over by a failed assertion would
    // otherwise hit the first copy of the next test.
    void TearDown() override { next_errors.clear(); }
};

// EINTR is a signal's interruption, to be made again; the others send the bytes through a buffer.
const std::vector<std::deque<int>> answers = {{EINTR}, {EINTR, EINTR, EXDEV}, {ENOSYS}, {EINVAL}, {EOPNOTSUPP}};

TEST_F(InterruptedCopy, AnArchiveIsCopiedWholeWhateverTheKernelFirstAnswers) {
    const fs::path archive = folder_ / "in.zip";
    write_raw_zip(archive, {deflate_entry("a.txt", sample_content(300000, 2)), stored_entry("b.txt", "b")});
    for (std::size_t i = 0; i < answers.size(); ++i) {
        next_errors = answers[i];
        const fs::path kept = folder_ / ("kept-" + std::to_string(i) + ".zip");
        const auto copied = kestovar::zip_utils::copy_archive(archive, kept);
        ASSERT_TRUE(copied.ok()) << i << ": " << copied.error();
        EXPECT_EQ(read_file(kept), read_file(archive)) << i;
        // An empty queue shows that the copy did go through `copy_file_range` and met every
        // planned error. Without this check, a copy that never made the call would pass as well.
        EXPECT_TRUE(next_errors.empty()) << i;
    }
}

TEST_F(InterruptedCopy, AFolderIsCopiedWholeWhateverTheKernelFirstAnswers) {
    // The folder copy has a file of 3 MiB two levels down, so both the walk and the copying of
    // bytes are exercised after the error.
    write_file(folder_ / "source/pack/big.bin", sample_content(3 << 20, 5));
    for (std::size_t i = 0; i < answers.size(); ++i) {
        next_errors = answers[i];
        const fs::path target = folder_ / ("target-" + std::to_string(i));
        const auto copied = kestovar::app::copy_utils::copy_folder(folder_ / "source", target, std::nullopt,
                                                                   std::nullopt, std::nullopt);
        ASSERT_TRUE(copied.ok()) << i << ": " << copied.error();
        EXPECT_EQ(read_file(target / "pack/big.bin"), read_file(folder_ / "source/pack/big.bin")) << i;
    }
}

TEST_F(InterruptedCopy, ACopyStopsAtItsLimitAndTellsWhereTheSourceEnded) {
    const std::string content = sample_content(5 << 20, 7);
    write_file(folder_ / "source.bin", content);
    struct Case {
        std::deque<int> errors;
        std::uint64_t limit;
        std::uint64_t copied;
    };
    // The source holds 5242880 bytes. A limit below that is the expected count, and a limit 10
    // bytes past it must give 5242880, the point where the source ended. The odd 1048579 makes the
    // buffered path cut its last portion at a byte that is no round boundary.
    for (const Case& c : std::vector<Case>{{{}, 1000, 1000},
                                           {{ENOSYS}, (1 << 20) + 3, (1 << 20) + 3},
                                           {{}, content.size() + 10, content.size()},
                                           {{EXDEV}, content.size() + 10, content.size()},
                                           {{EINTR}, 0, 0}}) {
        next_errors = c.errors;
        const kestovar::helpers::FileDescriptor from(::open((folder_ / "source.bin").c_str(), O_RDONLY | O_CLOEXEC));
        // The target is one file for all cases, so `O_TRUNC` is needed: the last case expects no
        // bytes, and would otherwise find the 5 MiB of the case before it.
        const fs::path target = folder_ / "target.bin";
        const kestovar::helpers::FileDescriptor to(
            ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
        const auto copied = kestovar::helpers::copy_file_bytes(from.get(), to.get(), c.limit);
        ASSERT_TRUE(copied.ok()) << c.limit << ": " << copied.error();
        EXPECT_EQ(copied.value(), c.copied) << c.limit;
        EXPECT_EQ(read_file(target), content.substr(0, c.copied)) << c.limit;
    }
}

TEST_F(InterruptedCopy, AnErrorOtherThanTheKernelsRefusalEndsTheCopyWithIt) {
    write_file(folder_ / "source.bin", "bytes");
    // `EIO` must come back to the caller. Reading through a buffer would succeed here, as the
    // source is sound, so a copy that fell back on every error would fail this test.
    next_errors = {EIO};
    const kestovar::helpers::FileDescriptor from(::open((folder_ / "source.bin").c_str(), O_RDONLY | O_CLOEXEC));
    const kestovar::helpers::FileDescriptor to(
        ::open((folder_ / "target.bin").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    const auto copied = kestovar::helpers::copy_file_bytes(from.get(), to.get());
    ASSERT_FALSE(copied.ok());
    EXPECT_EQ(copied.code(), std::errc::io_error);
}
