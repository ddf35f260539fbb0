/*
 * Reads and changes PhoneBook.dat, a file of fixed-size records. Every writer goes through
 * OpenForWriting, which takes the card's folder lock and opens the existing file without creating
 * it. The writer then checks alignment and, for an edit or delete, the index, and reads the part
 * it changes while holding the lock. Finally it writes and flushes. ReadPhoneBook takes no lock
 * and reads the records in chunks.
 */
#include "core/device/PhoneBook.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "core/platform/File.h"
#include "core/platform/FolderLock.h"
#include "core/platform/NoFollow.h"

namespace orvix {

namespace {

namespace fs = std::filesystem;

constexpr int64_t kRecordSize = kPhoneBookRecordSize;

fs::path FileOf(const fs::path& cardRoot) {
    return cardRoot / kPhoneBookFileName;
}

// The number of whole records, or nothing when the size is not a multiple of a record: such a
// file is torn or not a phone book, and anything built on it would be misaligned.
std::optional<int64_t> RecordCount(const File& file) {
    // Size is negative when it cannot be taken. 310 bytes gives 2 records; 311 gives nothing.
    const int64_t size = file.Size();
    if (size < 0 || size % kRecordSize != 0) {
        return std::nullopt;
    }
    return size / kRecordSize;
}

// Copies at most size - 1 bytes and writes no terminator, so the NUL comes from the zeroed record.
// A 40-character name fills bytes 0..33 of the 35-byte field and leaves byte 34 zero.
void CopyField(char* field, size_t size, std::string_view text) {
    const size_t n = std::min(text.size(), size - 1);
    std::memcpy(field, text.data(), n);
}

// The card's lock and PhoneBook.dat opened for writing in place.
struct CardWrite {
    FolderLock lock;
    File file;
    PhoneBookStatus status = PhoneBookStatus::kCannotOpen;
};

CardWrite OpenForWriting(const fs::path& cardRoot) {
    CardWrite write;
    // Without waiting: a lock held by another run gives kBusy, and any other failure keeps the
    // default kCannotOpen.
    switch (write.lock.TryLock(cardRoot)) {
        case FolderLock::Status::kBusy:
            write.status = PhoneBookStatus::kBusy;
            return write;
        case FolderLock::Status::kFailed:
            return write;
        case FolderLock::Status::kLocked:
            break;
    }
    write.file = OpenWriteNoFollow(cardRoot, FileOf(cardRoot), /*create=*/false);
    if (write.file.IsOpen()) {
        write.status = PhoneBookStatus::kDone;
    } else {
        // Reads errno as the failed open left it. A missing file means the card has no phone book,
        // which appends report as such.
        write.status =
            errno == ENOENT ? PhoneBookStatus::kNoPhoneBook : PhoneBookStatus::kCannotOpen;
    }
    return write;
}

// The record at `index` of an aligned file, or the reason there is none.
PhoneBookStatus CheckIndex(const File& file, int64_t index) {
    const auto count = RecordCount(file);
    if (!count) {
        return PhoneBookStatus::kMisaligned;
    }
    return index >= 0 && index < *count ? PhoneBookStatus::kDone : PhoneBookStatus::kOutOfRange;
}

// The file opened for changing the existing record at `index`.
CardWrite OpenRecordForWriting(const fs::path& cardRoot, int64_t index) {
    CardWrite write = OpenForWriting(cardRoot);
    // For edits and deletes, a missing file is reported as cannot-open rather than as a card
    // without a phone book.
    if (write.status == PhoneBookStatus::kNoPhoneBook) {
        write.status = PhoneBookStatus::kCannotOpen;
    } else if (write.status == PhoneBookStatus::kDone) {
        write.status = CheckIndex(write.file, index);
    }
    return write;
}

// The contacts in use among the first `count` records, or nothing when they cannot be read.
std::optional<int64_t> ContactsInUse(const File& file, int64_t count) {
    // One read of count × 155 bytes. Only a flag of exactly 1 counts, so deleted and free slots
    // leave room for new contacts.
    std::vector<PhoneBookRecord> records(static_cast<size_t>(count));
    const auto bytes = static_cast<int64_t>(records.size() * sizeof(PhoneBookRecord));
    if (file.ReadAt(0, records.data(), static_cast<size_t>(bytes)) != bytes) {
        return std::nullopt;
    }
    return std::count_if(records.begin(), records.end(),
                         [](const PhoneBookRecord& r) { return r.inUse == 1; });
}

}  // namespace

// The trailing "unknown" covers a value outside the enum.
const char* PhoneBookStatusName(PhoneBookStatus status) {
    switch (status) {
        case PhoneBookStatus::kDone:
            return "done";
        case PhoneBookStatus::kCannotOpen:
            return "cannot-open";
        case PhoneBookStatus::kMisaligned:
            return "misaligned";
        case PhoneBookStatus::kOutOfRange:
            return "out-of-range";
        case PhoneBookStatus::kBusy:
            return "busy";
        case PhoneBookStatus::kWriteFailed:
            return "write-failed";
        case PhoneBookStatus::kNoPhoneBook:
            return "no-phone-book";
        case PhoneBookStatus::kFull:
            return "full";
        case PhoneBookStatus::kNotInUse:
            return "not-in-use";
        case PhoneBookStatus::kStopped:
            return "stopped";
    }
    return "unknown";
}

PhoneBookRecord MakeContactRecord(std::string_view name, const std::string (&numbers)[3],
                                  int type) {
    // Starts zeroed, so every field keeps a NUL after its text and the reserved bytes stay zero.
    PhoneBookRecord record;
    record.inUse = 1;
    CopyField(record.name, sizeof record.name, name);
    for (int i = 0; i < 3; ++i) {
        CopyField(record.numbers[i], kContactNumberSize, numbers[i]);
    }
    record.type = static_cast<uint8_t>(type);
    return record;
}

std::string ContactFieldText(const char* field, size_t size) {
    const char* end = std::find(field, field + size, '\0');
    return {field, end};
}

PhoneBookListing ReadPhoneBook(const fs::path& cardRoot, const std::atomic<bool>* stop) {
    PhoneBookListing listing;
    // A file that cannot be opened leaves the listing empty, with the default status kCannotOpen.
    const File file = OpenReadNoFollow(cardRoot, FileOf(cardRoot));
    if (!file.IsOpen()) {
        return listing;
    }
    const auto count = RecordCount(file);
    if (!count) {
        listing.status = PhoneBookStatus::kMisaligned;
        return listing;
    }
    // 4096 records are 634,880 bytes per read.
    constexpr int64_t kChunk = 4096;  // records read at once, and between looks at `stop`
    std::vector<PhoneBookRecord> chunk;
    for (int64_t first = 0; first < *count; first += kChunk) {
        // Checked before each chunk, so a stop takes effect at most one chunk late.
        if (stop != nullptr && stop->load(std::memory_order_relaxed)) {
            listing.contacts.clear();
            listing.status = PhoneBookStatus::kStopped;
            return listing;
        }
        chunk.resize(static_cast<size_t>(std::min(kChunk, *count - first)));
        const auto bytes = static_cast<int64_t>(chunk.size() * sizeof(PhoneBookRecord));
        if (file.ReadAt(first * kRecordSize, chunk.data(), static_cast<size_t>(bytes)) != bytes) {
            listing.contacts.clear();
            return listing;  // shrank or failed under us: nothing half read is listed
        }
        for (size_t i = 0; i < chunk.size(); ++i) {
            if (chunk[i].inUse == 1) {
                // The index is the record's position in the file and is never compacted. With
                // records 0 and 2 in use and record 1 deleted, the contacts are 0 and 2.
                listing.contacts.push_back({first + static_cast<int64_t>(i), chunk[i]});
            }
        }
    }
    listing.status = PhoneBookStatus::kDone;
    return listing;
}

PhoneBookAppend AppendContact(const fs::path& cardRoot, const PhoneBookRecord& record) {
    PhoneBookAppend result;
    CardWrite write = OpenForWriting(cardRoot);
    if (write.status != PhoneBookStatus::kDone) {
        result.status = write.status;
        return result;
    }
    const auto count = RecordCount(write.file);
    if (!count) {
        result.status = PhoneBookStatus::kMisaligned;
        return result;
    }
    const auto inUse = ContactsInUse(write.file, *count);
    if (!inUse) {
        result.status = PhoneBookStatus::kCannotOpen;
        return result;
    }
    // The limit counts records in use, not the file's length. A file of 60 records of which 49 are
    // in use still takes one more.
    if (*inUse >= kPhoneBookMaxContacts) {
        result.status = PhoneBookStatus::kFull;
        return result;
    }
    // A file of 3 records gets the new one at byte 465, as index 3.
    const int64_t at = *count * kRecordSize;
    if (!write.file.WriteAt(at, &record, sizeof record)) {
        // A torn record at the end would misalign every later append.
        write.file.Truncate(at);
        write.file.Sync();
        result.status = PhoneBookStatus::kWriteFailed;
        return result;
    }
    if (!write.file.Sync()) {
        result.status = PhoneBookStatus::kWriteFailed;
        return result;
    }
    result.status = PhoneBookStatus::kDone;
    result.index = *count;
    return result;
}

PhoneBookStatus EditContact(const fs::path& cardRoot, int64_t index, const ContactChange& change) {
    CardWrite write = OpenRecordForWriting(cardRoot, index);
    if (write.status != PhoneBookStatus::kDone) {
        return write.status;
    }
    const int64_t at = index * kRecordSize;
    PhoneBookRecord before;
    if (write.file.ReadAt(at, &before, sizeof before) != kRecordSize) {
        return PhoneBookStatus::kCannotOpen;
    }
    if (before.inUse != 1) {
        return PhoneBookStatus::kNotInUse;  // an edit never brings a deleted contact back
    }
    // `change` runs under the lock with the record as it is on the card now, and its result is
    // written as returned.
    const PhoneBookRecord record = change(before);
    if (!write.file.WriteAt(at, &record, sizeof record)) {
        // Put back what was there rather than leave half a contact.
        write.file.WriteAt(at, &before, sizeof before);
        write.file.Sync();
        return PhoneBookStatus::kWriteFailed;
    }
    return write.file.Sync() ? PhoneBookStatus::kDone : PhoneBookStatus::kWriteFailed;
}

PhoneBookStatus WriteContact(const fs::path& cardRoot, int64_t index,
                             const PhoneBookRecord& record) {
    // The current record is ignored: the whole record is replaced, but only if the slot still
    // holds a contact.
    return EditContact(cardRoot, index, [&record](const PhoneBookRecord&) { return record; });
}

PhoneBookStatus DeleteContact(const fs::path& cardRoot, int64_t index) {
    CardWrite write = OpenRecordForWriting(cardRoot, index);
    if (write.status != PhoneBookStatus::kDone) {
        return write.status;
    }
    const int64_t at = index * kRecordSize;
    uint8_t flag = 0;
    // Only the flag byte, the first of the record, is read and written.
    if (write.file.ReadAt(at, &flag, 1) != 1) {
        return PhoneBookStatus::kCannotOpen;
    }
    // A flag that is already clear needs no write. Any other value, 1 or not, is cleared.
    if (flag == 0) {
        return PhoneBookStatus::kDone;
    }
    // One byte: a crash leaves the contact either listed or deleted, never torn.
    flag = 0;
    if (!write.file.WriteAt(at, &flag, 1) || !write.file.Sync()) {
        return PhoneBookStatus::kWriteFailed;
    }
    return PhoneBookStatus::kDone;
}

}  // namespace orvix
