// The backup store through orvix-cli in everyday use: backing up, marking, repairing and backing
// up again stores each call once; `backups --check` lists what earlier versions stored twice and
// `backups --merge-duplicates` merges it, whether killed at any step or run twice at once.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/store/CallRecord.h"
#include "support/CliRun.h"
#include "support/TempDir.h"
#include "support/backup/CliCard.h"
#include "support/store/RecordingStub.h"

namespace orvix {
namespace {

namespace fs = std::filesystem;
using test::CliCard;
using test::CliCardCall;
using test::CliRecording;
using test::CliResult;

// Exit status of the crash-point program when it stops at the requested step, as the crash test
// loop uses it.
constexpr int kCrashedStatus = 86;
// Exit status of "backups --check" when it lists duplicates.
constexpr int kDuplicatesFound = 4;
// Month and day folders of the store, where every fixture call is kept.
constexpr const char* kDay = "201108/20110810/";

// Token "O" gives call type 4, "M" gives type 3 for a missed call, and anything else gives type 2;
// a missed call's path uses the "I" token. A call gets a recording and 64 record seconds only when
// a size is given.
CliCardCall Call(int second, const char* token, const std::string& number,
                 std::optional<size_t> recordingSize) {
    CliCardCall call;
    call.entry.number = number;
    call.entry.callType = std::string(token) == "O" ? 4 : (std::string(token) == "M" ? 3 : 2);
    call.entry.path = test::RecorderPath(0, call.entry, second, token[0] == 'M' ? "I" : token);
    call.entry.recordSeconds = recordingSize ? 64 : 0;
    if (recordingSize) {
        call.recording = CliRecording(*recordingSize, second);
    }
    return call;
}

std::vector<CallRecord> LogOf(const CliCard& card) {
    // The month's log is a flat array of CallRecord; integer division drops any partial record at
    // the end.
    const std::string bytes = test::ReadFileBytes(card.StoreRoot() / "CallLog/201108CallLogBK.dat");
    std::vector<CallRecord> records(bytes.size() / sizeof(CallRecord));
    // An empty vector's data() may be null, and memcpy needs valid pointers even for zero bytes.
    if (!records.empty()) {
        std::memcpy(records.data(), bytes.data(), records.size() * sizeof(CallRecord));
    }
    return records;
}

std::string Validity(const CliCard& card) {
    std::string flags;
    for (const CallRecord& r : LogOf(card)) {
        // One character per record, in log order: '1' for valid and '0' for anything else, so
        // "1111001" reads record by record.
        flags += r.valid == 1 ? '1' : '0';
    }
    return flags;
}

std::set<std::string> DayFiles(const CliCard& card) {
    std::set<std::string> files;
    std::error_code ec;
    // The error_code overload makes a missing day folder give an empty set instead of throwing.
    for (const auto& entry : fs::directory_iterator(card.StoreRoot() / kDay, ec)) {
        files.insert(entry.path().filename().string());
    }
    return files;
}

class StoreDuplicatesCliTest : public ::testing::Test {
protected:
    // dir is declared before card, so it is built first and its path exists when card is built
    // from it.
    StoreDuplicatesCliTest() : card(dir.Path()) {
        card.Add(Call(15, "I", "123", 3000));
        card.Add(Call(40, "O", "456", 5000));
        // Same second, number and type, and no recording: the two missed calls differ in nothing
        // the fixture sets.
        card.Add(Call(50, "M", "555", std::nullopt));  // two look-alike missed calls
        card.Add(Call(50, "M", "555", std::nullopt));
    }

    CliResult Cli(std::vector<std::string> args, const test::CliOptions& options = {}) const {
        // Every command runs with the card's home, so all of them share its settings and store.
        return test::RunCli(args, card.Home(), options);
    }
    std::vector<std::string> Backups(const char* option) const {
        return {"backups", card.Store().string(), "--type", "0", option, "--json"};
    }

