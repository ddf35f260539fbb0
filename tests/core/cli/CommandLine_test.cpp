// The command line a new command gets from the shared rules: a card root or --backups, --type,
// --json and exit status 2 for a bad command line, before the command runs.
#include "cli/CommandLine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/CommonArgs.h"
#include "support/TempDir.h"

namespace orvix::cli {
namespace {

namespace fs = std::filesystem;

// What a mark command receives; the shared source options fill source, and index starts at -1,
// which never reaches RunMark because --index is required.
struct MarkArgs {
    RecordSourceArgs source;
    int index = -1;
    bool json = false;
};

// Reset in SetUp, so a test can tell that the command did not run when this stays empty.
std::optional<MarkArgs> ran;  // what the command saw, when it ran

// The command's handler: keeps a copy of its arguments and returns 0, which the tests expect back
// from Run.
int RunMark(const MarkArgs& args) {
    ran = args;
    return 0;
}

class CommandLineTest : public ::testing::Test {
protected:
    // card and store must exist, since a named folder that does not exist is refused as no such
    // folder.
    void SetUp() override {
        ran.reset();
        fs::create_directories(card());
        fs::create_directories(store());
    }

    // A command as query, mark and delete declare theirs.
    int Run(const std::vector<std::string>& args) {
        // Built afresh on each call from the same declarations; the options below write into the
        // mark that Add returned, which is what RunMark is later given.
        CommandLine cli("orvix-cli 9.8.7");
        auto [command, mark] = cli.Add("mark", "Mark a record", RunMark);
        AddRecordSource(command, mark.source);
        command.options->add_option("--index", mark.index, "The record's index")->required();
        AddJson(command, mark.json);
        // Cleared so each check sees only this run's output.
        out.str("");
        err.str("");
        return cli.Run(args, out, err);
    }

    std::string card() const { return (dir.Path() / "card").string(); }
    std::string store() const { return (dir.Path() / "store").string(); }

    test::TempDir dir;
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(CommandLineTest, ABadCommandLineExitsTwoWithoutRunning) {
    const std::string missing = (dir.Path() / "missing").string();
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // Together these show the shared rules: a card root and --backups exclude each other,
    // --backups needs --type and excludes --drive, --drive is a single letter, --type is 0 or 1,
    // and every named folder must exist, all checked before the command runs.
    const Case cases[] = {
        {{"mark", card(), "--index", "x"}, "--index"},
        {{"mark", card(), "--index", "1", "--bogus"}, "--bogus"},
        {{"mark", card(), "--index"}, "option --index needs a value"},
        {{"mark", card()}, "--index is required"},
        {{"mark", "--index", "1"}, "a CARD_ROOT or --backups BACKUP_PATH is required"},
        {{"mark", missing, "--index", "1"}, missing + ": no such folder"},
        {{"mark", card(), "--drive", "GG", "--index", "1"}, "--drive takes one drive letter"},
        {{"mark", card(), "--type", "3", "--index", "1"}, "--type takes 0 or 1"},
        {{"mark", card(), "--backups", store(), "--type", "0", "--index", "1"}, "excludes"},
        {{"mark", "--backups", store(), "--index", "1"}, "requires --type"},
        {{"mark", "--backups", store(), "--type", "0", "--drive", "G", "--index", "1"}, "excludes"},
        {{"mark", "--backups", missing, "--type", "0", "--index", "1"},
         missing + ": no such folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        // The same bad-arguments status for every case, with RunMark never reached.
        EXPECT_EQ(Run(c.args), kExitBadArguments);
        EXPECT_FALSE(ran.has_value());
        EXPECT_EQ(out.str(), "");
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
        // Exactly one line, ending in its only newline.
        EXPECT_EQ(err.str().find('\n'), err.str().size() - 1) << err.str();
    }
}

// Without --drive the drive is D, and without --type a card that has no PhoneBook.dat is type 0.
TEST_F(CommandLineTest, TheCommandRunsWithTheCheckedValues) {
    ASSERT_EQ(Run({"mark", card(), "--index", "3", "--json"}), 0) << err.str();
    ASSERT_TRUE(ran.has_value());
    EXPECT_FALSE(ran->source.fromBackups);
    EXPECT_EQ(ran->source.card.root, fs::path(card()));
    EXPECT_EQ(ran->source.card.drive, 'D');
    EXPECT_EQ(ran->source.type.value, 0);
    EXPECT_EQ(ran->index, 3);
    EXPECT_TRUE(ran->json);

    // A one-byte PhoneBook.dat is enough for the card to be taken as type 1 when --type is not
    // given; the lower-case g comes back as G.
    std::ofstream(fs::path(card()) / "PhoneBook.dat").put('\0');
    ASSERT_EQ(Run({"mark", card(), "--drive", "g", "--index", "0"}), 0) << err.str();
    EXPECT_EQ(ran->source.card.drive, 'G');
    EXPECT_EQ(ran->source.type.value, 1);  // the card's own type
    EXPECT_FALSE(ran->json);

    ASSERT_EQ(Run({"mark", "--backups", store(), "--type", "1", "--index", "0"}), 0) << err.str();
    EXPECT_TRUE(ran->source.fromBackups);
    // The backup path is handed over with a slash appended.
    EXPECT_EQ(ran->source.backups.path, store() + "/");
    EXPECT_EQ(ran->source.type.value, 1);
}

// The usage line puts the shared options before the command's own: CARD_ROOT is in brackets as
// optional, and --index has none because it is required.
TEST_F(CommandLineTest, HelpAndVersionRunNothing) {
    EXPECT_EQ(Run({"mark", "--help"}), 0);
    EXPECT_NE(out.str().find("Usage: orvix-cli mark [CARD_ROOT] [--backups BACKUP_PATH] "
                             "[--drive X] [--type N] --index INT [--json]\n"),
              std::string::npos)
        << out.str();
    EXPECT_EQ(Run({"--version"}), 0);
    // Only the version given to the constructor and a newline, since Run cleared out first.
    EXPECT_EQ(out.str(), "orvix-cli 9.8.7\n");
    EXPECT_EQ(err.str(), "");
    EXPECT_FALSE(ran.has_value());
}

}  // namespace
}  // namespace orvix::cli
