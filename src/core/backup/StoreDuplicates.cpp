/*
 * Finds and merges duplicate calls in a backup store. Both entry points lock the store through
 * LockedStore, list its month logs and read each log whole. FindStoreDuplicates only reports what
 * FindDuplicateCalls groups, while MergeStoreDuplicates runs one MonthMerge per month. A merge
 * flags a duplicate's record deleted only when its file holds nothing the kept copy lacks, then
 * flushes the file system. Only after that does it remove leftover files in the month's day
 * folders that equal a kept copy and that no valid record names; problems go to the summary's
 * lists without stopping the other months.
 */
#include "core/backup/StoreDuplicates.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <system_error>
#include <utility>

#include "core/backup/BackupStoreLayout.h"
#include "core/backup/CallIdentity.h"
#include "core/platform/CrashPoint.h"
#include "core/platform/File.h"
#include "core/platform/FolderLock.h"
#include "core/platform/NoFollow.h"
#include "core/platform/SafeFileCopy.h"
#include "core/store/BackupLocation.h"
#include "core/store/CardWriteBack.h"
#include "core/store/RecordingLocation.h"

namespace orvix {

namespace {

namespace fs = std::filesystem;

using Identities = std::set<std::pair<dev_t, ino_t>>;

// The store's lock, waiting for it. The store must exist: a check never makes one.
struct LockedStore {
    std::optional<BackupStoreLayout> layout;
    FolderLock lock;

    bool Open(std::string_view backupPath, int devType, const std::function<void()>& waiting) {
        layout = BackupStoreLayout::For(backupPath, devType);
        std::error_code ec;
        // symlink_status does not follow links, so a store root that is a symbolic link is refused
        // before locking is tried.
        return layout && fs::is_directory(fs::symlink_status(layout->Root(), ec)) &&
               lock.Lock(layout->Root(), waiting) == FolderLock::Status::kLocked;
    }
};

// Exactly six ASCII digits, as in "201108".
bool IsMonth(std::string_view text) {
    return text.size() == 6 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The month logs of the store (regular files only), by month.
std::map<std::string, fs::path> MonthLogs(const BackupStoreLayout& layout) {
    std::map<std::string, fs::path> logs;
    std::error_code ec;
    // A log folder that cannot be opened sets ec and yields no logs instead of throwing.
    for (const auto& entry : fs::directory_iterator(layout.LogFolder(), ec)) {
        const std::string name = entry.path().filename().string();
        // IsMonth is tested first, and it passing means the name has at least six characters
        // before substr(6) is taken.
        const std::string month = name.substr(0, 6);
        std::error_code typeError;
        if (IsMonth(month) && name.substr(6) == kBackupLogSuffix &&
            fs::is_regular_file(fs::symlink_status(entry.path(), typeError))) {
            logs.emplace(month, entry.path());
        }
    }
    return logs;
}

bool ReadLog(const BackupStoreLayout& layout, const fs::path& log,
             std::vector<CallRecord>& records) {
    File file = OpenReadNoFollow(layout.Root(), log);
    const int64_t size = file.IsOpen() ? file.Size() : -1;
    if (size < 0) {
        return false;
    }
    // Only whole records are kept: for a size of three records plus 10 bytes, three records are
    // read. Each record's index becomes its position, which the duplicate lists and
    // DeleteBackupRecordAt use.
    records.assign(static_cast<size_t>(size) / kCallRecordSize, CallRecord{});
    const auto bytes = static_cast<int64_t>(records.size() * kCallRecordSize);
    // An empty log skips the read and succeeds with no records.
    if (bytes > 0 && file.ReadAt(0, records.data(), static_cast<size_t>(bytes)) != bytes) {
        return false;
    }
    for (size_t i = 0; i < records.size(); ++i) {
        records[i].index = static_cast<int32_t>(i);
    }
    return true;
}

// The file a store record names, where it is now (the store may have moved since).
std::optional<std::string> FileOf(const CallRecord& record, std::string_view backupPath) {
    return LocateBackupRecording(FieldUtf8(record.filePath), backupPath);
}

// lstat identifies a link itself rather than its target, so two paths share a key only when they
// reach the same file entry.
std::optional<std::pair<dev_t, ino_t>> IdentityKey(const fs::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        return std::nullopt;
    }
    return std::pair{st.st_dev, st.st_ino};
}

// "NAME~2.wav.tmp" -> "NAME.wav": the recording a store file was named after.
std::string RecordingNameOfFile(std::string name) {
    if (name.ends_with(kPlaceholderSuffix)) {
        name.resize(name.size() - std::string_view(kPlaceholderSuffix).size());
    }
    const size_t dot = name.rfind('.');
    const size_t stemEnd = dot == std::string::npos ? name.size() : dot;
    const size_t tilde = name.rfind('~', stemEnd);
    // No tilde, or nothing between the tilde and the dot as in "A~.wav", keeps the name unchanged;
    // so does a suffix that is not all digits, as in "A~b.wav".
    if (tilde == std::string::npos || tilde + 1 == stemEnd) {
        return name;
    }
    for (size_t i = tilde + 1; i < stemEnd; ++i) {
        if (name[i] < '0' || name[i] > '9') {
            return name;
        }
    }
    return name.substr(0, tilde) + name.substr(stemEnd);
}

// Merges one month: reads its log, flags removable duplicates, flushes, then removes leftover
// files, reporting into the shared summary. `flagged_` records whether any record was flagged,
// which decides whether a flush is needed.
class MonthMerge {
public:
    MonthMerge(const BackupStoreLayout& layout, std::string_view backupPath, std::string month,
               fs::path log, MergeSummary& summary)
        : layout_(layout),
          backupPath_(backupPath),
          month_(std::move(month)),
          log_(std::move(log)),
          summary_(summary) {}

