// Card call-log records of both device types. Input: one byte of set-up (bit 0 device type,
// bits 1-2 language and so the ANSI code page, bit 3 with a matching contact, bits 4-7 drive
// letter), then records back to back; a short tail is handed over as it is and must be refused.
// Besides the parse, each record goes where a loaded record goes before any file is touched: its
// list categories, its remark, the contact lookup, the recording and backup names it is filed
// by, and the native path of its recording, which must stay on the card.
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "FuzzSupport.h"
#include "core/backup/BackupStoreLayout.h"
#include "core/backup/MakeRecordingName.h"
#include "core/platform/TextCodec.h"
#include "core/settings/Settings.h"
#include "core/store/CardCallLog.h"
#include "core/store/DrivePaths.h"
#include "core/store/RecordCategory.h"
#include "core/store/RecordList.h"
#include "core/store/RecordRemark.h"

namespace {

using namespace orvix;

template <size_t N>
bool Terminated(const char16_t (&field)[N]) {
    return FieldText(field).size() < N;
}

bool AllZero(const CallRecord& r) {
    static const CallRecord zero{};
    return std::memcmp(&r, &zero, sizeof r) == 0;
}

// `resolved` names `root` or something below it, without climbing back out.
bool StaysBelow(const std::filesystem::path& root, const std::string& resolved) {
    std::filesystem::path path(resolved);
    auto r = root.begin();
    auto p = path.begin();
    for (; r != root.end(); ++r, ++p) {
        if (p == path.end() || *p != *r) {
            return false;
        }
    }
    for (; p != path.end(); ++p) {
        if (*p == "..") {
            return false;
        }
    }
    return true;
}

bool AllDigits(const std::string& s) {
    return s.find_first_not_of("0123456789") == std::string::npos;
}

struct Fixture {
    std::filesystem::path cardRoot;
    std::optional<BackupStoreLayout> layout;

    Fixture() {
        const auto& scratch = fuzz::Scratch();
        cardRoot = scratch / "card";
        std::filesystem::create_directories(cardRoot);
        std::filesystem::create_directories(scratch / "backup");
        layout = BackupStoreLayout::For((scratch / "backup").string() + "/", 0);
        FUZZ_CHECK(layout.has_value());
    }
};

void CheckParsed(const CallRecord& r, char drive, const Fixture& fixture) {
    FUZZ_CHECK(r.valid == 1);
    FUZZ_CHECK(Terminated(r.number) && Terminated(r.name) && Terminated(r.cardPath) &&
               Terminated(r.filePath));
    std::u16string_view cardPath = FieldText(r.cardPath);
    FUZZ_CHECK(cardPath.size() >= 3 && cardPath[0] == static_cast<char16_t>(drive) &&
               cardPath.substr(1, 2) == u":\\");
    // cardPath is the start of the path, filePath the whole of it.
    FUZZ_CHECK(FieldText(r.filePath).starts_with(cardPath));

    CategorySet categories = CategoriesOf(r);
    FUZZ_CHECK(categories.Size() <= 4);
    FUZZ_CHECK(categories.Contains(kCategoryMarked) == (r.marked == 1));

    PathResolver resolve = BindDriveToFolder(drive, fixture.cardRoot);
    if (auto native = resolve(FieldUtf8(r.filePath))) {
        FUZZ_CHECK(StaysBelow(fixture.cardRoot, *native));
    }
    if (auto remark = ReadRemark(r, resolve)) {
        FUZZ_CHECK(Utf8ToUtf16(*remark).size() <= 64);
    }

    CallRecord named = r;
    MakeRecordingName(named);
    FUZZ_CHECK(Terminated(named.cardPath) && Terminated(named.filePath));
    BackupName backup = BackupNameOf(named);
    if (backup.status == BackupNameStatus::kOk) {
        FUZZ_CHECK(backup.month.size() == 6 && AllDigits(backup.month));
        FUZZ_CHECK(backup.day.size() == 8 && backup.day.starts_with(backup.month));
        FUZZ_CHECK(!backup.name.empty() && backup.name != "." && backup.name != "..");
        FUZZ_CHECK(backup.name.find_first_of("/\\") == std::string::npos);
        FUZZ_CHECK(backup.name.find('\0') == std::string::npos);
        FUZZ_CHECK(StaysBelow(fixture.layout->Root(), fixture.layout->CopyPath(backup).string()));
        FUZZ_CHECK(StaysBelow(fixture.layout->Root(), fixture.layout->LogPath(backup).string()));
    }
}

// A contact carrying the record's number must give its name to a record that has none.
void CheckContactMatch(std::span<const uint8_t> raw, int devType, char drive,
                       const CallRecord& plain) {
    std::u16string_view number = FieldText(plain.number);
    auto contacts = std::make_unique<ContactList>(1);
    OutlookContact& contact = (*contacts)[0];
    std::memset(&contact, 0, sizeof contact);
    SetFieldText(contact.name, u"Fuzz Contact");
    SetFieldText(contact.numbers[0], number);
    auto matched = NewCallRecord();
    matched->index = plain.index;
    FUZZ_CHECK(ParseCardRecord(devType, raw, matched.get(), drive, contacts.get()) == 1);
    if (!number.empty() && plain.name[0] == 0) {
        FUZZ_CHECK(FieldText(matched->name) == u"Fuzz Contact");
    } else {
        FUZZ_CHECK(std::memcmp(matched->name, plain.name, sizeof plain.name) == 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fixture fixture;
    fuzz::ByteReader in(data, size);
    const uint8_t setup = in.Byte();
    const int devType = setup & 1;
    SetCurrentLanguage((setup >> 1) & 3);
    const bool withContacts = (setup & 8) != 0;
    const char drive = static_cast<char>('D' + (setup >> 4));
    const size_t recordSize = static_cast<size_t>(CardRecordSize(devType));

    for (int32_t index = 0; in.Remaining() > 0; ++index) {
        std::span<const uint8_t> raw = in.Take(recordSize);
        auto record = NewCallRecord();
        record->index = index;
        int parsed = ParseCardRecord(devType, raw, record.get(), drive);
        if (raw.size() < recordSize || raw[0] != 1) {
            FUZZ_CHECK(parsed == 0);
            record->index = 0;
            FUZZ_CHECK(AllZero(*record));
            continue;
        }
        FUZZ_CHECK(parsed == 1);
        FUZZ_CHECK(record->index == index);
        CheckParsed(*record, drive, fixture);
        if (withContacts) {
            CheckContactMatch(raw, devType, drive, *record);
        }
    }
    return 0;
}
