#pragma once
// In-place write-back of deletions and marks: to the card's CallLog.dat (one byte of the card
// record) and to a backup call log (read-modify-write of one 1076-byte record). Nothing is written
// unless the record at `index` lies wholly inside the file; a file that cannot be opened is left
// alone, and so is a log that is a symbolic link (never written through) or not a regular file.
// Results: 1 written, 0 not. The caller holds the lock of the folder written in (RecordCommands.h).
// Callable from any thread (the program calls them on the UI thread).
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "core/platform/VolumeTable.h"
#include "core/store/CallRecord.h"

namespace orvix {

// "X:\CallLog.dat" on the card in drive `drive` (a removable volume), resolved through the volume
// table.
int DeleteCardRecord(char drive, int index, int devType,
                     const VolumeTable& volumes = SystemVolumes());
int MarkCardRecord(char drive, int index, int value, int devType,
                   const VolumeTable& volumes = SystemVolumes());

// The record's month file below `backupPath` (the `BackupPath` setting's value).
int DeleteBackupRecord(const CallRecord& record, std::string_view backupPath, int devType,
                       const VolumeTable& volumes = SystemVolumes());
int MarkBackupRecord(const CallRecord& record, int value, std::string_view backupPath, int devType,
                     const VolumeTable& volumes = SystemVolumes());

// The same on a native file (a card root that is only a folder, tests).
int WriteCardRecordByte(const std::filesystem::path& callLog, int index, int recordSize,
                        int offsetInRecord, uint8_t value);
int DeleteBackupRecordAt(const std::filesystem::path& backupLog, int index);
int MarkBackupRecordAt(const std::filesystem::path& backupLog, int index, int value);

// The same at `expected.index`, only while the record there still names the call `expected` names
// (its type, start, number and recorder path; in a backup log also the copy's path, each text as
// far as the loader reads it): a file that changed since it was read, or a record read from
// another file, is never written at another call's position.
int WriteCardRecordByteOf(const std::filesystem::path& callLog, const CallRecord& expected,
                          int devType, int offsetInRecord, uint8_t value);
int DeleteBackupRecordOf(const std::filesystem::path& backupLog, const CallRecord& expected);
// Undoes DeleteBackupRecordOf.
int RestoreBackupRecordOf(const std::filesystem::path& backupLog, const CallRecord& expected);
int MarkBackupRecordOf(const std::filesystem::path& backupLog, const CallRecord& expected,
                       int value);

}  // namespace orvix