    void Run() {
        std::vector<CallRecord> records;
        if (!ReadLog(layout_, log_, records)) {
            summary_.failures.push_back(log_.string() + ": cannot be read");
            return;
        }
        for (const DuplicateCall& call : FindDuplicateCalls(records)) {
            FlagDuplicates(records, call);
        }
        // With nothing flagged no flush is needed, and RemoveLeftovers still runs to clean up
        // files left by an earlier merge.
        if (flagged_ && !SyncFileSystemOf(layout_.Root())) {
            summary_.failures.push_back(log_.string() + ": cannot be flushed to the disk");
            return;  // the files wait until the records are safe
        }
        RemoveLeftovers();
    }

private:
    // Flags the duplicates whose files hold nothing the kept copy does not.
    void FlagDuplicates(const std::vector<CallRecord>& records, const DuplicateCall& call) {
        const auto keptPath = FileOf(records[static_cast<size_t>(call.kept)], backupPath_);
        if (!keptPath) {
            summary_.failures.push_back(
                FieldUtf8(records[static_cast<size_t>(call.kept)].filePath) +
                ": the copy to keep is missing; its duplicates stay");
            return;
        }
        // The kept file is opened once and reused for every comparison within this call.
        File kept = OpenReadNoFollow(layout_.Root(), *keptPath);
        for (int32_t at : call.duplicates) {
            const CallRecord& record = records[static_cast<size_t>(at)];
            if (!HoldsNothingMore(record, *keptPath, kept)) {
                summary_.differing.push_back(FieldUtf8(record.filePath));
                continue;
            }
            // Any result other than 1 from DeleteBackupRecordAt counts as a failure, and the loop
            // goes on with the next duplicate.
            if (DeleteBackupRecordAt(log_, at) != 1) {
                summary_.failures.push_back(log_.string() + ": record " + std::to_string(at) +
                                            " cannot be flagged deleted");
                continue;
            }
            ++summary_.recordsFlagged;
            flagged_ = true;
            CrashPoint("merge: record flagged");
        }
    }

    bool HoldsNothingMore(const CallRecord& record, const std::string& keptPath,
                          const File& kept) const {
        const auto path = FileOf(record, backupPath_);
        // Comparing identities also catches a duplicate that reaches the kept file under another
        // path.
        if (!path || IdentityKey(*path) == IdentityKey(keptPath)) {
            return true;  // names no file, or the kept one
        }
        File file = OpenReadNoFollow(layout_.Root(), *path);
        // A placeholder holds nothing more only when it opens and is empty; any bytes in it keep
        // its record.
        if (NamesPlaceholder(record)) {
            return file.IsOpen() && file.Size() == 0;
        }
        // Any result but kSame keeps the duplicate, and its file is listed in `differing`.
        return CompareContent(file, kept) == ContentMatch::kSame;
    }

