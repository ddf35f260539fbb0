/*
 * Runs the built orvix-cli as a child process and checks its exit status, its stdout and its
 * stderr for the list and backups commands. Each test first builds a card folder or a backup store
 * inside a StoreSandbox. It then calls Cli with arguments that are already quoted and compares the
 * captured stdout byte for byte. The shell redirection sends stderr to err.txt under the sandbox
 * root and truncates that file on every run, so Err only ever shows the latest command's messages.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

#include "core/platform/File.h"
#include "support/store/CardLogWriter.h"
#include "support/store/RecordingStub.h"
#include "support/store/StoreFixture.h"

namespace orvix {
namespace {

// Result of one run: status is the child's exit code, or -1 when popen failed or the shell did not
// exit normally; out is everything written to stdout.
struct CliRun {
    int status = -1;
    std::string out;
};

// Runs orvix-cli with `arguments` (already quoted), stdout captured, stderr to `errFile`.
CliRun RunCli(const std::string& arguments, const std::filesystem::path& errFile) {
    // ORVIX_BIN_DIR is fixed at build time. The 2> redirection is done by the shell, so errFile
    // must not contain a single quote.
    std::string command =
        std::string(ORVIX_BIN_DIR) + "/orvix-cli " + arguments + " 2>'" + errFile.string() + "'";
    CliRun run;
    // popen runs the command through /bin/sh, and "r" gives this process a pipe to read the
    // child's stdout.
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        // When the pipe cannot be opened, the caller sees status -1 and empty output.
        return run;
    }
    std::array<char, 4096> buffer{};
    size_t n = 0;
    // Reads in 4096-byte chunks until fread returns 0 at end of stream. Text printed without a
    // trailing newline is still captured.
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        run.out.append(buffer.data(), n);
    }
    int raw = ::pclose(pipe);
    // pclose returns the raw wait status. A child killed by a signal is reported as -1 rather than
    // as an exit code.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

// Wraps the path in single quotes for the shell. This assumes the path itself holds no single
// quote.
std::string Quote(const std::filesystem::path& p) {
    return "'" + p.string() + "'";
}

class StoreCliTest : public ::testing::Test {
protected:
    // Reads stderr of the most recent Cli call back from the file the redirection wrote.
    std::string Err() const {
        std::string text;
        ReadWholeFile(sandbox.Root() / "err.txt", text);
        return text;
    }
    CliRun Cli(const std::string& arguments) {
        return RunCli(arguments, sandbox.Root() / "err.txt");
    }
    test::StoreSandbox sandbox;
};

// Three type-0 records are written, and the middle one is marked invalid. Only file positions 0
// and 2 are printed, and each keeps its position as its index.
TEST_F(StoreCliTest, ListPrintsTheCardRecordsAsJson) {
    auto card = sandbox.AddCard("card");
    test::CardEntry e;
    e.path = test::RecorderPath(0, e, 15);
    test::CardEntry label = e;
    label.callType = 5;
    label.number = "Memo";
    label.mark = 1;
    label.path = "201108\\20110810093015-N-Memo.wav";
    test::CardEntry deleted = e;
    deleted.valid = 0;
    test::WriteFileBytes(
        card / "CallLog.dat",
        test::Concat({test::Type0Record(e), test::Type0Record(deleted), test::Type0Record(label)}));

    // The drive is given in lower case but comes out as G: in every path.
    CliRun run = Cli("list " + Quote(card) + " --drive g --json");
    EXPECT_EQ(run.status, 0) << Err();
    // Each backslash is doubled once for C++ and once more by the JSON escaping, so the JSON text
    // holds two backslashes per separator.
    const std::string path = "G:\\\\201108\\\\20110810093015-I-0123456789.wav";
    const std::string labelPath = "G:\\\\201108\\\\20110810093015-N-Memo.wav";
    EXPECT_EQ(run.out,
              "{\"deviceType\":0,\"records\":["
              "{\"index\":0,\"callType\":2,\"marked\":0,\"cardByte2\":1,"
              "\"start\":\"2011-08-10T09:30:15\",\"number\":\"0123456789\",\"name\":\"\","
              "\"callSeconds\":65,\"recordSeconds\":64,\"cardPath\":\"" +
                  path + "\",\"filePath\":\"" + path +
                  "\",\"remark\":\"\",\"categories\":[1,3]},"
                  "{\"index\":2,\"callType\":5,\"marked\":1,\"cardByte2\":1,"
                  "\"start\":\"2011-08-10T09:30:15\",\"number\":\"Memo\",\"name\":\"\","
                  "\"callSeconds\":65,\"recordSeconds\":64,\"cardPath\":\"" +
                  labelPath + "\",\"filePath\":\"" + labelPath +
                  "\",\"remark\":\"\",\"categories\":[1,4,7]}"
                  "]}\n");

    // Without --json, each record is one tab-separated line: index, start, call type, marked,
    // number, name, call and record seconds, both paths, categories, and a last remark field that
    // is empty here.
    run = Cli("list " + Quote(card) + " --drive g");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out,
              "0\t2011-08-10T09:30:15\t2\t0\t0123456789\t\t65\t64\tG:\\201108\\20110810093015-I-"
              "0123456789.wav\tG:\\201108\\20110810093015-I-0123456789.wav\t1,3\t\n"
              "2\t2011-08-10T09:30:15\t5\t1\tMemo\t\t65\t64\tG:\\201108\\20110810093015-N-Memo."
              "wav\tG:\\201108\\20110810093015-N-Memo.wav\t1,4,7\t\n");
}

TEST_F(StoreCliTest, ListOfAType1CardShowsRemarksAndNotes) {
    auto card = sandbox.AddCard("card");
    // An empty PhoneBook.dat lies beside the log, and no --type is passed, so the tool must choose
    // the type-1 layout from the folder alone.
    test::WriteFileBytes(card / "PhoneBook.dat", "");
    test::CardEntry e;
    e.path = test::RecorderPath(1, e, 15, "I", ".xtr");
    test::CardEntry remark = e;
    remark.remark = "Remark";
    test::WriteFileBytes(card / "CallLog.dat",
                         test::Concat({test::Type1Record(e), test::Type1Record(remark)}));
    // Both records point at this one .xtr file. The record without its own remark shows the note
    // "A note", while the record with a remark shows "Remark" instead of the note.
    test::WriteFileBytes(card / "RECORD/201108/20110810093015-I-0123456789.xtr",
                         test::XtrStubBytes(3000, 1440, 49, "A note"));
    CliRun run = Cli("list " + Quote(card) + " --drive G");
    EXPECT_EQ(run.status, 0) << Err();
    EXPECT_NE(run.out.find("\t1,3\tA note\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\t1,3\tRemark\n"), std::string::npos) << run.out;
    // Forced to type 0, the same bytes are 128-byte records and carry no remark.
    run = Cli("list " + Quote(card) + " --type 0 --json");
    EXPECT_EQ(run.status, 0);
    // rfind with position 0 is the starts-with test: the output must begin with the deviceType 0
    // header.
    EXPECT_EQ(run.out.rfind("{\"deviceType\":0,", 0), 0u);
    EXPECT_EQ(run.out.find("A note"), std::string::npos);
}

TEST_F(StoreCliTest, BadCardsAndUsage) {
    auto card = sandbox.AddCard("card");
    struct Case {
        std::string arguments;
        std::string message;
    };
    // Every case must fail with exit status 1, print nothing on stdout, and put the given text on
    // stderr. A backups command without --type counts as a usage error.
    const Case cases[] = {
        {"list " + Quote(card), "CallLog.dat: no such file"},
        {"list " + Quote(card / "missing"), "missing: no such folder"},
        {"list " + Quote(card) + " --type 2", "--type takes 0 or 1"},
        {"list " + Quote(card) + " --drive GG", "--drive takes one drive letter"},
        {"list", "usage"},
        {"backups " + Quote(sandbox.Root()), "usage"},
        {"backups " + Quote(card / "missing") + " --type 0", "missing: no such folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        CliRun run = Cli(c.arguments);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(Err().find(c.message), std::string::npos) << Err();
    }
}

// The logs are written out of order, and the type-1 log must not appear under --type 0. November
// 2011 has to print before March 2012.
TEST_F(StoreCliTest, BackupsPrintMonthsInAscendingOrder) {
    sandbox.WriteBackupLog(0, 201203, {test::MakeBackupRecord(0, 2, u"/b/mar.wav", 2012, 3)});
    sandbox.WriteBackupLog(0, 201111, {test::MakeBackupRecord(0, 2, u"/b/nov.wav", 2011, 11)});
    sandbox.WriteBackupLog(1, 201110, {test::MakeBackupRecord(0, 2, u"/b/t.wav", 2011, 10)});
    std::string root = sandbox.BackupPath();
    root.pop_back();  // the tool adds the separator the setting would end in
    CliRun run = Cli("backups '" + root + "' --type 0");
    EXPECT_EQ(run.status, 0) << Err();
    EXPECT_NE(run.out.find("/b/nov.wav"), std::string::npos);
    EXPECT_LT(run.out.find("/b/nov.wav"), run.out.find("/b/mar.wav"));
    EXPECT_EQ(run.out.find("/b/t.wav"), std::string::npos);

    run = Cli("backups '" + sandbox.BackupPath() + "' --type 1 --json");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.rfind("{\"deviceType\":1,\"records\":[{\"index\":0,", 0), 0u) << run.out;

    // A folder with no backup store below it is not an error: the command exits 0 with an empty
    // records array.
    run = Cli("backups '" + sandbox.Root().string() + "' --type 0 --json");  // no store below
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "{\"deviceType\":0,\"records\":[]}\n");
}

}  // namespace
}  // namespace orvix
