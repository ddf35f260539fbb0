#pragma once
// The card call-log repair: keeps a copy of CallLog.dat as CallLog_BK.dat, collects the recording
// paths the log's valid records name, walks every file on the card and appends a record rebuilt
// from the file name (AppendRecordFromFile) for each .wav or .xtr recording no valid record names.
// Paths are compared as the card stores them ("E:\201108\....wav"), exactly and case-sensitively.
// The device type is 1 when PhoneBook.dat is in the card root. If the copy cannot be made, the
// log is left alone. A plain function for the repair thread and the command-line tool.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace orvix {

class RepairListener {
public:
    virtual ~RepairListener() = default;
    virtual void ScanFinished(size_t /*fileCount*/) {}
    // After each file; `position` counts from 1.
    virtual void FileExamined(size_t /*position*/, int /*added*/) {}
};

struct RepairSummary {
    bool cardFound = false;               // the card root is a folder
    std::optional<std::string> copyPath;  // native path of CallLog_BK.dat when it was made
    bool copyFailed = false;              // the log exists but could not be copied: nothing done
    size_t files = 0;
    int added = 0;
    bool scanComplete = true;
};

// The card in the native folder `cardRoot`, whose records carry the drive letter `drive`.
RepairSummary RepairCallLog(const std::filesystem::path& cardRoot, char drive,
                            RepairListener* listener = nullptr);
// The card in drive `drive` of the volume table.
RepairSummary RepairCallLogOnDrive(char drive, RepairListener* listener = nullptr);

// The stored recording path a card record names: "d:\" + its path text, with "/" made "\" for
// device type 0. `record` holds at least CardRecordSize(devType) bytes.
std::string CardRecordRecordingPath(const uint8_t* record, int devType, char drive);

}  // namespace orvix
