// The command-line tool's backup, import and repair, run as a separate process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "core/backup/RepairRun.h"
#include "core/platform/File.h"
#include "core/platform/FolderLock.h"
#include "core/store/CardCallLog.h"
#include "support/CliRun.h"
#include "support/TempDir.h"
#include "support/store/CardLogWriter.h"
#include "support/store/RecordingStub.h"

namespace orvix {
namespace {

namespace fs = std::filesystem;

using test::CliResult;

// Each test gets its own temporary folder holding a home folder for the tool and a card folder.
// Run starts the tool as a separate process with that home and returns its exit status, stdout and
// stderr.
class BackupCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The home's Config folder and an empty card are made before every test. Tests that need a
        // call log write one themselves, so a bare card has no CallLog.dat.
        fs::create_directories(dir.Path() / "home/Config");
        fs::create_directories(card());
    }

    CliResult Run(const std::vector<std::string>& args) {
        return test::RunCli(args, dir.Path() / "home");
    }

    fs::path card() const { return dir.Path() / "card"; }
    // The store is only a path. Nothing here creates it, so a backup run has to make it.
    std::string store() const { return (dir.Path() / "store").string(); }

    // Two records of 10 August 2011: one with its recording, a note without one.
    void MakeCard() {
        // RecorderPath with second 15 gives the name the expected output shows,
        // 20110810093015-I-123.wav. The note copies every field, then drops number and path and
        // takes call type 5.
        test::CardEntry call;
        call.number = "123";
        call.path = test::RecorderPath(0, call, 15);
        test::CardEntry note = call;
        note.callType = 5;
        note.number = "";
        note.path = "";
        // The log holds both records back to back, but only the call's recording exists as a file;
        // the note has none on the card.
        test::WriteFileBytes(card() / "CallLog.dat",
                             test::Concat({test::Type0Record(call), test::Type0Record(note)}));
        test::WriteFileBytes(card() / "201108/20110810093015-I-123.wav", test::WavStubBytes(5000));
    }

    test::TempDir dir;
};

TEST_F(BackupCliTest, BackupPrintsOneResultPerRecordAndASecondRunAppendsNothing) {
    MakeCard();
    // The store's day folder, where both records' destinations are expected.
    const std::string root = store() + "/VeskDeviceBackup/201108/20110810/";
    CliResult first = Run({"backup", card().string(), store(), "--drive", "G", "--json"});
    EXPECT_EQ(first.status, 0) << first.err;
    // Exact match: one result per record in log order, then the counts. Two records are appended
    // and none fail, and without --move the call log is neither deleted nor changed.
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

    // The same card again: each record is now found in the store, none is appended, and stderr
    // stays empty.
    CliResult second = Run({"backup", card().string(), store(), "--drive", "G", "--json"});
    EXPECT_EQ(second.status, 0);
    EXPECT_NE(second.out.find("\"appended\":false,\"inStore\":true"), std::string::npos);
    EXPECT_EQ(second.out.find("\"appended\":true"), std::string::npos);
    EXPECT_NE(second.out.find("\"outcome\":\"already in the backup store\""), std::string::npos);
    EXPECT_EQ(second.err, "");  // nothing went wrong
    // The month log still holds only the two records the first run appended, so the second run
    // added no bytes.
    EXPECT_EQ(fs::file_size(store() + "/VeskDeviceBackup/CallLog/201108CallLogBK.dat"), 2u * 1076);
}

TEST_F(BackupCliTest, AMoveIntoAStoreThatCannotBeWrittenLosesNothing) {
    MakeCard();
    // An empty regular file stands where the store folder should be.
    test::WriteFileBytes(dir.Path() / "not-a-folder", "");
    CliResult r = Run({"backup", card().string(), (dir.Path() / "not-a-folder").string(), "--drive",
                       "G", "--move", "--json"});
    // Even with --move the run must fail before touching the card: no record is reported appended,
    // and both the call log and the recording stay on the card.
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.out.find("\"appended\":true"), std::string::npos);
    EXPECT_NE(r.err.find("not a usable backup folder"), std::string::npos);
    EXPECT_TRUE(fs::exists(card() / "CallLog.dat"));
    EXPECT_TRUE(fs::exists(card() / "201108/20110810093015-I-123.wav"));
}

