// orvix-cli query, mark and delete, run as a program on a small card and backup folder: which
// records a query prints, which bytes a mark or a delete writes, and that a refused or failed
// command says so in its text, its JSON and its exit status.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/cli/FileSnapshot.h"
#include "core/platform/FolderLock.h"
#include "core/store/CallRecord.h"
#include "support/CliRun.h"
#include "support/store/CardLogWriter.h"
#include "support/store/RecordingStub.h"
#include "support/store/StoreFixture.h"

namespace orvix {
namespace {

namespace fs = std::filesystem;

// Runs the orvix-cli program against a fixture card and a backup folder, and checks what the
// query, list --grep, mark and delete commands print and which bytes they write. Each write is
// checked by taking a snapshot of the whole sandbox before and after the run. ExpectOnly then
// requires every other file to stay byte-identical, and every removed file to be gone. RunCases
// rebuilds the fixture before each case, so one case's writes never reach the next. Exit status 0
// means success, 2 means bad arguments with nothing written, and 3 means a refused or failed
// write; the unreadable-month test also expects 1.
constexpr size_t kCardRecord = 128;
// Stride of one backup record, used with the field offsets below to find a record's bytes inside a
// month's log file.
constexpr size_t kBackupRecord = sizeof(CallRecord);
// A backup mark is expected to change two bytes: byte 3 of the raw copy and the marked field. The
// fixture sets both for its marked August record.
constexpr size_t kBackupMark[] = {offsetof(CallRecord, rawRecord) + 3,
                                  offsetof(CallRecord, marked)};
// A backup delete is expected to change byte 0 of the raw copy and the valid field.
constexpr size_t kBackupValid[] = {offsetof(CallRecord, rawRecord), offsetof(CallRecord, valid)};

// The index column of each line `list` or `query` printed.
std::vector<int> Indexes(const std::string& out) {
    std::vector<int> indexes;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        // The index is the text before the first tab, or the whole line if there is no tab.
        // std::stoi throws on a line that does not start with a number, which fails the test.
        // Empty output gives an empty vector.
        indexes.push_back(std::stoi(line.substr(0, line.find('\t'))));
    }
    return indexes;
}

// Turns offsets within one record into file offsets, for example record 2 with size 128 and offset
// 3 gives 259. The vector is taken by value, so the caller's copy is not changed.
std::vector<size_t> At(size_t record, size_t recordSize, std::vector<size_t> offsets) {
    for (size_t& offset : offsets) {
        offset += record * recordSize;
    }
    return offsets;
}

// What a mark or a delete may change: the offsets that change in each file, and the files removed.
struct Writes {
    // A file not named here must keep every byte, because ExpectOnly reads a missing key as an
    // empty list of changed offsets.
    std::map<fs::path, std::vector<size_t>> changed = {};
    std::vector<fs::path> removed = {};
};

struct CommandCase {
    std::vector<std::string> args;
    // The expected exit status of the run.
    int status;
    Writes writes;
    std::string out;  // how stdout starts
    std::string err;  // how stderr starts
};

// A type-0 card in drive G of calls in May 2011, and a backup folder of three months.
//   card 0 missed 05-06 09:30       backup 201107: 0 incoming (recording)
//        1 incoming 05-10 09:30:15         201108: 0 missed, 1 missed, 2 incoming (recording),
//        2 missed 05-18 09:30                      3 incoming, marked
//        3 missed 05-20, marked            201110: 0 incoming whose start says September
//        4 outgoing 05-21 09:30:15
//        5 note 05-21 10:00, 6 message 05-22 08:00, 7 deleted
// Every missed call names the card's root as its path.
class RecordCommandsCliTest : public ::testing::Test {
protected:
    void SetUp() override { WriteFixture(); }

