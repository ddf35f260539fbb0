#pragma once
// Rebuilds the call log of a card whose CallLog.dat is too short to hold a record, from the
// recordings in the card's month folders (YYYYMM at the root for device type 0, under RECORD for
// device type 1). Cards wait in a queue (each drive at most once) served by one worker thread.
// Queue() may be called from any thread; the worker reports through LoaderEvents.
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/platform/VolumeTable.h"
#include "core/store/LoaderEvents.h"
#include "core/store/RecordStore.h"

namespace orvix {

class CallLogRebuilder {
public:
    CallLogRebuilder(RecordStore& store, LoaderEvents& events, const VolumeTable& volumes);
    // Stops at the next file once `stopRequested` is set; waits for the worker.
    ~CallLogRebuilder();
    CallLogRebuilder(const CallLogRebuilder&) = delete;
    CallLogRebuilder& operator=(const CallLogRebuilder&) = delete;

    // Queues `drive` unless it is queued already and starts the worker when none runs.
    void QueueCallLogRebuild(char drive);
    // Waits until the worker has ended (tests, command-line tool).
    void Wait();

    char RebuildDrive() const { return rebuildDrive_; }

    // Month folders of a card (six characters: a year 2000..2999 and a month 1..12), sorted.
    static std::vector<int> ScanMonthFolders(const std::filesystem::path& folder,
                                             const std::atomic<bool>& stop);
    // Rebuilds the call log of the card rooted at `cardRoot` in place, under the card lock (a card
    // another run is writing is left alone), adding no recording the log names already; returns
    // the records added and flushed.
    static int RebuildCard(const std::filesystem::path& cardRoot, int devType,
                           const std::atomic<bool>& stop);

private:
    void Run();

    RecordStore& store_;
    LoaderEvents& events_;
    const VolumeTable& volumes_;
    std::mutex mutex_;  // guards queue_, active_ and thread_
    std::deque<char> queue_;
    bool active_ = false;
    std::jthread thread_;
    std::atomic<char> rebuildDrive_{0};
};

}  // namespace orvix
