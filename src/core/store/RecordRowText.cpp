/*
 * Builds the record list's call type text id, duration text and number column text from a record's
 * fields alone, without any locale or file access.
 */
#include "core/store/RecordRowText.h"

#include <cstdio>

namespace orvix {

int CallTypeTextId(int32_t callType) {
    // Types from kCallIncoming to kCallMessage map onto consecutive language texts: kCallIncoming
    // gets 18, the type after it 19, and so on.
    return callType >= kCallIncoming && callType <= kCallMessage ? 18 + (callType - kCallIncoming)
                                                                 : 0;
}

std::string DurationColumnText(int64_t seconds) {
    if (seconds < 0) {
        seconds = 0;
    }
    char text[32];
    // Example: 3725 seconds gives 1 hour, 3725 % 3600 / 60 = 2 minutes and 3725 % 60 = 5 seconds,
    // shown as "01:02:05".
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds % 3600 / 60),
                  static_cast<long long>(seconds % 60));
    return text;
}

std::string NumberColumnText(const CallRecord& record) {
    if (HasLabelNumber(record.callType)) {
        return "";
    }
    return FieldUtf8(record.number) + ' ' + FieldUtf8(record.name);
}

}  // namespace orvix
