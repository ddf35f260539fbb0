#pragma once
// Names for recordings the recorder did not name: a record whose card path holds no "-" (a note
// without a recording, typically) gets "<old card path>YYYYMM\YYYYMMDDhhmmss-<type word>[-<number>]
// .wav" from its start time, type and number, so the backup can file it. Pure functions on the
// record; the caller owns it.
#include <cstdint>

#include "core/store/CallRecord.h"

namespace orvix {

// "I" for call types 2, 3 and 8, "NOTE" for 5 and 6, "TRIG" for 7, "O" for 4 and any other value.
const char16_t* TypeWord(int32_t callType);

// Gives the record its recording name when its `cardPath` has no "-": `cardPath` becomes the new
// path cut to 63 characters, `filePath` the whole of it. Returns whether the record changed.
bool MakeRecordingName(CallRecord& record);

}  // namespace orvix
