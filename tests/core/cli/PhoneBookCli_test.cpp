// orvix-cli phonebook, run as a program on a card folder: what each action prints and writes,
// and that refused input or a failed write says so in its exit status.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/platform/FolderLock.h"
#include "support/CliRun.h"
#include "support/TempDir.h"
#include "support/device/PhoneBookBytes.h"

namespace orvix {
namespace {

using test::ContactBytes;
using test::PhoneBookBytes;

const ContactBytes kAnna{1, "Anna", "0123456789", "", "", 0};
const ContactBytes kGone{0, "Bert", "555", "", "", 1};
const ContactBytes kCarl{1, "Carl", "0301234", "0171999", "110", 2};

TEST(PhoneBookCliTest, ActionsWriteTheirRecordAndSaySo) {
    test::TempDir dir;
    const std::string card = (dir.Path() / "card").string();
    const std::string start = PhoneBookBytes({kAnna, kGone, kCarl});
    ContactBytes annaGone = kAnna;
    annaGone.inUse = 0;
    const ContactBytes carlEdited{1, "Karl", "0301234", "0171999", "110", 1};
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::string out;
        std::string after;
    };
    const Case cases[] = {
        {"list",
         {"phonebook", card},
         0,
         "0\t0\tAnna\t0123456789\t\t\n2\t2\tCarl\t0301234\t0171999\t110\n",
         start},
        {"list as JSON",
         {"phonebook", card, "list", "--json"},
         0,
         R"([{"index":0,"name":"Anna","numbers":["0123456789","",""],"type":0},)"
         R"({"index":2,"name":"Carl","numbers":["0301234","0171999","110"],"type":2}])"
         "\n",
         start},
        {"add appends",
         {"phonebook", card, "add", "--name", "Dora", "--number", "0049", "--number", "",
          "--number", "7", "--type", "1"},
         0,
         "add contact 3: done\n",
         start + PhoneBookBytes({{1, "Dora", "0049", "", "7", 1}})},
        {"edit keeps what is not given",
         {"phonebook", card, "edit", "--index", "2", "--name", "Karl", "--type", "1"},
         0,
         "edit contact 2: done\n",
         PhoneBookBytes({kAnna, kGone, carlEdited})},
        {"delete",
         {"phonebook", card, "delete", "--index", "0"},
         0,
         "delete contact 0: done\n",
         PhoneBookBytes({annaGone, kGone, kCarl})},
        {"a deleted slot is no contact",
         {"phonebook", card, "delete", "--index", "1"},
         2,
         "",
         start},
        {"edit without an index", {"phonebook", card, "edit", "--name", "X"}, 2, "", start},
        {"a name that is not ASCII",
         {"phonebook", card, "add", "--name", "Jos\xc3\xa9"},
         2,
         "",
         start},
        {"a number with a sign", {"phonebook", card, "add", "--number", "+49"}, 2, "", start},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir.Write("card/PhoneBook.dat", start);
        const test::CliResult result = test::RunCli(c.args, dir.Path() / "home");
        EXPECT_EQ(result.status, c.status) << result.err;
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(dir.Read("card/PhoneBook.dat"), c.after);
    }
}

TEST(PhoneBookCliTest, RefusalsAndFailuresAreNeverReportedAsDone) {
    test::TempDir dir;
    const std::string card = (dir.Path() / "card").string();
    const auto run = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {"phonebook", card});
        return test::RunCli(args, dir.Path() / "home");
    };
    // Not whole records: nothing listed, nothing written.
    const std::string torn = PhoneBookBytes({kAnna}) + "xx";
    dir.Write("card/PhoneBook.dat", torn);
    EXPECT_EQ(run({}).status, 1);
    EXPECT_EQ(run({"add", "--name", "Dora"}).status, 1);
    EXPECT_EQ(dir.Read("card/PhoneBook.dat"), torn);

    // Full.
    const std::string fifty = PhoneBookBytes(std::vector<ContactBytes>(50, kAnna));
    dir.Write("card/PhoneBook.dat", fifty);
    EXPECT_EQ(run({"add", "--name", "Dora"}).status, 3);
    EXPECT_EQ(dir.Read("card/PhoneBook.dat"), fifty);

    // Another run holds the card.
    dir.Write("card/PhoneBook.dat", PhoneBookBytes({kAnna}));
    {
        FolderLock other;
        ASSERT_EQ(other.TryLock(dir.Path() / "card"), FolderLock::Status::kLocked);
        const test::CliResult busy = run({"delete", "--index", "0", "--json"});
        EXPECT_EQ(busy.status, 3);
        EXPECT_EQ(busy.out, "{\"ok\":false,\"index\":0,\"error\":\"busy\"}\n");
    }
    EXPECT_EQ(dir.Read("card/PhoneBook.dat"), PhoneBookBytes({kAnna}));

    // A card without a phone book is a type-0 card, and add never makes it a type-1 card.
    std::filesystem::remove(dir.Path() / "card/PhoneBook.dat");
    dir.Write("card/CallLog.dat", std::string(768, '\0'));
    EXPECT_EQ(run({}).status, 1);
    const test::CliResult add = run({"add", "--name", "Dora"});
    EXPECT_EQ(add.status, 1);
    EXPECT_NE(add.err.find("no phone book"), std::string::npos) << add.err;
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "card/PhoneBook.dat"));
}

