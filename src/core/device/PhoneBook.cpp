#include "core/device/PhoneBook.h"

#include <algorithm>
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
    const int64_t size = file.Size();
    if (size < 0 || size % kRecordSize != 0) {
        return std::nullopt;
    }
    return size / kRecordSize;
}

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

CardWrite OpenForWriting(const fs::path& cardRoot, bool create) {
    CardWrite write;
    switch (write.lock.TryLock(cardRoot)) {
        case FolderLock::Status::kBusy:
            write.status = PhoneBookStatus::kBusy;
            return write;
        case FolderLock::Status::kFailed:
            return write;
        case FolderLock::Status::kLocked:
            break;
    }
    write.file = OpenWriteNoFollow(cardRoot, FileOf(cardRoot), create);
    write.status = write.file.IsOpen() ? PhoneBookStatus::kDone : PhoneBookStatus::kCannotOpen;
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
    CardWrite write = OpenForWriting(cardRoot, /*create=*/false);
    if (write.status == PhoneBookStatus::kDone) {
        write.status = CheckIndex(write.file, index);
    }
    return write;
}

}  // namespace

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
    }
    return "unknown";
}

PhoneBookRecord MakeContactRecord(std::string_view name, const std::string (&numbers)[3],
                                  int type) {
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

PhoneBookListing ReadPhoneBook(const fs::path& cardRoot) {
    PhoneBookListing listing;
    const File file = OpenReadNoFollow(cardRoot, FileOf(cardRoot));
    if (!file.IsOpen()) {
        return listing;
    }
    const auto count = RecordCount(file);
    if (!count) {
        listing.status = PhoneBookStatus::kMisaligned;
        return listing;
    }
    for (int64_t i = 0; i < *count; ++i) {
        Contact contact;
        if (file.ReadAt(i * kRecordSize, &contact.record, sizeof contact.record) != kRecordSize) {
            listing.contacts.clear();
            return listing;  // shrank or failed under us: nothing half read is listed
        }
        if (contact.record.inUse == 1) {
            contact.index = i;
            listing.contacts.push_back(contact);
        }
    }
    listing.status = PhoneBookStatus::kDone;
    return listing;
}

PhoneBookAppend AppendContact(const fs::path& cardRoot, const PhoneBookRecord& record) {
    PhoneBookAppend result;
    CardWrite write = OpenForWriting(cardRoot, /*create=*/true);
    if (write.status != PhoneBookStatus::kDone) {
        result.status = write.status;
        return result;
    }
    const auto count = RecordCount(write.file);
    if (!count) {
        result.status = PhoneBookStatus::kMisaligned;
        return result;
    }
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

PhoneBookStatus WriteContact(const fs::path& cardRoot, int64_t index,
                             const PhoneBookRecord& record) {
    CardWrite write = OpenRecordForWriting(cardRoot, index);
    if (write.status != PhoneBookStatus::kDone) {
        return write.status;
    }
    const int64_t at = index * kRecordSize;
    PhoneBookRecord before;
    if (write.file.ReadAt(at, &before, sizeof before) != kRecordSize) {
        return PhoneBookStatus::kCannotOpen;
    }
    if (!write.file.WriteAt(at, &record, sizeof record)) {
        // Put back what was there rather than leave half a contact.
        write.file.WriteAt(at, &before, sizeof before);
        write.file.Sync();
        return PhoneBookStatus::kWriteFailed;
    }
    return write.file.Sync() ? PhoneBookStatus::kDone : PhoneBookStatus::kWriteFailed;
}

PhoneBookStatus DeleteContact(const fs::path& cardRoot, int64_t index) {
    CardWrite write = OpenRecordForWriting(cardRoot, index);
    if (write.status != PhoneBookStatus::kDone) {
        return write.status;
    }
    const int64_t at = index * kRecordSize;
    uint8_t flag = 0;
    if (write.file.ReadAt(at, &flag, 1) != 1) {
        return PhoneBookStatus::kCannotOpen;
    }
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
