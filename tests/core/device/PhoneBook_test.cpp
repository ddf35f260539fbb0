/*
 * Tests the card's PhoneBook.dat, a file of fixed 155-byte records whose first byte is an in-use
 * flag. ReadPhoneBook lists the slots flagged 1 together with their positions. AppendContact,
 * WriteContact, EditContact and DeleteContact each change a single record under the card's folder
 * lock and return a status. Byte strings from the support helpers give both the file before a call
 * and the exact file expected after it, so each case proves that a write touched only its own
 * record. A file whose length is not a multiple of 155 counts as misaligned and is left alone.
 */
#include "core/device/PhoneBook.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/platform/File.h"
#include "core/platform/FolderLock.h"
#include "support/TempDir.h"
#include "support/device/PhoneBookBytes.h"

namespace orvix {
namespace {

namespace fs = std::filesystem;
using test::ContactBytes;
using test::PhoneBookBytes;
using test::PhoneBookRecordBytes;

// Contacts as raw bytes: in-use flag, name, three numbers and type. Bert's flag of 0 makes his
// slot a deleted one.
const ContactBytes kAnna{1, "Anna", "0123456789", "", "", 0};
const ContactBytes kGone{0, "Bert", "555", "", "", 1};
const ContactBytes kCarl{1, "Carl", "0301234", "0171999", "110", 2};

// Anna, a deleted slot and Carl.
std::string ThreeSlots() {
    return PhoneBookBytes({kAnna, kGone, kCarl});
}

// The record used for every write. MakeContactRecord sets its flag to 1, which matches the bytes
// called dora below.
PhoneBookRecord Dora() {
    const std::string numbers[3] = {"0049", "", "7"};
    return MakeContactRecord("Dora", numbers, 1);
}

TEST(PhoneBookTest, ListsTheRecordsInUseOfAWholeFile) {
    test::TempDir dir;
    struct Case {
        const char* what;
        std::string bytes;
        PhoneBookStatus status;
        std::vector<int64_t> indexes;
    };
    std::string otherFlag = PhoneBookRecordBytes(kAnna);
    // A flag of 2 does not mean in use: only a flag of exactly 1 lists the contact.
    otherFlag[0] = 2;
    // Indexes are slot positions, not counts, so with Bert's slot deleted Carl keeps index 2. A
    // length that is not a multiple of 155, such as 200 or 465 + 10, lists nothing at all.
    const Case cases[] = {
        {"310 bytes, second deleted", PhoneBookBytes({kAnna, kGone}), PhoneBookStatus::kDone, {0}},
        {"deleted slot between", ThreeSlots(), PhoneBookStatus::kDone, {0, 2}},
        {"flag other than 1", otherFlag + PhoneBookRecordBytes(kCarl), PhoneBookStatus::kDone, {1}},
        {"empty file", "", PhoneBookStatus::kDone, {}},
        {"200 bytes", std::string(200, '\x01'), PhoneBookStatus::kMisaligned, {}},
        {"whole records and a torn one",
         ThreeSlots() + std::string(10, '\x01'),
         PhoneBookStatus::kMisaligned,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir.Write("PhoneBook.dat", c.bytes);
        const PhoneBookListing listing = ReadPhoneBook(dir.Path());
        EXPECT_EQ(listing.status, c.status);
        std::vector<int64_t> indexes;
        for (const Contact& contact : listing.contacts) {
            indexes.push_back(contact.index);
        }
        EXPECT_EQ(indexes, c.indexes);
    }
}

TEST(PhoneBookTest, ReadsEveryFieldAtItsOffset) {
    test::TempDir dir;
    ContactBytes full = kCarl;
    // A name and a number that fill their fields, 34 and 29 characters, check that no byte of a
    // neighbouring field leaks in.
    full.name = std::string(34, 'N');
    full.number1 = std::string(29, '9');
    dir.Write("PhoneBook.dat", PhoneBookBytes({full}));
    const PhoneBookListing listing = ReadPhoneBook(dir.Path());
    ASSERT_EQ(listing.contacts.size(), 1U);
    const PhoneBookRecord& r = listing.contacts[0].record;
    EXPECT_EQ(ContactFieldText(r.name, sizeof r.name), full.name);
    EXPECT_EQ(ContactFieldText(r.numbers[0], kContactNumberSize), full.number1);
    EXPECT_EQ(ContactFieldText(r.numbers[1], kContactNumberSize), "0171999");
    EXPECT_EQ(ContactFieldText(r.numbers[2], kContactNumberSize), "110");
    EXPECT_EQ(r.type, 2);
}

TEST(PhoneBookTest, WritesChangeExactlyTheirRecord) {
    test::TempDir dir;
    // Expected bytes of Dora's record, used to compare whole files after each write.
    const std::string dora = PhoneBookRecordBytes({1, "Dora", "0049", "", "7", 1});
    std::string annaDeleted = ThreeSlots();
    annaDeleted[0] = 0;
    std::string carlIsDora = ThreeSlots();
    // Record 2 starts at byte 310, so replacing its 155 bytes gives the file after Dora is written
    // over Carl.
    carlIsDora.replace(size_t{2} * 155, 155, dora);
    // 465 + 45 = 510 bytes is not a multiple of 155, so every operation on this file must be
    // refused and leave it unchanged.
    const std::string torn = ThreeSlots() + std::string(45, '\x01');
    enum Op { kAppend, kEdit, kDelete };
    struct Case {
        const char* what;
        std::string before;
        Op op;
        int64_t index;
        PhoneBookStatus status;
        std::string after;
    };
    // Append goes to the end at index 3 and never reuses Bert's deleted slot 1. Edits are bounded
    // by the slot count, so 3 and -1 are out of range. Deleting an already deleted slot succeeds
    // without any change, and a refused append reports index -1.
    const Case cases[] = {
        {"append after the deleted slot, never into it", ThreeSlots(), kAppend, 3,
         PhoneBookStatus::kDone, ThreeSlots() + dora},
        {"append to an empty file", "", kAppend, 0, PhoneBookStatus::kDone, dora},
        {"edit in place", ThreeSlots(), kEdit, 2, PhoneBookStatus::kDone, carlIsDora},
        {"edit one past the end", ThreeSlots(), kEdit, 3, PhoneBookStatus::kOutOfRange,
         ThreeSlots()},
        {"edit a negative index", ThreeSlots(), kEdit, -1, PhoneBookStatus::kOutOfRange,
         ThreeSlots()},
        {"delete clears the flag only", ThreeSlots(), kDelete, 0, PhoneBookStatus::kDone,
         annaDeleted},
        {"delete a deleted slot", ThreeSlots(), kDelete, 1, PhoneBookStatus::kDone, ThreeSlots()},
        {"delete far beyond the end", ThreeSlots(), kDelete, 70000, PhoneBookStatus::kOutOfRange,
         ThreeSlots()},
        {"append to a torn file", torn, kAppend, -1, PhoneBookStatus::kMisaligned, torn},
        {"edit in a torn file", torn, kEdit, 0, PhoneBookStatus::kMisaligned, torn},
        {"delete in a torn file", torn, kDelete, 0, PhoneBookStatus::kMisaligned, torn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir.Write("PhoneBook.dat", c.before);
        switch (c.op) {
            case kAppend: {
                const PhoneBookAppend result = AppendContact(dir.Path(), Dora());
                EXPECT_EQ(result.status, c.status);
                EXPECT_EQ(result.index, c.index);
                break;
            }
            case kEdit:
                EXPECT_EQ(WriteContact(dir.Path(), c.index, Dora()), c.status);
                break;
            case kDelete:
                EXPECT_EQ(DeleteContact(dir.Path(), c.index), c.status);
                break;
        }
        // Every case, refused or not, is checked against the whole file afterwards.
        EXPECT_EQ(dir.Read("PhoneBook.dat"), c.after);
    }
}

TEST(PhoneBookTest, ContactRecordsCutTextsToTheirFields) {
    const std::string numbers[3] = {std::string(40, '1'), "2", ""};
    // A 50-character name and a 40-character number are cut to 34 and 29 characters, and the flag
    // is set to 1. Comparing the raw struct bytes also checks the record's layout.
    const PhoneBookRecord record = MakeContactRecord(std::string(50, 'x'), numbers, 2);
    ContactBytes expected{1, std::string(34, 'x'), std::string(29, '1'), "2", "", 2};
    const std::string bytes(reinterpret_cast<const char*>(&record), sizeof record);
    EXPECT_EQ(bytes, PhoneBookRecordBytes(expected));
}

// PhoneBook.dat is what makes a card a type-1 card: a write never creates it, so a type-0 card
// stays one.
TEST(PhoneBookTest, AppendNeverStartsAPhoneBook) {
    test::TempDir dir;
    dir.Write("CallLog.dat", std::string(256, '\0'));
    // Append on a card without the file reports that there is no phone book, and an edit reports
    // that it cannot open one. Neither call creates the file.
    EXPECT_EQ(AppendContact(dir.Path(), Dora()).status, PhoneBookStatus::kNoPhoneBook);
    EXPECT_EQ(WriteContact(dir.Path(), 0, Dora()), PhoneBookStatus::kCannotOpen);
    EXPECT_FALSE(fs::exists(dir.Path() / "PhoneBook.dat"));
}

// What a write finds under the card's lock decides it: the limit counts the contacts in use, and a
// contact deleted since it was listed is never written back.
TEST(PhoneBookTest, TheLimitAndTheInUseFlagAreCheckedWhereTheWriteHappens) {
    test::TempDir dir;
    // Fifty slots all in use reach the limit. Clearing the first flag leaves 49 in use, so an
    // append then succeeds at index 50, after the deleted slot.
    const std::string fifty = PhoneBookBytes(std::vector<ContactBytes>(50, kAnna));
    std::string fiftySlotsOneFree = fifty;
    fiftySlotsOneFree[0] = 0;
    const std::string dora = PhoneBookRecordBytes({1, "Dora", "0049", "", "7", 1});
    dir.Write("PhoneBook.dat", fifty);
    EXPECT_EQ(AppendContact(dir.Path(), Dora()).status, PhoneBookStatus::kFull);
    EXPECT_EQ(dir.Read("PhoneBook.dat"), fifty);

    dir.Write("PhoneBook.dat", fiftySlotsOneFree);
    const PhoneBookAppend appended = AppendContact(dir.Path(), Dora());
    EXPECT_EQ(appended.status, PhoneBookStatus::kDone);
    EXPECT_EQ(appended.index, 50);
    EXPECT_EQ(dir.Read("PhoneBook.dat"), fiftySlotsOneFree + dora);

    dir.Write("PhoneBook.dat", ThreeSlots());
    // Slot 1 is Bert's deleted record, so writing to it is refused rather than bringing it back.
    EXPECT_EQ(WriteContact(dir.Path(), 1, Dora()), PhoneBookStatus::kNotInUse);
    // EditContact hands the callback the record as it is currently stored and writes what the
    // callback returns. Here only Carl's type changes.
    EXPECT_EQ(EditContact(dir.Path(), 2,
                          [](const PhoneBookRecord& now) {
                              PhoneBookRecord changed = now;
                              changed.type = 0;
                              return changed;
                          }),
              PhoneBookStatus::kDone);
    std::string carlNormal = ThreeSlots();
    // Byte 1 + 90 + 35 = 126 of record 2 is where the test expects the type, so only that byte
    // differs.
    carlNormal[size_t{2} * 155 + 1 + 90 + 35] = 0;
    EXPECT_EQ(dir.Read("PhoneBook.dat"), carlNormal);
}

TEST(PhoneBookTest, NeverReadsOrWritesThroughALink) {
    test::TempDir dir;
    const fs::path elsewhere = dir.Write("elsewhere/PhoneBook.dat", ThreeSlots());
    const fs::path card = dir.Path() / "card";
    fs::create_directories(card);
    // PhoneBook.dat is a symbolic link to a real phone book elsewhere. Every call must refuse it,
    // leave the target unchanged and leave the link in place.
    fs::create_symlink(elsewhere, card / "PhoneBook.dat");

    EXPECT_EQ(ReadPhoneBook(card).status, PhoneBookStatus::kCannotOpen);
    EXPECT_EQ(AppendContact(card, Dora()).status, PhoneBookStatus::kCannotOpen);
    EXPECT_EQ(WriteContact(card, 0, Dora()), PhoneBookStatus::kCannotOpen);
    EXPECT_EQ(DeleteContact(card, 0), PhoneBookStatus::kCannotOpen);
    EXPECT_EQ(dir.Read("elsewhere/PhoneBook.dat"), ThreeSlots());
    EXPECT_TRUE(fs::is_symlink(card / "PhoneBook.dat"));
}

TEST(PhoneBookTest, RefusesWhatIsNotARegularFile) {
    test::TempDir dir;
    // A missing file is refused for both reading and deleting, and the delete does not create one.
    EXPECT_EQ(ReadPhoneBook(dir.Path()).status, PhoneBookStatus::kCannotOpen);  // missing
    EXPECT_EQ(DeleteContact(dir.Path(), 0), PhoneBookStatus::kCannotOpen);
    EXPECT_FALSE(fs::exists(dir.Path() / "PhoneBook.dat"));
    // A FIFO under the same name must be refused in the same way.
    ASSERT_EQ(::mkfifo((dir.Path() / "PhoneBook.dat").c_str(), 0644), 0);
    EXPECT_EQ(ReadPhoneBook(dir.Path()).status, PhoneBookStatus::kCannotOpen);
    EXPECT_EQ(AppendContact(dir.Path(), Dora()).status, PhoneBookStatus::kCannotOpen);
}

TEST(PhoneBookTest, WritesNothingWhileAnotherRunHoldsTheCard) {
    test::TempDir dir;
    dir.Write("PhoneBook.dat", ThreeSlots());
    FolderLock other;
    // Another FolderLock holds the lock here, so every write reports busy and leaves the file
    // unchanged.
    ASSERT_EQ(other.TryLock(dir.Path()), FolderLock::Status::kLocked);
    EXPECT_EQ(AppendContact(dir.Path(), Dora()).status, PhoneBookStatus::kBusy);
    EXPECT_EQ(WriteContact(dir.Path(), 0, Dora()), PhoneBookStatus::kBusy);
    EXPECT_EQ(DeleteContact(dir.Path(), 0), PhoneBookStatus::kBusy);
    EXPECT_EQ(dir.Read("PhoneBook.dat"), ThreeSlots());
    EXPECT_EQ(ReadPhoneBook(dir.Path()).contacts.size(), 2U);  // reading needs no lock
}

TEST(PhoneBookTest, AFailedWriteIsReportedAndLeavesNoTornRecord) {
    test::TempDir dir;
    struct Case {
        const char* what;
        FileFault fault;
    };
    const Case cases[] = {
        {"disk full mid-record", FileFault{.failAfterBytes = 20}},
        {"flush fails", FileFault{.failSync = true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir.Write("PhoneBook.dat", ThreeSlots());
        // The fault applies to file writes in this folder for as long as the guard lives.
        ScopedFileFault fault(dir.Path(), c.fault);
        const PhoneBookAppend appended = AppendContact(dir.Path(), Dora());
        EXPECT_EQ(appended.status, PhoneBookStatus::kWriteFailed);
        // The test expects the file cut back to its length before the append only where a byte
        // limit is set.
        if (c.fault.failAfterBytes >= 0) {
            EXPECT_EQ(dir.Read("PhoneBook.dat"), ThreeSlots());  // the torn end was cut off
        }
        EXPECT_EQ(WriteContact(dir.Path(), 0, Dora()), PhoneBookStatus::kWriteFailed);
        if (c.fault.failSync) {
            EXPECT_EQ(DeleteContact(dir.Path(), 2), PhoneBookStatus::kWriteFailed);
        }
        // Whatever fails, the file must end as whole 155-byte records.
        EXPECT_EQ(fs::file_size(dir.Path() / "PhoneBook.dat") % 155, 0U);
    }
}

}  // namespace
}  // namespace orvix
