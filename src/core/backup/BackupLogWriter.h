#pragma once
// Appends records to a month's CallLogBK.dat (a headerless array of 1076-byte CallRecords,
// created if missing). A record goes after the last whole record, so a record torn by an
// interrupted run is written over instead of shifting every later one; a failed write leaves the
// file as long as its whole records. The writer keeps the last file open for the next record of
// the same month. A log that is a symbolic link or not a regular file is never written. Used by one
// thread at a time; one writer per file.
#include <cstdint>
#include <filesystem>
#include <optional>

#include "core/platform/File.h"
#include "core/store/CallRecord.h"

namespace orvix {

class BackupLogWriter {
public:
    // The position of the written record, or nothing when the file cannot be opened or written.
    // The run flushes the whole store before anything depends on the record being on the disk.
    std::optional<int32_t> Append(const std::filesystem::path& log, const CallRecord& record);

private:
    std::filesystem::path path_;
    File file_;
};

}  // namespace orvix
