// Card call-log records of both device types. Input: one byte of set-up (bit 0 device type,
// bits 1-2 language and so the ANSI code page, bit 3 with a matching contact, bits 4-7 drive
// letter), then records back to back; a short tail is handed over as it is and must be refused.
// Besides the parse, each record goes where a loaded record goes before any file is touched: its
// list categories, its remark, the contact lookup, the recording and backup names it is filed
// by, and the native path of its recording, which must stay on the card.
//
// The record's path also goes through the path guard (core/platform/SafePath.h) in every form a
// stored path takes: its drive path under several spellings of the card root (a trailing
// separator, a ".." in it), the same text as a relative and as an absolute path of a backup log,
// and each with a NUL inside. The scratch card holds a link leading out of it, the store a link
// leading out of it, and a sibling folder shares the card's name as a prefix: nothing resolved or
// located may lie outside the card or the backup folder.
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "core/backup/BackupStoreLayout.h"
#include "core/backup/MakeRecordingName.h"
#include "core/platform/File.h"
#include "core/platform/SafePath.h"
#include "core/platform/TextCodec.h"
#include "core/platform/VolumeTable.h"
#include "core/settings/Settings.h"
#include "core/store/CardCallLog.h"
#include "core/store/DrivePaths.h"
#include "core/store/RecordCategory.h"
#include "core/store/RecordList.h"
#include "core/store/RecordRemark.h"
#include "core/store/RecordingLocation.h"

namespace {

using namespace orvix;
using namespace std::string_view_literals;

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

// The card is drive D of `volumes`, C the root file system.
struct Fixture {
    std::filesystem::path cardRoot;
    std::filesystem::path backupFolder;
    std::string backupPath;
    std::filesystem::path outside;
    std::optional<BackupStoreLayout> layout;
    std::vector<std::filesystem::path> cardRootSpellings;
    std::unique_ptr<VolumeTable> volumes;

