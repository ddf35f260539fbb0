/*
 * Tests RepairCallLog, which copies a card's CallLog.dat to CallLog_BK.dat and then appends a
 * record for each recording on the card that no valid record names. It returns a RepairSummary of
 * what was added, copied, failed or left unscanned. Recordings are found in the scanner's order,
 * deepest folders first, and a FolderLock held on the card makes a repair wait. The fixture writes
 * recordings and type 0 logs, and LogPaths reads records back to compare the paths they name.
 */
#include "core/backup/RepairRun.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "core/platform/File.h"
#include "core/platform/FolderLock.h"
#include "core/store/CardCallLog.h"
#include "support/FewDescriptors.h"
#include "support/TempDir.h"
#include "support/store/CardLogWriter.h"
#include "support/store/RecordingStub.h"
#include "support/store/StoreFixture.h"

namespace orvix {
namespace {

namespace fs = std::filesystem;
using test::CardEntry;

// Reads a whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A type 0 card with the recordings "201108\20110810093015-I-<n>.wav", n = 1..count.
class RepairTest : public ::testing::Test {
protected:
    std::string Name(int n) const { return "20110810093015-I-" + std::to_string(n) + ".wav"; }
    std::string Path(int n) const { return "201108\\" + Name(n); }
    void AddRecording(const std::string& relative) {
        // Card paths use backslashes; the file on disk needs '/' separators.
        std::string native = relative;
        std::replace(native.begin(), native.end(), '\\', '/');
        test::WriteFileBytes(card() / native, test::WavStubBytes(8252));
    }
    // A valid value of 0 writes a deleted record, which the repair treats as naming nothing.
    std::vector<uint8_t> Entry(const std::string& path, uint8_t valid = 1) const {
        CardEntry e;
        e.valid = valid;
        e.path = path;
        return test::Type0Record(e);
    }
    void WriteLog(const std::vector<std::vector<uint8_t>>& records) {
        test::WriteFileBytes(card() / "CallLog.dat", test::Concat(records));
    }
    // Card-relative paths of the log's records from `first` on.
    std::vector<std::string> LogPaths(size_t first, int devType = 0) const {
        // Records have a fixed size per device type, so record i starts at i * size; the loop
        // bound skips a partial record at the end.
        std::string log = Bytes(card() / "CallLog.dat");
        const size_t size = static_cast<size_t>(CardRecordSize(devType));
        std::vector<std::string> out;
        for (size_t at = first * size; at + size <= log.size(); at += size) {
            std::string path = CardRecordRecordingPath(
                reinterpret_cast<const uint8_t*>(log.data() + at), devType, 'E');
            // The path is built with drive 'E'; dropping its first three characters leaves the
            // card-relative path.
            out.push_back(path.substr(3));
        }
        return out;
    }
    fs::path card() const { return dir.Path() / "card"; }

