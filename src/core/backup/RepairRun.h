#pragma once
// The card call-log repair: keeps a copy of CallLog.dat as CallLog_BK.dat, collects the recording
// paths the log's valid records name, walks every file on the card and appends a record rebuilt
// from the file name (AppendRecordFromFileTo) for each .wav or .xtr recording no valid record
// names. Paths are compared as the card stores them ("201108\....wav"), exactly and
// case-sensitively. The device type is 1 when PhoneBook.dat is in the card root. If the copy cannot
// be made, the log is left alone. A plain function for the repair thread and the command-line tool.
//
// One writer at a time: the repair holds the card lock (FolderLock on the card root) from before it
// reads the log until its records are flushed, so a second repair of the card waits and then finds
// what the first one added. A CallLog.dat that is a link, not a regular file or too large is never
// touched; only regular files reached without links are recordings. Success is reported once the
// appended records are on the card (flushed).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/backup/DirectoryScanner.h"

namespace orvix {

class RepairListener {
public:
    virtual ~RepairListener() = default;
    // Another run holds the card; the repair waits for it. Called at most once, before waiting.
    virtual void WaitingForCard() {}
    virtual void ScanFinished(size_t /*fileCount*/) {}
    // After each file; `position` counts from 1.
    virtual void FileExamined(size_t /*position*/, int /*added*/) {}
};

// Why the card's call log was left alone.
enum class RepairRefusal {
    kNone,
    kNoLock,      // the card root could not be locked
    kLink,        // CallLog.dat is a symbolic link
    kNotRegular,  // CallLog.dat is a FIFO, a device or a folder
    kTooLarge,    // CallLog.dat holds more records than a call log may (CallLogLimits.h)
    kUnreadable,  // CallLog.dat could not be opened or read
};

struct RepairSummary {
    bool cardFound = false;  // the card root is a folder
    RepairRefusal refusal = RepairRefusal::kNone;
    std::optional<std::string> copyPath;  // native path of CallLog_BK.dat when it was made
    bool copyFailed = false;              // the log exists but could not be copied: nothing done
    bool writeFailed = false;  // a record could not be appended or flushed (those before were)
    size_t files = 0;
    int added = 0;
    bool scanComplete = true;
    // The card's folders that could not be listed: recordings in them (or below) got no record.
    std::vector<UnlistedFolder> unscanned;
    // Everything asked was done and is on the card.
    bool Done() const {
        return cardFound && refusal == RepairRefusal::kNone && !copyFailed && !writeFailed &&
               scanComplete;
    }
};

// What a refusal means, for messages ("is a symbolic link").
const char* RepairRefusalText(RepairRefusal refusal);

// The card in the native folder `cardRoot`.
RepairSummary RepairCallLog(const std::filesystem::path& cardRoot,
                            RepairListener* listener = nullptr);
// The card in drive `drive` of the volume table.
RepairSummary RepairCallLogOnDrive(char drive, RepairListener* listener = nullptr);

// The stored recording path a card record names: "d:\" + its path text, with "/" made "\" for
// device type 0. `record` holds at least CardRecordSize(devType) bytes.
std::string CardRecordRecordingPath(const uint8_t* record, int devType, char drive);

}  // namespace orvix
