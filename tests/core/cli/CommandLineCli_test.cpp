// orvix-cli's own command line, run as a program: help, the version, and bad command lines, which
// are answered on one line and leave every file as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "core/cli/FileSnapshot.h"
#include "support/CliRun.h"
#include "support/TempDir.h"
#include "support/store/CardLogWriter.h"
#include "support/store/RecordingStub.h"

namespace orvix {
namespace {

namespace fs = std::filesystem;

using test::Snapshot;

// Each test starts from a fresh temporary folder holding a one-record type-0 card with its WAV, an
// .xtr recording and an empty wav folder, so a command line that wrongly ran would have real files
// to change, and a Snapshot of the whole folder would show it.
class CommandLineCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir.Path() / "home/Config");
        fs::create_directories(dir.Path() / "wav");
        test::CardEntry call;
        call.number = "123";
        call.path = test::RecorderPath(0, call, 15);
        test::WriteFileBytes(card() / "CallLog.dat", test::Concat({test::Type0Record(call)}));
        // Written at the path the card's record points to; ARepeatedOptionKeepsItsLastValue
        // expects that path in the listing, under 201108 with backslashes.
        test::WriteFileBytes(card() / "201108/20110810093015-I-123.wav", test::WavStubBytes(5000));
        // The recording that decode and export-wav name as their input in the bad-argument cases.
        test::WriteFileBytes(recording(), test::XtrStubBytes(3000, 1440, 7));
    }

    test::CliResult Run(const std::vector<std::string>& args) {
        return test::RunCli(args, dir.Path() / "home");
    }

    fs::path card() const { return dir.Path() / "card"; }
    // store() and raw() are never created here, so an unchanged Snapshot also shows that no backup
    // folder or decoded file appeared.
    std::string store() const { return (dir.Path() / "store").string(); }
    std::string recording() const { return (dir.Path() / "rec.xtr").string(); }
    std::string raw() const { return (dir.Path() / "out.raw").string(); }
    std::string wavFolder() const { return (dir.Path() / "wav").string(); }

    test::TempDir dir;
};

TEST_F(CommandLineCliTest, HelpAndVersionGoToStdout) {
    struct Case {
        std::vector<std::string> args;
        std::string shown;
    };
    // shown need only appear somewhere in stdout: the two plain --help cases check the top usage
    // line and that export-wav is among the listed commands. The last case also carries --move,
    // yet help wins and the run changes nothing.
    const Case cases[] = {
        {{"--help"}, "Usage: orvix-cli [--help] [--version] COMMAND ..."},
        {{"--help"}, "  export-wav "},
        {{"list", "--help"},
         "Usage: orvix-cli list CARD_ROOT [--drive X] [--type N] [--contacts FILE] "
         "[--country-code CODE] [--grep WORDS] [--json]\n"},
        {{"export-wav", "-h"}, "Usage: orvix-cli export-wav RECORDING... --to FOLDER [--json]\n"},
        // Asking for help runs nothing, whatever else the line holds.
        {{"backup", card().string(), store(), "--move", "--help"}, "--move"},
    };
    // Taken once before all cases and compared once after the loop, so a write by any help case
    // shows up at the end.
    const auto before = Snapshot(dir.Path());
    for (const auto& c : cases) {
        // Labels a failure with the first and last argument, for example "backup --help".
        SCOPED_TRACE(c.args.front() + " " + c.args.back());
        test::CliResult r = Run(c.args);
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.out.find(c.shown), std::string::npos) << r.out;
        EXPECT_EQ(r.err, "");
    }
    EXPECT_EQ(Snapshot(dir.Path()), before);

    test::CliResult version = Run({"--version"});
    EXPECT_EQ(version.status, 0);
    // The whole of stdout must match: the name, a dotted number of one or more parts and a
    // newline, so "orvix-cli 1.2\n" passes while "orvix-cli 1.\n" or a second line fails.
    EXPECT_TRUE(std::regex_match(version.out, std::regex("orvix-cli [0-9]+(\\.[0-9]+)*\n")))
        << version.out;
    EXPECT_EQ(version.err, "");
}

TEST_F(CommandLineCliTest, ABadCommandLineIsOneLineOnStderrAndWritesNothing) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // Each message is a substring of stderr: some cases pin the wording, others only require that
    // the offending word is named. An option that one command takes is refused by another (repair
    // has no --type, decode no --json, export-wav no --move), and --version after a command is an
    // error rather than the top-level flag.
    const Case cases[] = {
        {{"backup", card().string(), store(), "--bogus"}, "--bogus"},
        {{"backup", card().string(), store(), "--drive"}, "option --drive needs a value"},
        {{"backup", card().string(), store(), "--type", "x"}, "--type takes 0 or 1, not \"x\""},
        {{"backup", card().string(), store(), "--drive", "7"}, "--drive takes one drive letter"},
        {{"backup", card().string()}, "BACKUP_PATH is required"},
        {{"backup", card().string(), ""}, "BACKUP_PATH is empty"},
        {{"repair", card().string(), "extra"}, "extra"},
        {{"repair", card().string(), "--type", "0"}, "--type"},
        {{"decode", recording(), raw(), "--json"}, "--json"},
        {{"export-wav", recording(), "--to", wavFolder(), "--move"}, "--move"},
        {{"export-wav", recording(), "--to"}, "option --to needs a value"},
        {{"list", card().string(), "--version"}, "--version"},
    };
    const auto before = Snapshot(dir.Path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + c.args.back());
        test::CliResult r = Run(c.args);
        EXPECT_EQ(r.status, 1);  // what these commands' scripts have always seen
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // The first newline must be the last character, so stderr is exactly one line; an empty
        // stderr would pass this check too, which the message check above rules out.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        // Compared after every case, unlike the help test, so the traced case is the one that
        // wrote.
        EXPECT_EQ(Snapshot(dir.Path()), before);
    }
}

// An empty line, a misspelled command and an unknown top-level option all get the command list on
// stderr with status 1, whose first line has a lower-case usage, unlike the Usage line that --help
// prints.
TEST_F(CommandLineCliTest, NoCommandOrAnUnknownOneListsTheCommands) {
    for (const auto& args : std::vector<std::vector<std::string>>{{}, {"lsit"}, {"--bogus"}}) {
        test::CliResult r = Run(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        // rfind with a start of 0 can only match at position 0, which makes this a starts-with
        // check.
        EXPECT_EQ(r.err.rfind("usage: orvix-cli COMMAND ...\n", 0), 0u) << r.err;
        EXPECT_NE(r.err.find("  orvix-cli backup CARD_ROOT BACKUP_PATH [--drive X] [--type N] "
                             "[--move] [--json]\n"),
                  std::string::npos)
            << r.err;
    }
}

// g then h and 1 then 0: the listing must use drive H, shown upper-case, and type 0, which fits
// this card's record, so the run succeeds and prints that record's path.
TEST_F(CommandLineCliTest, ARepeatedOptionKeepsItsLastValue) {
    test::CliResult r = Run(
        {"list", card().string(), "--drive", "g", "--type", "1", "--drive", "h", "--type", "0"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("G:"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\tH:\\201108\\20110810093015-I-123.wav\t"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace orvix
