#include "core/store/RecordCommands.h"

#include <filesystem>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/platform/FolderLock.h"
#include "core/store/BackupLocation.h"
#include "core/store/CardCallLog.h"
#include "core/store/CardWriteBack.h"

namespace orvix {

namespace {

using CurrentRecords = std::unordered_map<const CallRecord*, RecordList::iterator>;

// The valid records of the current list, by address: one pass however many records are given.
CurrentRecords IndexCurrent(RecordStore& store) {
    CurrentRecords current;
    RecordList& list = store.CurrentRecordList();
    current.reserve(list.Count());
    for (auto it = list.begin(); it != list.end(); ++it) {
        if ((*it)->valid == 1 && (*it)->rawRecord[0] == 1) {
            current.emplace(it->get(), it);
        }
    }
    return current;
}

char DriveOf(const CallRecord& record) {
    const char16_t c = record.cardPath[0];
    return c < 0x80 ? static_cast<char>(c) : '\0';
}

std::optional<std::filesystem::path> CardLogOf(const RecordStore& store, const CallRecord& record) {
    auto root = store.CardRoot(DriveOf(record));
    if (!root) {
        return std::nullopt;
    }
    return *root / "CallLog.dat";
}

std::optional<std::filesystem::path> BackupLogOf(RecordStore& store, const CallRecord& record) {
    auto path = store.NativePathOf(BackupLogPath(store.BackupPath(), store.DevType(),
                                                 record.startTime.year, record.startTime.month));
    if (!path) {
        return std::nullopt;
    }
    return std::filesystem::path(*path);
}

// The folder whose lock covers the log `record` is written back to.
std::optional<std::filesystem::path> LockFolderOf(RecordStore& store, const CallRecord& record) {
    if (store.ShowingBackup()) {
        auto root = store.NativePathOf(BackupStoreFolder(store.BackupPath(), store.DevType()));
        return root ? std::optional<std::filesystem::path>(*root) : std::nullopt;
    }
    return store.CardRoot(DriveOf(record));
}

// The locks one command takes, each folder's once, tried without waiting and held to its end.
class WriteLocks {
public:
    // False while another run holds the lock of `record`'s folder.
    bool Take(RecordStore& store, const CallRecord& record) {
        const auto folder = LockFolderOf(store, record);
        if (!folder) {
            return true;  // nowhere to write: the write fails on its own
        }
        std::error_code ec;
        std::filesystem::path key = std::filesystem::canonical(*folder, ec);
        if (ec) {
            key = *folder;
        }
        if (auto known = free_.find(key); known != free_.end()) {
            return known->second;
        }
        FolderLock lock;
        const FolderLock::Status status = lock.TryLock(key);
        // A folder that cannot be opened holds no file that can be written either.
        const bool free = status != FolderLock::Status::kBusy;
        if (status == FolderLock::Status::kLocked) {
            held_.push_back(std::move(lock));
        }
        free_.emplace(key, free);
        return free;
    }

private:
    std::map<std::filesystem::path, bool> free_;
    std::vector<FolderLock> held_;
};

// The folder a recording of `record` may be removed from.
std::optional<std::filesystem::path> AllowedRoot(RecordStore& store, const CallRecord& record) {
    if (store.ShowingBackup()) {
        auto root = store.NativePathOf(store.BackupPath());
        return root ? std::optional<std::filesystem::path>(*root) : std::nullopt;
    }
    return store.CardRoot(DriveOf(record));
}

// `deleted` false writes the record back as valid.
bool WriteDeleted(RecordStore& store, const CallRecord& record, bool deleted) {
    if (store.ShowingBackup()) {
        auto log = BackupLogOf(store, record);
        return log && (deleted ? DeleteBackupRecordOf(*log, record)
                               : RestoreBackupRecordOf(*log, record)) == 1;
    }
    auto log = CardLogOf(store, record);
    return log && WriteCardRecordByteOf(*log, record, store.DevType(), kCardValidOffset,
                                        deleted ? 0 : 1) == 1;
}

bool WriteMark(RecordStore& store, const CallRecord& record, int value) {
    if (store.ShowingBackup()) {
        auto log = BackupLogOf(store, record);
        return log && MarkBackupRecordOf(*log, record, value) == 1;
    }
    auto log = CardLogOf(store, record);
    return log && WriteCardRecordByteOf(*log, record, store.DevType(), kCardMarkOffset,
                                        static_cast<uint8_t>(value)) == 1;
}

MarkResult ApplyMark(RecordStore& store, WriteLocks& locks, CallRecord& record, bool marked) {
    if (!locks.Take(store, record)) {
        return {.found = true, .marked = record.marked == 1, .written = false, .busy = true};
    }
    const int value = marked ? 1 : 0;
    record.marked = value;
    record.rawRecord[kCardMarkOffset] = static_cast<uint8_t>(value);
    return {true, marked, WriteMark(store, record, value)};
}

}  // namespace

DeleteResult DeleteRecords(RecordStore& store, std::span<CallRecord* const> records) {
    DeleteResult result;
    CurrentRecords current = IndexCurrent(store);
    WriteLocks locks;
    const PathResolver resolve = [&store](std::string_view stored) {
        return store.RecordingPathOf(stored);
    };
    for (CallRecord* wanted : records) {
        RecordDeletion& done = result.records.emplace_back();
        auto found = current.find(wanted);
        if (found == current.end()) {
            continue;
        }
        CallRecord& record = **found->second;
        done.index = record.index;
        done.filePath = FieldUtf8(record.filePath);
        if (record.marked == 1) {
            done.outcome = DeleteOutcome::kSkippedMarked;
            ++result.failed;
            ++result.skippedMarked;
            continue;
        }
        // Held across the record's writes and the recording's removal.
        if (!locks.Take(store, record)) {
            done.outcome = DeleteOutcome::kBusy;
            ++result.failed;
            continue;
        }
        // The record first: killed between the two writes, the program leaves a deleted record
        // beside its recording, which is still there to be found again; the other order would
        // leave a record whose recording is gone for good.
        if (!WriteDeleted(store, record, true)) {
            done.outcome = DeleteOutcome::kLogNotWritten;
            ++result.failed;
            continue;
        }
        done.logWritten = true;
        done.recording = RemoveRecordingFile(done.filePath, AllowedRoot(store, record), resolve);
        if (done.recording == RemoveResult::kFailed) {
            done.outcome = DeleteOutcome::kRecordingKept;
            ++result.failed;
            done.logWritten = !WriteDeleted(store, record, false);
            if (!done.logWritten) {
                continue;
            }
        } else {
            done.outcome = DeleteOutcome::kDeleted;
            ++result.deleted;
        }
        // Memory follows the call log.
        const auto position = found->second;
        current.erase(found);
        store.ForgetDeleted(position);
    }
    return result;
}

MarkResult SetMark(RecordStore& store, CallRecord& record, bool marked) {
    const CurrentRecords current = IndexCurrent(store);
    if (!current.contains(&record)) {
        return {};
    }
    WriteLocks locks;
    return ApplyMark(store, locks, record, marked);
}

std::vector<MarkResult> ToggleMarks(RecordStore& store, std::span<CallRecord* const> records) {
    const CurrentRecords current = IndexCurrent(store);
    WriteLocks locks;
    std::vector<MarkResult> results;
    results.reserve(records.size());
    for (CallRecord* record : records) {
        if (current.contains(record)) {
            results.push_back(ApplyMark(store, locks, *record, record->marked != 1));
        } else {
            results.emplace_back();
        }
    }
    return results;
}

}  // namespace orvix