    // A store as earlier versions left it: the first call stored again after a mark (an equal
    // copy) and as a placeholder, the second again with a copy that differs.
    void MakeOldStore() const {
        card.Write();
        // The first backup stores the four calls as records 0 to 3.
        ASSERT_EQ(card.Backup(false).status, 0);
        std::vector<CallRecord> log = LogOf(card);
        ASSERT_EQ(log.size(), 4u);
        const fs::path day = card.StoreRoot() / kDay;
        auto add = [&](CallRecord r, const std::string& file, const std::string& bytes) {
            SetFieldText(r.filePath, Utf16Of((day / file).string()));
            test::WriteFileBytes(day / file, bytes);
            log.push_back(r);
        };
        CallRecord marked = log[0];
        marked.marked = 1;
        marked.rawRecord[3] = 1;
        // Record 4 is the first call again after marking, with a copy equal to the stored one.
        add(marked, "20110810093015-I-123~2.wav", CliRecording(3000, 15));
        // Record 5 is the first call again as an empty placeholder.
        add(log[0], "20110810093015-I-123.wav.tmp", "");
        // Record 6 is the second call again, with bytes that differ from its stored copy.
        add(log[1], "20110810093040-O-456~2.wav", "another program's bytes");
        // Rewrites the whole log with seven records, over what the backup left.
        std::ofstream out(card.StoreRoot() / "CallLog/201108CallLogBK.dat", std::ios::binary);
        out.write(reinterpret_cast<const char*>(log.data()),
                  static_cast<std::streamsize>(log.size() * sizeof(CallRecord)));
    }

    // What every merge must end in.
    void ExpectMerged() const {
        // Records 4 and 5 are flagged invalid; record 6 stays valid because its copy differs.
        EXPECT_EQ(Validity(card), "1111001");
        // 123~2.wav and 123.wav.tmp are gone; the two missed calls keep their .tmp files, the
        // second under a "~2" name.
        EXPECT_EQ(DayFiles(card), (std::set<std::string>{
                                      "20110810093015-I-123.wav", "20110810093040-O-456.wav",
                                      "20110810093040-O-456~2.wav", "20110810093050-I-555.wav.tmp",
                                      "20110810093050-I-555~2.wav.tmp"}));
        EXPECT_TRUE(test::ReadFileBytes(card.StoreRoot() / kDay / "20110810093015-I-123.wav") ==
                    CliRecording(3000, 15));
    }

    // Widens each byte to one UTF-16 unit, which maps characters correctly only for ASCII text.
    static std::u16string Utf16Of(const std::string& ascii) { return {ascii.begin(), ascii.end()}; }

    test::TempDir dir;
    CliCard card;
};

TEST_F(StoreDuplicatesCliTest, MarkingAndRepairingBetweenBackupsStoresEachCallOnce) {
    card.Write();
    ASSERT_EQ(card.Backup(false).status, 0);
    const std::string cardRoot = card.Card().string();
    // Marks the call at index 0 on drive G; the next backup must still treat it as a call it
    // already has.
    CliResult mark = Cli({"mark", cardRoot, "--drive", "G", "--index", "0"});
    ASSERT_EQ(mark.status, 0) << mark.err;
    CliResult again = card.Backup(false);
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.out.find("0 appended"), std::string::npos) << again.out;

    // The call log lost, the recordings' records rebuilt from their names.
    fs::resize_file(card.Card() / "CallLog.dat", 0);
    CliResult repair = Cli({"repair", cardRoot});
    ASSERT_EQ(repair.status, 0) << repair.err;
    // Only the two calls with recordings can be rebuilt; the missed calls leave no file behind.
    ASSERT_NE(repair.out.find("added 2"), std::string::npos) << repair.out;
    CliResult afterRepair = card.Backup(false);
    EXPECT_EQ(afterRepair.status, 0) << afterRepair.err;
    // The rebuilt records match the stored calls, so nothing is appended.
    EXPECT_NE(afterRepair.out.find("0 appended"), std::string::npos) << afterRepair.out;

