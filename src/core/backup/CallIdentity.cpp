/*
 * Computes the identity keys for calls and finds a month log's repeated recordings. RecordingKeyOf
 * takes the cut `cardPath` from the 14 digits before its first dash to the end. NoRecordingKeyOf
 * joins the start time, type and number instead. FindDuplicateCalls groups valid records by
 * recording key and keeps the first that names a real copy rather than a placeholder.
 */
#include "core/backup/CallIdentity.h"

#include <cstdio>
#include <map>

#include "core/backup/BackupStoreLayout.h"
#include "core/platform/TextCodec.h"

namespace orvix {

namespace {

constexpr size_t kStampLength = 14;

}  // namespace

std::optional<std::string> RecordingKeyOf(const CallRecord& record) {
    const std::u16string_view path = FieldText(record.cardPath);
    const size_t dash = path.find(u'-');
    // Unlike BackupNameOf, this checks neither separators, a leading zero nor the month, so a key
    // can exist for a record the store would refuse.
    if (dash == std::u16string_view::npos || dash < kStampLength) {
        return std::nullopt;
    }
    const std::u16string_view name = path.substr(dash - kStampLength);
    for (size_t i = 0; i < kStampLength; ++i) {
        if (name[i] < u'0' || name[i] > u'9') {
            return std::nullopt;
        }
    }
    return Utf16ToUtf8(name);
}

std::string NoRecordingKeyOf(const CallRecord& record) {
    const SystemTime& t = record.startTime;
    char head[64];
    // The six time fields are zero-padded to 14 digits, for example "20110810093015|1|" followed
    // by the number in UTF-8.
    std::snprintf(head, sizeof head, "%04d%02d%02d%02d%02d%02d|%d|", t.year, t.month, t.day, t.hour,
                  t.minute, t.second, record.callType);
    return head + FieldUtf8(record.number);
}

bool NamesPlaceholder(const CallRecord& stored) {
    return FieldUtf8(stored.filePath).ends_with(kPlaceholderSuffix);
}

std::vector<DuplicateCall> FindDuplicateCalls(const std::vector<CallRecord>& records) {
    // Positions are pushed in ascending order, so each key's list is in log order; the map makes
    // the results come out in key order.
    std::map<std::string, std::vector<int32_t>> byKey;
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i].valid != 1) {
            continue;
        }
        if (auto key = RecordingKeyOf(records[i])) {
            byKey[*key].push_back(static_cast<int32_t>(i));
        }
    }
    std::vector<DuplicateCall> found;
    // A key seen once is not a duplicate.
    for (auto& [key, positions] : byKey) {
        if (positions.size() < 2) {
            continue;
        }
        DuplicateCall call;
        call.key = key;
        // If positions 3, 7 and 9 share a key and 3 names a placeholder, 7 is kept and 3 and 9
        // become duplicates.
        for (int32_t at : positions) {
            if (!NamesPlaceholder(records[static_cast<size_t>(at)])) {
                call.kept = at;
                break;
            }
        }
        // A key whose records are all placeholders is skipped.
        if (call.kept < 0) {
            continue;
        }
        for (int32_t at : positions) {
            if (at != call.kept) {
                call.duplicates.push_back(at);
            }
        }
        found.push_back(std::move(call));
    }
    return found;
}

}  // namespace orvix
