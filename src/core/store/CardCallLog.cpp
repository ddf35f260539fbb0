#include "core/store/CardCallLog.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/platform/TextCodec.h"

namespace orvix {

namespace {

constexpr size_t kMaxNumberFromCard = 32;
constexpr size_t kMaxNameFromCard = 36;

uint8_t At(std::span<const uint8_t> raw, size_t offset) {
    return raw[offset];
}

int32_t Seconds(std::span<const uint8_t> raw, size_t offset) {
    return At(raw, offset) * 3600 + At(raw, offset + 1) * 60 + At(raw, offset + 2);
}

void SetDate(CallRecord& r, std::span<const uint8_t> raw, size_t offset) {
    r.startTime.year = static_cast<uint16_t>(At(raw, offset) + 2000);
    r.startTime.month = At(raw, offset + 1);
    r.startTime.day = At(raw, offset + 2);
    r.startTime.hour = At(raw, offset + 3);
    r.startTime.minute = At(raw, offset + 4);
}

// Stores `head` and then `bytes`, each byte one character, cut to N - 1 characters and
// terminated; the rest of the field is zeroed.
template <size_t N>
void SetWidenedText(char16_t (&field)[N], std::u16string_view head,
                    std::span<const uint8_t> bytes) {
    size_t at = 0;
    for (size_t i = 0; i < head.size() && at < N - 1; ++i) {
        field[at++] = head[i];
    }
    for (size_t i = 0; i < bytes.size() && at < N - 1; ++i) {
        field[at++] = bytes[i];
    }
    std::fill(field + at, field + N, u'\0');
}

// "%c:\%S": the drive, ":\" and the stored path up to its terminator or the end of the field,
// into both path fields. A path too long for `cardPath` is cut there; `filePath` keeps it whole.
// Plain ASCII is widened straight into the fields; anything else goes through the system's ANSI
// code page.
void SetPaths(CallRecord& r, char drive, std::span<const uint8_t> field) {
    size_t n = 0;
    bool ascii = true;
    while (n < field.size() && field[n] != 0) {
        ascii = ascii && field[n] < 0x80;
        ++n;
    }
    const char16_t head[] = {static_cast<char16_t>(static_cast<unsigned char>(drive)), u':', u'\\'};
    const std::u16string_view headText(head, 3);
    if (ascii) {
        SetWidenedText(r.cardPath, headText, field.first(n));
        SetWidenedText(r.filePath, headText, field.first(n));
        return;
    }
    std::u16string path(headText);
    path +=
        Utf8ToUtf16(DecodeAnsi(std::string_view(reinterpret_cast<const char*>(field.data()), n)));
    SetFieldText(r.cardPath, path);
    SetFieldText(r.filePath, path);
}

// The decimal value the characters spell, taken as digits whatever they are.
int Spell(std::span<const uint8_t> chars) {
    int value = 0;
    for (uint8_t c : chars) {
        value = value * 10 + (static_cast<int>(c) - '0');
    }
    return value;
}

void Replace(uint16_t& field, int value) {
    if (value != 0 && value != field) {
        field = static_cast<uint16_t>(value);
    }
}

// The start digits in the stored path (YYYYMMDDhhmmss at `start`) win over the record's bytes.
void TakeTimeFromPath(CallRecord& r, std::span<const uint8_t> field, size_t start) {
    auto part = [&](size_t offset, size_t size) {
        return Spell(field.subspan(start + offset, size));
    };
    Replace(r.startTime.year, part(0, 4));
    Replace(r.startTime.month, part(4, 2));
    Replace(r.startTime.day, part(6, 2));
    Replace(r.startTime.hour, part(8, 2));
    Replace(r.startTime.minute, part(10, 2));
    Replace(r.startTime.second, part(12, 2));
}

// Where the two record layouts keep the fields they share.
struct CardLayout {
    size_t recordSize;
    size_t dateOffset;     // year - 2000, month, day, hour, minute
    size_t secondsOffset;  // call length h:m:s, then the recording's
    size_t pathOffset;
    size_t pathSize;
    // A card path longer than this holds the start digits, which begin at `startDigitsInPath`
    // of the stored path.
    size_t timedPathLength;
    size_t startDigitsInPath;
};

// "G:\" + "YYYYMM\" + the 14 start digits is 24 characters.
constexpr CardLayout kType0Layout{kType0RecordSize, 5, 77, kType0PathOffset, kType0PathSize, 24, 7};
// Stored paths begin "RECORD\YYYYMM\"; a card path of more than 28 characters is read for the
// start digits.
constexpr CardLayout kType1Layout{kType1RecordSize, 10, 82, kType1PathOffset,
                                  kType1PathSize,   28, 14};

bool Accept(std::span<const uint8_t> raw, const CallRecord* record, const CardLayout& layout) {
    return record != nullptr && raw.data() != nullptr && raw.size() >= layout.recordSize &&
           raw[0] == 1;
}

void TakeHead(CallRecord& r, std::span<const uint8_t> raw, const CardLayout& layout) {
    r.valid = 1;
    r.callType = At(raw, 1);
    r.cardByte2 = At(raw, 2);
    r.marked = At(raw, 3);
    SetDate(r, raw, layout.dateOffset);
}

// The lengths, the paths, the start time the path spells and the contact's name.
void TakeTail(CallRecord& r, std::span<const uint8_t> raw, char drive, const CardLayout& layout,
              const ContactList* contacts) {
    r.callSeconds = Seconds(raw, layout.secondsOffset);
    r.recordSeconds = Seconds(raw, layout.secondsOffset + 3);
    auto pathField = raw.subspan(layout.pathOffset, layout.pathSize);
    SetPaths(r, drive, pathField);
    if (FieldText(r.cardPath).size() > layout.timedPathLength) {
        TakeTimeFromPath(r, pathField, layout.startDigitsInPath);
    }
    if (contacts != nullptr) {
        MatchContactName(r, *contacts);
    }
}

}  // namespace

int CardRecordSize(int devType) {
    return devType == 1 ? kType1RecordSize : kType0RecordSize;
}

char16_t DecodeDigit(uint8_t code) {
    static constexpr char16_t kDigits[] = u"0123456789*#ABCD";
    return code < 16 ? kDigits[code] : u'*';
}

int EncodeDigits(std::span<uint8_t> bytes, std::u16string_view text) {
    size_t n = std::min(bytes.size(), text.size());
    for (size_t i = 0; i < n; ++i) {
        char16_t c = text[i];
        uint8_t code = 10;
        if (c >= u'0' && c <= u'9') {
            code = static_cast<uint8_t>(c - u'0');
        } else if (c == u'#') {
            code = 11;
        } else if (c >= u'A' && c <= u'D') {
            code = static_cast<uint8_t>(12 + (c - u'A'));
        } else if (c >= u'a' && c <= u'd') {
            code = static_cast<uint8_t>(12 + (c - u'a'));
        }
        bytes[i] = code;
    }
    return static_cast<int>(n);
}

int ParseType0Record(std::span<const uint8_t> raw, CallRecord* record, char drive,
                     const ContactList* contacts) {
    if (!Accept(raw, record, kType0Layout)) {
        return 0;
    }
    CallRecord& r = *record;
    std::memcpy(r.rawRecord, raw.data(), kType0RecordSize);
    TakeHead(r, raw, kType0Layout);
    size_t numberLength = std::min<size_t>(At(raw, 10), kMaxNumberFromCard);
    bool label = HasLabelNumber(r.callType);
    for (size_t i = 0; i < numberLength; ++i) {
        uint8_t b = At(raw, 11 + i);
        r.number[i] = label ? static_cast<char16_t>(b) : DecodeDigit(b);
    }
    size_t nameLength = std::min<size_t>(At(raw, 41), kMaxNameFromCard);
    for (size_t i = 0; i < nameLength; ++i) {
        r.name[i] = At(raw, 42 + i);
    }
    TakeTail(r, raw, drive, kType0Layout, contacts);
    return 1;
}

int ParseType1Record(std::span<const uint8_t> raw, CallRecord* record, char drive,
                     const ContactList* contacts) {
    if (!Accept(raw, record, kType1Layout)) {
        return 0;
    }
    CallRecord& r = *record;
    std::memcpy(r.rawRecord, raw.data(), 5);
    if (At(raw, kType1RemarkOffset) != 0) {
        std::memcpy(r.rawRecord + 5, "RM:", 3);
        std::memcpy(r.rawRecord + 8, raw.data() + kType1RemarkOffset, kType1RemarkSize);
    }
    TakeHead(r, raw, kType1Layout);
    size_t numberLength = std::min<size_t>(At(raw, 15), kMaxNumberFromCard);
    for (size_t i = 0; i < numberLength; ++i) {
        r.number[i] = At(raw, 16 + i);
    }
    TakeTail(r, raw, drive, kType1Layout, contacts);
    return 1;
}

std::string CardRecordPathText(const uint8_t* record, int devType) {
    const bool type1 = devType == 1;
    const char* text =
        reinterpret_cast<const char*>(record) + (type1 ? kType1PathOffset : kType0PathOffset);
    const size_t field = type1 ? kType1PathSize : kType0PathSize;
    std::string bytes(text, strnlen(text, field));
    if (!type1) {
        std::replace(bytes.begin(), bytes.end(), '/', '\\');
    }
    return DecodeAnsi(bytes);
}

int ParseCardRecord(int devType, std::span<const uint8_t> raw, CallRecord* record, char drive,
                    const ContactList* contacts) {
    return devType == 1 ? ParseType1Record(raw, record, drive, contacts)
                        : ParseType0Record(raw, record, drive, contacts);
}

}  // namespace orvix
