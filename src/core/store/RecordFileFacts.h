#pragma once
// What a record's row shows about its recording: whether the file is there, its length in seconds
// and, for a device type 1 record without a remark of its own, the note line of its .xtr file.
// Reads the file system only, never a record list; any thread (the program asks on a worker).
#include <cstdint>
#include <string>
#include <string_view>

#include "core/store/CallRecord.h"

namespace orvix {

struct RecordFileFacts {
    bool exists = false;
    uint32_t seconds = 0;   // 0: the list shows the length the card logged
    bool noteRead = false;  // the note was looked for
    bool hasNote = false;
    std::string note;  // at most 64 bytes, in the recording's code page
};

// False for an empty path and for temporary files (".tmp"), which never count as a recording.
bool MayHaveRecording(std::u16string_view filePath);

// True when the record keeps a remark of its own ("RM:" and 32 bytes in rawRecord 5..39).
bool HasStoredRemark(const CallRecord& record);
// The remark of a device type 1 record without one of its own comes from its recording's note.
bool WantsRecordingNote(const CallRecord& record, int devType);

// The facts of the recording `filePath` names (a backup copy is also looked for below
// `backupPath`, see LocateRecording). Only a regular file is a recording: a record without one
// names the card's root folder.
RecordFileFacts ReadRecordFileFacts(std::u16string_view filePath, bool wantNote,
                                    std::string_view backupPath);

}  // namespace orvix
