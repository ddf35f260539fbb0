// Call logs too large to load, and loads that run out of memory, through orvix-cli: each is a
// failure the text and the exit status say, never a crash or part of a list taken for all of it.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/platform/File.h"
#include "core/store/CallLogLimits.h"
#include "core/store/CallRecord.h"
#include "support/CliRun.h"
#include "support/TempDir.h"
#include "support/store/CardLogWriter.h"
#include "support/store/RecordingStub.h"

namespace orvix {
namespace {

namespace fs = std::filesystem;

// A file of `size` bytes that takes no room on disk.
void WriteSparse(const fs::path& path, uintmax_t size) {
    fs::create_directories(path.parent_path());
    test::WriteFileBytes(path, "");
    fs::resize_file(path, size);
}

class LargeLogsCliTest : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(home()); }
    fs::path home() const { return dir.Path() / "home"; }
    fs::path card() const { return dir.Path() / "card"; }
    test::CliResult Run(const std::vector<std::string>& args,
                        const test::CliOptions& options = {}) {
        return test::RunCli(args, home(), options);
    }

    test::TempDir dir;
};

TEST_F(LargeLogsCliTest, ALogOfMoreRecordsThanACallLogHoldsIsRefused) {
    const uintmax_t cardLogSize = (kMaxCallLogRecords + 1) * 128;
    WriteSparse(card() / "CallLog.dat", cardLogSize);
    const fs::path store = dir.Path() / "store";
    WriteSparse(store / "VeskDeviceBackup/CallLog/201108CallLogBK.dat",
                (kMaxCallLogRecords + 1) * sizeof(CallRecord));
    const std::string why = "holds more than 1048576 records";

    for (const auto& [args, status] : std::vector<std::pair<std::vector<std::string>, int>>{
             {{"list", card().string()}, 1},
             {{"repair", card().string()}, 1},
             {{"backups", store.string(), "--type", "0"}, 2},
         }) {
        SCOPED_TRACE(args[0]);
        const test::CliResult r = Run(args);
        EXPECT_EQ(r.status, status);
        EXPECT_NE(r.err.find(why), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;  // one line
    }
    EXPECT_EQ(fs::file_size(card() / "CallLog.dat"), cardLogSize);
    EXPECT_FALSE(fs::exists(card() / "CallLog_BK.dat"));
}

#ifndef ORVIX_SANITIZED
// The least address space, in steps of 8 MiB, in which the tool starts at all.
long StartingAddressSpaceKiB(const fs::path& home) {
    for (long kib = 16 * 1024; kib <= 512 * 1024; kib += 8 * 1024) {
        test::CliOptions options;
        options.addressSpaceKiB = kib;
        if (test::RunCli({"--version"}, home, options).status == 0) {
            return kib;
        }
    }
    return 0;
}

// A card whose 400000 valid records need far more memory, loaded or merely collected, than the
// tool is given beyond what it needs to start.
TEST_F(LargeLogsCliTest, RunningOutOfMemoryIsReportedAsNotDone) {
    test::CardEntry e;
    std::string log;
    for (int i = 0; i < 400000; ++i) {
        e.path = "201108\\20110810093015-I-" + std::to_string(i) + ".wav";
        const auto record = test::Type0Record(e);
        log.append(record.begin(), record.end());
    }
    test::WriteFileBytes(card() / "CallLog.dat", log);
    const long start = StartingAddressSpaceKiB(home());
    ASSERT_GT(start, 0);
    test::CliOptions options;
    options.addressSpaceKiB = start + 16 * 1024;

    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"list", card().string()},
             {"backup", card().string(), (dir.Path() / "store").string()},
             {"repair", card().string()},
         }) {
        SCOPED_TRACE(args[0]);
        const test::CliResult r = Run(args, options);
        EXPECT_EQ(r.status, 3);
        EXPECT_EQ(r.err, "orvix-cli: out of memory\n");
        EXPECT_EQ(r.out, "");
    }
    std::string now;
    ASSERT_TRUE(ReadWholeFile(card() / "CallLog.dat", now));
    EXPECT_EQ(now, log);
    EXPECT_FALSE(fs::exists(card() / "CallLog_BK.dat"));
}
#endif

}  // namespace
}  // namespace orvix
