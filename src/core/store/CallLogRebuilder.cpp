/*
 * Runs call-log rebuilds on one background worker: QueueCallLogRebuild adds a drive letter under
 * mutex_ and starts a jthread running Run when none is active. Run takes drives one at a time,
 * resolves each to its card root and calls RebuildCard, which holds the card's folder lock and
 * appends a record for each recording file in the month folders. The worker reports each drive's
 * start and one end with the last drive; store_.rebuildRunning is raised on start and cleared at
 * that end.
 */
#include "core/store/CallLogRebuilder.h"

#include <algorithm>
#include <string_view>
#include <system_error>

#include "core/platform/FolderLock.h"
#include "core/platform/TextCodec.h"
#include "core/store/CardLogAppender.h"
#include "core/store/DrivePaths.h"
#include "core/store/RecordingFileName.h"
#include "core/store/RecordsFromFiles.h"

namespace orvix {

namespace {

struct Entry {
    std::string name;
    bool folder;
};

// Folder entries sorted by name, so the rebuilt log runs in time order whatever the file system's
// listing order.
std::vector<Entry> ListFolder(const std::filesystem::path& folder, const std::atomic<bool>& stop) {
    std::vector<Entry> entries;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    // Error-code overloads: an unreadable folder or a failed step ends the listing early instead
    // of throwing, and an entry whose type cannot be read counts as a file.
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (stop) {
            break;
        }
        std::error_code typeError;
        entries.push_back({it->path().filename().string(), it->is_directory(typeError)});
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return entries;
}

bool IsRecordingName(std::string_view name) {
    return name.find(".wav") != std::string_view::npos ||
           name.find(".xtr") != std::string_view::npos;
}

}  // namespace

CallLogRebuilder::CallLogRebuilder(RecordStore& store, LoaderEvents& events,
                                   const VolumeTable& volumes)
    : store_(store), events_(events), volumes_(volumes) {}

CallLogRebuilder::~CallLogRebuilder() {
    Wait();
}

void CallLogRebuilder::QueueCallLogRebuild(char drive) {
    std::lock_guard lock(mutex_);
    if (std::find(queue_.begin(), queue_.end(), drive) == queue_.end()) {
        queue_.push_back(drive);
    }
    if (!active_) {
        // A worker that has left its loop only reports its end; wait for it before the next.
        if (thread_.joinable()) {
            thread_.join();
        }
        active_ = true;
        store_.rebuildRunning = true;
        thread_ = std::jthread([this] { Run(); });
    }
}

void CallLogRebuilder::Wait() {
    std::jthread finished;
    {
        std::lock_guard lock(mutex_);
        // Taken out under the lock but joined outside it, since Run locks mutex_ too and would
        // block forever against a held lock.
        finished = std::move(thread_);
    }
    if (finished.joinable()) {
        finished.join();
    }
}

std::vector<int> CallLogRebuilder::ScanMonthFolders(const std::filesystem::path& folder,
                                                    const std::atomic<bool>& stop) {
    std::vector<int> months;
    for (const Entry& e : ListFolder(folder, stop)) {
        std::u16string name = Utf8ToUtf16(e.name);
        if (!e.folder || name.size() != 6) {
            continue;
        }
        // e.g. a folder "202403" gives year 2024, month 3 and the month value 202403; a name of
        // any other length is skipped.
        int year = ReadDecimal(std::u16string_view(name).substr(0, 4));
        int month = ReadDecimal(std::u16string_view(name).substr(4, 2));
        if (year >= 2000 && year <= 2999 && month >= 1 && month <= 12) {
            months.push_back(ReadDecimal(name));
        }
    }
    return months;
}

int CallLogRebuilder::RebuildCard(const std::filesystem::path& cardRoot, int devType,
                                  const std::atomic<bool>& stop) {
    // Another run writing the card (a repair, a backup's move) has the log in hand: skipped.
    FolderLock lock;
    if (lock.TryLock(cardRoot) != FolderLock::Status::kLocked) {
        return 0;
    }
    CardLogAppender log = CardLogAppender::Open(cardRoot, devType);
    // A card with no log file yet is still rebuilt; any other open failure gives up with no
    // records added.
    if (log.GetStatus() != CardLogAppender::Status::kOpen &&
        log.GetStatus() != CardLogAppender::Status::kMissing) {
        return 0;
    }
    std::filesystem::path base = devType == 1 ? cardRoot / "RECORD" : cardRoot;
    int added = 0;
    for (int month : ScanMonthFolders(base, stop)) {
        // Checked before each month and each file, so a stop or a failed write ends the scan
        // promptly; records already appended still go through Sync below.
        if (stop || log.WriteFailed()) {
            break;
        }
        for (const Entry& e : ListFolder(base / std::to_string(month), stop)) {
            if (stop || log.WriteFailed()) {
                break;
            }
            if (!e.folder && IsRecordingName(e.name)) {
                added += AppendRecordFromFileTo(log, cardRoot, e.name, devType);
            }
            // Yields after each entry so that a long scan does not keep the CPU from other
            // threads.
            std::this_thread::yield();
        }
        std::this_thread::yield();
    }
    // A failed flush reports zero added even when records were appended.
    return log.Sync() ? added : 0;
}

void CallLogRebuilder::Run() {
    char last = 0;
    while (!store_.stopRequested) {
        char drive = 0;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty()) {
                break;
            }
            drive = queue_.front();
            queue_.pop_front();
        }
        rebuildDrive_ = drive;
        last = drive;
        events_.RebuildStatusChanged(drive, true);
        // Drive 'E' becomes "E:\"; a drive with no native card path is skipped but was still
        // reported as started.
        if (auto root = NativeCardPath(std::string{drive, ':', '\\'}, volumes_)) {
            RebuildCard(*root, store_.DevType(), store_.stopRequested);
        }
    }
    {
        std::lock_guard lock(mutex_);
        // Cleared under the lock, so the next QueueCallLogRebuild starts a new worker.
        active_ = false;
    }
    store_.rebuildRunning = false;
    events_.RebuildStatusChanged(last, false);
}

}  // namespace orvix
