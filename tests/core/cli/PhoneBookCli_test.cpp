// orvix-cli phonebook, run as a program on a card folder: what each action prints and writes,
// and that refused input or a failed write says so in its exit status.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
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

    // A missing phone book is started by add only.
    std::filesystem::remove(dir.Path() / "card/PhoneBook.dat");
    EXPECT_EQ(run({}).status, 1);
    EXPECT_EQ(run({"add", "--name", "Dora"}).status, 0);
    EXPECT_EQ(dir.Read("card/PhoneBook.dat"), PhoneBookBytes({{1, "Dora", "", "", "", 0}}));
}

}  // namespace
}  // namespace orvix