    // Files of this month's day folders that no valid record names, named after a recording
    // whose kept copy they equal (or empty placeholders of it): a merged duplicate's, now or by a
    // merge that ended before removing them.
    void RemoveLeftovers() {
        // The log is read again, so records flagged above are now invalid and their files no
        // longer count as claimed.
        std::vector<CallRecord> records;
        if (!ReadLog(layout_, log_, records)) {
            return;
        }
        Identities claimed;
        std::map<std::string, std::string> keptByName;
        for (const CallRecord& record : records) {
            if (record.valid != 1) {
                continue;
            }
            const auto path = FileOf(record, backupPath_);
            if (!path) {
                continue;
            }
            if (auto identity = IdentityKey(*path)) {
                claimed.insert(*identity);
            }
            const auto key = RecordingKeyOf(record);
            // Placeholders are claimed but never chosen as the kept copy; emplace keeps the first
            // valid record for each recording key.
            if (key && !NamesPlaceholder(record)) {
                keptByName.emplace(*key, *path);
            }
        }
        std::error_code ec;
        const fs::path monthFolder = layout_.Root() / month_;
        // With no kept copy nothing could match, so the day folders are not listed at all.
        if (keptByName.empty() || !fs::is_directory(fs::symlink_status(monthFolder, ec))) {
            return;
        }
        for (const auto& day : fs::directory_iterator(monthFolder, ec)) {
            std::error_code dayError;
            // Only real folders are walked; symlink_status keeps links to folders out.
            if (!fs::is_directory(fs::symlink_status(day.path(), dayError))) {
                continue;
            }
            for (const auto& entry : fs::directory_iterator(day.path(), dayError)) {
                // A file is considered only when its derived recording name equals some kept
                // record's recording key.
                auto kept = keptByName.find(RecordingNameOfFile(entry.path().filename().string()));
                if (kept != keptByName.end()) {
                    RemoveIfLeftover(entry.path(), kept->second, claimed);
                }
            }
        }
    }

    void RemoveIfLeftover(const fs::path& path, const std::string& keptPath,
                          const Identities& claimed) {
        const auto key = IdentityKey(path);
        // A file that cannot be stat'ed, or whose device and inode a valid record claims, is kept.
        if (!key || claimed.count(*key) != 0) {
            return;
        }
        File file = OpenReadNoFollow(layout_.Root(), path);
        // The identity taken from the open handle is passed to RemoveNoFollow along with the path.
        auto identity = IdentityOf(file);
        if (!identity) {
            return;
        }
        // An empty file ending in kPlaceholderSuffix is removed without comparison; any other file
        // needs content identical to the kept copy.
        const bool emptyPlaceholder =
            path.string().ends_with(kPlaceholderSuffix) && file.Size() == 0;
        File kept = OpenReadNoFollow(layout_.Root(), keptPath);
        if (!emptyPlaceholder && CompareContent(file, kept) != ContentMatch::kSame) {
            return;
        }
        file.Close();
        if (RemoveNoFollow(layout_.Root(), path, *identity)) {
            ++summary_.filesRemoved;
            CrashPoint("merge: file removed");
        }
    }

    const BackupStoreLayout& layout_;
    std::string_view backupPath_;
    std::string month_;
    fs::path log_;
    MergeSummary& summary_;
    bool flagged_ = false;
};

}  // namespace

DuplicateScan FindStoreDuplicates(std::string_view backupPath, int devType,
                                  const std::function<void()>& waiting) {
    DuplicateScan scan;
    LockedStore store;
    if (!store.Open(backupPath, devType, waiting)) {
        return scan;
    }
    scan.storeFound = true;
    // A log that cannot be read is listed and skipped, and the other months are still scanned.
    for (const auto& [month, log] : MonthLogs(*store.layout)) {
        std::vector<CallRecord> records;
        if (!ReadLog(*store.layout, log, records)) {
            scan.unreadableLogs.push_back(log.string());
            continue;
        }
        for (const DuplicateCall& call : FindDuplicateCalls(records)) {
            StoredDuplicate found;
            found.month = month;
            found.key = call.key;
            found.kept = call.kept;
            // Paths are given as the records store them, not relocated through FileOf.
            found.keptFile = FieldUtf8(records[static_cast<size_t>(call.kept)].filePath);
            found.duplicates = call.duplicates;
            for (int32_t at : call.duplicates) {
                found.files.push_back(FieldUtf8(records[static_cast<size_t>(at)].filePath));
            }
            scan.calls.push_back(std::move(found));
        }
    }
    return scan;
}

MergeSummary MergeStoreDuplicates(std::string_view backupPath, int devType,
                                  const std::function<void()>& waiting) {
    MergeSummary summary;
    LockedStore store;
    if (!store.Open(backupPath, devType, waiting)) {
        return summary;
    }
    summary.storeFound = true;
    for (const auto& [month, log] : MonthLogs(*store.layout)) {
        // Months run in map order, which for six-digit names is oldest first, and all of them
        // share one summary.
        MonthMerge(*store.layout, backupPath, month, log, summary).Run();
    }
    return summary;
}

}  // namespace orvix
