/*
 * Checks that GetRecordingSeconds and GetRecordingSecondsForLog work out a recording's seconds
 * from its file size alone. For .wav stubs the list value rounds up and the log value rounds down.
 * For example, 4155 bytes give 1 and 0, while 4156 give 1 and 1. A missing file gives 0 from both.
 * The second test makes the files immutable and expects the lengths to be read anyway, which shows
 * no write access is needed.
 */
#include "core/store/RecordingLength.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/TempDir.h"
#include "support/store/RecordingStub.h"

namespace orvix {
namespace {

TEST(RecordingLengthTest, LengthsFromFileSizes) {
    test::TempDir dir;
    struct Case {
        const char* name;
        std::string bytes;
        uint32_t list;
        uint32_t log;
    };
    // Traced for .wav: 60 + 4096*3 bytes give 3 and 3; 6000 bytes (5940 beyond 60) give 2 for the
    // list and 1 for the log; 61 bytes give 1 and 0. For .xtr, 1440 + 1650*30 gives 30 and one
    // more byte gives 31 for both, while 3089 gives 1 and 0.
    const Case cases[] = {
        {"a.wav", test::WavStubBytes(4155), 1, 0},
        {"b.wav", test::WavStubBytes(4156), 1, 1},
        {"c.wav", test::WavStubBytes(6000), 2, 1},
        {"d.wav", test::WavStubBytes(60), 0, 0},
        {"e.wav", test::WavStubBytes(61), 1, 0},
        {"f.wav", "", 0, 0},
        {"g.WAV", test::WavStubBytes(60 + 4096 * 3), 3, 3},
        {"gsm.xtr", test::XtrStubBytes(1440 + 1650 * 30), 30, 30},
        {"gsm-part.xtr", test::XtrStubBytes(1440 + 1650 * 30 + 1), 31, 31},
        {"ima.xtr", test::XtrStubBytes(1440 + 4096 * 2, 1440, 17), 2, 2},
        {"mulaw.xtr", test::XtrStubBytes(1440 + 8000 * 2 + 5, 1440, 7), 3, 3},
        {"small.xtr", test::XtrStubBytes(3089), 1, 0},
        {"header.xtr", test::XtrStubBytes(5000, 200, 49), 3, 3},
        {"short-header.xtr", std::string(10, '\0'), 0, 0},
        {"header-past-end.xtr", test::XtrStubBytes(4000, 9000, 49), 0, 0},
        {"negative-header.xtr", test::XtrStubBytes(4000, -100000, 49), 0, 0},
        {"notes.xtr.wav", test::XtrStubBytes(1440 + 1650), 1, 1},  // ".xtr" anywhere counts
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto path = dir.Write(c.name, c.bytes).string();
        EXPECT_EQ(GetRecordingSeconds(path), c.list);
        EXPECT_EQ(GetRecordingSecondsForLog(path), c.log);
    }
    // Missing files give 0 from both functions.
    EXPECT_EQ(GetRecordingSeconds((dir.Path() / "missing.wav").string()), 0u);
    EXPECT_EQ(GetRecordingSecondsForLog((dir.Path() / "missing.xtr").string()), 0u);
}

// Makes files unwritable even for root (the immutable flag), and writable again at the end.
class WriteProtection {
public:
    // chmod 0444 alone does not stop root, so the immutable flag is set too; its failure is not
    // reported here.
    explicit WriteProtection(std::vector<std::filesystem::path> files) : files_(std::move(files)) {
        for (const auto& f : files_) {
            ::chmod(f.c_str(), 0444);
            SetImmutable(f, true);
        }
    }
    // The immutable flag is cleared first, because chmod fails on an immutable file; 0644 then
    // lets the temporary directory be deleted.
    ~WriteProtection() {
        for (const auto& f : files_) {
            SetImmutable(f, false);
            ::chmod(f.c_str(), 0644);
        }
    }
    // True only if the file can be opened read-write; the descriptor is closed at once.
    static bool Writable(const std::filesystem::path& f) {
        int fd = ::open(f.c_str(), O_RDWR);
        if (fd >= 0) {
            ::close(fd);
        }
        return fd >= 0;
    }

private:
    // Reads the inode flags, sets or clears FS_IMMUTABLE_FL, and writes them back. A file that
    // can't be opened, or a file system without these flags, is left as it was.
    static void SetImmutable(const std::filesystem::path& f, bool on) {
        int fd = ::open(f.c_str(), O_RDONLY);
        if (fd < 0) {
            return;
        }
        int flags = 0;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        ::close(fd);
    }
    std::vector<std::filesystem::path> files_;
};

TEST(RecordingLengthTest, WriteProtectedRecordingsHaveTheirLength) {
    test::TempDir dir;
    auto wav = dir.Write("p.wav", test::WavStubBytes(60 + 4096 * 5));
    auto xtr = dir.Write("p.xtr", test::XtrStubBytes(1440 + 1650 * 4));
    WriteProtection protection({wav, xtr});
    // If the protection did not take effect (no privilege or no flag support), the test is skipped
    // instead of passing without testing anything.
    if (WriteProtection::Writable(wav)) {
        GTEST_SKIP() << "cannot write-protect files here";
    }
    // 5*4096 bytes beyond 60 give 5 seconds, and 4*1650 beyond 1440 give 4.
    EXPECT_EQ(GetRecordingSecondsForLog(wav.string()), 5u);
    EXPECT_EQ(GetRecordingSeconds(wav.string()), 5u);
    EXPECT_EQ(GetRecordingSecondsForLog(xtr.string()), 4u);
}

}  // namespace
}  // namespace orvix
