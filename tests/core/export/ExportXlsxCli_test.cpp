// orvix-cli export-xlsx, run as a script runs it; the workbook read back through openpyxl.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "core/platform/File.h"
#include "core/store/CallRecord.h"
#include "support/CliRun.h"
#include "support/XlsxReadBack.h"
#include "support/store/CardLogWriter.h"
#include "support/store/RecordingStub.h"
#include "support/store/StoreFixture.h"

namespace orvix {
namespace {

namespace fs = std::filesystem;

// Heading row of every English workbook; the row checks below index into this order, so the mark
// is column 0, the call type column 2 and the file path column 8.
const std::vector<std::string> kEnglishHeadings = {
    "Mark",          "Recording",        "Call type", "Start time", "Number",
    "Call duration", "Recording length", "Remark",    "File path"};

class ExportXlsxCliTest : public ::testing::Test {
protected:
    // The settings file is written before any run so that the CLI, pointed at Home(), gives
    // headings, call types and marks in English; sandbox is already built here, since members are
    // initialised before the constructor body.
    ExportXlsxCliTest() {
        test::WriteFileBytes(Home() / "Config/VeskSet.ini", "[Setting]\nLanguage=English\n");
    }
    fs::path Home() const { return sandbox.Root() / "home"; }
    test::CliResult Cli(const std::vector<std::string>& args) { return test::RunCli(args, Home()); }

    // Cell texts of every row, blank cells as "".
    static std::vector<std::vector<std::string>> Texts(const test::XlsxReadBack& book) {
        // value_or("") turns a blank cell into "", so a row compares whole against a plain vector
        // of strings.
        std::vector<std::vector<std::string>> texts;
        for (const auto& row : book.rows) {
            auto& cells = texts.emplace_back();
            for (const auto& cell : row) {
                cells.push_back(cell.value.value_or(""));
            }
        }
        return texts;
    }

