/*
 * Parses recorder file names by position. Characters 0..13 are read as six decimal date and time
 * fields, and position 14 must be a dash. The token up to the next dash picks the call type, and
 * the text up to the following dot is the number. Any broken rule returns nothing, never a partial
 * result.
 */
#include "core/store/RecordingFileName.h"

namespace orvix {

namespace {

constexpr size_t kMinNameLength = 21;
constexpr size_t kMaxNameLength = 45;
constexpr size_t kMaxTokenLength = 4;
constexpr size_t kMaxNumberLength = 30;

bool InRange(int value, int low, int high) {
    return value >= low && value <= high;
}

}  // namespace

int32_t CallTypeOfToken(std::u16string_view token) {
    if (token == u"I") {
        return 2;
    }
    if (token == u"O") {
        return 4;
    }
    if (token == u"NOTE" || token == u"N") {
        return 5;
    }
    if (token == u"TRIG") {
        return 7;
    }
    return 0;
}

int ReadDecimal(std::u16string_view text) {
    size_t i = 0;
    // Skips the blank and the characters from tab to carriage return, the set C's isspace accepts
    // in the default locale.
    while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i] - u'0');
        // Stopping above 1000000 keeps `value` from overflowing; the fields read here are only 2
        // or 4 characters wide.
        if (value > 1000000) {
            break;  // far outside every range checked here
        }
    }
    return static_cast<int>(negative ? -value : value);
}

std::optional<RecordingName> ParseRecordingFileName(std::u16string_view name, DateCheck check) {
    if (name.size() < kMinNameLength || name.size() > kMaxNameLength || name[14] != u'-') {
        return std::nullopt;
    }
    size_t secondDash = name.find(u'-', 15);
    // secondDash - 15 is the token's length. An empty token (a dash at 15) passes this check, but
    // CallTypeOfToken returns 0 for it.
    if (secondDash == std::u16string_view::npos || secondDash - 15 > kMaxTokenLength) {
        return std::nullopt;
    }
    RecordingName parsed;
    parsed.callType = CallTypeOfToken(name.substr(15, secondDash - 15));
    if (parsed.callType == 0) {
        return std::nullopt;
    }

    parsed.year = ReadDecimal(name.substr(0, 4));
    parsed.month = ReadDecimal(name.substr(4, 2));
    parsed.day = ReadDecimal(name.substr(6, 2));
    parsed.hour = ReadDecimal(name.substr(8, 2));
    parsed.minute = ReadDecimal(name.substr(10, 2));
    parsed.second = ReadDecimal(name.substr(12, 2));
    // With kTimeOnly only year and month go unchecked. The day is never checked against the month,
    // so 31 passes for any month.
    if (check == DateCheck::kFull &&
        (!InRange(parsed.year, 2000, 2999) || !InRange(parsed.month, 1, 12))) {
        return std::nullopt;
    }
    if (!InRange(parsed.day, 1, 31) || !InRange(parsed.hour, 0, 23) ||
        !InRange(parsed.minute, 0, 59) || !InRange(parsed.second, 0, 59)) {
        return std::nullopt;
    }

    size_t dot = name.find(u'.', secondDash + 1);
    // The first dot after the second dash ends the number, so the number may be empty but never
    // holds a dot.
    if (dot == std::u16string_view::npos || dot - (secondDash + 1) > kMaxNumberLength) {
        return std::nullopt;
    }
    parsed.number = std::u16string(name.substr(secondDash + 1, dot - (secondDash + 1)));
    return parsed;
}

}  // namespace orvix
