#include "core/store/RecordStore.h"

#include <algorithm>

#include "core/platform/TextCodec.h"
#include "core/store/CardWriteBack.h"

namespace orvix {

namespace {

char DriveOf(const CallRecord& record) {
    char16_t c = record.cardPath[0];
    return c < 0x80 ? static_cast<char>(c) : '\0';
}

}  // namespace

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
    return showingBackup ? backupRecords : cardRecords;
}

int RecordStore::DeleteRecordByPath(std::string_view path) {
    std::u16string wanted = Utf8ToUtf16(path);
    RecordList& list = CurrentRecordList();
    for (auto it = list.begin(); it != list.end(); ++it) {
        const CallRecord& r = **it;
        if (r.valid != 1 || r.rawRecord[0] != 1 || FieldText(r.filePath) != wanted) {
            continue;
        }
        if (showingBackup) {
            DeleteBackupRecord(r, BackupPath(), devType, volumes_);
        } else {
            DeleteCardRecord(DriveOf(r), r.index, devType, volumes_);
        }
        list.Erase(it);
        return 1;
    }
    return 0;
}

int RecordStore::MarkRecordByPath(std::string_view path, int value) {
    std::u16string wanted = Utf8ToUtf16(path);
    for (const auto& record : CurrentRecordList()) {
        const CallRecord& r = *record;
        if (FieldText(r.filePath) != wanted) {
            continue;
        }
        if (showingBackup) {
            MarkBackupRecord(r, value, BackupPath(), devType, volumes_);
        } else {
            MarkCardRecord(DriveOf(r), r.index, value, devType, volumes_);
        }
        return 1;
    }
    return 0;
}

void RecordStore::ClearImportedRecords() {
    importedRecords.Clear();
}

std::string RecordStore::BackupPath() const {
    return backupPath_;
}

void RecordStore::SetBackupPath(std::string path) {
    backupPath_ = std::move(path);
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
