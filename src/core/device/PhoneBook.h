#pragma once
// The phone book a type-1 recorder keeps on its card: PhoneBook.dat at the card's root, a row of
// 155-byte contact records without a header, a contact's index being its position. Texts are
// single-byte strings in the system's ANSI code page, NUL-terminated inside their fields.
//
// Every change goes to the card at once, one record in place, flushed: a new contact is appended
// after the last whole record, an edit rewrites its own record, a delete clears the in-use flag.
// A file whose size is not a whole number of records is listed as empty and never written (any
// write would build on the torn part), an index outside the file writes nothing, PhoneBook.dat is
// never opened through a symbolic link and only read when it is a regular file.
//
// PhoneBook.dat is what makes a card a type-1 card (CardDetection.h), so it is never created: a
// card without one has no phone book to write to. Writers take the card's folder lock
// (FolderLock.h), without waiting, and read what they change under it: the limit of 50 contacts
// is counted there, and an edit of a contact deleted meanwhile writes nothing. Results are
// values; nothing is shown. Any thread.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvix {

inline constexpr int kPhoneBookRecordSize = 155;
inline constexpr int kPhoneBookMaxContacts = 50;  // contacts in use; no new one beyond
inline constexpr size_t kContactNumberSize = 30;
inline constexpr size_t kContactNameSize = 35;
inline constexpr int kContactTypeCount = 3;  // 0 normal, 1 important, 2 blocked
inline constexpr const char* kPhoneBookFileName = "PhoneBook.dat";

// One record as it lies in the file.
struct PhoneBookRecord {
    uint8_t inUse = 0;  // 1 = a contact; anything else is a deleted or free slot
    char numbers[3][kContactNumberSize] = {};
    char name[kContactNameSize] = {};
    uint8_t type = 0;
    uint8_t reserved[28] = {};
};
static_assert(sizeof(PhoneBookRecord) == kPhoneBookRecordSize);

struct Contact {
    int64_t index = -1;
    PhoneBookRecord record;
};

enum class PhoneBookStatus {
    kDone,
    kCannotOpen,   // missing, a link, not a regular file, or unreadable
    kMisaligned,   // the size is not a whole number of records: left alone
    kOutOfRange,   // no record at that index
    kBusy,         // another run writes the card
    kWriteFailed,  // the write or its flush failed (a torn write is undone where it can be)
    kNoPhoneBook,  // the card has no PhoneBook.dat: not a card with a phone book
    kFull,         // 50 contacts are in use
    kNotInUse,     // the record at that index is no contact (deleted meanwhile)
    kStopped,      // a read was told to stop
};

const char* PhoneBookStatusName(PhoneBookStatus status);

// A record of a new or edited contact: the in-use flag set, reserved bytes zero, each text cut to
// its field with room for the NUL.
PhoneBookRecord MakeContactRecord(std::string_view name, const std::string (&numbers)[3], int type);
// A field's text up to its NUL (or its end).
std::string ContactFieldText(const char* field, size_t size);

struct PhoneBookListing {
    PhoneBookStatus status = PhoneBookStatus::kCannotOpen;
    std::vector<Contact> contacts;  // the records in use, in file order
};

// `cardRoot` is the card's folder; the file is PhoneBook.dat in it. A read ends early, listing
// nothing, once `stop` is set.
PhoneBookListing ReadPhoneBook(const std::filesystem::path& cardRoot,
                               const std::atomic<bool>* stop = nullptr);

struct PhoneBookAppend {
    PhoneBookStatus status = PhoneBookStatus::kCannotOpen;
    int64_t index = -1;  // the new contact's index when done
};

// Appends `record` after the last record while fewer than 50 contacts are in use.
PhoneBookAppend AppendContact(const std::filesystem::path& cardRoot, const PhoneBookRecord& record);
// Rewrites the contact at `index` with what `change` makes of it as it is on the card now.
using ContactChange = std::function<PhoneBookRecord(const PhoneBookRecord& current)>;
PhoneBookStatus EditContact(const std::filesystem::path& cardRoot, int64_t index,
                            const ContactChange& change);
// Rewrites the contact at `index` with `record`.
PhoneBookStatus WriteContact(const std::filesystem::path& cardRoot, int64_t index,
                             const PhoneBookRecord& record);
// Clears the in-use flag of the record at `index` (done when it was clear already).
PhoneBookStatus DeleteContact(const std::filesystem::path& cardRoot, int64_t index);

}  // namespace orvix