    // Four records and four files: no call was stored twice.
    EXPECT_EQ(Validity(card), "1111");
    EXPECT_EQ(DayFiles(card).size(), 4u);
    CliResult check = Cli(Backups("--check"));
    EXPECT_EQ(check.status, 0) << check.err;
    EXPECT_EQ(check.out, "{\"duplicates\":[],\"unreadable\":[]}\n");
}

TEST_F(StoreDuplicatesCliTest, CheckListsAndMergeKeepsOneRecordAndOneCopyPerCall) {
    MakeOldStore();
    const std::string day = (card.StoreRoot() / kDay).string();
    CliResult check = Cli(Backups("--check"));
    // Each group keeps the lowest index and lists the later records with their files, in index
    // order.
    EXPECT_EQ(check.status, kDuplicatesFound) << check.err;
    EXPECT_EQ(check.out,
              "{\"duplicates\":["
              "{\"month\":\"201108\",\"recording\":\"20110810093015-I-123.wav\",\"kept\":{"
              "\"index\":0,\"file\":\"" +
                  day +
                  "20110810093015-I-123.wav\"},\"duplicates\":["
                  "{\"index\":4,\"file\":\"" +
                  day +
                  "20110810093015-I-123~2.wav\"},"
                  "{\"index\":5,\"file\":\"" +
                  day +
                  "20110810093015-I-123.wav.tmp\"}]},"
                  "{\"month\":\"201108\",\"recording\":\"20110810093040-O-456.wav\",\"kept\":{"
                  "\"index\":1,\"file\":\"" +
                  day +
                  "20110810093040-O-456.wav\"},\"duplicates\":["
                  "{\"index\":6,\"file\":\"" +
                  day + "20110810093040-O-456~2.wav\"}]}],\"unreadable\":[]}\n");

    // The copy that differs stays with its record: the merge is not complete.
    CliResult merge = Cli(Backups("--merge-duplicates"));
    // Status 2 reports the differing copy that was left in place.
    EXPECT_EQ(merge.status, 2) << merge.err;
    EXPECT_EQ(merge.out, "{\"recordsFlagged\":2,\"filesRemoved\":2,\"differing\":[\"" + day +
                             "20110810093040-O-456~2.wav\"],\"failures\":[]}\n");
    ExpectMerged();
    // Without --json the check prints a plain summary, which still counts the one call left.
    CliResult left = Cli({"backups", card.Store().string(), "--type", "0", "--check"});
    EXPECT_EQ(left.status, kDuplicatesFound);
    EXPECT_NE(left.out.find("1 calls stored more than once"), std::string::npos) << left.out;

    // Giving the extra copy the stored bytes lets the next merge flag record 6 too.
    test::WriteFileBytes(card.StoreRoot() / kDay / "20110810093040-O-456~2.wav",
                         CliRecording(5000, 40));
    EXPECT_EQ(Cli(Backups("--merge-duplicates")).status, 0);
    // Now only records 0 to 3 stay valid.
    EXPECT_EQ(Validity(card), "1111000");
    EXPECT_EQ(Cli(Backups("--check")).status, 0);
    // A backup afterwards finds every call in the store.
    CliResult backup = card.Backup(false);
    // All four calls are found in the store.
    EXPECT_NE(backup.out.find("0 appended, 4 already"), std::string::npos) << backup.out;
}

TEST_F(StoreDuplicatesCliTest, AMergeKilledAtAnyStepIsFinishedByTheNext) {
    int crashes = 0;
    // Each pass crashes one step later; the loop ends once the step is past the last crash point
    // and the program finishes normally.
    for (int step = 1;; ++step) {
        // Each pass writes the old store's extra files and seven-record log again before the
        // crashing merge.
        MakeOldStore();
        test::CliOptions crashing;
        crashing.program = "orvix-cli-crashpoints";
        crashing.environment = {{"ORVIX_CRASH_AT", std::to_string(step)}};
        const CliResult crashed = Cli(Backups("--merge-duplicates"), crashing);
        if (crashed.status != kCrashedStatus) {
            EXPECT_EQ(crashed.status, 2) << crashed.err;
            break;
        }
        ++crashes;
        // What a crash leaves is never less than one record and one copy per call.
        EXPECT_EQ(Validity(card).substr(0, 4), "1111");
        const CliResult rerun = Cli(Backups("--merge-duplicates"));
        // Whatever the crash left, one more merge must reach the same end state and status.
        EXPECT_EQ(rerun.status, 2) << "ended at step " << step << '\n' << rerun.err;
        SCOPED_TRACE("ended at step " + std::to_string(step));
        ExpectMerged();
    }
    EXPECT_GE(crashes, 4);  // two records flagged, two files removed
}

TEST_F(StoreDuplicatesCliTest, TwoMergesAtOnceMergeOnce) {
    MakeOldStore();
    // Both processes are started before either is waited on, so the two merges can overlap.
    test::CliProcess first(Backups("--merge-duplicates"), card.Home());
    test::CliProcess second(Backups("--merge-duplicates"), card.Home());
    const CliResult a = first.Finish();
    const CliResult b = second.Finish();
    EXPECT_EQ(a.status, 2) << a.err;
    EXPECT_EQ(b.status, 2) << b.err;
    ExpectMerged();
    // Exactly one output may report two records flagged: the two "not found" flags differ only
    // when one output has it and the other does not.
    EXPECT_NE(a.out.find("\"recordsFlagged\":2") == std::string::npos,
              b.out.find("\"recordsFlagged\":2") == std::string::npos)
        << a.out << b.out;
}

}  // namespace
}  // namespace orvix
