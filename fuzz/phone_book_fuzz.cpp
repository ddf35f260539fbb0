// A card's PhoneBook.dat through the phone book: the listing, then one write. Input: one byte
// choosing the write (0 append, 1 edit, 2 delete, 3 none), one byte of index, then the file.
// Properties: a file of whole records lists exactly its records in use, byte for byte; a file of
// part records lists nothing and is never changed; a write changes its own record only.
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "core/device/PhoneBook.h"

namespace {

using namespace orvix;

constexpr size_t kRecord = kPhoneBookRecordSize;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ByteReader in(data, size);
    const int op = in.Byte() & 3;
    const int64_t index = in.Byte();
    const std::string file(fuzz::AsText(in.Rest()));
    const auto card = fuzz::Scratch() / "card";
    std::filesystem::create_directories(card);
    fuzz::WriteBytes(card / kPhoneBookFileName, file);

    const bool whole = file.size() % kRecord == 0;
    const size_t count = file.size() / kRecord;
    const PhoneBookListing listing = ReadPhoneBook(card);
    FUZZ_CHECK(listing.status == (whole ? PhoneBookStatus::kDone : PhoneBookStatus::kMisaligned));
    size_t inUse = 0;
    for (size_t i = 0; whole && i < count; ++i) {
        inUse += file[i * kRecord] == 1 ? 1 : 0;
    }
    FUZZ_CHECK(listing.contacts.size() == inUse);
    for (const Contact& contact : listing.contacts) {
        const auto at = static_cast<size_t>(contact.index) * kRecord;
        FUZZ_CHECK(at + kRecord <= file.size());
        FUZZ_CHECK(std::memcmp(file.data() + at, &contact.record, kRecord) == 0);
    }

    const std::string numbers[3] = {"1", "", "22"};
    const PhoneBookRecord record = MakeContactRecord("Fuzz", numbers, 1);
    const std::string recordBytes(reinterpret_cast<const char*>(&record), kRecord);
    std::string expected = file;
    PhoneBookStatus status = PhoneBookStatus::kDone;
    const bool inside = index < static_cast<int64_t>(count);
    const bool listed = inside && file[static_cast<size_t>(index) * kRecord] == 1;
    const bool full = inUse >= static_cast<size_t>(kPhoneBookMaxContacts);
    switch (op) {
        case 0: {
            const PhoneBookAppend appended = AppendContact(card, record);
            status = appended.status;
            if (whole && full) {
                FUZZ_CHECK(status == PhoneBookStatus::kFull);
            } else if (whole) {
                FUZZ_CHECK(appended.index == static_cast<int64_t>(count));
                expected += recordBytes;
            }
            break;
        }
        case 1:
            status = WriteContact(card, index, record);
            if (whole && inside && listed) {
                expected.replace(static_cast<size_t>(index) * kRecord, kRecord, recordBytes);
            }
            break;
        case 2:
            status = DeleteContact(card, index);
            if (whole && inside) {
                expected[static_cast<size_t>(index) * kRecord] = 0;
            }
            break;
        default:
            return 0;
    }
    // A full phone book takes no contact; only a listed contact is rewritten.
    const bool written = whole && (op == 0 ? !full : op == 1 ? inside && listed : inside);
    FUZZ_CHECK((status == PhoneBookStatus::kDone) == written);
    FUZZ_CHECK(fuzz::ReadBytes(card / kPhoneBookFileName) == expected);
    return 0;
}
