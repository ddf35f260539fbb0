/*
 * Loads a card's or a backup folder's records into a RecordStore on the calling thread, using a
 * RecordLoader set up by InlineLoaderOptions. Each load's LoadReport becomes a reason string, a
 * line on stderr, or entries in an UnreadableLog list. An out-of-memory report is rethrown as
 * std::bad_alloc so CommandLine::Run can end the command with status 3. LoadRecordSource checks
 * the card's CallLog.dat before loading it; afterwards it sets the store to show the list it read
 * and returns a PathResolver for the records' stored paths.
 */
#include "cli/InlineLoad.h"

#include <algorithm>
#include <iostream>
#include <new>

#include "core/platform/File.h"
#include "core/platform/VolumeTable.h"
#include "core/store/CallLogLimits.h"
#include "core/store/RecordingLocation.h"

namespace orvix::cli {

namespace fs = std::filesystem;

RecordLoader::Options InlineLoaderOptions() {
    RecordLoader::Options options;
    options.inlineLoader = true;
    // Short call logs are left as they are, because repairing them would write to the card.
    options.rebuildShortLogs = false;
    return options;
}

namespace {

std::string WhyNotRead(const LoadReport& report, const std::string& file) {
    // The assertion fails the build if the limit changes, so the number in the message below
    // cannot drift from kMaxCallLogRecords.
    static_assert(kMaxCallLogRecords == 1048576);
    const auto& large = report.tooLargeFiles;
    // A file listed in `tooLargeFiles` gets the specific reason; every other file gets "cannot be
    // read".
    return std::find(large.begin(), large.end(), file) != large.end()
               ? "holds more than 1048576 records, more than any call log; it is not read"
               : "cannot be read";
}

// The report of a load that ran inline; running out of memory is the command runner's to report.
LoadReport FinishedLoad(const RecordLoader& loader) {
    LoadReport report = loader.LastLoadReport();
    // The loader only records running out of memory, and throwing here passes that on to the
    // command runner.
    if (report.outOfMemory) {
        throw std::bad_alloc();
    }
    return report;
}

}  // namespace

bool LoadCardInline(RecordStore& store, const fs::path& callLog, char drive, int devType,
                    std::string* why) {
    // A path that is not a regular file, or that cannot be opened, is answered without starting
    // the loader.
    if (!IsRegularFile(callLog) || !File::OpenRead(callLog).IsOpen()) {
        if (why != nullptr) {
            *why = "cannot be read";
        }
        return false;
    }
    RecordLoader loader(store, nullptr, SystemVolumes(), InlineLoaderOptions());
    loader.LoadCard(callLog.string(), drive, devType);
    const LoadReport report = FinishedLoad(loader);
    if (report.unreadableFiles.empty()) {
        return true;
    }
    // Only the first unreadable file is reported.
    const std::string& file = report.unreadableFiles.front();
    if (why != nullptr) {
        *why = WhyNotRead(report, file);
    } else if (!report.tooLargeFiles.empty()) {
        std::cerr << "orvix-cli: " << file << ": " << WhyNotRead(report, file) << '\n';
    }
    return false;
}

std::optional<PathResolver> LoadRecordSource(RecordStore& store, const RecordSourceArgs& source,
                                             std::vector<UnreadableLog>* unreadable) {
    if (source.fromBackups) {
        // The backup path and the shown list are set before loading, because the loader reads
        // backups from what the store names.
        store.SetBackupPath(source.backups.path);
        store.ShowBackups(source.type.value);
        RecordLoader loader(store, nullptr, SystemVolumes(), InlineLoaderOptions());
        loader.LoadBackups();
        const LoadReport report = FinishedLoad(loader);
        // Unreadable month files do not fail the load; a resolver is returned either way.
        if (unreadable != nullptr) {
            for (const std::string& file : report.unreadableFiles) {
                unreadable->push_back({file, WhyNotRead(report, file)});
            }
        }
        return BackupRecordResolver(source.backups.path);
    }
    const fs::path callLog = source.card.root / "CallLog.dat";
    std::error_code ec;
    // The three card checks each print one reason through Fail. Fail's status is not used, and
    // nullopt tells the caller to return 1.
    if (!fs::exists(callLog, ec)) {
        Fail(callLog.string() + ": no such file");
        return std::nullopt;
    }
    if (!IsRegularFile(callLog)) {
        Fail(callLog.string() + ": is not a regular file");
        return std::nullopt;
    }
    std::string why;
    if (!LoadCardInline(store, callLog, source.card.drive, source.type.value, &why)) {
        Fail(callLog.string() + ": " + why);
        return std::nullopt;
    }
    // The card's list is shown and its folder bound only after a successful load.
    store.ShowCard(source.type.value);
    store.BindCardFolder(source.card.drive, source.card.root);
    return BindDriveToFolder(source.card.drive, source.card.root);
}

const RecordList& SourceRecords(const RecordStore& store, const RecordSourceArgs& source) {
    return source.fromBackups ? store.backupRecords : store.cardRecords;
}

}  // namespace orvix::cli
