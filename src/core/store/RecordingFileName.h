#pragma once
// The recorder's recording file names: the 14 digits YYYYMMDDhhmmss of the start time, "-", a
// type token ("I", "O", "NOTE", "TRIG", "N"), "-", the number and the extension, 21 to 45
// characters in all. Pure functions; any thread.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvix {

struct RecordingName {
    int32_t callType = 0;
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    std::u16string number;
};

enum class DateCheck {
    kFull,      // year 2000..2999 and month 1..12 as well (card rebuild)
    kTimeOnly,  // day and time only; year and month taken as they are (import)
};

// Call type of a type token; 0 for anything else.
int32_t CallTypeOfToken(std::u16string_view token);

// The decimal number at the start of `text` as the C library reads it: leading blanks, a sign,
// then digits up to the first other character; 0 when there are none.
int ReadDecimal(std::u16string_view text);

// The name's start time, call type and number, or nothing when the name breaks a rule.
std::optional<RecordingName> ParseRecordingFileName(std::u16string_view name, DateCheck check);

}  // namespace orvix