    test::StoreSandbox sandbox;
};

TEST_F(ExportXlsxCliTest, ACardsListOfAllRecordsInTheSettingsLanguage) {
    const fs::path card = sandbox.AddCard("card");
    test::CardEntry incoming;
    incoming.name = "Li";
    incoming.path = test::RecorderPath(0, incoming, 15);
    test::CardEntry note = incoming;
    // Call type 5 is shown as "Note", its mark 1 as "Marked", and its number "Memo" leaves the
    // Number cell blank.
    note.callType = 5;
    note.number = "Memo";
    note.mark = 1;
    // 3725 s = 1 h 2 min 5 s, hence "01:02:05" in the call duration column.
    note.callSeconds = 3725;
    note.path = "201108\\20110810093016-N-Memo.wav";
    test::CardEntry deleted = incoming;
    // A record with valid = 0 is left out of the list, so three records give "rows":2.
    deleted.valid = 0;
    test::WriteFileBytes(card / "CallLog.dat",
                         test::Concat({test::Type0Record(incoming), test::Type0Record(deleted),
                                       test::Type0Record(note)}));
    // The list shows the recording's own length (11 s) over the 64 s the card logged.
    test::WriteFileBytes(card / "201108/20110810093015-I-0123456789.wav",
                         test::WavStubBytes(60 + 4096 * 10 + 1));

    const fs::path out = sandbox.Root() / "Records.xlsx";
    // --drive G puts "G:\" before each card-relative path, as the last column expects.
    const test::CliResult run =
        Cli({"export-xlsx", card.string(), "--drive", "G", "--to", out.string(), "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "{\"file\":\"" + out.string() + "\",\"written\":true,\"rows\":2}\n");
    const auto book = test::ReadXlsxBack(out);
    ASSERT_TRUE(book);
    EXPECT_EQ(Texts(*book),
              (std::vector<std::vector<std::string>>{
                  kEnglishHeadings,
                  {"", "", "Incoming", "2011-08-10 09:30:15", "0123456789 Li", "00:01:05",
                   "00:00:11", "", "G:\\201108\\20110810093015-I-0123456789.wav"},
                  {"Marked", "", "Note", "2011-08-10 09:30:16", "", "01:02:05", "00:01:04", "",
                   "G:\\201108\\20110810093016-N-Memo.wav"}}));
    // Every cell, headings included, carries the text format "@", so a number like 0123456789
    // keeps its leading zero.
    for (const auto& row : book->rows) {
        for (const auto& cell : row) {
            EXPECT_EQ(cell.numberFormat, "@");
        }
    }
}

TEST_F(ExportXlsxCliTest, ABackupFoldersRecords) {
    std::vector<CallRecord> records = {test::MakeBackupRecord(0, 4, u"/nowhere/a.wav"),
                                       test::MakeBackupRecord(1, 3, u"/nowhere/b.wav")};
    // Only the second record is marked, so the mark shows in the third text row and not the
    // second.
    records[1].marked = 1;
    sandbox.WriteBackupLog(0, 201108, records);
    const fs::path out = sandbox.Root() / "backups.xlsx";
    // --type is required with --backups; the failure cases show its absence ends with status 2.
    const test::CliResult run = Cli(
        {"export-xlsx", "--backups", sandbox.BackupPath(), "--type", "0", "--to", out.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    // Without --json the answer is "<path>: <n> rows".
    EXPECT_EQ(run.out, out.string() + ": 2 rows\n");
    const auto book = test::ReadXlsxBack(out);
    ASSERT_TRUE(book);
    const auto texts = Texts(*book);
    // One heading row plus the two records.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[1][2], "Outgoing");
    EXPECT_EQ(texts[2][0], "Marked");
    EXPECT_EQ(texts[2][2], "Missed");
    EXPECT_EQ(texts[2][8], "/nowhere/b.wav");
}

TEST_F(ExportXlsxCliTest, NothingIsWrittenAndNothingReportedDoneWhenItCannotBe) {
    const fs::path card = sandbox.AddCard("card");
    test::CardEntry entry;
    entry.path = test::RecorderPath(0, entry, 15);
    test::WriteFileBytes(card / "CallLog.dat", test::Concat({test::Type0Record(entry)}));
    const fs::path emptyCard = sandbox.AddCard("empty");  // no call log to read
    const fs::path userFile = sandbox.Root() / "mine.xlsx";
    test::WriteFileBytes(userFile, "the user's own file");
    const fs::path link = sandbox.Root() / "link.xlsx";
    fs::create_symlink(userFile, link);
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        const char* json;  // the --json answer, "" when none is printed
    };
    // The parent folder does not exist; the run must not create it (checked after the loop).
    const std::string missing = (sandbox.Root() / "missing/Records.xlsx").string();
    const Case cases[] = {
        {"a folder that does not exist",
         {"export-xlsx", card.string(), "--to", missing, "--json"},
         3,
         "\",\"written\":false,\"rows\":0}\n"},
        {"a link",
         {"export-xlsx", card.string(), "--to", link.string(), "--json"},
         3,
         "\",\"written\":false,\"rows\":0}\n"},
        {"an unreadable card", {"export-xlsx", emptyCard.string(), "--to", missing}, 1, ""},
        {"no --to", {"export-xlsx", card.string()}, 2, ""},
        {"--backups without --type",
         {"export-xlsx", "--backups", sandbox.Root().string(), "--to", missing},
         2,
         ""},
    };
    for (const Case& c : cases) {
        const test::CliResult run = Cli(c.args);
        EXPECT_EQ(run.status, c.status) << c.what << ": " << run.err;
        EXPECT_FALSE(run.err.empty()) << c.what;
        // An empty json field means nothing at all may be printed on standard output.
        if (*c.json != '\0') {
            EXPECT_TRUE(run.out.ends_with(c.json)) << c.what << ": " << run.out;
        } else {
            EXPECT_EQ(run.out, "") << c.what;
        }
    }
    // A failed export leaves no folder behind, the link is neither followed nor replaced, and the
    // linked file keeps its bytes.
    EXPECT_FALSE(fs::exists(sandbox.Root() / "missing"));
    EXPECT_TRUE(fs::is_symlink(link));
    std::string kept;
    ASSERT_TRUE(ReadWholeFile(userFile, kept));
    EXPECT_EQ(kept, "the user's own file");
}

// Files this process starts may grow to `bytes` at most while it lives, as on a disk that fills
// up: a write beyond fails (EFBIG) rather than ending the program.
class FileSizeLimit {
public:
    // SIGXFSZ is ignored before the limit is lowered: otherwise going over the limit would end the
    // process instead of making the write fail. The CLI run while this object lives inherits both
    // the limit and the ignored signal.
    explicit FileSizeLimit(rlim_t bytes) : signal_(std::signal(SIGXFSZ, SIG_IGN)) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit lowered = saved_;
        lowered.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    // Restores the limit before the signal handler, the reverse of the constructor's order.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, signal_);
    }
    // Not copyable, so the saved limit and handler are restored exactly once.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    // The limit as it was before, put back by the destructor.
    rlimit saved_{};
    void (*signal_)(int);
};

// The spreadsheet library assembles the sheet in a file of its own before packing it: when that
// file is cut short the export fails, says so in its exit status and its text, and the earlier
// workbook stays.
TEST_F(ExportXlsxCliTest, AWorkbookCutShortIsReportedAndTheEarlierOneKept) {
    const fs::path card = sandbox.AddCard("card");
    std::vector<std::vector<uint8_t>> records;
    // 3000 records make the sheet that the library assembles exceed the 512 KiB limit, while the
    // packed workbook stays below it (checked at the end). i * 7919 keeps the numbers distinct,
    // and i = 61 gives minute 1, hour 1.
    for (int i = 0; i < 3000; ++i) {
        test::CardEntry entry;
        entry.number = std::to_string(13800000000LL + i * 7919LL);
        entry.minute = i % 60;
        entry.hour = i / 60 % 24;
        entry.path = test::RecorderPath(0, entry, i % 60);
        records.push_back(test::Type0Record(entry));
    }
    test::WriteFileBytes(card / "CallLog.dat", test::Concat(records));
    const fs::path workbook = sandbox.Root() / "Records.xlsx";
    test::WriteFileBytes(workbook, "older export");
    // 512 << 10 = 524288 bytes.
    constexpr rlim_t kLimit = 512 << 10;

    // Both answer forms must report the failure; with --json the answer still says written:false
    // and rows:0.
    for (const bool json : {false, true}) {
        std::vector<std::string> args = {"export-xlsx", card.string(), "--to", workbook.string()};
        if (json) {
            args.emplace_back("--json");
        }
        test::CliResult run;
        {
            const FileSizeLimit full(kLimit);
            run = Cli(args);
        }
        EXPECT_EQ(run.status, 3) << run.err;
        EXPECT_NE(run.err.find("cannot be written"), std::string::npos) << run.err;
        EXPECT_EQ(
            run.out,
            json ? "{\"file\":\"" + workbook.string() + "\",\"written\":false,\"rows\":0}\n" : "");
        std::string kept;
        ASSERT_TRUE(ReadWholeFile(workbook, kept));
        // Compared with == so that a failure prints only the size and not the whole workbook.
        EXPECT_TRUE(kept == "older export") << "replaced by " << kept.size() << " bytes";
    }

    // Without the limit the same export succeeds, so the failures above came from the file size
    // limit alone.
    const test::CliResult run = Cli({"export-xlsx", card.string(), "--to", workbook.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, workbook.string() + ": 3000 rows\n");
    EXPECT_LT(fs::file_size(workbook), kLimit);  // the workbook itself would have fitted
}

}  // namespace
}  // namespace orvix