TEST_F(BackupCliTest, BadInputNamesTheFile) {
    const std::string missing = (dir.Path() / "missing").string();
    // Each case must fail with status 1, print nothing on stdout and exactly one line on stderr.
    // The cases are a missing card for backup, repair and import, a card with no call log, and a
    // --type value the tool refuses.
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
        // The first newline is the last character, so the message is a single line ending in a
        // newline.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;  // one line
    }
    EXPECT_NE(Run({"backup", missing, store()}).err.find(missing), std::string::npos);
}

TEST_F(BackupCliTest, RepairPrintsTheRecordsAddedAndTheCopy) {
    MakeCard();
    // This recording is not named in the log, so repair must add a record for it.
    test::WriteFileBytes(card() / "201108/20110811100000-O-77.wav", test::WavStubBytes(5000));
    CliResult r = Run({"repair", card().string(), "--drive", "G", "--json"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The JSON gives one record added and the path of the copy the repair keeps of the log,
    // CallLog_BK.dat beside the original.
    EXPECT_EQ(r.out, "{\"added\":1,\"copy\":\"" + (card() / "CallLog_BK.dat").string() + "\"}\n");
    // Two records from MakeCard plus the added one, at 128 bytes each: 3 × 128 = 384.
    EXPECT_EQ(fs::file_size(card() / "CallLog.dat"), 3u * 128);
}

// A folder of the card that cannot be listed (its path is longer than any path may be) is named
// in the text and the JSON, and the exit status says the repair is not complete.
TEST_F(BackupCliTest, RepairNamesTheFoldersItCouldNotList) {
    MakeCard();
    // Twenty-five nested folders with 200-character names give a path of more than 25 × 201 = 5025
    // characters. Each level is made relative to an open descriptor of its parent, since a full
    // path that long could not be passed.
    const std::string name(200, 'n');
    int fd = ::open(card().c_str(), O_RDONLY | O_DIRECTORY);
    for (int level = 0; level < 25 && fd >= 0; ++level) {
        ASSERT_EQ(::mkdirat(fd, name.c_str(), 0755), 0);
        // The new folder is opened before its parent is closed, so fd always refers to the deepest
        // folder so far. A failed open ends the loop, and the assertion below catches it.
        const int sub = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = sub;
    }
    ASSERT_GE(fd, 0);
    ::close(fd);
    // The topmost nested folder; the report must contain this path.
    const std::string below = (card() / name).string();

    CliResult text = Run({"repair", card().string()});
    // Status 2 marks a repair that ran but left folders unscanned, unlike status 1 for bad input.
    EXPECT_EQ(text.status, 2);
    EXPECT_NE(text.err.find("1 folder could not be listed"), std::string::npos) << text.err;
    EXPECT_NE(text.err.find(below), std::string::npos) << text.err;
    EXPECT_NE(text.err.find("not scanned: File name too long"), std::string::npos) << text.err;

    CliResult json = Run({"repair", card().string(), "--json"});
    EXPECT_EQ(json.status, 2);
    EXPECT_NE(json.out.find("\"unscanned\":[{\"folder\":\"" + below), std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("\"error\":\"File name too long\""), std::string::npos) << json.out;
}

// The card-relative paths the valid whole records of `log` name, with how often each is named.
std::map<std::string, int> NamedPaths(const fs::path& log) {
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(log, bytes));
    std::map<std::string, int> named;
    // Only whole 128-byte records are read, so trailing bytes short of a record are ignored. A
    // first byte of 1 is what counts a record as valid here.
    for (size_t at = 0; at + 128 <= bytes.size(); at += 128) {
        const auto* record = reinterpret_cast<const uint8_t*>(bytes.data() + at);
        if (record[0] == 1) {
            // A path named twice gets a count of 2, which is how the tests detect duplicate
            // records.
            ++named[CardRecordPathText(record, 0)];
        }
    }
    return named;
}

// "201108\20110810hhmmss-I-<n>.wav", a second apart from 10:00.
std::string Recording(int n) {
    char name[64];
    // n is split into minutes and seconds after 10:00. For example, n = 75 gives
    // 201108\20110810101115-I-75.wav, and any n up to 3599 stays within the hour.
    std::snprintf(name, sizeof name, "201108\\2011081010%02d%02d-I-%d.wav", n / 60, n % 60, n);
    return name;
}

fs::path Native(const fs::path& card, const std::string& stored) {
    std::string native = stored;
    // Stored paths use backslashes; they are turned into slashes and joined under the card folder.
    std::replace(native.begin(), native.end(), '\\', '/');
    return card / native;
}

std::string Fetch(const fs::path& path) {
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(path, bytes)) << path;
    return bytes;
}

