#include "core/export/ContactFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/store/CallRecord.h"
#include "support/TempDir.h"

namespace orvix {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kCard = "BEGIN:VCARD\nFN:%\nTEL:1\nEND:VCARD\n";

std::string Card(std::string_view name) {
    std::string card(kCard);
    card.replace(card.find('%'), 1, name);
    return card;
}

std::vector<std::u16string> NamesRead(const ContactFilesRead& read) {
    std::vector<std::u16string> names;
    for (const OutlookContact& c : read.contacts) {
        names.emplace_back(FieldText(c.name));
    }
    return names;
}

TEST(ContactFilesTest, FolderGivesItsAddressBookFilesInNameOrder) {
    test::TempDir dir;
    dir.Write("b.csv", "First Name,Mobile Phone\nBea,0702\n");
    dir.Write("a.VCF", Card("Ann"));
    dir.Write("c.vcard", Card("Cid"));
    dir.Write("notes.txt", Card("Not me"));
    dir.Write("sub/d.vcf", Card("Nor me"));
    const ContactFilesRead read = ReadContactFiles(dir.Path());
    EXPECT_TRUE(read.sourceRead);
    EXPECT_TRUE(read.problems.empty());
    EXPECT_EQ(NamesRead(read), (std::vector<std::u16string>{u"Ann", u"Bea", u"Cid"}));
}

TEST(ContactFilesTest, FilesThatCannotServeAreReportedNeverWaitedOn) {
    test::TempDir dir;
    dir.Write("good.vcf", Card("Ann"));
    dir.Write("table.csv", "Date,Amount\n1,2\n");
    ASSERT_EQ(mkfifo((dir.Path() / "pipe.vcf").c_str(), 0600), 0);
    {
        std::ofstream big(dir.Path() / "big.vcf", std::ios::binary);
        big.seekp(kMaxContactFileSize);
        big.put('\n');
    }
    const ContactFilesRead read = ReadContactFiles(dir.Path());
    EXPECT_TRUE(read.sourceRead);
    EXPECT_EQ(NamesRead(read), std::vector<std::u16string>{u"Ann"});
    ASSERT_EQ(read.problems.size(), 3U);
    EXPECT_EQ(read.problems[0].why, "is too large");            // big.vcf
    EXPECT_EQ(read.problems[1].why, "cannot be read");          // pipe.vcf
    EXPECT_EQ(read.problems[2].why, "is not an address book");  // table.csv

    // The same files named on their own are not read at all.
    for (const char* name : {"missing.vcf", "pipe.vcf", "big.vcf", "table.csv"}) {
        const ContactFilesRead alone = ReadContactFiles(dir.Path() / name);
        EXPECT_FALSE(alone.sourceRead) << name;
        EXPECT_EQ(alone.problems.size(), 1U) << name;
    }
    // An empty file is an empty address book.
    EXPECT_TRUE(ReadContactFiles(dir.Write("empty.csv", "")).sourceRead);
}

// Contacts reach the sink as they are read; an address book too large hands over none of its
// own (in a folder, the files before the one that crosses the limit have: the caller drops them).
TEST(ContactFilesTest, ContactsAreStreamedAndTooManyAreRefusedBeforeAnyIsHandedOver) {
    std::string cards;
    for (size_t i = 0; i <= kMaxContacts; ++i) {
        cards += Card("N" + std::to_string(i));
    }
    test::TempDir dir;
    const fs::path tooMany = dir.Write("book.vcf", cards);
    size_t handed = 0;
    const auto count = [&handed](const OutlookContact&) {
        ++handed;
        return true;
    };
    const ContactFilesRead refused = ReadContactFiles(tooMany, count);
    EXPECT_FALSE(refused.sourceRead);
    EXPECT_TRUE(refused.tooManyContacts);
    EXPECT_EQ(handed, 0U);
    ASSERT_EQ(refused.problems.size(), 1U);
    EXPECT_EQ(refused.problems[0].why, "holds more than 100000 contacts");
    EXPECT_TRUE(ReadContactFiles(tooMany).contacts.empty());

    cards.erase(cards.rfind("BEGIN"));  // exactly the limit
    const fs::path full = dir.Write("full.vcf", cards);
    const ContactFilesRead read = ReadContactFiles(full, count);
    EXPECT_TRUE(read.sourceRead);
    EXPECT_EQ(read.count, kMaxContacts);
    EXPECT_EQ(handed, kMaxContacts);

    // A sink that wants no more stops the reading.
    handed = 0;
    ReadContactFiles(full, [&handed](const OutlookContact&) { return ++handed < 3; });
    EXPECT_EQ(handed, 3U);
}

}  // namespace
}  // namespace orvix
