/*
 * Builds the mail body from language texts, call fields and the sender settings.
 */
#include "core/export/MailMessage.h"

#include <cstdio>

#include "core/settings/Settings.h"

namespace orvix {

namespace {

// The text of a call type 2..8 is language text 18..24.
constexpr int kFirstTypeText = 16;

// The first snprintf only measures the text; the buffer is one byte larger for the terminator,
// which is dropped again. A format error or an empty result gives "".
std::string Format(const char* format, auto... values) {
    const int n = std::snprintf(nullptr, 0, format, values...);
    if (n <= 0) {
        return {};
    }
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(out.data(), out.size(), format, values...);
    out.resize(static_cast<size_t>(n));
    return out;
}

}  // namespace

std::string MailRecordText(const CallRecord& record) {
    const SystemTime& t = record.startTime;
    std::string text = GetLangString(11) + Format(":%04d/%02d/%02d %02d:%02d:%02d", t.year, t.month,
                                                  t.day, t.hour, t.minute, t.second);
    text +=
        "\r\n" + GetLangString(12) + ":" + FieldUtf8(record.number) + " " + FieldUtf8(record.name);
    const int32_t s = record.callSeconds;
    // For example, 3725 seconds gives 01:02:05. Hours are not wrapped, so 100 hours just widen the
    // field.
    text += "\r\n" + GetLangString(13) + Format(":%02d:%02d:%02d", s / 3600, s % 3600 / 60, s % 60);
    // Call type 3, for example, uses language text 19.
    if (record.callType >= kCallIncoming && record.callType <= kCallMessage) {
        text += "\r\n" + GetLangString(16) + ":" + GetLangString(kFirstTypeText + record.callType);
    }
    text += "\r\n\r\n";
    return text;
}

std::string MailBody(std::span<const CallRecord> records, int devType) {
    std::string body;
    for (const CallRecord& record : records) {
        body += MailRecordText(record);
    }
    body += "\r\n" + GetSettingString(devType == 1 ? "Device2" : "Device");
    body += "\r\n" + GetSettingString("Company");
    body += "\r\n" + GetSettingString("Web");
    return body;
}

}  // namespace orvix
