// Recording file names: the rules that turn a name into a rebuilt card record or an imported
// record. Input: one byte of set-up (bit 0 device type, bits 1-2 language, bits 3-7 the
// recording's length in minutes), then the name as UTF-8 (or not). A record built from a name
// must read back as the name says, and a name holding a folder separator builds nothing.
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "core/platform/TextCodec.h"
#include "core/settings/Settings.h"
#include "core/store/CardCallLog.h"
#include "core/store/RecordList.h"
#include "core/store/RecordingFileName.h"
#include "core/store/RecordsFromFiles.h"

namespace {

using namespace orvix;

constexpr uint32_t kMaxLoggedSeconds = 255 * 3600 + 59 * 60 + 59;

struct Fixture {
    std::filesystem::path cardRoot;
    std::filesystem::path importFolder;

    Fixture() {
        const auto& scratch = fuzz::Scratch();
        cardRoot = scratch / "card";
        importFolder = scratch / "import";
        std::filesystem::create_directories(cardRoot);
        std::filesystem::create_directories(importFolder);
    }
};

bool IsPrintableAscii(std::u16string_view s) {
    for (char16_t c : s) {
        if (c < 0x20 || c > 0x7E) {
            return false;
        }
    }
    return true;
}

bool AllDigits(std::u16string_view s) {
    for (char16_t c : s) {
        if (c < u'0' || c > u'9') {
            return false;
        }
    }
    return true;
}

// A number as device type 0 stores it in digit codes and reads it back.
std::u16string ThroughDigitCodes(std::u16string_view number) {
    std::u16string out;
    for (char16_t c : number) {
        if ((c >= u'0' && c <= u'9') || c == u'#' || (c >= u'A' && c <= u'D')) {
            out += c;
        } else if (c >= u'a' && c <= u'd') {
            out += static_cast<char16_t>(c - u'a' + u'A');
        } else {
            out += u'*';
        }
    }
    return out;
}

void CheckParse(std::u16string_view name) {
    auto full = ParseRecordingFileName(name, DateCheck::kFull);
    auto timeOnly = ParseRecordingFileName(name, DateCheck::kTimeOnly);
    if (full) {
        FUZZ_CHECK(timeOnly.has_value());
        FUZZ_CHECK(full->year >= 2000 && full->year <= 2999);
        FUZZ_CHECK(full->month >= 1 && full->month <= 12);
    }
    if (!timeOnly) {
        return;
    }
    const RecordingName& p = *timeOnly;
    FUZZ_CHECK(name.size() >= 21 && name.size() <= 45 && name[14] == u'-');
    FUZZ_CHECK(p.callType == 2 || p.callType == 4 || p.callType == 5 || p.callType == 7);
    FUZZ_CHECK(p.day >= 1 && p.day <= 31 && p.hour >= 0 && p.hour <= 23);
    FUZZ_CHECK(p.minute >= 0 && p.minute <= 59 && p.second >= 0 && p.second <= 59);
    FUZZ_CHECK(p.number.size() <= 30);
    if (full) {
        FUZZ_CHECK(full->callType == p.callType && full->year == p.year && full->month == p.month &&
                   full->day == p.day && full->hour == p.hour && full->minute == p.minute &&
                   full->second == p.second && full->number == p.number);
    }
    // The start digits read as the C library reads them.
    for (size_t at = 0; at < 14; at += 2) {
        std::u16string_view part = name.substr(at, at == 0 ? 4 : 2);
        if (IsPrintableAscii(part)) {
            std::string narrow(part.begin(), part.end());
            FUZZ_CHECK(ReadDecimal(part) ==
                       static_cast<int>(std::strtol(narrow.c_str(), nullptr, 10)));
        }
    }
}

void CheckCardRecord(std::string_view name, std::u16string_view name16, int devType,
                     uint32_t seconds, const Fixture& fixture) {
    auto bytes = BuildCardRecordFromFile(name, devType, seconds);
    if (name.find_first_of("/\\") != std::string_view::npos) {
        FUZZ_CHECK(!bytes.has_value());
    }
    auto parsedName = ParseRecordingFileName(name16, DateCheck::kFull);
    if (!bytes) {
        return;
    }
    FUZZ_CHECK(parsedName.has_value());
    FUZZ_CHECK(bytes->size() == static_cast<size_t>(CardRecordSize(devType)));

    auto record = NewCallRecord();
    FUZZ_CHECK(ParseCardRecord(devType, *bytes, record.get(), 'G') == 1);
    const RecordingName& p = *parsedName;
    FUZZ_CHECK(record->callType == p.callType);
    FUZZ_CHECK(record->cardByte2 == 1 && record->marked == 0);
    const auto logged = static_cast<int32_t>(std::min(seconds, kMaxLoggedSeconds));
    FUZZ_CHECK(record->callSeconds == logged && record->recordSeconds == logged);
    if (IsPrintableAscii(name16)) {
        std::u16string path = devType == 1 ? u"G:\\RECORD\\" : u"G:\\";
        path += name16.substr(0, 6);
        path += u'\\';
        path += name16;
        FUZZ_CHECK(FieldText(record->filePath) == path);
    }
    if (AllDigits(name16.substr(0, 14))) {
        const SystemTime& t = record->startTime;
        FUZZ_CHECK(t.year == p.year && t.month == p.month && t.day == p.day && t.hour == p.hour &&
                   t.minute == p.minute && t.second == p.second);
    }
    // Device type 0 keeps dialled numbers in digit codes, labels (notes, triggered recordings)
    // as plain characters; device type 1 keeps both as characters.
    if (IsPrintableAscii(p.number)) {
        if (devType == 1 || HasLabelNumber(p.callType)) {
            FUZZ_CHECK(FieldText(record->number) == p.number);
        } else {
            FUZZ_CHECK(FieldText(record->number) == ThroughDigitCodes(p.number));
        }
    }

    // The rebuild appends exactly that record (the recording is missing: no length) after the
    // last whole record, in the card root.
    auto log = fixture.cardRoot / "CallLog.dat";
    fuzz::WriteBytes(log, "torn");
    FUZZ_CHECK(AppendRecordFromFileAt(fixture.cardRoot, name, devType) == 1);
    auto expected = BuildCardRecordFromFile(name, devType, 0);
    FUZZ_CHECK(expected.has_value());
    FUZZ_CHECK(fuzz::ReadBytes(log) == fuzz::AsText(*expected));
}

void CheckImport(std::string_view name, std::u16string_view name16, const Fixture& fixture) {
    const std::string path = fixture.importFolder.string() + "/" + std::string(name);
    auto record = BuildRecordFromRecordingFile(path, ContactList{});
    // A path without a folder names no recording the import could have found.
    FUZZ_CHECK(name.find_first_of("/\\") != std::string_view::npos ||
               BuildRecordFromRecordingFile(name, ContactList{}) == nullptr);
    // The name is the part after the last separator; no file name holds a 0 byte.
    if (name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos) {
        return;
    }
    auto parsed = ParseRecordingFileName(name16, DateCheck::kTimeOnly);
    std::u16string path16 = Utf8ToUtf16(path);
    FUZZ_CHECK((record != nullptr) ==
               (parsed.has_value() && path16.size() <= kBackupFilePathLimit));
    if (record == nullptr) {
        return;
    }
    const RecordingName& p = *parsed;
    const SystemTime& t = record->startTime;
    FUZZ_CHECK(record->valid == 1 && record->callType == p.callType && record->cardByte2 == 1);
    FUZZ_CHECK(t.year == static_cast<uint16_t>(p.year) &&
               t.month == static_cast<uint16_t>(p.month) && t.day == p.day && t.hour == p.hour &&
               t.minute == p.minute && t.second == p.second);
    FUZZ_CHECK(FieldText(record->filePath) == path16);
    FUZZ_CHECK(FieldText(record->filePath).starts_with(FieldText(record->cardPath)));
    FUZZ_CHECK(record->callSeconds == 0 && record->recordSeconds == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fixture fixture;
    fuzz::ByteReader in(data, size);
    const uint8_t setup = in.Byte();
    const int devType = setup & 1;
    SetCurrentLanguage((setup >> 1) & 3);
    const uint32_t seconds = (setup >> 3) * 60u * 547u;  // up to beyond what a record can hold
    const std::string_view name = fuzz::AsText(in.Rest());
    const std::u16string name16 = Utf8ToUtf16(name);

    CheckParse(name16);
    CheckCardRecord(name, name16, devType, seconds, fixture);
    CheckImport(name, name16, fixture);
    return 0;
}
