#pragma once
// Loads the card's call log or the PC backups into the store and distributes the shown list to
// the category panes, on worker threads. The card watch (UI thread) calls DetectCard(),
// LoadBackups() and ShowCard(); StartLoader() starts the loader thread unless a load is running
// (the store's LoaderBusy()).
// Lists of more than 1000 records are distributed on a thread of their own. Everything the front
// end must show arrives through LoaderEvents; see there for the thread of each callback. No
// setting is read here: the backup path comes from the store; the `AutoBackup` switch and the
// keeping of the device type go through LoaderEvents.
//
// Files read: the card's CallLog.dat (128- or 256-byte records) and the backup call logs
// "<BackupPath><folder>\CallLog\YYYYMMCallLogBK.dat" (1076-byte records), in large reads. Only
// regular files are opened, and only those of a call log's size (CallLogLimits.h).
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/platform/VolumeTable.h"
#include "core/store/CallLogRebuilder.h"
#include "core/store/CardDetection.h"
#include "core/store/LoaderEvents.h"
#include "core/store/RecordStore.h"

namespace orvix {

class File;
class FingerprintHasher;

inline constexpr size_t kDistributionThreadThreshold = 1000;

// How the last load went, beyond the records it kept.
struct LoadReport {
    // Files that could not be read: not a regular file, not opened, no size, or a read failed
    // partway (the records before it are kept). Native paths; a backup month whose path has no
    // native form is named by its stored path. The load goes on with the next file.
    std::vector<std::string> unreadableFiles;
    // Those of them that hold more records than a call log may (CallLogLimits.h): never read.
    std::vector<std::string> tooLargeFiles;
    // Memory ran out: the file being read and those after it were not read (the records before
    // are kept). The load ends as a finished one otherwise would.
    bool outOfMemory = false;
    // A stop ended the load or its distribution before the end (nothing more is distributed and
    // the store stays marked busy).
    bool stopped = false;
};

class RecordLoader {
public:
    struct Options {
        // Run the loader on the calling thread (command-line tool, benchmark).
        bool inlineLoader = false;
        // Queue a card whose CallLog.dat holds no whole record for the rebuild.
        bool rebuildShortLogs = true;
        // Extra wait after the automatic backup's run has ended.
        std::chrono::milliseconds afterBackupWait{500};
        SpaceQuery space = VolumeTable::SpaceOf;
    };

    // `events` may be null: no main window (nothing is distributed, no automatic backup).
    RecordLoader(RecordStore& store, LoaderEvents* events, VolumeTable& volumes = SystemVolumes());
    RecordLoader(RecordStore& store, LoaderEvents* events, VolumeTable& volumes, Options options);
    // Stop().
    ~RecordLoader();
    RecordLoader(const RecordLoader&) = delete;
    RecordLoader& operator=(const RecordLoader&) = delete;

    // UI thread: looks for a card (rescanning the volumes) and starts loading it.
    void DetectCard();
    // Starts loading the card whose call log is `callLogPath` (native), in `drive`, as device
    // type `devType`, without looking for it; 1 when started, 0 while a load runs.
    int LoadCard(std::string callLogPath, char drive, int devType);
    // UI thread: collects the backup months and starts loading them; 0 when there is no backup
    // file of the current device type.
    int LoadBackups();
    // Starts the loader unless a load runs; 1 when started.
    int StartLoader();
    // UI thread, while no load runs: the panes are to show the card's records again, of device
    // type 1 when the card holds a phone book; false, changing nothing, when they show them
    // already. DistributeRecords() fills the panes.
    bool ShowCard();
    // Empties panes 1..9 and fills them from the current list, marking the store busy until it
    // is done; see LoaderEvents for the thread.
    void DistributeRecords();

    bool CardStillPresent();
    // The card went away while its records load: the load ends at its next check without
    // showing what it had read (the panes are cleared, LoadFinished follows). No effect on a
    // load of the backups. Any thread.
    void CancelCardLoad();
    bool PhoneBookPresent(char drive) const;
    void QueueCallLogRebuild(char drive);

    // Waits until the loader, the distribution and the rebuild threads have ended.
    void WaitForWorkers();
    // Stops for good, for closing: sets `stopRequested`; a running load or distribution ends at
    // its next check, unfinished (no LoadFinished), the rebuild at its next file; nothing starts
    // afterwards. Returns when every worker has ended. Not from a worker's callback; the front
    // end must let a pending RunAutomaticBackup() return (it sees `stopRequested`). Idempotent.
    void Stop();

    // The report of the load that ran last (complete once that load has ended: on return of the
    // inline loader, else after LoadFinished or WaitForWorkers()). Any thread.
    LoadReport LastLoadReport() const;

    CallLogRebuilder& Rebuilder() { return rebuilder_; }

private:
    enum class FileRead { kRead, kUnreadable, kTooLarge, kOutOfMemory, kStopped };
    // Parses record `i` from `raw` into `spare`, the list's spare record, and appends it: the
    // record kept, or null (then `spare` is zeroed again, to be reused).
    using TakeRecord =
        std::function<const CallRecord*(const uint8_t* raw, int64_t i, CallRecord& spare)>;

    void RunLoader();
    // The card the next load reads.
    void ReadCardNext(std::string callLogPath, char drive, int devType);
    // Reads the card's call log or the backup months into their list; false when stopped.
    bool ReadSource(LoadReport& report);
    FileRead LoadCardFile(const std::string& path, size_t recordSize, char drive, int devType);
    FileRead LoadBackupFile(const std::string& path);
    // `load()`, with running out of memory as its result.
    static FileRead LoadFile(const std::function<FileRead()>& load);
    // Reads the `count` records of `file` with progress; the caller has checked its size.
    FileRead ReadRecords(const File& file, size_t recordSize, int64_t count, LoadSource source,
                         RecordList& list, const TakeRecord& take,
                         FingerprintHasher* hasher = nullptr);
    bool Stopping() const;
    void Distribute(bool onOwnThread);
    void FinishLoad();
    void PublishReport(LoadReport report);
    void ReportStopped();
    void EndCancelledLoad();

    RecordStore& store_;
    LoaderEvents& events_;
    VolumeTable& volumes_;
    Options options_;
    CallLogRebuilder rebuilder_;
    std::mutex threadsMutex_;  // guards the thread objects; closing_ is set under it
    std::atomic<bool> closing_{false};
    std::atomic<bool> cardLoadCancelled_{false};  // reset as each load starts
    std::jthread loaderThread_;
    std::jthread distributionThread_;
    mutable std::mutex reportMutex_;
    LoadReport lastReport_;
};

}  // namespace orvix
