#pragma once
// Which records of a card and of the backup store are the same call. The backup run, the
// store's duplicate check and its merge all decide by these rules:
//  - a call with a recording is its recording: every record naming the same recording file is
//    one call, stored once;
//  - a call without a recording is its start (to the second), number and type, counted: two such
//    records with the same values are two calls.
// Nothing a user or a repair changes later (mark, remark, contact name, deleted flag, durations,
// the card bytes a repair rebuilds) makes a call new. The recording is named by the record's
// `cardPath` field as held (cut to its length in both the card's and the store's records), from
// the 14 start digits to the end, which the recorder, the repair and the store's own names all
// spell the same way. Pure functions; any thread.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/CallRecord.h"

namespace orvix {

// "20110810093015-I-123.wav" for a record whose card path ends in that name; nothing when its card
// path names no recording (no "-" after 14 digits).
std::optional<std::string> RecordingKeyOf(const CallRecord& record);

// "YYYYMMDDhhmmss|type|number": who a call without a recording is.
std::string NoRecordingKeyOf(const CallRecord& record);

// True when a store record's `filePath` names a placeholder, not a copy of a recording.
bool NamesPlaceholder(const CallRecord& stored);

// One call that a month's log holds more than once.
struct DuplicateCall {
    std::string key;                  // RecordingKeyOf
    int32_t kept = -1;                // the record that stays: the first naming a copy
    std::vector<int32_t> duplicates;  // the other valid records of the call, in log order
};

// The calls stored more than once among a month log's records (`records[i]` at position i;
// records not valid are not calls). Only calls with a copy of their recording are told apart
// from look-alikes: placeholders alone may be distinct calls without recording.
std::vector<DuplicateCall> FindDuplicateCalls(const std::vector<CallRecord>& records);

}  // namespace orvix