    Fixture() {
        namespace fs = std::filesystem;
        const auto& scratch = fuzz::Scratch();
        cardRoot = scratch / "card";
        backupFolder = scratch / "backup";
        backupPath = backupFolder.string() + "/";
        outside = scratch / "outside";
        fs::create_directories(cardRoot / "RECORD/201501");
        fs::create_directories(backupFolder / "VeskDeviceBackup/201501/20150102");
        fs::create_directories(scratch / "sub");
        fs::create_directories(outside);
        fs::create_directories(scratch / "cardroom");
        fuzz::WriteBytes(cardRoot / "RECORD/201501/20150102030405-O-5551234.xtr", "x");
        fuzz::WriteBytes(backupFolder / "VeskDeviceBackup/201501/20150102/20150102030405-I-1.wav",
                         "x");
        fuzz::WriteBytes(outside / "secret.wav", "x");
        fuzz::WriteBytes(scratch / "cardroom/secret.wav", "x");
        fs::create_directory_symlink(outside, cardRoot / "out");
        fs::create_directory_symlink(outside, backupFolder / "VeskDeviceBackup/out");
        layout = BackupStoreLayout::For(backupPath, 0);
        FUZZ_CHECK(layout.has_value());
        cardRootSpellings = {cardRoot, cardRoot.string() + "/", scratch / "sub/../card"};
        volumes = std::make_unique<VolumeTable>(scratch / "no-mountinfo", scratch / "no-sys");
        volumes->SetExtraCardFolders({cardRoot.string()});
        volumes->Rescan();
        FUZZ_CHECK(volumes->TypeOf('D') == DriveType::kRemovable);
    }
};

// Not through the card's one link: the guard must refuse what the link reaches.
bool AvoidsTheLink(const std::filesystem::path& root, const std::filesystem::path& native) {
    auto relative = native.lexically_relative(root);
    return relative.empty() || *relative.begin() != "out";
}

// A card path resolved under every spelling of the card's root: the same file or nothing, below
// the root and not through its link.
void CheckCardPath(std::string_view stored, char drive, const Fixture& fixture) {
    std::optional<std::filesystem::path> first;
    for (size_t i = 0; i < fixture.cardRootSpellings.size(); ++i) {
        auto native = BindDriveToFolder(drive, fixture.cardRootSpellings[i])(stored);
        std::optional<std::filesystem::path> normal;
        if (native) {
            normal = std::filesystem::path(*native).lexically_normal();
            FUZZ_CHECK(StaysBelow(fixture.cardRoot, normal->string()));
            FUZZ_CHECK(AvoidsTheLink(fixture.cardRoot, *normal));
        }
        if (i == 0) {
            first = normal;
        } else {
            FUZZ_CHECK(normal == first);
        }
    }
    if (auto onCard = NativeCardPath(stored, *fixture.volumes)) {
        FUZZ_CHECK(drive == 'D' && first && std::filesystem::path(*onCard) == *first);
    }
}

// Whatever is located is a regular file on the card or in the backup folder.
void CheckLocated(std::string_view stored, const Fixture& fixture) {
    auto found = LocateRecording(stored, fixture.backupPath, *fixture.volumes);
    if (found) {
        FUZZ_CHECK(IsRegularFile(*found));
        FUZZ_CHECK(LiesInside(*found, fixture.cardRoot) ||
                   LiesInside(*found, fixture.backupFolder));
        FUZZ_CHECK(!LiesInside(*found, fixture.outside));
    }
    auto backup = LocateBackupRecording(stored, fixture.backupPath, *fixture.volumes);
    if (backup) {
        FUZZ_CHECK(StaysBelow(fixture.backupFolder, *backup));
        FUZZ_CHECK(AvoidsTheLink(fixture.backupFolder / "VeskDeviceBackup", *backup));
    }
}

// The text after "X:\" read as a backup log's relative path and as an absolute one.
void CheckUnlettered(std::string_view relative, const Fixture& fixture) {
    if (!HasDriveLetter(relative) && !IsNativeAbsolute(relative)) {
        FUZZ_CHECK(!NativePath(relative, *fixture.volumes));
    }
    auto below = ResolveUnlettered(fixture.backupFolder, relative);
    if (below) {
        FUZZ_CHECK(StaysBelow(fixture.backupFolder, *below) && *below != fixture.backupFolder);
    }
    const std::string inStore = fixture.backupPath + std::string(relative);
    auto absolute = ResolveUnlettered(fixture.backupFolder, inStore);
    if (absolute) {
        FUZZ_CHECK(StaysBelow(fixture.backupFolder, *absolute));
    }
    // What a relative path names, the same path below the root names too.
    if (below && !IsNativeAbsolute(relative)) {
        FUZZ_CHECK(absolute == below);
    }
    const std::string rooted = "/" + std::string(relative);
    if (auto native = NativePath(rooted, *fixture.volumes)) {
        FUZZ_CHECK(native->find('\\') == std::string::npos);
        FUZZ_CHECK(*native == "/" || native->back() != '/');
        FUZZ_CHECK(native->find("//") == std::string::npos);
        for (const auto& part : std::filesystem::path(*native)) {
            FUZZ_CHECK(part != "." && part != "..");
        }
    }
    CheckLocated(relative, fixture);
    CheckLocated(inStore, fixture);
    CheckLocated(rooted, fixture);
}

void CheckPaths(const CallRecord& r, char drive, const Fixture& fixture) {
    const std::string filePath = FieldUtf8(r.filePath);
    CheckCardPath(filePath, drive, fixture);
    CheckLocated(filePath, fixture);
    const std::string_view relative = std::string_view(filePath).substr(3);
    CheckUnlettered(relative, fixture);

    // A NUL cuts the path short for the system: every form names nothing.
    const std::string withNul = filePath + std::string("\0\\..\\..\\x"sv);
    FUZZ_CHECK(!BindDriveToFolder(drive, fixture.cardRoot)(withNul));
    FUZZ_CHECK(!NativePath(withNul, *fixture.volumes));
    FUZZ_CHECK(!LocateRecording(withNul, fixture.backupPath, *fixture.volumes));
    FUZZ_CHECK(!ResolveUnlettered(fixture.backupFolder, withNul.substr(3)));
    FUZZ_CHECK(!LiesInside(fixture.cardRoot.string() + withNul.substr(2), fixture.cardRoot));
}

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
    CheckPaths(r, drive, fixture);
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
    OutlookContact contact{};
    SetFieldText(contact.name, u"Fuzz Contact");
    SetFieldText(contact.numbers[0], number);
    auto contacts = std::make_unique<ContactList>(ContactList{contact});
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
