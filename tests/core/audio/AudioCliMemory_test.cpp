// orvix-cli info, decode and export-wav need about the same memory for a long recording as for a
// short one: their peak resident size, run as a program, is compared across two lengths.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/platform/File.h"
#include "support/CliPeakMemory.h"
#include "support/TempDir.h"
#include "support/audio/RecordingFiles.h"

namespace orvix {
namespace {

namespace fs = std::filesystem;

// Peak resident kilobytes of orvix-cli run with `args`, or -1 when it did not exit with 0.
long PeakKilobytes(const std::vector<std::string>& args) {
    const test::CliUsage usage = test::MeasureCli(args);
    return usage.ok ? usage.peakKilobytes : -1;
}

// An .xtr recording of `audioBytes` bytes of silence-like audio, mostly a hole in the file.
fs::path SparseXtr(const fs::path& path, int32_t formatTag, int64_t audioBytes) {
    const std::string header = test::MakeXtr("", formatTag);
    File file = File::Create(path);
    EXPECT_TRUE(file.WriteAt(0, header.data(), header.size()));
    EXPECT_TRUE(file.Truncate(static_cast<int64_t>(header.size()) + audioBytes));
    return path;
}

TEST(AudioCliMemoryTest, LongRecordingsTakeNoMoreMemoryThanShortOnes) {
    test::TempDir dir;
    const std::string out = (dir.Path() / "out").string();
    fs::create_directory(out);
    struct Case {
        const char* command;
        int32_t formatTag;
        int64_t shortBytes;
        int64_t longBytes;  // what the earlier reading held in memory at least
    } cases[] = {
        {"info", 7, 8000, int64_t{256} << 20},
        {"decode", 7, 8000, int64_t{24} << 20},
        {"export-wav", 49, 1650 * 60, 1650 * 1200},  // a minute against 20 (GSM: 11 times that)
    };
#ifdef ORVIX_SANITIZED
    // ThreadSanitizer's history grows with the work done; still well below what a whole
    // recording in memory would add.
    constexpr long kSlackKilobytes = 10 * 1024;
#else
    constexpr long kSlackKilobytes = 4096;
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        std::vector<long> peaks;
        for (int64_t bytes : {c.shortBytes, c.longBytes}) {
            const std::string path =
                SparseXtr(dir.Path() / (std::to_string(bytes) + ".xtr"), c.formatTag, bytes)
                    .string();
            std::vector<std::string> args{c.command, path};
            if (std::string(c.command) == "decode") {
                args.push_back(out + "/rec.raw");
            } else if (std::string(c.command) == "export-wav") {
                args.insert(args.end(), {"--to", out});
            }
            peaks.push_back(PeakKilobytes(args));
            ASSERT_GT(peaks.back(), 0);
            fs::remove(path);
        }
        EXPECT_LT(peaks[1], peaks[0] + kSlackKilobytes)
            << peaks[0] << " KB for the short recording, " << peaks[1] << " KB for the long one";
    }
}

}  // namespace
}  // namespace orvix
