#pragma once
// Carries the record loader's reports to the windows: every callback that comes from a worker
// thread becomes a task in one ordered queue that the UI thread works off in slices of a few
// milliseconds, so a flood of reports never stalls the window. The panes get the records of a
// distribution, not texts: a row's cells are made when it is shown. Also the
// store's observer: before records are freed it takes their rows out of every pane. Lives on the
// UI thread.
#include <QElapsedTimer>
#include <QObject>
#include <array>
#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "core/store/LoaderEvents.h"
#include "core/store/RecordStore.h"
#include "gui/views/RecordFileInfo.h"

namespace orvix::gui {

class AppContext;

class StoreBridge : public QObject, public LoaderEvents, public RecordStoreObserver {
    Q_OBJECT
public:
    explicit StoreBridge(AppContext& context);
    ~StoreBridge() override;

    // Reports posted but not yet handled on the UI thread.
    int PendingReports() const { return pending_.load(); }

    // LoaderEvents
    bool HasMainWindow() const override;
    void CardDetected(char drive, int devType) override;
    void PhoneBookPageDisabled() override;
    void DeviceTypeDecided(int devType) override;
    int AutoBackupSetting() override;
    void ProgressShown(LoadSource source, int total) override;
    void ProgressChanged(int position, const std::string& text) override;
    void ProgressHidden() override;
    bool RunAutomaticBackup() override;
    void DiskStatusChanged() override;
    void PanesCleared() override;
    void RowsAdded(std::vector<PaneRow> rows) override;
    void ShowPane(int paneId) override;
    void LoadFinished() override;
    void RebuildStatusChanged(char drive, bool running) override;

    // RecordStoreObserver
    void RecordAboutToBeFreed(RecordListId list, const CallRecord* record) override;
    void ListAboutToBeCleared(RecordListId list) override;
    void RecordDeleted(RecordListId list, const CallRecord* record) override;

    // Empties the panes of categories 1..9 (their rows point into the shown list).
    void ClearRecordPanes();

private:
    // Takes the record's rows out of every pane and forgets its recording's facts.
    void DropRecordRows(const CallRecord* record);
    // Queues `task` last, or with `first` ahead of every waiting one.
    void Post(std::function<void()> task, bool first = false);
    // Hands the rows waiting in newRows_ to the panes (UI thread).
    void AppendNewRows(uint64_t generation, uint64_t epoch);
    // The waiting rows are void: the panes are about to be emptied.
    void DropNewRows();
    void Drain();

    AppContext& context_;
    std::atomic<int> pending_{0};
    std::mutex tasksMutex_;  // guards tasks_ and drainScheduled_
    std::deque<std::function<void()>> tasks_;
    bool drainScheduled_ = false;
    // Rows handed over before a list was cleared must not reach the panes.
    std::atomic<uint64_t> generation_{0};
    // Which list the rows of panes 1..9 point into.
    std::atomic<int> panesList_{static_cast<int>(RecordListId::kBackup)};
    std::mutex newRowsMutex_;  // guards newRows_, newRowsPosted_ and newRowsEpoch_
    std::array<std::vector<CallRecord*>, 10> newRows_;
    bool newRowsPosted_ = false;
    uint64_t newRowsEpoch_ = 0;
    // When the shown pane last took rows (UI thread).
    QElapsedTimer shownPaneFed_;
    // Set by a task that must run again after this many milliseconds, ahead of all others.
    int drainDelayMs_ = 0;
    // Recording facts of the rows handed over, looked up once the load has ended: the load has
    // the processor to itself meanwhile.
    std::mutex factJobsMutex_;
    std::vector<RecordFileJob> factJobs_;
    std::mutex progressMutex_;
    int progressPosition_ = 0;
    std::string progressText_;
    bool progressPosted_ = false;
};

}  // namespace orvix::gui