    // Removes the card and backup folders first, so each call rebuilds the same bytes whatever an
    // earlier case wrote or deleted.
    void WriteFixture() {
        fs::remove_all(card());
        fs::remove_all(sandbox.BackupPath());
        std::vector<std::vector<uint8_t>> records;
        struct Call {
            uint8_t callType;
            int day;
            int hour;
            std::string number;
            uint8_t mark = 0;
            uint8_t valid = 1;
        };
        // Fields in order: call type, day, hour, number, then the optional mark and valid bytes.
        // All are in May, and the last entry has valid 0, so list never prints index 7.
        const Call calls[] = {
            {3, 6, 9, "0123456789"},  {2, 10, 9, "0123456789"}, {3, 18, 9, "013800138000"},
            {3, 20, 9, "1381234", 1}, {4, 21, 9, "1839"},       {5, 21, 10, "Memo"},
            {8, 22, 8, "555"},        {2, 23, 9, "999", 0, 0},
        };
        for (const Call& call : calls) {
            test::CardEntry e;
            e.valid = call.valid;
            e.callType = call.callType;
            e.mark = call.mark;
            e.month = 5;
            e.day = call.day;
            e.hour = call.hour;
            e.number = call.number;
            // Type 3 is a missed call and gets no recording file. Type 4 is named with "O" and the
            // other types with "I", which gives for example 201105/20110510093015-I-0123456789.wav
            // for record 1.
            if (call.callType != 3) {
                e.path = test::RecorderPath(0, e, 15, call.callType == 4 ? "O" : "I");
                // The recorder path uses backslashes, so it is changed to slashes before being
                // joined to the card folder.
                test::WriteFileBytes(card() / fs::path(SlashPath(e.path)),
                                     test::WavStubBytes(2000));
            }
            records.push_back(test::Type0Record(e));
        }
        // All entries are joined into one log, so record i starts at byte i * kCardRecord when
        // each built record is kCardRecord bytes long, as the offset checks below assume.
        test::WriteFileBytes(card() / "CallLog.dat", test::Concat(records));

        const fs::path july = BackupFolder() / "201107/a.wav";
        const fs::path august = BackupFolder() / "201108/b.wav";
        test::WriteFileBytes(july, test::WavStubBytes(2000));
        test::WriteFileBytes(august, test::WavStubBytes(2000));
        sandbox.WriteBackupLog(0, 201107,
                               {test::MakeBackupRecord(0, 2, july.u16string(), 2011, 7)});
        // Both the marked field and byte 3 of the raw copy are set, the same two bytes that
        // kBackupMark names.
        CallRecord marked = test::MakeBackupRecord(3, 2, u"D:\\", 2011, 8);
        marked.marked = 1;
        marked.rawRecord[3] = 1;
        sandbox.WriteBackupLog(0, 201108,
                               {test::MakeBackupRecord(0, 3, u"D:\\", 2011, 8),
                                test::MakeBackupRecord(1, 3, u"D:\\", 2011, 8),
                                test::MakeBackupRecord(2, 2, august.u16string(), 2011, 8), marked});
        // This record sits in the October file, but its start is in September. The tests reach it
        // with --month 201109, and a write to it fails because no September file exists.
        sandbox.WriteBackupLog(0, 201110, {test::MakeBackupRecord(0, 2, u"D:\\", 2011, 9)});
    }

    // Replaces every backslash with a slash. The string is taken by value, so the caller's text
    // stays as it was.
    static std::string SlashPath(std::string path) {
        for (char& c : path) {
            c = c == '\\' ? '/' : c;
        }
        return path;
    }

    void RunCases(const std::vector<CommandCase>& cases);

    // Every run gets a home folder inside the sandbox, so snapshots of the sandbox root cover it
    // too.
    test::CliResult Run(const std::vector<std::string>& args) {
        return test::RunCli(args, sandbox.Root() / "home");
    }

    fs::path card() const { return sandbox.Root() / "card"; }
    fs::path CardLog() const { return card() / "CallLog.dat"; }
    fs::path BackupFolder() const { return fs::path(sandbox.BackupPath()) / "VeskDeviceBackup"; }

