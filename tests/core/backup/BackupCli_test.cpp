// The command-line tool's backup, import and repair, run as a separate process.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/CliRun.h"
#include "support/TempDir.h"
#include "support/store/CardLogWriter.h"
#include "support/store/RecordingStub.h"

namespace orvix {
namespace {

namespace fs = std::filesystem;

using test::CliResult;

class BackupCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir.Path() / "home/Config");
        fs::create_directories(card());
    }

    CliResult Run(const std::vector<std::string>& args) {
        return test::RunCli(args, dir.Path() / "home");
    }

    fs::path card() const { return dir.Path() / "card"; }
    std::string store() const { return (dir.Path() / "store").string(); }

    // Two records of 10 August 2011: one with its recording, a note without one.
    void MakeCard() {
        test::CardEntry call;
        call.number = "123";
        call.path = test::RecorderPath(0, call, 15);
        test::CardEntry note = call;
        note.callType = 5;
        note.number = "";
        note.path = "";
        test::WriteFileBytes(card() / "CallLog.dat",
                             test::Concat({test::Type0Record(call), test::Type0Record(note)}));
        test::WriteFileBytes(card() / "201108/20110810093015-I-123.wav", test::WavStubBytes(5000));
    }

    test::TempDir dir;
};

TEST_F(BackupCliTest, BackupPrintsOneResultPerRecordAndASecondRunAppendsNothing) {
    MakeCard();
    const std::string root = store() + "/VeskDeviceBackup/201108/20110810/";
    CliResult first = Run({"backup", card().string(), store(), "--drive", "G", "--json"});
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out,
              "{\"results\":["
              "{\"cardPath\":\"G:\\\\201108\\\\20110810093015-I-123.wav\",\"destination\":\"" +
                  root +
                  "20110810093015-I-123.wav\",\"appended\":true,\"inStore\":true,"
                  "\"moved\":false,\"outcome\":\"appended\"},"
                  "{\"cardPath\":\"G:\\\\201108\\\\20110810093000-NOTE.wav\",\"destination\":\"" +
                  root +
                  "20110810093000-NOTE.wav.tmp\",\"appended\":true,\"inStore\":true,"
                  "\"moved\":false,\"outcome\":\"appended\"}],"
                  "\"appended\":2,\"alreadyInStore\":0,\"failed\":0,\"notMoved\":0,"
                  "\"flushed\":true,\"callLogDeleted\":false,\"callLogChanged\":false}\n");
    EXPECT_TRUE(fs::exists(root + "20110810093015-I-123.wav"));

    CliResult second = Run({"backup", card().string(), store(), "--drive", "G", "--json"});
    EXPECT_EQ(second.status, 0);
    EXPECT_NE(second.out.find("\"appended\":false,\"inStore\":true"), std::string::npos);
    EXPECT_EQ(second.out.find("\"appended\":true"), std::string::npos);
    EXPECT_NE(second.err.find("already in the backup store"), std::string::npos);
    EXPECT_EQ(fs::file_size(store() + "/VeskDeviceBackup/CallLog/201108CallLogBK.dat"), 2u * 1076);
}

TEST_F(BackupCliTest, AMoveIntoAStoreThatCannotBeWrittenLosesNothing) {
    MakeCard();
    test::WriteFileBytes(dir.Path() / "not-a-folder", "");
    CliResult r = Run({"backup", card().string(), (dir.Path() / "not-a-folder").string(), "--drive",
                       "G", "--move", "--json"});
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.out.find("\"appended\":true"), std::string::npos);
    EXPECT_NE(r.err.find("not a usable backup folder"), std::string::npos);
    EXPECT_TRUE(fs::exists(card() / "CallLog.dat"));
    EXPECT_TRUE(fs::exists(card() / "201108/20110810093015-I-123.wav"));
}

TEST_F(BackupCliTest, BadInputNamesTheFile) {
    const std::string missing = (dir.Path() / "missing").string();
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"backup", missing, store()},
             {"backup", card().string(), store()},  // no CallLog.dat
             {"backup", card().string(), store(), "--type", "2"},
             {"repair", missing},
             {"import", missing, "--json"},
         }) {
        CliResult r = Run(args);
        EXPECT_EQ(r.status, 1) << args[0] << " " << args[1];
        EXPECT_TRUE(r.out.empty());
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;  // one line
    }
    EXPECT_NE(Run({"backup", missing, store()}).err.find(missing), std::string::npos);
}

TEST_F(BackupCliTest, RepairPrintsTheRecordsAddedAndTheCopy) {
    MakeCard();
    test::WriteFileBytes(card() / "201108/20110811100000-O-77.wav", test::WavStubBytes(5000));
    CliResult r = Run({"repair", card().string(), "--drive", "G", "--json"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "{\"added\":1,\"copy\":\"" + (card() / "CallLog_BK.dat").string() + "\"}\n");
    EXPECT_EQ(fs::file_size(card() / "CallLog.dat"), 3u * 128);
}

TEST_F(BackupCliTest, ImportPrintsTheRecordsInScanOrder) {
    test::WriteFileBytes(dir.Path() / "loose/20110810093015-I-1.wav", test::WavStubBytes(8252));
    test::WriteFileBytes(dir.Path() / "loose/sub/20110811093015-NOTE-2.wav", "");
    test::WriteFileBytes(dir.Path() / "loose/sub/notes.wav.txt", "");
    CliResult r = Run({"import", (dir.Path() / "loose").string(), "--json"});
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.out.rfind("{\"records\":[{", 0), 0u) << r.out;
    EXPECT_EQ(r.out.find("deviceType"), std::string::npos);
    size_t second = r.out.find("\"number\":\"2\"");
    size_t first = r.out.find("\"number\":\"1\"");
    ASSERT_NE(second, std::string::npos);
    ASSERT_NE(first, std::string::npos);
    EXPECT_LT(second, first);  // the deeper folder first
    EXPECT_NE(
        r.out.find("\"filePath\":\"" + (dir.Path() / "loose/20110810093015-I-1.wav").string()),
        std::string::npos);
    EXPECT_NE(r.out.find("\"categories\":[10]"), std::string::npos);
}

}  // namespace
}  // namespace orvix
