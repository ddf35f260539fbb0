#pragma once
// Loads the card's call log or the PC backups into the store and distributes the shown list to
// the category panes, on worker threads. The card watch (UI thread) calls DetectCard() and
// LoadBackups(); StartLoader() starts the loader thread unless a load is running (`loaderBusy`).
// Lists of more than 1000 records are distributed on a thread of their own. Everything the front
// end must show arrives through LoaderEvents; see there for the thread of each callback.
//
// Files read: the card's CallLog.dat (128- or 256-byte records) and the backup call logs
// "<BackupPath><folder>\CallLog\YYYYMMCallLogBK.dat" (1076-byte records), in large reads.
#include <chrono>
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

inline constexpr size_t kDistributionThreadThreshold = 1000;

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
    // Sets `stopRequested` and waits for every worker. The front end must let a pending
    // RunAutomaticBackup() return first.
    ~RecordLoader();
    RecordLoader(const RecordLoader&) = delete;
    RecordLoader& operator=(const RecordLoader&) = delete;

    // UI thread: looks for a card (rescanning the volumes) and starts loading it.
    void DetectCard();
    // UI thread: collects the backup months and starts loading them; 0 when there is no backup
    // file of the current device type.
    int LoadBackups();
    // Starts the loader unless `loaderBusy` is set; 1 when started.
    int StartLoader();
    // Empties panes 1..9 and fills them from the current list; see LoaderEvents for the thread.
    void DistributeRecords();

    bool CardStillPresent();
    bool PhoneBookPresent(char drive) const;
    void QueueCallLogRebuild(char drive);

    // Waits until the loader, the distribution and the rebuild threads have ended.
    void WaitForWorkers();

    CallLogRebuilder& Rebuilder() { return rebuilder_; }

private:
    void RunLoader();
    bool LoadCardFile(const std::string& path, size_t recordSize, char drive, int devType);
    void LoadBackupFile(const std::string& path);
    void Distribute(bool onOwnThread);
    void FinishLoad();

    RecordStore& store_;
    LoaderEvents& events_;
    VolumeTable& volumes_;
    Options options_;
    CallLogRebuilder rebuilder_;
    std::mutex threadsMutex_;  // guards the thread objects and closing_
    bool closing_ = false;
    std::jthread loaderThread_;
    std::jthread distributionThread_;
};

}  // namespace orvix