    test::StoreSandbox sandbox;
};

TEST_F(RecordCommandsCliTest, QueryPrintsTheRecordsThatMeetEveryCondition) {
    const std::string root = card().string();
    const test::CliResult list = Run({"list", root, "--drive", "G"});
    ASSERT_EQ(list.status, 0) << list.err;
    ASSERT_EQ(Indexes(list.out), (std::vector<int>{0, 1, 2, 3, 4, 5, 6})) << list.out;
    // std::stoi stops at the tab, so each key is the record's index. The value keeps the newline
    // that getline dropped, so the lines can be joined into the expected query output.
    std::map<int, std::string> listed;  // the line list prints for each index
    std::istringstream lines(list.out);
    for (std::string line; std::getline(lines, line);) {
        listed[std::stoi(line)] = line + '\n';
    }

    struct Case {
        std::vector<std::string> conditions;
        std::vector<int> printed;
    };
    // Each case gives its conditions and the indexes whose list lines must come out, in list
    // order. For example, --from 09:30:16 drops record 1 at 09:30:15, and --to 09:30:14 drops
    // record 4 at 09:30:15, which leaves {2, 3}.
    const Case cases[] = {
        {{}, {0, 1, 2, 3, 4, 5, 6}},
        // Both ends are included, to the second.
        {{"--from", "2011-05-10T09:30:15", "--to", "2011-05-21T09:30:15"}, {1, 2, 3, 4}},
        {{"--from", "2011-05-10T09:30:16", "--to", "2011-05-21T09:30:14"}, {2, 3}},
        // A date alone is the whole day; a time without seconds the whole minute.
        {{"--from", "2011-05-18", "--to", "2011-05-21"}, {2, 3, 4, 5}},
        {{"--to", "2011-05-10T09:30"}, {0, 1}},
        {{"--from", "2011-05-21T10:00"}, {5, 6}},
        {{"--number", "138"}, {2, 3}},
        {{"--number", "0123"}, {0, 1}},
        {{"--number", ""}, {0, 1, 2, 3, 4, 5, 6}},
        {{"--types", "incoming,missed"}, {0, 1, 2, 3}},
        {{"--types", "outgoing"}, {4}},
        {{"--types", "notes,messages,notes"}, {5, 6}},
        {{"--types", "missed", "--number", "138", "--from", "2011-05-19"}, {3}},
        {{"--from", "2011-06-01"}, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"query", root, "--drive", "G"};
        // The conditions are added after the card and drive arguments. With no conditions, the
        // query must print exactly what list prints.
        args.insert(args.end(), c.conditions.begin(), c.conditions.end());
        SCOPED_TRACE(testing::PrintToString(c.conditions));
        const test::CliResult r = Run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        std::string expected;
        for (int index : c.printed) {
            expected += listed[index];
        }
        EXPECT_EQ(r.out, expected);
    }

    // JSON as list prints it; backup records as backups prints them.
    const test::CliResult json = Run({"query", root, "--drive", "G", "--json"});
    EXPECT_EQ(json.status, 0);
    // query --json with no conditions must match list --json byte for byte.
    EXPECT_EQ(json.out, Run({"list", root, "--drive", "G", "--json"}).out);
    const test::CliResult backups =
        Run({"query", "--backups", sandbox.BackupPath(), "--type", "0", "--types", "missed"});
    EXPECT_EQ(backups.status, 0) << backups.err;
    EXPECT_EQ(Indexes(backups.out), (std::vector<int>{0, 1}));
}

// Every folder and file of `before` is in `after` with the same bytes, but for `writes`.
void ExpectOnly(const std::map<std::string, std::string>& before,
                const std::map<std::string, std::string>& after, const Writes& writes) {
    // Snapshot keys are strings, so the expected paths are turned into strings before they are
    // looked up.
    std::map<std::string, std::vector<size_t>> changed;
    for (const auto& [path, offsets] : writes.changed) {
        changed[path.string()] = offsets;
    }
    std::vector<std::string> removed;
    for (const fs::path& path : writes.removed) {
        removed.push_back(path.string());
    }
    // This count check catches a new file: if one appeared, after would hold one file too many for
    // the removals to balance.
    EXPECT_EQ(after.size() + removed.size(), before.size());
    for (const auto& [path, bytes] : before) {
        const auto now = after.find(path);
        // A file listed as removed must be absent, even if its bytes would otherwise have matched.
        if (std::find(removed.begin(), removed.end(), path) != removed.end()) {
            EXPECT_EQ(now, after.end()) << path << " is still there";
        } else if (now == after.end()) {
            ADD_FAILURE() << path << " is gone";
        } else {
            // Using operator[] gives an empty expectation for files not listed, so any changed
            // byte in them fails the check.
            EXPECT_EQ(test::ChangedOffsets(bytes, now->second), changed[path]) << path;
        }
    }
}

void RecordCommandsCliTest::RunCases(const std::vector<CommandCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        // Rebuilds the fixture, so a delete in one case cannot hide the record or recording that
        // the next case expects.
        WriteFixture();
        const auto before = test::Snapshot(sandbox.Root());
        const test::CliResult r = Run(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        // rfind with position 0 is a prefix test, so c.out only has to start the output, and an
        // empty c.out matches any output.
        EXPECT_EQ(r.out.rfind(c.out, 0), 0u) << r.out;
        EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
        // An empty expected prefix would match any stderr, so this check also requires stderr to
        // be empty.
        if (c.err.empty()) {
            EXPECT_EQ(r.err, "");
        }
        ExpectOnly(before, test::Snapshot(sandbox.Root()), c.writes);
    }
}

// For example, record 3 with kBackupMark gives 3 * sizeof(CallRecord) added to each of the two
// mark offsets.
std::vector<size_t> BackupBytes(size_t record, const size_t (&offsets)[2]) {
    return At(record, kBackupRecord, {offsets[0], offsets[1]});
}

// list --grep keeps what the filter box keeps: every word in the number (as digits or as text),
// the name, the remark or the start as list prints it.
TEST_F(RecordCommandsCliTest, ListGrepKeepsTheRecordsHoldingEveryWord) {
    const std::string root = card().string();
    struct Case {
        std::string words;
        std::vector<int> printed;
    };
    // Every word must match the same record. "0013800" is found inside 013800138000 but not in any
    // other number. "memo 555" matches nothing, because "memo" is only in record 5 and "555" is
    // only in record 6.
    const Case cases[] = {
        {"", {0, 1, 2, 3, 4, 5, 6}},
        {"  ", {0, 1, 2, 3, 4, 5, 6}},
        {"0123-456", {0, 1}},
        {"+123 456789", {0, 1}},
        {"0013800", {2}},
        {"138", {2, 3}},
        {"MEMO", {5}},
        {"2011-05-21", {4, 5}},
        {"2011-05-21 memo", {5}},
        {"05-21t10:", {5}},
        {"memo 555", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        const test::CliResult r = Run({"list", root, "--drive", "G", "--grep", c.words});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(Indexes(r.out), c.printed) << r.out;
    }

    const test::CliResult json = Run({"list", root, "--drive", "G", "--grep", "memo", "--json"});
    EXPECT_EQ(json.status, 0) << json.err;
    // The JSON output must hold record 5, and must not hold record 4, which the filter drops.
    EXPECT_NE(json.out.find("\"index\":5"), std::string::npos) << json.out;
    EXPECT_EQ(json.out.find("\"index\":4"), std::string::npos) << json.out;
}

TEST_F(RecordCommandsCliTest, MarkWritesTheRecordsOwnMarkOnly) {
    const std::string root = card().string();
    const std::string backups = sandbox.BackupPath();
    const fs::path august = sandbox.BackupLogFile(0, 201108);
    // The third case marks record 3, which is already marked: the report still says marked, but no
    // byte may change.
    RunCases({
        // The missed call of the 18th shares its path with those of the 6th and the 20th.
        {{"mark", root, "--drive", "G", "--index", "2"},
         0,
         {{{CardLog(), {2 * kCardRecord + 3}}}},
         "record 2 (2011-05-18T09:30:00, 013800138000): marked\n",
         ""},
        {{"mark", root, "--index", "3", "--off"},
         0,
         {{{CardLog(), {3 * kCardRecord + 3}}}},
         "record 3 (2011-05-20T09:30:00, 1381234): unmarked\n",
         ""},
        {{"mark", root, "--index", "3"},
         0,
         {},
         "record 3 (2011-05-20T09:30:00, 1381234): marked\n",
         ""},
        {{"mark", root, "--index", "0", "--json"},
         0,
         {{{CardLog(), {3}}}},
         "{\"ok\":true,\"index\":0,\"marked\":1,\"written\":true,\"record\":{\"index\":0,"
         "\"callType\":3,\"marked\":1,",
         ""},
        {{"mark", "--backups", backups, "--type", "0", "--month", "201108", "--index", "1"},
         0,
         {{{august, BackupBytes(1, kBackupMark)}}},
         "record 1 of 201108 (2011-08-10T00:00:00, 0123456789): marked\n",
         ""},
        {{"mark", "--backups", backups, "--type", "0", "--month", "201108", "--index", "3", "--off",
          "--json"},
         0,
         {{{august, BackupBytes(3, kBackupMark)}}},
         "{\"ok\":true,\"index\":3,\"month\":201108,\"marked\":0,\"written\":true,\"record\":{"
         "\"index\":3,\"callType\":2,\"marked\":0,",
         ""},
        // Written back to the month of its start, which has no file.
        {{"mark", "--backups", backups, "--type", "0", "--month", "201109", "--index", "0",
          "--json"},
         3,
         {},
         "{\"ok\":false,\"index\":0,\"month\":201109,\"marked\":1,\"written\":false,\"error\":"
         "\"the mark could not be written to ",
         "orvix-cli: record 0 of 201109 (2011-09-10T00:00:00, 0123456789): the mark could not be "
         "written to "},
    });
}

TEST_F(RecordCommandsCliTest, DeleteRemovesTheRecordingThenClearsTheValidByte) {
    const std::string root = card().string();
    const std::string backups = sandbox.BackupPath();
    const fs::path recording = card() / "201105/20110510093015-I-0123456789.wav";
    const fs::path august = sandbox.BackupLogFile(0, 201108);
    const fs::path outside = sandbox.Root() / "outside.wav";
    // A card delete changes only byte 0 of the record, for example byte 128 for record 1, and
    // removes the recording file. A marked record exits 3 and writes nothing.
    RunCases({
        {{"delete", root, "--drive", "G", "--index", "1"},
         0,
         {{{CardLog(), {1 * kCardRecord}}}, {recording}},
         "record 1 (2011-05-10T09:30:15, 0123456789): deleted; its recording "
         "G:\\201105\\20110510093015-I-0123456789.wav was removed\n",
         ""},
        // Its path names the card's root, as every missed call's does: nothing else goes.
        {{"delete", root, "--index", "2", "--json"},
         0,
         {{{CardLog(), {2 * kCardRecord}}}},
         "{\"ok\":true,\"index\":2,\"deleted\":true,\"marked\":false,\"recording\":\"missing\","
         "\"logWritten\":true,\"record\":{\"index\":2,",
         ""},
        {{"delete", root, "--index", "3"},
         3,
         {},
         "",
         "orvix-cli: record 3 (2011-05-20T09:30:00, 1381234): it is marked, and a marked record is "
         "never deleted"},
        {{"delete", root, "--index", "3", "--json"},
         3,
         {},
         "{\"ok\":false,\"index\":3,\"deleted\":false,\"marked\":true,\"recording\":\"untouched\","
         "\"logWritten\":false,\"error\":\"it is marked",
         "orvix-cli: record 3 "},
        {{"delete", "--backups", backups, "--type", "0", "--month", "201108", "--index", "2"},
         0,
         {{{august, BackupBytes(2, kBackupValid)}}, {BackupFolder() / "201108/b.wav"}},
         "record 2 of 201108 (2011-08-10T00:00:00, 0123456789): deleted; its recording ",
         ""},
        {{"delete", "--backups", backups, "--type", "0", "--month", "201108", "--index", "0"},
         0,
         {{{august, BackupBytes(0, kBackupValid)}}},
         "record 0 of 201108 (2011-08-10T00:00:00, 0123456789): deleted; it had no recording",
         ""},
        {{"delete", "--backups", backups, "--type", "0", "--month", "201108", "--index", "3"},
         3,
         {},
         "",
         "orvix-cli: record 3 of 201108 (2011-08-10T00:00:00, 0123456789): it is marked"},
        // The month of its start has no file: the log cannot be written.
        {{"delete", "--backups", backups, "--type", "0", "--month", "201109", "--index", "0",
          "--json"},
         3,
         {},
         "{\"ok\":false,\"index\":0,\"month\":201109,\"deleted\":false,\"marked\":false,"
         "\"recording\":\"untouched\",\"logWritten\":false,\"error\":\"",
         "orvix-cli: record 0 of 201109 (2011-09-10T00:00:00, 0123456789): "},
    });

    // A recording that is a link to a file outside the card stays, and so does its record.
    WriteFixture();
    // Replaces the real recording with a symbolic link to a file outside the card, whose text
    // differs from a WAV file.
    fs::remove(recording);
    test::WriteFileBytes(outside, "elsewhere");
    fs::create_symlink(outside, recording);
    const auto before = test::Snapshot(sandbox.Root());
    const test::CliResult r = Run({"delete", root, "--index", "1", "--json"});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.out.rfind("{\"ok\":false,\"index\":1,\"deleted\":false,\"marked\":false,"
                          "\"recording\":\"kept\",\"logWritten\":false,\"error\":\"its recording ",
                          0),
              0u)
        << r.out;
    EXPECT_NE(r.err.find("could not be removed; the record was kept"), std::string::npos) << r.err;
    // Refusing to remove the linked recording must also leave the log unwritten, so nothing in the
    // sandbox may change.
    ExpectOnly(before, test::Snapshot(sandbox.Root()), {});
}

// A Tandro call from a mobile (49 characters of recorder path) and an Orvix call of 15 digits: the
// backups hold their texts whole, the loader reads them cut.
TEST_F(RecordCommandsCliTest, BackupRecordsOfLongNumbersAreMarkedAndDeleted) {
    struct Case {
        int devType;
        std::string number;
        std::string cardPath;
    };
    const Case cases[] = {
        {1, "13800138000", "G:\\RECORD\\201108\\20110810093015-I-13800138000.wav"},
        {0, "861380013800012", "G:\\201108\\20110810093015-I-861380013800012.wav"},
    };
    // Each case writes one month with a missed record 0 and a recorded record 1. Both records
    // carry the long number and card path, written whole into the backup record's text fields.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        WriteFixture();
        // A device of type 1 keeps its backups in VeskDeviceBackupT, and type 0 keeps them in
        // VeskDeviceBackup.
        const fs::path copy = fs::path(sandbox.BackupPath()) /
                              (c.devType == 1 ? "VeskDeviceBackupT" : "VeskDeviceBackup") /
                              "201108/c.wav";
        test::WriteFileBytes(copy, test::WavStubBytes(2000));
        std::vector<CallRecord> records = {test::MakeBackupRecord(0, 3, u"D:\\", 2011, 8),
                                           test::MakeBackupRecord(1, 2, copy.u16string(), 2011, 8)};
        for (CallRecord& r : records) {
            SetFieldText(r.number, std::u16string(c.number.begin(), c.number.end()));
            SetFieldText(r.cardPath, std::u16string(c.cardPath.begin(), c.cardPath.end()));
        }
        sandbox.WriteBackupLog(c.devType, 201108, records);
        const fs::path log = sandbox.BackupLogFile(c.devType, 201108);
        const std::vector<std::string> month = {"--backups", sandbox.BackupPath(),
                                                "--type",    std::to_string(c.devType),
                                                "--month",   "201108"};
        // Inserts the month options after the command word, so {"mark","--index","0"} becomes
        // {"mark","--backups",...,"--type",t,"--month","201108","--index","0"}.
        auto args = [&month](std::vector<std::string> command) {
            command.insert(command.begin() + 1, month.begin(), month.end());
            return command;
        };

        auto before = test::Snapshot(sandbox.Root());
        test::CliResult r = Run(args({"mark", "--index", "0"}));
        EXPECT_EQ(r.status, 0) << r.err;
        // Only the two mark bytes may change, so the number and path fields the loader read cut
        // are not written back.
        ExpectOnly(before, test::Snapshot(sandbox.Root()), {{{log, BackupBytes(0, kBackupMark)}}});

        before = test::Snapshot(sandbox.Root());
        r = Run(args({"delete", "--index", "1", "--json"}));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.rfind("{\"ok\":true,\"index\":1,\"month\":201108,\"deleted\":true,"
                              "\"marked\":false,\"recording\":\"removed\",\"logWritten\":true,",
                              0),
                  0u)
            << r.out;
        // The delete changes only the valid bytes of record 1 and removes its recording copy.
        ExpectOnly(before, test::Snapshot(sandbox.Root()),
                   {{{log, BackupBytes(1, kBackupValid)}}, {copy}});
    }
}