// A card with links and FIFOs where a log or recordings belong. The file outside the card must
// come through every run byte for byte, and no run may block on a FIFO.
TEST_F(BackupCliTest, RepairNeverWritesThroughALinkNorWaitsOnAFifo) {
    // One hostile setup per case, with the exit status it must give, the added count the JSON must
    // start with, and the stderr text it must contain.
    struct Case {
        const char* name;
        std::function<void(const fs::path& card, const fs::path& outside)> hostile;
        int status;
        int added;
        const char* complaint;  // on stderr; empty: none
    };
    const std::vector<Case> cases = {
        {"CallLog.dat links outside",
         [](const fs::path& c, const fs::path& outside) {
             // A link to a file outside the card stands where the call log belongs; the repair
             // must refuse it rather than read or write through it.
             fs::remove(c / "CallLog.dat");
             fs::create_symlink(outside, c / "CallLog.dat");
         },
         1, 0, "is a symbolic link"},
        {"CallLog.dat is a FIFO",
         [](const fs::path& c, const fs::path&) {
             fs::remove(c / "CallLog.dat");
             ASSERT_EQ(::mkfifo((c / "CallLog.dat").c_str(), 0644), 0);
         },
         1, 0, "is not a regular file"},
        {"CallLog_BK.dat links outside",
         [](const fs::path& c, const fs::path& outside) {
             // A link occupies the copy's name. The repair still adds the two missing records, and
             // afterwards the copy's name is not a link.
             fs::create_symlink(outside, c / "CallLog_BK.dat");
         },
         0, 2, ""},
        {"a recording is a FIFO",
         [](const fs::path& c, const fs::path&) {
             // Recording 4 is not a regular file: no record may be made for it and the run must
             // not wait on it, so only recordings 2 and 3 are added.
             ASSERT_EQ(::mkfifo(Native(c, Recording(4)).c_str(), 0644), 0);
         },
         0, 2, ""},
        {"a recording links to a file outside",
         [](const fs::path& c, const fs::path& outside) {
             fs::create_symlink(outside, Native(c, Recording(4)));
         },
         0, 2, ""},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        const test::TempDir place;
        const fs::path c = place.Path() / "card";
        // Three real recordings with only the first in the log, so a successful repair adds
        // exactly two.
        for (int n = 1; n <= 3; ++n) {
            test::WriteFileBytes(Native(c, Recording(n)), test::WavStubBytes(5000));
        }
        test::CardEntry known;
        known.path = Recording(1);
        test::WriteFileBytes(c / "CallLog.dat", test::Concat({test::Type0Record(known)}));
        const fs::path outside = place.Path() / "outside.dat";
        // The outside file is a valid one-record log with four extra bytes. Any write through a
        // link would change it, and the byte comparison at the end catches that.
        test::WriteFileBytes(outside, test::Concat({test::Type0Record(known)}) + "tail");
        const std::string outsideBefore = Fetch(outside);
        t.hostile(c, outside);

        test::CliOptions options;
        // Bounds the run's time, so a run stuck on a FIFO shows up as a failure instead of hanging
        // the test.
        options.killAfterSeconds = 20;
        CliResult r = test::RunCli({"repair", c.string(), "--json"}, dir.Path() / "home", options);
        EXPECT_EQ(r.status, t.status) << r.err;
        // rfind at position 0 checks that the output starts with the expected added count.
        EXPECT_EQ(r.out.rfind("{\"added\":" + std::to_string(t.added) + ",", 0), 0u) << r.out;
        // A case with a complaint expects an error in both stderr and the JSON, and no copy made.
        // The other cases expect a quiet run whose log names recordings 1 to 3 once each.
        if (*t.complaint != 0) {
            EXPECT_NE(r.err.find(t.complaint), std::string::npos) << r.err;
            EXPECT_NE(r.out.find("\"error\":"), std::string::npos) << r.out;
            EXPECT_FALSE(fs::exists(c / "CallLog_BK.dat"));
        } else {
            EXPECT_EQ(r.err, "");
            EXPECT_FALSE(fs::is_symlink(c / "CallLog_BK.dat"));
            const auto named = NamedPaths(c / "CallLog.dat");
            EXPECT_EQ(named, (std::map<std::string, int>{
                                 {Recording(1), 1}, {Recording(2), 1}, {Recording(3), 1}}));
        }
        EXPECT_EQ(Fetch(outside), outsideBefore);
    }
}

