/*
 * Writes deletions and marks in place: one byte of a card record in CallLog.dat, or a
 * read-modify-write of a whole backup record. Each function opens the file read-write, checks with
 * HoldsRecord that the target record lies wholly inside the file and writes at index * record
 * size. The ...Of variants first read the record back, parse or copy it into a CallRecord and
 * compare it with the expected call, writing only on a match; the ...At and drive-letter variants
 * write by index alone. Drive letters and the backup setting are first turned into native paths
 * through the volume table, and a path that cannot be resolved writes nothing.
 */
#include "core/store/CardWriteBack.h"

#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "core/platform/File.h"
#include "core/platform/VolumeTable.h"
#include "core/store/BackupLocation.h"
#include "core/store/CardCallLog.h"
#include "core/store/DrivePaths.h"

namespace orvix {

namespace {

// The record at `index` must lie wholly inside the file: a write at or past the end would grow
// the file or build on a torn record.
bool HoldsRecord(const File& file, int index, int recordSize) {
    int64_t size = file.Size();
    // Only whole records count: with 300 bytes and 128-byte records, indexes 0 and 1 pass and 2
    // fails; a negative index or an unreadable size also fails.
    return index >= 0 && size >= 0 &&
           static_cast<int64_t>(index) < size / static_cast<int64_t>(recordSize);
}

// Never written through a symbolic link that leads off the card.
std::optional<std::string> CardLogOf(char drive, const VolumeTable& volumes) {
    // The stored form "X:\CallLog.dat" is resolved like any card path; an empty result means
    // nothing is written.
    std::string stored{drive, ':', '\\'};
    stored += "CallLog.dat";
    return NativeCardPath(stored, volumes);
}

bool SameCall(const CallRecord& a, const CallRecord& b) {
    // startTime is compared byte for byte with memcmp, the texts up to their terminators.
    return a.callType == b.callType &&
           std::memcmp(&a.startTime, &b.startTime, sizeof a.startTime) == 0 &&
           FieldText(a.number) == FieldText(b.number) &&
           FieldText(a.cardPath) == FieldText(b.cardPath);
}

// A card record that names no recording is given a name in memory when it is backed up; on the
// card it keeps the path the recorder wrote, which the name begins with.
bool SameCardCall(const CallRecord& onCard, const CallRecord& inMemory) {
    if (SameCall(onCard, inMemory)) {
        return true;
    }
    const std::u16string_view written = FieldText(onCard.cardPath);
    const std::u16string_view named = FieldText(inMemory.cardPath);
    // The fallback applies only when the card path has no '-' and is a strict prefix of the
    // in-memory path; the in-memory copy's path is then cut to the card's and the whole comparison
    // runs again.
    if (written.find(u'-') != std::u16string_view::npos || named.size() <= written.size() ||
        !named.starts_with(written)) {
        return false;
    }
    auto renamed = std::make_unique<CallRecord>(inMemory);
    SetFieldText(renamed->cardPath, written);
    return SameCall(onCard, *renamed);
}

// Both sides as the loader reads a backup record: it cuts the number and the recorder path, so
// the copy's path, which it keeps whole, is compared too.
bool SameBackupCall(const CallRecord& onDisk, const CallRecord& expected) {
    auto a = std::make_unique<CallRecord>(onDisk);
    auto b = std::make_unique<CallRecord>(expected);
    // Both sides get the same limits, so a record whose texts the loader cut still matches the
    // full bytes on disk.
    ApplyBackupTextLimits(*a);
    ApplyBackupTextLimits(*b);
    return SameCall(*a, *b) && FieldText(a->filePath) == FieldText(b->filePath);
}

int UpdateBackupRecord(const std::filesystem::path& backupLog, int index, size_t byteOffset,
                       size_t fieldOffset, int32_t value, const CallRecord* expected = nullptr) {
    File file = File::OpenReadWrite(backupLog);
    if (!file.IsOpen() || !HoldsRecord(file, index, kCallRecordSize)) {
        return 0;
    }
    int64_t at = static_cast<int64_t>(index) * static_cast<int64_t>(kCallRecordSize);
    uint8_t bytes[kCallRecordSize];
    // A partial read writes nothing.
    if (file.ReadAt(at, bytes, sizeof bytes) != static_cast<int64_t>(sizeof bytes)) {
        return 0;
    }
    if (expected != nullptr) {
        auto onDisk = std::make_unique<CallRecord>();
        // The backup record is taken as the bytes of a CallRecord, so its fields are compared as
        // the loader sees them.
        std::memcpy(onDisk.get(), bytes, sizeof bytes);
        if (!SameBackupCall(*onDisk, *expected)) {
            return 0;
        }
    }
    // Two changes in one record: the low byte of `value` goes into the raw card bytes at
    // byteOffset and all four bytes of `value` at fieldOffset, in native byte order; marking with
    // 1 sets raw byte 3 and `marked`.
    bytes[byteOffset] = static_cast<uint8_t>(value);
    std::memcpy(bytes + fieldOffset, &value, sizeof value);
    // The whole record is written back, the other bytes as they were just read.
    return file.WriteAt(at, bytes, sizeof bytes) ? 1 : 0;
}

std::optional<std::string> BackupLogOf(const CallRecord& record, std::string_view backupPath,
                                       int devType, const VolumeTable& volumes) {
    return NativePath(
        BackupLogPath(backupPath, devType, record.startTime.year, record.startTime.month), volumes);
}

}  // namespace

int WriteCardRecordByte(const std::filesystem::path& callLog, int index, int recordSize,
                        int offsetInRecord, uint8_t value) {
    File file = File::OpenReadWrite(callLog);
    if (!file.IsOpen() || !HoldsRecord(file, index, recordSize)) {
        return 0;
    }
    // The offset is computed in 64 bits so a large index times the record size cannot overflow
    // int.
    int64_t at = static_cast<int64_t>(index) * recordSize + offsetInRecord;
    return file.WriteAt(at, &value, 1) ? 1 : 0;
}

int WriteCardRecordByteOf(const std::filesystem::path& callLog, const CallRecord& expected,
                          int devType, int offsetInRecord, uint8_t value) {
    const int recordSize = CardRecordSize(devType);
    File file = File::OpenReadWrite(callLog);
    if (!file.IsOpen() || !HoldsRecord(file, expected.index, recordSize)) {
        return 0;
    }
    const int64_t at = static_cast<int64_t>(expected.index) * recordSize;
    // The buffer fits the larger record type; only recordSize bytes are read into it.
    uint8_t raw[kMaxCardRecordSize];
    if (file.ReadAt(at, raw, recordSize) != recordSize) {
        return 0;
    }
    // The forced byte exists only in this copy; the file keeps its own until the write below.
    raw[kCardValidOffset] = 1;  // a record deleted meanwhile still names its call
    // The parser builds paths as drive, ":\" and the stored path, so the expected path's first
    // character serves as the drive; one at 0x80 or above cannot be a drive letter and fails the
    // match.
    const char16_t drive = expected.cardPath[0];
    auto onDisk = std::make_unique<CallRecord>();
    if (drive >= 0x80 ||
        ParseCardRecord(devType, std::span<const uint8_t>(raw, static_cast<size_t>(recordSize)),
                        onDisk.get(), static_cast<char>(drive)) != 1 ||
        !SameCardCall(*onDisk, expected)) {
        return 0;
    }
    // Only the single byte at offsetInRecord changes on the card.
    return file.WriteAt(at + offsetInRecord, &value, 1) ? 1 : 0;
}

int DeleteBackupRecordOf(const std::filesystem::path& backupLog, const CallRecord& expected) {
    // Deleting clears byte 0 of the raw card bytes and the `valid` field together;
    // RestoreBackupRecordOf sets both to 1.
    return UpdateBackupRecord(backupLog, expected.index, offsetof(CallRecord, rawRecord),
                              offsetof(CallRecord, valid), 0, &expected);
}

int RestoreBackupRecordOf(const std::filesystem::path& backupLog, const CallRecord& expected) {
    return UpdateBackupRecord(backupLog, expected.index, offsetof(CallRecord, rawRecord),
                              offsetof(CallRecord, valid), 1, &expected);
}

int MarkBackupRecordOf(const std::filesystem::path& backupLog, const CallRecord& expected,
                       int value) {
    return UpdateBackupRecord(backupLog, expected.index,
                              offsetof(CallRecord, rawRecord) + kCardMarkOffset,
                              offsetof(CallRecord, marked), value, &expected);
}

int DeleteCardRecord(char drive, int index, int devType, const VolumeTable& volumes) {
    auto path = CardLogOf(drive, volumes);
    // No check of which call sits at `index`: the byte is written to whatever record is there.
    return path ? WriteCardRecordByte(*path, index, CardRecordSize(devType), kCardValidOffset, 0)
                : 0;
}

int MarkCardRecord(char drive, int index, int value, int devType, const VolumeTable& volumes) {
    auto path = CardLogOf(drive, volumes);
    return path ? WriteCardRecordByte(*path, index, CardRecordSize(devType), kCardMarkOffset,
                                      static_cast<uint8_t>(value))
                : 0;
}

int DeleteBackupRecordAt(const std::filesystem::path& backupLog, int index) {
    return UpdateBackupRecord(backupLog, index, offsetof(CallRecord, rawRecord),
                              offsetof(CallRecord, valid), 0);
}

int MarkBackupRecordAt(const std::filesystem::path& backupLog, int index, int value) {
    return UpdateBackupRecord(backupLog, index, offsetof(CallRecord, rawRecord) + kCardMarkOffset,
                              offsetof(CallRecord, marked), value);
}

int DeleteBackupRecord(const CallRecord& record, std::string_view backupPath, int devType,
                       const VolumeTable& volumes) {
    // The month file comes from the record's start year and month, as BackupLogPath builds it for
    // the device type.
    auto path = BackupLogOf(record, backupPath, devType, volumes);
    return path ? DeleteBackupRecordAt(*path, record.index) : 0;
}

int MarkBackupRecord(const CallRecord& record, int value, std::string_view backupPath, int devType,
                     const VolumeTable& volumes) {
    auto path = BackupLogOf(record, backupPath, devType, volumes);
    return path ? MarkBackupRecordAt(*path, record.index, value) : 0;
}

}  // namespace orvix