    test::StoreSandbox sandbox;  // private settings (code page)
    test::TempDir dir;
};

TEST_F(RepairTest, NothingToAddStillKeepsACopy) {
    AddRecording(Path(1));
    AddRecording(Path(2));
    WriteLog({Entry(Path(1)), Entry(Path(2))});
    std::string before = Bytes(card() / "CallLog.dat");

    // Even with nothing to add, a copy is made, and it holds the log's exact bytes.
    RepairSummary s = RepairCallLog(card());
    EXPECT_EQ(s.added, 0);
    ASSERT_TRUE(s.copyPath);
    EXPECT_EQ(*s.copyPath, (card() / "CallLog_BK.dat").string());
    EXPECT_EQ(Bytes(card() / "CallLog_BK.dat"), before);
    EXPECT_EQ(Bytes(card() / "CallLog.dat"), before);
}

TEST_F(RepairTest, AppendsEveryRecordingNoValidRecordNames) {
    AddRecording(Path(1));                         // named by a deleted record only
    AddRecording(Path(2));                         // named with "/" separators
    AddRecording(Path(3));                         // named in another letter case
    AddRecording("misc\\20110811120000-O-4.wav");  // outside its month folder
    AddRecording(Path(5));                         // named properly
    test::WriteFileBytes(card() / "201108/notes.txt", "");
    std::string slashed = Path(2);
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    std::string upper = "201108\\20110810093015-i-3.wav";
    // Path(2) is named with '/' separators and still counts as named; Path(3)'s record differs
    // only in letter case and does not count.
    WriteLog({Entry(Path(1), 0), Entry(slashed), Entry(upper), Entry(Path(5))});
    // An older copy is already there and must be replaced.
    test::WriteFileBytes(card() / "CallLog_BK.dat", "an older copy");

    RepairSummary s = RepairCallLog(card());
    EXPECT_EQ(s.added, 3);
    // The copy is the four-record log from before the repair, at 128 bytes per type 0 record, not
    // the older text.
    EXPECT_EQ(Bytes(card() / "CallLog_BK.dat").size(), 4u * 128);
    // Deepest folders first; the new record names the month folder of its file name.
    EXPECT_EQ(LogPaths(4),
              (std::vector<std::string>{Path(1), Path(3), "201108\\20110811120000-O-4.wav"}));
}

TEST_F(RepairTest, WithoutACallLogEveryRecordingIsAppended) {
    AddRecording(Path(1));
    AddRecording(Path(2));
    RepairSummary s = RepairCallLog(card());
    // No log means no copy: copyPath stays empty and no CallLog_BK.dat appears.
    EXPECT_FALSE(s.copyPath);
    EXPECT_EQ(s.added, 2);
    EXPECT_EQ(LogPaths(0), (std::vector<std::string>{Path(1), Path(2)}));
    EXPECT_FALSE(fs::exists(card() / "CallLog_BK.dat"));
}

TEST_F(RepairTest, ACopyThatCannotBeMadeLeavesTheLogAlone) {
    AddRecording(Path(1));
    WriteLog({Entry(Path(2))});
    // A folder in the copy's place makes the copy fail.
    fs::create_directories(card() / "CallLog_BK.dat");
    std::string before = Bytes(card() / "CallLog.dat");
    RepairSummary s = RepairCallLog(card());
    EXPECT_TRUE(s.copyFailed);
    EXPECT_EQ(s.added, 0);
    // Without a copy the log is not touched, even though Path(1) has no record.
    EXPECT_EQ(Bytes(card() / "CallLog.dat"), before);
}

TEST_F(RepairTest, DeviceType1CardsUseTheirOwnRecords) {
    // An empty PhoneBook.dat is what this card has that the type 0 cards of the other tests lack.
    test::WriteFileBytes(card() / "PhoneBook.dat", "");
    CardEntry known;
    known.number = "1";
    // Seconds 15 and 16 give the two recordings different names.
    known.path = test::RecorderPath(1, known, 15);
    CardEntry lost = known;
    lost.number = "2";
    lost.path = test::RecorderPath(1, lost, 16);
    AddRecording(known.path);
    AddRecording(lost.path);
    test::WriteFileBytes(card() / "CallLog.dat", test::Concat({test::Type1Record(known)}));

    RepairSummary s = RepairCallLog(card());
    EXPECT_EQ(s.added, 1);
    // Records are read at the type 1 size; the known call's record comes first, with the lost one
    // appended after it.
    EXPECT_EQ(LogPaths(0, 1), (std::vector<std::string>{known.path, lost.path}));
}

TEST_F(RepairTest, ASecondRunAddsNothing) {
    AddRecording(Path(1));
    AddRecording("misc\\20110811120000-O-4.wav");  // its record names its month folder
    WriteLog({Entry(Path(1))});
    // Path(1) is named, so only the recording in misc gets a record.
    EXPECT_EQ(RepairCallLog(card()).added, 1);
    const std::string once = Bytes(card() / "CallLog.dat");

    // The misc file's record names the month folder, not misc, yet the second run still sees the
    // file as named and leaves the log byte for byte.
    RepairSummary again = RepairCallLog(card());
    EXPECT_TRUE(again.Done());
    EXPECT_EQ(again.added, 0);
    EXPECT_EQ(Bytes(card() / "CallLog.dat"), once);
}

// Another run holds the card: the repair waits, then reads the log as that run left it.
TEST_F(RepairTest, ARepairThatWaitedAddsNothingTheOtherRunAdded) {
    for (int n = 1; n <= 3; ++n) {
        AddRecording(Path(n));
    }
    WriteLog({});
    FolderLock other;
    // Holding the card's lock here is what makes the repair wait.
    ASSERT_EQ(other.TryLock(card()), FolderLock::Status::kLocked);

    class Waiting : public RepairListener {
    public:
        // Called when the repair finds the card held; the promise tells the test that the repair
        // is now waiting.
        void WaitingForCard() override { waiting.set_value(); }
        std::promise<void> waiting;
    } listener;
    std::future<void> waiting = listener.waiting.get_future();
    std::future<RepairSummary> run =
        std::async(std::launch::async, [&] { return RepairCallLog(card(), &listener); });
    // The five-second bound keeps a repair that never waits from hanging the test.
    ASSERT_EQ(waiting.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    // This log is written while the repair waits, so the repair only sees it if it reads the log
    // after the lock is freed.
    WriteLog({Entry(Path(2))});  // what the other run wrote
    other.Unlock();

    RepairSummary s = run.get();
    EXPECT_TRUE(s.Done());
    EXPECT_EQ(s.added, 2);
    // Path(2) already had a record, so only 1 and 3 are appended after it.
    EXPECT_EQ(LogPaths(0), (std::vector<std::string>{Path(2), Path(1), Path(3)}));
}

TEST_F(RepairTest, ARecordThatCannotBeFlushedIsNoSuccess) {
    AddRecording(Path(1));
    WriteLog({});
    FileFault failingFlush;
    failingFlush.failSync = true;
    // Makes syncing CallLog.dat fail for as long as this object lives.
    const ScopedFileFault fault(card() / "CallLog.dat", failingFlush);
    RepairSummary s = RepairCallLog(card());
    // A failed flush counts as a failed write, so the repair is not done.
    EXPECT_TRUE(s.writeFailed);
    EXPECT_FALSE(s.Done());
}

using test::FewDescriptors;

TEST_F(RepairTest, ARecordingDeeperThanTheOpenFileLimitGetsItsRecord) {
    std::string deep;
    for (int level = 0; level < 300; ++level) {
        deep += "d\\";
    }
    AddRecording(deep + Name(1));
    WriteLog({});
    RepairSummary s;
    {
        // As in the scanner test, 300 levels far exceed the 40 descriptors allowed inside this
        // block.
        FewDescriptors few(40);
        s = RepairCallLog(card());
    }
    EXPECT_TRUE(s.Done());
    EXPECT_TRUE(s.unscanned.empty());
    EXPECT_EQ(s.added, 1);
}

// Recordings in a folder that cannot be listed get no record: the repair says which folder.
TEST_F(RepairTest, AFolderThatCannotBeListedIsReported) {
    AddRecording(Path(1));
    WriteLog({});
    // Adds a chain of folders under the card whose full path is too long to open.
    ASSERT_TRUE(test::MakeFoldersBeyondPathMax(card()));

    RepairSummary s = RepairCallLog(card());
    EXPECT_FALSE(s.Done());
    EXPECT_FALSE(s.scanComplete);
    EXPECT_EQ(s.added, 1);  // what could be listed is repaired
    ASSERT_EQ(s.unscanned.size(), 1u);
    EXPECT_EQ(s.unscanned[0].error, ENAMETOOLONG);
    EXPECT_TRUE(s.unscanned[0].path.starts_with((card() / std::string(200, 'n')).string()));
}

TEST_F(RepairTest, AMissingCardIsReported) {
    RepairSummary s = RepairCallLog(dir.Path() / "missing");
    EXPECT_FALSE(s.cardFound);
    // The repair reports the missing card without creating it.
    EXPECT_FALSE(fs::exists(dir.Path() / "missing"));
}

}  // namespace
}  // namespace orvix
