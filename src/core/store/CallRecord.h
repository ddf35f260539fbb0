#pragma once
// The call record: one call, note or recording as held in memory and as the 1076-byte record of a
// backup call log (CallLogBK.dat, a headerless array of these). Plain data, little-endian on disk,
// text in UTF-16. Safe to copy; any thread may read a record it was handed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvix {

// Windows SYSTEMTIME layout: eight 16-bit fields.
struct SystemTime {
    uint16_t year;
    uint16_t month;
    uint16_t dayOfWeek;  // always 0
    uint16_t day;
    uint16_t hour;
    uint16_t minute;
    uint16_t second;
    uint16_t milliseconds;  // always 0
};
static_assert(sizeof(SystemTime) == 16);

// Call type codes (byte 1 of a card record).
enum CallType : int32_t {
    kCallIncoming = 2,
    kCallMissed = 3,
    kCallOutgoing = 4,
    kCallNote = 5,
    kCallNoteOther = 6,
    kCallTriggered = 7,
    kCallMessage = 8,
};

// Call types whose `number` holds a label rather than a dialled number.
constexpr bool HasLabelNumber(int32_t callType) {
    return callType == kCallNote || callType == kCallNoteOther || callType == kCallTriggered;
}

struct CallRecord {
    int32_t index;           // position in the file it was read from
    uint8_t rawRecord[128];  // bytes taken over from the card record
    int32_t valid;           // 1 valid, 0 deleted
    int32_t callType;        // CallType
    int32_t cardByte2;       // copy of card byte 2; 1 in records built here
    int32_t marked;          // 1 marked by the user
    SystemTime startTime;
    char16_t number[64];
    char16_t name[64];
    int32_t callSeconds;
    int32_t recordSeconds;   // recording length as the card logged it
    char16_t cardPath[64];   // "G:\" + the recorder's path of the recording
    char16_t filePath[260];  // the recording file (for backup records: the copy on the PC)
};

static_assert(sizeof(CallRecord) == 1076);
static_assert(offsetof(CallRecord, rawRecord) == 4);
static_assert(offsetof(CallRecord, valid) == 132);
static_assert(offsetof(CallRecord, callType) == 136);
static_assert(offsetof(CallRecord, cardByte2) == 140);
static_assert(offsetof(CallRecord, marked) == 144);
static_assert(offsetof(CallRecord, startTime) == 148);
static_assert(offsetof(CallRecord, number) == 164);
static_assert(offsetof(CallRecord, name) == 292);
static_assert(offsetof(CallRecord, callSeconds) == 420);
static_assert(offsetof(CallRecord, recordSeconds) == 424);
static_assert(offsetof(CallRecord, cardPath) == 428);
static_assert(offsetof(CallRecord, filePath) == 556);

inline constexpr size_t kCallRecordSize = sizeof(CallRecord);

// Longest texts a record read back from a backup file may hold (characters before the terminator).
inline constexpr size_t kBackupNumberLimit = 31;
inline constexpr size_t kBackupNameLimit = 36;
inline constexpr size_t kBackupCardPathLimit = 45;
inline constexpr size_t kBackupFilePathLimit = 259;

// Cuts the text fields of a record read from a backup file to their limits.
void ApplyBackupTextLimits(CallRecord& record);

// A text field up to its terminator, never past the field.
template <size_t N>
std::u16string_view FieldText(const char16_t (&field)[N]) {
    size_t n = 0;
    while (n < N && field[n] != 0) {
        ++n;
    }
    return {field, n};
}

// Stores `text` cut to N - 1 characters and terminated; the rest of the field is zeroed.
template <size_t N>
void SetFieldText(char16_t (&field)[N], std::u16string_view text) {
    size_t n = text.size() < N - 1 ? text.size() : N - 1;
    for (size_t i = 0; i < N; ++i) {
        field[i] = i < n ? text[i] : u'\0';
    }
}

// The field as UTF-8.
std::string FieldUtf8(std::u16string_view text);
template <size_t N>
std::string FieldUtf8(const char16_t (&field)[N]) {
    return FieldUtf8(FieldText(field));
}

}  // namespace orvix