// A card with many recordings repaired by two runs at once: each recording ends up named by
// exactly one record, whichever run added it.
TEST_F(BackupCliTest, TwoRepairsOfOneCardAddEachRecordingOnce) {
    // Many unlogged recordings give the two runs a long stretch of adding in which to overlap.
    constexpr int kRecordings = 300;
    for (int n = 1; n <= kRecordings; ++n) {
        test::WriteFileBytes(Native(card(), Recording(n)), "");
    }
    test::CardEntry known;
    known.path = Recording(1);
    test::WriteFileBytes(card() / "CallLog.dat", test::Concat({test::Type0Record(known)}));

    // Both processes start before either is waited for, so they run at the same time.
    test::CliProcess first({"repair", card().string(), "--json"}, dir.Path() / "home");
    test::CliProcess second({"repair", card().string(), "--json"}, dir.Path() / "home");
    const CliResult a = first.Finish();
    const CliResult b = second.Finish();
    EXPECT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(b.status, 0) << b.err;

    const auto named = NamedPaths(card() / "CallLog.dat");
    EXPECT_EQ(named.size(), static_cast<size_t>(kRecordings));
    for (const auto& [path, times] : named) {
        EXPECT_EQ(times, 1) << path;
    }
    // The one known record plus 299 added across both runs gives 300 × 128 bytes, so neither run
    // left a partial record.
    EXPECT_EQ(fs::file_size(card() / "CallLog.dat"), kRecordings * 128u);
}

TEST_F(BackupCliTest, ARepairWaitsForTheCardAndSaysSo) {
    for (int n = 1; n <= 3; ++n) {
        test::WriteFileBytes(Native(card(), Recording(n)), test::WavStubBytes(5000));
    }
    // Holding the card's lock from this process makes the repair wait for it.
    FolderLock other;
    ASSERT_EQ(other.TryLock(card()), FolderLock::Status::kLocked);
    test::CliProcess repair({"repair", card().string()}, dir.Path() / "home");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Polls until the repair writes anything to stderr, taken as its waiting message, or until 30
    // seconds pass.
    while (repair.ErrSoFar().empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Meanwhile the other run adds a record of its own.
    test::CardEntry added;
    added.path = Recording(3);
    // While the lock is held, the log is replaced by one that names recording 3. A repair that
    // reads the log only after taking the lock adds recordings 1 and 2 ("added 2"); one that had
    // read the log earlier would name recording 3 twice.
    test::WriteFileBytes(card() / "CallLog.dat", test::Concat({test::Type0Record(added)}));
    other.Unlock();

    const CliResult r = repair.Finish();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "orvix-cli: " + card().string() +
                         ": waiting for another run on this card to finish\n");
    EXPECT_EQ(r.out.rfind("added 2\n", 0), 0u) << r.out;
    EXPECT_EQ(
        NamedPaths(card() / "CallLog.dat"),
        (std::map<std::string, int>{{Recording(1), 1}, {Recording(2), 1}, {Recording(3), 1}}));
}