TEST_F(RecordCommandsCliTest, AnUnreadableMonthFileIsNeverTakenForSuccess) {
    const std::string backups = sandbox.BackupPath();
    const fs::path december = sandbox.BackupLogFile(0, 201112);
    // A folder stands where the December log file should be, so that month's file cannot be read.
    fs::create_directories(december);  // a folder where a month's log should be
    const std::string unreadable = december.string() + ": cannot be read";

    test::CliResult r = Run({"query", "--backups", backups, "--type", "0", "--types", "incoming"});
    EXPECT_EQ(r.status, 3);
    // The other months are still searched in order: July 0, August 2 and 3, and the
    // September-start record 0. The status is still 3, because December was skipped.
    EXPECT_EQ(Indexes(r.out), (std::vector<int>{0, 2, 3, 0}));  // the other months' records
    EXPECT_EQ(r.err, "orvix-cli: " + unreadable + "; its records were not searched\n");

    r = Run({"mark", "--backups", backups, "--type", "0", "--month", "201112", "--index", "0"});
    // Marking in the unreadable month exits 1, with the cause on stderr and nothing on stdout.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "orvix-cli: " + unreadable + "\n");

    // The unreadable December file does not stop a write to another month.
    r = Run({"mark", "--backups", backups, "--type", "0", "--month", "201107", "--index", "0"});
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(RecordCommandsCliTest, BadArgumentsExitTwoAndWriteNothing) {
    const std::string root = card().string();
    const std::string backups = sandbox.BackupPath();
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // 2011-02-29 is refused because 2011 has no February 29th. Index 7 exists in the log but its
    // valid byte is 0, so it is reported as no record. August holds indexes 0 to 3, so index 4 is
    // refused.
    const Case cases[] = {
        {{"query", root, "--types", "incoming,faxes"}, "--types takes names from incoming,"},
        {{"query", root, "--types", ""}, "--types takes"},
        {{"query", root, "--types", "missed,"}, "--types takes"},
        {{"query", root, "--from", "2011-02-29"}, "--from takes YYYY-MM-DD[THH:MM[:SS]]"},
        {{"query", root, "--from", "2011-5-10"}, "--from takes"},
        {{"query", root, "--to", "2011-05-10T24:00"}, "--to takes"},
        {{"query", root, "--to", "2011-05-10T09:30:60"}, "--to takes"},
        {{"query", root, "--from", "2011-05-18", "--to", "2011-05-10"}, "is later than --to"},
        {{"query", "--backups", backups, "--number", "1"}, "requires --type"},
        {{"mark", root}, "--index is required"},
        {{"mark", root, "--index", "one"}, "--index"},
        {{"mark", root, "--index", "1", "--month", "201105"}, "--month requires --backups"},
        {{"mark", "--backups", backups, "--type", "0", "--index", "1"}, "requires --month"},
        {{"mark", "--backups", backups, "--type", "0", "--month", "201113", "--index", "1"},
         "--month takes YYYYMM"},
        {{"mark", root, "--index", "99"}, "no record with index 99 on the card"},
        {{"mark", root, "--index", "7", "--json"}, "no record with index 7 on the card"},
        {{"delete", root, "--index", "-1"}, "no record with index -1 on the card"},
        {{"delete", root, "--index", "1", "--off"}, "--off"},
        {{"delete", "--backups", backups, "--type", "0", "--month", "201106", "--index", "0"},
         "no record with index 0 in the backups of 201106"},
        {{"delete", "--backups", backups, "--type", "0", "--month", "201108", "--index", "4"},
         "no record with index 4 in the backups of 201108"},
    };
    // The snapshot is taken once, since no case may write anything, so each run is compared
    // against the original fixture.
    const auto before = test::Snapshot(sandbox.Root());
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const test::CliResult r = Run(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // Requires the error to be a single line, with its only newline at the end.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        EXPECT_EQ(test::Snapshot(sandbox.Root()), before);
    }
}

// A backup or a repair holds the card or the store: mark and delete change nothing and say why.
TEST_F(RecordCommandsCliTest, WhileAnotherRunHoldsTheFolderNothingIsWritten) {
    // Both locks are held in this process until the test ends, so the program finds the card and
    // the backup folder taken for every command.
    FolderLock cardRun;
    FolderLock storeRun;
    ASSERT_EQ(cardRun.TryLock(card()), FolderLock::Status::kLocked);
    ASSERT_EQ(storeRun.TryLock(BackupFolder()), FolderLock::Status::kLocked);
    const std::string backups = sandbox.BackupPath();
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"mark", card().string(), "--index", "0"},
             {"delete", card().string(), "--index", "1", "--json"},
             {"mark", "--backups", backups, "--type", "0", "--month", "201108", "--index", "1"},
             {"delete", "--backups", backups, "--type", "0", "--month", "201108", "--index", "2"},
         }) {
        SCOPED_TRACE(testing::PrintToString(args));
        const auto before = test::Snapshot(sandbox.Root());
        const test::CliResult r = Run(args);
        EXPECT_EQ(r.status, 3);
        EXPECT_NE(r.err.find(": another run is writing "), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;  // one line
        // Only the run with --json prints a JSON failure object; the others must print nothing.
        if (args.back() == "--json") {
            EXPECT_EQ(r.out.rfind("{\"ok\":false,", 0), 0u) << r.out;
        } else {
            EXPECT_EQ(r.out, "");
        }
        ExpectOnly(before, test::Snapshot(sandbox.Root()), {});
    }
}

}  // namespace
}  // namespace orvix
