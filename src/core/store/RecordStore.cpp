/*
 * Keeps the three record lists, which side (card or backups) is shown, and the loader's busy flag.
 * The backup path and card-log fingerprint share one mutex, and the observer list has its own. The
 * constructor registers the store as each list's free listener, so a list about to free records
 * calls back here, and the store passes the news on to a copy of the observer list. Stored record
 * paths become native ones in this order: a bound card folder first, then the volume table, and
 * for shown backups the backup store before either.
 */
#include "core/store/RecordStore.h"

#include <algorithm>
#include <cctype>

#include "core/platform/SafePath.h"
#include "core/platform/TextCodec.h"
#include "core/store/CardWriteBack.h"
#include "core/store/RecordingLocation.h"

namespace orvix {

// Registering all three lists means any free in any of them reaches the observers before the
// memory goes.
RecordStore::RecordStore(const VolumeTable& volumes) : volumes_(volumes) {
    cardRecords.SetFreeListener(this);
    backupRecords.SetFreeListener(this);
    importedRecords.SetFreeListener(this);
}

RecordStore::~RecordStore() {
    // At exit the views are gone; free without telling anyone.
    cardRecords.SetFreeListener(nullptr);
    backupRecords.SetFreeListener(nullptr);
    importedRecords.SetFreeListener(nullptr);
}

RecordList& RecordStore::CurrentRecordList() {
    return showingBackup_ ? backupRecords : cardRecords;
}

void RecordStore::ShowCard(int devType) {
    showingBackup_ = false;
    devType_ = devType;
}

bool RecordStore::ShowBackups(int devType) {
    // False lets the caller skip a reload when the backups of this device type are already on
    // show.
    if (showingBackup_ && devType_ == devType) {
        return false;
    }
    showingBackup_ = true;
    devType_ = devType;
    return true;
}

void RecordStore::UseCard(char drive, int devType) {
    cardDrive_ = drive;
    devType_ = devType;
}

void RecordStore::ForgetCard() {
    cardDrive_ = 0;
}

bool RecordStore::MarkLoaderBusy() {
    // exchange sets the flag and returns its old value in one step, so of two callers racing here
    // only one sees false and gets true.
    return !loaderBusy_.exchange(true);
}

void RecordStore::MarkLoaderIdle() {
    loaderBusy_ = false;
}

void RecordStore::ForgetDeleted(RecordList::iterator position) {
    RecordList& list = CurrentRecordList();
    CallRecord& record = **position;
    // As the file now says.
    record.valid = 0;
    // Both fields are zeroed before the observers run, as RecordDeleted promises them.
    record.rawRecord[0] = 0;
    for (auto* observer : Observers()) {
        observer->RecordDeleted(list.Id(), &record);
    }
    // Only a backup record is removed from its list at once; a card record stays in cardRecords,
    // flagged, until the card is read again. `position` must belong to the current list.
    if (list.Id() == RecordListId::kBackup) {
        list.Erase(position);
    }
}

void RecordStore::ClearImportedRecords() {
    importedRecords.Clear();
}

std::string RecordStore::BackupPath() const {
    const std::lock_guard lock(pathsMutex_);
    return backupPath_;
}

void RecordStore::SetBackupPath(std::string path) {
    const std::lock_guard lock(pathsMutex_);
    backupPath_ = std::move(path);
}

std::optional<FileFingerprint> RecordStore::CardLogAsRead() const {
    const std::lock_guard lock(pathsMutex_);
    return cardLogAsRead_;
}

void RecordStore::SetCardLogAsRead(std::optional<FileFingerprint> fingerprint) {
    const std::lock_guard lock(pathsMutex_);
    cardLogAsRead_ = fingerprint;
}

void RecordStore::BindCardFolder(char drive, std::filesystem::path root) {
    // The letter is upper-cased here, in CardRoot and in NativePathOf, so 'e' and 'E' name the
    // same bound drive.
    boundDrive_ = static_cast<char>(std::toupper(static_cast<unsigned char>(drive)));
    boundCardRoot_ = std::move(root);
}

std::optional<std::filesystem::path> RecordStore::CardRoot(char drive) const {
    drive = static_cast<char>(std::toupper(static_cast<unsigned char>(drive)));
    // A bound folder wins over the volume table; without one, only a removable volume counts as a
    // card.
    if (boundDrive_ != 0 && drive == boundDrive_) {
        return boundCardRoot_;
    }
    if (auto volume = volumes_.ByLetter(drive); volume && volume->removable) {
        return std::filesystem::path(volume->mountPoint);
    }
    return std::nullopt;
}

std::optional<std::string> RecordStore::NativePathOf(std::string_view stored) const {
    if (boundDrive_ != 0 && HasDriveLetter(stored) &&
        std::toupper(static_cast<unsigned char>(stored[0])) == boundDrive_) {
        // substr(2) drops the drive letter and the character after it, and the rest resolves below
        // the bound root.
        return ResolveBelow(boundCardRoot_, stored.substr(2));
    }
    return NativePath(stored, volumes_);
}

std::optional<std::string> RecordStore::RecordingPathOf(std::string_view stored) const {
    if (showingBackup_) {
        // A link or a look-alike outside the store stays where it is: only its path is returned,
        // and the caller's root check refuses it.
        if (auto located = LocateBackupRecording(stored, BackupPath(), volumes_)) {
            return located;
        }
    }
    return NativePathOf(stored);
}

void RecordStore::AddObserver(RecordStoreObserver* observer) {
    std::lock_guard lock(observersMutex_);
    observers_.push_back(observer);
}

void RecordStore::RemoveObserver(RecordStoreObserver* observer) {
    std::lock_guard lock(observersMutex_);
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

std::vector<RecordStoreObserver*> RecordStore::Observers() const {
    std::lock_guard lock(observersMutex_);
    // Returns a copy, so callbacks can add or remove observers while the list is walked and the
    // mutex is not held.
    return observers_;
}

void RecordStore::RecordAboutToBeFreed(const RecordList& list, const CallRecord* record) {
    for (auto* observer : Observers()) {
        observer->RecordAboutToBeFreed(list.Id(), record);
    }
}

void RecordStore::ListAboutToBeCleared(const RecordList& list) {
    for (auto* observer : Observers()) {
        observer->ListAboutToBeCleared(list.Id());
    }
}

}  // namespace orvix
