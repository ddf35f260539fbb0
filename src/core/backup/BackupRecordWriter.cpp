#include "core/backup/BackupRecordWriter.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <system_error>

#include "core/backup/BackupRunListener.h"
#include "core/backup/CallIdentity.h"
#include "core/backup/MakeRecordingName.h"
#include "core/platform/CrashPoint.h"
#include "core/platform/SafeFileCopy.h"
#include "core/platform/TextCodec.h"
#include "core/store/CardWriteBack.h"

namespace orvix {

namespace {

namespace fs = std::filesystem;

// A name clash moves a copy on to "~2", "~3", ...; past this something is wrong with the store.
constexpr int kMaxCopyNumber = 1000;

bool FitsFilePath(const fs::path& path) {
    return Utf8ToUtf16(path.string()).size() <= kBackupFilePathLimit;
}

bool IsFolderNoFollow(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A store file opened without following a link; closed when it is not a regular file.
File OpenStoreFile(const fs::path& path) {
    return OpenReadNoFollow(path.parent_path(), path);
}

std::string DriveRootOf(std::u16string_view stored) {
    if (stored.size() < 2 || stored[1] != u':') {
        return {};
    }
    return std::string{static_cast<char>(stored[0]), ':', '\\'};
}

}  // namespace

MonthLogIndex* BackupRecordWriter::IndexFor(const BackupName& name) {
    auto found = indexes_.find(name.month);
    if (found != indexes_.end()) {
        return &found->second;
    }
    MonthLogIndex index;
    if (!index.Load(target_.layout.LogPath(name))) {
        return nullptr;
    }
    return &indexes_.emplace(name.month, std::move(index)).first->second;
}

std::optional<BackupOutcome> BackupRecordWriter::OpenCardFile(const CallRecord& record,
                                                              CardFile& card) {
    const std::u16string_view whole = WholeCardPath(record);
    auto path = target_.cardFiles(Utf16ToUtf8(whole));
    const std::string drive = DriveRootOf(whole);
    auto root = cardRoots_.find(drive);
    if (root == cardRoots_.end()) {
        root = cardRoots_.emplace(drive, target_.cardFiles(drive)).first;
    }
    if (!path || !root->second) {
        return BackupOutcome::kCardPathUnreachable;
    }
    card.path = *path;
    card.root = *root->second;
    card.file = OpenReadNoFollow(card.root, card.path);
    if (!card.file.IsOpen()) {
        if (errno == ENOENT) {
            return std::nullopt;  // no recording: a placeholder stands for it
        }
        return BackupOutcome::kSourceUnreadable;  // a link, a FIFO, a device, unreadable
    }
    card.identity = IdentityOf(card.file);
    return std::nullopt;
}

bool BackupRecordWriter::DayFolderReady(const BackupName& name) {
    if (readyDays_.count(name.day) != 0) {
        return true;
    }
    const fs::path month = target_.layout.MonthFolder(name);
    const fs::path day = target_.layout.DayFolder(name);
    std::error_code ignored;
    if (!IsFolderNoFollow(month)) {
        fs::create_directory(month, ignored);
    }
    if (IsFolderNoFollow(month) && !IsFolderNoFollow(day)) {
        fs::create_directory(day, ignored);
    }
    // A link in their place would take the copies out of the store.
    const bool ready = IsFolderNoFollow(month) && IsFolderNoFollow(day);
    if (ready) {
        readyDays_.insert(name.day);
    }
    return ready;
}

// The call's record is in the log already: is its file the card's recording?
BackupOutcome BackupRecordWriter::CheckLoggedCopy(const fs::path& copy, const CardFile& card) {
    File stored = OpenStoreFile(copy);
    if (stored.IsOpen() && IdentityOf(stored) == card.identity) {
        return BackupOutcome::kSameFile;
    }
    const ContentMatch match =
        stored.IsOpen() ? CompareContent(stored, card.file) : ContentMatch::kPrefix;
    if (match == ContentMatch::kSame) {
        return BackupOutcome::kAlreadyInStore;
    }
    if (match == ContentMatch::kPrefix && !copy.string().ends_with(kPlaceholderSuffix)) {
        // Missing, empty or cut short: a crash before the copy reached the disk. The card
        // still has the whole recording.
        stored.Close();
        const CopyStatus status = CopyFileSafely(card.file, copy, {.replace = true});
        CrashPoint("backup: copy replaced");
        return status == CopyStatus::kCopied ? BackupOutcome::kAlreadyInStore
                                             : BackupOutcome::kCopyFailed;
    }
    return BackupOutcome::kDifferentCopyExists;
}

// The copy of a recording no record holds yet, under the first name that is free or already
// holds these very bytes.
std::optional<BackupOutcome> BackupRecordWriter::PlaceCopy(const BackupName& name,
                                                           const MonthLogIndex& index,
                                                           const CardFile& card, fs::path& placed) {
    for (int number = 1; number <= kMaxCopyNumber; ++number) {
        placed = target_.layout.CopyPath(name, number);
        if (!FitsFilePath(placed)) {
            return BackupOutcome::kPathTooLong;
        }
        if (index.Claims(placed.string())) {
            continue;
        }
        const CopyStatus status = CopyFileSafely(card.file, placed);
        if (status == CopyStatus::kCopied) {
            madeHere_ = true;
            CrashPoint("backup: copy made");
            return std::nullopt;
        }
        if (status == CopyStatus::kSourceUnreadable) {
            return BackupOutcome::kSourceUnreadable;
        }
        if (status != CopyStatus::kDestinationExists) {
            return BackupOutcome::kCopyFailed;
        }
        File existing = OpenStoreFile(placed);
        if (existing.IsOpen() && IdentityOf(existing) == card.identity) {
            return BackupOutcome::kSameFile;
        }
        const ContentMatch match =
            existing.IsOpen() ? CompareContent(existing, card.file) : ContentMatch::kDifferent;
        if (match == ContentMatch::kSame) {
            return std::nullopt;  // copied by a run that died before appending its record
        }
        if (match == ContentMatch::kPrefix) {
            existing.Close();
            if (CopyFileSafely(card.file, placed, {.replace = true}) != CopyStatus::kCopied) {
                return BackupOutcome::kCopyFailed;
            }
            CrashPoint("backup: copy replaced");
            return std::nullopt;
        }
    }
    return BackupOutcome::kCopyFailed;
}

// An empty placeholder for a call without recording, under the first name no record holds.
std::optional<BackupOutcome> BackupRecordWriter::PlacePlaceholder(const BackupName& name,
                                                                  const MonthLogIndex& index,
                                                                  fs::path& placed) {
    for (int number = 1; number <= kMaxCopyNumber; ++number) {
        placed = target_.layout.PlaceholderPath(name, number);
        if (!FitsFilePath(placed)) {
            return BackupOutcome::kPathTooLong;
        }
        if (index.Claims(placed.string())) {
            continue;  // another call's placeholder
        }
        File file = File::CreateExclusive(placed);
        if (file.IsOpen()) {
            madeHere_ = true;
            CrashPoint("backup: placeholder made");
            return std::nullopt;
        }
        if (errno != EEXIST) {
            return BackupOutcome::kCopyFailed;
        }
        File existing = OpenStoreFile(placed);
        if (existing.IsOpen() && existing.Size() == 0) {
            return std::nullopt;  // made by a run that died before appending its record
        }
    }
    return BackupOutcome::kCopyFailed;
}

void BackupRecordWriter::RemoveCardFile(const CardFile& card, BackupRecordResult& result) {
    if (!target_.move || !card.file.IsOpen()) {
        return;
    }
    result.cardFileKept = true;
    // What is deleted must be safe on the disk, not only in its cache.
    if (!FlushStore() || !card.identity) {
        return;
    }
    if (RemoveNoFollow(card.root, card.path, *card.identity)) {
        result.cardFileRemoved = true;
        result.cardFileKept = false;
        CrashPoint("backup: card file removed");
    }
}

std::optional<BackupOutcome> BackupRecordWriter::ReadyToPlace(const BackupName& name) {
    if (!FitsFilePath(target_.layout.CopyPath(name))) {
        return BackupOutcome::kPathTooLong;
    }
    if (!DayFolderReady(name)) {
        return BackupOutcome::kCopyFailed;
    }
    return std::nullopt;
}

bool BackupRecordWriter::Append(const CallRecord& record, const BackupName& name,
                                const fs::path& placed, MonthLogIndex& index,
                                BackupRecordResult& result) {
    result.destination = placed.string();
    CallRecord stored = record;
    SetFieldText(stored.filePath, Utf8ToUtf16(result.destination));
    auto position = logs_.Append(target_.layout.LogPath(name), stored);
    if (!position) {
        // Without its record a file made now would only stand in the store unnamed.
        if (madeHere_) {
            ::unlink(placed.c_str());
        }
        result.outcome = BackupOutcome::kLogNotWritable;
        return false;
    }
    CrashPoint("backup: record appended");
    stored.index = *position;
    index.Add(stored);
    result.index = *position;
    result.outcome = BackupOutcome::kAppended;
    if (target_.backupRecords != nullptr) {
        target_.backupRecords->Append(std::make_unique<CallRecord>(stored));
    }
    return true;
}

// The placeholder record of an earlier run, whose recording is on the card now, is flagged
// deleted before the copy's record is appended: a crash in between leaves the call to the next
// run (the copy, which no record names, is taken again), never in the store twice.
bool BackupRecordWriter::RetirePlaceholderRecord(const BackupName& name,
                                                 const CallRecord& placeholder) {
    if (!FlushStore() ||
        DeleteBackupRecordAt(target_.layout.LogPath(name), placeholder.index) != 1) {
        return false;
    }
    CrashPoint("backup: placeholder record flagged");
    return true;
}

// The empty placeholder file a retired record named, unless a record still names it.
void BackupRecordWriter::RemovePlaceholderFile(const CallRecord& placeholder,
                                               const MonthLogIndex& index) {
    const std::string path = FieldUtf8(placeholder.filePath);
    if (!path.ends_with(kPlaceholderSuffix) || index.Claims(path)) {
        return;
    }
    File file = OpenStoreFile(path);
    auto identity = file.IsOpen() && file.Size() == 0 ? IdentityOf(file) : std::nullopt;
    file.Close();
    if (identity && RemoveNoFollow(target_.layout.Root(), path, *identity)) {
        CrashPoint("backup: placeholder removed");
    }
}

void BackupRecordWriter::BackUpRecording(const CallRecord& record, const BackupName& name,
                                         const CardFile& card, MonthLogIndex& index,
                                         BackupRecordResult& result) {
    const std::string key = RecordingKeyOf(record).value_or(name.name);
    const std::vector<CallRecord> stored = index.RecordsOfRecording(key);
    auto copy = std::find_if(stored.begin(), stored.end(),
                             [](const CallRecord& r) { return !NamesPlaceholder(r); });
    if (copy != stored.end()) {
        result.destination = FieldUtf8(copy->filePath);
        result.outcome = CheckLoggedCopy(result.destination, card);
        if (result.outcome == BackupOutcome::kAlreadyInStore) {
            RemoveCardFile(card, result);
        }
        return;
    }
    if (auto failed = ReadyToPlace(name)) {
        result.outcome = *failed;
        return;
    }
    fs::path placed;
    madeHere_ = false;
    if (auto failed = PlaceCopy(name, index, card, placed)) {
        result.destination = placed.string();
        result.outcome = *failed;
        return;
    }
    if (!stored.empty() && !RetirePlaceholderRecord(name, stored.front())) {
        if (madeHere_) {
            ::unlink(placed.c_str());
        }
        result.destination = placed.string();
        result.outcome = BackupOutcome::kLogNotWritable;
        return;
    }
    if (!Append(record, name, placed, index, result)) {
        return;
    }
    if (!stored.empty()) {
        RemovePlaceholderFile(stored.front(), index);
    }
    RemoveCardFile(card, result);
}

void BackupRecordWriter::BackUpWithoutRecording(const CallRecord& record, const BackupName& name,
                                                bool namedOnCard, const CardFile& card,
                                                MonthLogIndex& index, BackupRecordResult& result) {
    const std::string key = RecordingKeyOf(record).value_or(name.name);
    const std::vector<CallRecord> stored = index.RecordsOfRecording(key);
    auto copy = std::find_if(stored.begin(), stored.end(),
                             [](const CallRecord& r) { return !NamesPlaceholder(r); });
    if (copy != stored.end()) {
        result.destination = FieldUtf8(copy->filePath);  // moved off the card by an earlier run
        result.outcome = BackupOutcome::kAlreadyInStore;
        return;
    }
    // A copy no record names yet: its record was lost to a crash, and the card's file went after
    // it.
    const fs::path unclaimed = target_.layout.CopyPath(name);
    if (!index.Claims(unclaimed.string())) {
        File existing = OpenStoreFile(unclaimed);
        if (existing.IsOpen() && existing.Size() > 0) {
            madeHere_ = false;
            Append(record, name, unclaimed, index, result);
            return;
        }
    }
    const std::string who = NoRecordingKeyOf(record);
    const size_t occurrence = ++seenWithoutRecording_[who];
    const std::vector<CallRecord> placeholders = index.PlaceholdersOf(who);
    if (occurrence <= placeholders.size()) {
        result.destination = FieldUtf8(placeholders[occurrence - 1].filePath);
        result.outcome = BackupOutcome::kAlreadyInStore;
        return;
    }
    // The card logged a recording under the name it gave, or the card itself has gone: a
    // placeholder would stand for a call that has its recording somewhere.
    std::error_code ec;
    const bool cardGone = !fs::is_regular_file(fs::symlink_status(card.root / "CallLog.dat", ec));
    if (cardGone || (namedOnCard && record.recordSeconds > 0)) {
        result.outcome = BackupOutcome::kRecordingGone;
        return;
    }
    if (auto failed = ReadyToPlace(name)) {
        result.outcome = *failed;
        return;
    }
    fs::path placed;
    madeHere_ = false;
    if (auto failed = PlacePlaceholder(name, index, placed)) {
        result.destination = placed.string();
        result.outcome = *failed;
        return;
    }
    Append(record, name, placed, index, result);
}

BackupRecordResult BackupRecordWriter::BackUp(CallRecord& record) {
    BackupRecordResult result;
    if (record.valid != 1) {
        result.cardPath = Utf16ToUtf8(WholeCardPath(record));
        result.outcome = BackupOutcome::kDeletedRecord;
        return result;
    }
    BackupName name = BackupNameOf(record);
    const bool namedOnCard = name.status != BackupNameStatus::kNoDash;
    if (!namedOnCard) {
        MakeRecordingName(record);
        name = BackupNameOf(record);
    }
    result.cardPath = Utf16ToUtf8(WholeCardPath(record));
    if (name.status != BackupNameStatus::kOk) {
        result.outcome = name.status == BackupNameStatus::kNoDash ? BackupOutcome::kNoRecordingName
                                                                  : BackupOutcome::kUnsafeName;
        return result;
    }
    result.destination = target_.layout.CopyPath(name).string();
    if (target_.listener != nullptr) {
        target_.listener->DestinationChosen(result.destination);
    }

    CardFile card;
    if (auto failed = OpenCardFile(record, card)) {
        result.outcome = *failed;
        return result;
    }
    MonthLogIndex* index = IndexFor(name);
    if (index == nullptr) {
        result.outcome = BackupOutcome::kLogNotWritable;
        return result;
    }
    if (card.file.IsOpen()) {
        BackUpRecording(record, name, card, *index, result);
    } else {
        BackUpWithoutRecording(record, name, namedOnCard, card, *index, result);
    }
    return result;
}

bool BackupRecordWriter::FlushStore() {
    return SyncFileSystemOf(target_.layout.Root());
}

}  // namespace orvix