// The repair killed at each step that changes a file, then run again: the job is done once.
TEST_F(BackupCliTest, ARepairKilledAtAnyStepIsCompletedByTheNextRun) {
    test::CardEntry known;
    known.path = Recording(2);
    // The log names recording 2, and then 44 bytes of 0x01 form a torn partial record after it.
    const std::string original = test::Concat({test::Type0Record(known)});
    int crashes = 0;
    // With ORVIX_CRASH_AT=k, the crash-point build stops at step k with status 86. Once k is past
    // the last step, the run completes with 0 and the loop stops. With three crashing steps, k =
    // 1, 2 and 3 crash and k = 4 finishes.
    for (int k = 1; k < 20; ++k) {
        SCOPED_TRACE("crash at step " + std::to_string(k));
        const test::TempDir place;
        const fs::path c = place.Path() / "card";
        for (int n = 1; n <= 3; ++n) {
            test::WriteFileBytes(Native(c, Recording(n)), test::WavStubBytes(5000));
        }
        test::WriteFileBytes(c / "CallLog.dat", original + std::string(44, '\x01'));  // torn

        test::CliOptions crashing;
        crashing.program = "orvix-cli-crashpoints";
        crashing.environment = {{"ORVIX_CRASH_AT", std::to_string(k)}};
        const CliResult crashed =
            test::RunCli({"repair", c.string()}, dir.Path() / "home", crashing);
        if (crashed.status != 86) {
            EXPECT_EQ(crashed.status, 0) << crashed.err;
            break;
        }
        ++crashes;
        const CliResult next = test::RunCli({"repair", c.string()}, dir.Path() / "home");
        EXPECT_EQ(next.status, 0) << next.err;

        const std::string log = Fetch(c / "CallLog.dat");
        EXPECT_EQ(log.size() % 128, 0u);
        // The log must hold whole records only, begin with the original record unchanged, and name
        // each recording once.
        EXPECT_EQ(log.substr(0, original.size()), original);
        EXPECT_EQ(
            NamedPaths(c / "CallLog.dat"),
            (std::map<std::string, int>{{Recording(1), 1}, {Recording(2), 1}, {Recording(3), 1}}));
        for (size_t at = 0; at < log.size(); at += 128) {
            EXPECT_EQ(log[at], 1) << "record " << at / 128;  // no record built on the torn bytes
        }
    }
    EXPECT_EQ(crashes, 3);  // the copy, then each of the two records appended
}

TEST_F(BackupCliTest, ImportPrintsTheRecordsInScanOrder) {
    // One recording at the top of the folder and an empty one in a subfolder; notes.wav.txt does
    // not end in .wav.
    test::WriteFileBytes(dir.Path() / "loose/20110810093015-I-1.wav", test::WavStubBytes(8252));
    test::WriteFileBytes(dir.Path() / "loose/sub/20110811093015-NOTE-2.wav", "");
    test::WriteFileBytes(dir.Path() / "loose/sub/notes.wav.txt", "");
    CliResult r = Run({"import", (dir.Path() / "loose").string(), "--json"});
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.out.rfind("{\"records\":[{", 0), 0u) << r.out;
    EXPECT_EQ(r.out.find("deviceType"), std::string::npos);
    // The numbers 1 and 2 come from the file names, so their order in the output shows the scan
    // order.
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
