#include "cli/InlineLoad.h"

#include "core/platform/File.h"
#include "core/platform/VolumeTable.h"
#include "core/store/RecordingLocation.h"

namespace orvix::cli {

namespace fs = std::filesystem;

RecordLoader::Options InlineLoaderOptions() {
    RecordLoader::Options options;
    options.inlineLoader = true;
    options.rebuildShortLogs = false;
    return options;
}

bool LoadCardInline(RecordStore& store, const fs::path& callLog, char drive, int devType) {
    if (!IsRegularFile(callLog) || !File::OpenRead(callLog).IsOpen()) {
        return false;
    }
    store.cardLogPath = callLog.string();
    store.cardDrive = drive;
    store.devType = devType;
    store.readingCard = true;
    RecordLoader loader(store, nullptr, SystemVolumes(), InlineLoaderOptions());
    loader.StartLoader();
    return true;
}

std::optional<PathResolver> LoadRecordSource(RecordStore& store, const RecordSourceArgs& source,
                                             std::vector<std::string>* unreadable) {
    if (source.fromBackups) {
        store.SetBackupPath(source.backups.path);
        store.devType = source.type.value;
        RecordLoader loader(store, nullptr, SystemVolumes(), InlineLoaderOptions());
        loader.LoadBackups();
        store.showingBackup = true;
        if (unreadable != nullptr) {
            *unreadable = loader.LastLoadReport().unreadableFiles;
        }
        return BackupRecordResolver(source.backups.path);
    }
    const fs::path callLog = source.card.root / "CallLog.dat";
    if (!IsRegularFile(callLog)) {
        Fail(callLog.string() + ": no such file");
        return std::nullopt;
    }
    if (!LoadCardInline(store, callLog, source.card.drive, source.type.value)) {
        Fail(callLog.string() + ": cannot be read");
        return std::nullopt;
    }
    store.showingBackup = false;
    store.BindCardFolder(source.card.drive, source.card.root);
    return BindDriveToFolder(source.card.drive, source.card.root);
}

const RecordList& SourceRecords(const RecordStore& store, const RecordSourceArgs& source) {
    return source.fromBackups ? store.backupRecords : store.cardRecords;
}

}  // namespace orvix::cli
