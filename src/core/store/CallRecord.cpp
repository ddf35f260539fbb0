/*
 * Helpers for call-record text fields: cutting backup records to their text limits and converting
 * a UTF-16 field to UTF-8.
 */
#include "core/store/CallRecord.h"

#include "core/platform/TextCodec.h"

namespace orvix {

void ApplyBackupTextLimits(CallRecord& record) {
    record.number[kBackupNumberLimit] = 0;
    record.name[kBackupNameLimit] = 0;
    record.cardPath[kBackupCardPathLimit] = 0;
    record.filePath[kBackupFilePathLimit] = 0;
}

std::string FieldUtf8(std::u16string_view text) {
    return Utf16ToUtf8(text);
}

}  // namespace orvix