// Two runs on one card at once, many times over, the second started a little later each round. Each
// run either reports done, and then its change is on the card, or reports that it changed nothing.
// Deleted slots after the contacts make each run read for a while, as an old card's phone book
// does, so the second run starts while the first one reads.
class PhoneBookRaceTest : public ::testing::Test {
protected:
    static constexpr int kRounds = 20;
    static constexpr int kDeletedSlots = 120000;
    static constexpr std::chrono::milliseconds kStagger{8};

    std::string Card() const { return (dir_.Path() / "card").string(); }

    // The contacts first: a run that reads them has the rest of the file still to read.
    void Start(std::vector<ContactBytes> contacts) {
        contacts.resize(contacts.size() + kDeletedSlots, kGone);
        dir_.Write("card/PhoneBook.dat", PhoneBookBytes(contacts));
    }

    // Both runs, the second `round` staggers after the first; their exit statuses. Besides done
    // (0) a run may find its contact gone (2) or the card busy (3).
    std::pair<int, int> Race(int round, std::vector<std::string> a, std::vector<std::string> b) {
        a.insert(a.begin(), {"phonebook", Card()});
        b.insert(b.begin(), {"phonebook", Card()});
        test::CliProcess first(a, dir_.Path() / "home");
        std::this_thread::sleep_for(kStagger * round);
        test::CliProcess second(b, dir_.Path() / "home");
        const test::CliResult ra = first.Finish();
        const test::CliResult rb = second.Finish();
        for (const test::CliResult* r : {&ra, &rb}) {
            EXPECT_TRUE(r->status == 0 || r->status == 2 || r->status == 3) << r->err;
        }
        return {ra.status, rb.status};
    }

    // The contacts in use, as the file holds them now.
    std::vector<std::string> Listed() const {
        const test::CliResult list = test::RunCli({"phonebook", Card()}, dir_.Path() / "home");
        std::vector<std::string> lines;
        size_t at = 0;
        while (at < list.out.size()) {
            const size_t end = list.out.find('\n', at);
            lines.push_back(list.out.substr(at, end - at));
            at = end + 1;
        }
        return lines;
    }

    test::TempDir dir_;
};

TEST_F(PhoneBookRaceTest, TwoEditsOfOneContactKeepBothChanges) {
    const std::string index = "0";
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        Start({kAnna});
        const auto [name, number] = Race(round, {"edit", "--index", index, "--name", "Zoe"},
                                         {"edit", "--index", index, "--number", "999"});
        const std::vector<std::string> listed = Listed();
        ASSERT_EQ(listed.size(), 1U);
        EXPECT_EQ(listed[0].find("\tZoe\t") != std::string::npos, name == 0) << listed[0];
        EXPECT_EQ(listed[0].find("\t999\t") != std::string::npos, number == 0) << listed[0];
    }
}

TEST_F(PhoneBookRaceTest, AnEditNeverBringsBackAContactDeletedAtTheSameTime) {
    const std::string index = "0";
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        Start({kAnna});
        const auto [deleted, edit] =
            Race(round, {"delete", "--index", index}, {"edit", "--index", index, "--name", "Zoe"});
        const std::vector<std::string> listed = Listed();
        EXPECT_EQ(listed.empty(), deleted == 0);
        if (deleted != 0) {
            EXPECT_EQ(listed[0].find("\tZoe\t") != std::string::npos, edit == 0) << listed[0];
        }
    }
}

TEST_F(PhoneBookRaceTest, TwoAddsAtFortyNineContactsMakeFifty) {
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        Start(std::vector<ContactBytes>(49, kAnna));
        const auto [a, b] = Race(round, {"add", "--name", "Dora"}, {"add", "--name", "Emil"});
        EXPECT_NE(a == 0 && b == 0, true) << "both adds reported done";
        EXPECT_EQ(Listed().size(), 49U + (a == 0 ? 1 : 0) + (b == 0 ? 1 : 0));
    }
}

}  // namespace
}  // namespace orvix
