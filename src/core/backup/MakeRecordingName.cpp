/*
 * Builds a recording name for a call record from its start time, call type and number, and writes
 * it into both its card path and file path fields. TypeWord picks the word for the call type, and
 * Ascii widens the formatted time stamp to UTF-16.
 */
#include "core/backup/MakeRecordingName.h"

#include <cstdio>
#include <string>

namespace orvix {

namespace {

// Widens byte by byte, which is only meaningful for ASCII text such as the digits, backslash and
// dash snprintf produces here.
std::u16string Ascii(const char* text) {
    std::u16string out;
    for (; *text != 0; ++text) {
        out += static_cast<char16_t>(static_cast<unsigned char>(*text));
    }
    return out;
}

}  // namespace

const char16_t* TypeWord(int32_t callType) {
    switch (callType) {
        case kCallIncoming:
        case kCallMissed:
        case kCallMessage:
            return u"I";
        case kCallNote:
        case kCallNoteOther:
            return u"NOTE";
        case kCallTriggered:
            return u"TRIG";
        default:
            return u"O";
    }
}

bool MakeRecordingName(CallRecord& record) {
    std::u16string_view oldPath = FieldText(record.cardPath);
    if (oldPath.find(u'-') != std::u16string_view::npos) {
        return false;
    }
    const SystemTime& t = record.startTime;
    char stamp[64];
    // Example: a start of 2011-08-05 09:03:07, an incoming call and number 123 append
    // "201108\20110805090307-I-123.wav" to the old card path.
    std::snprintf(stamp, sizeof stamp, "%04d%02d\\%04d%02d%02d%02d%02d%02d-", t.year, t.month,
                  t.year, t.month, t.day, t.hour, t.minute, t.second);
    std::u16string path(oldPath);
    path += Ascii(stamp);
    path += TypeWord(record.callType);
    std::u16string_view number = FieldText(record.number);
    if (!number.empty()) {
        path += u'-';
        path += number;
    }
    path += u".wav";
    SetFieldText(record.cardPath, path);
    SetFieldText(record.filePath, path);
    return true;
}

}  // namespace orvix
