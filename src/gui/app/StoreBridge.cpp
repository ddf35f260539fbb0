#include "gui/app/StoreBridge.h"

#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <array>
#include <utility>

#include "core/settings/Settings.h"
#include "gui/app/AppContext.h"
#include "gui/app/CMainFrame.h"
#include "gui/base/CLoadProgressDlg.h"
#include "gui/base/LangText.h"
#include "gui/views/COrvixView.h"
#include "gui/views/CRecordListPane.h"
#include "gui/views/RecordRowFormat.h"

namespace orvix::gui {

namespace {
// A turn of the UI thread's tasks; the task that uses it up may overrun it by one pane's insertion.
constexpr qint64 kSliceMilliseconds = 2;
// Rows one pane takes in one go.
constexpr size_t kMaxRowsPerInsertion = 4096;
// The shown pane, once its first rows are on screen: rows it takes at once, at most every
// kShownPaneIntervalMs.
constexpr size_t kMaxRowsPerShownInsertion = 8 * kMaxRowsPerInsertion;
constexpr qint64 kShownPaneIntervalMs = 40;
// Room made for a pane's rows before a load; beyond it the list grows as it fills.
constexpr int kMaxRowsReserved = 4 << 20;
}  // namespace

StoreBridge::StoreBridge(AppContext& context) : context_(context) {}

StoreBridge::~StoreBridge() = default;

void StoreBridge::Post(std::function<void()> task, bool first) {
    ++pending_;
    std::lock_guard lock(tasksMutex_);
    if (first) {
        tasks_.push_front(std::move(task));
    } else {
        tasks_.push_back(std::move(task));
    }
    if (!drainScheduled_) {
        drainScheduled_ = true;
        QMetaObject::invokeMethod(this, &StoreBridge::Drain, Qt::QueuedConnection);
    }
}

void StoreBridge::Drain() {
    QElapsedTimer slice;
    slice.start();
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard lock(tasksMutex_);
            if (tasks_.empty()) {
                drainScheduled_ = false;
                return;
            }
            if (slice.elapsed() >= kSliceMilliseconds) {
                // The rest waits for a turn of the event loop of its own: a timer lets input,
                // painting and other timers in first.
                QTimer::singleShot(1, Qt::PreciseTimer, this, &StoreBridge::Drain);
                return;
            }
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task();
        --pending_;
        if (drainDelayMs_ > 0) {
            // The task at the head waits for the shown pane: nothing behind it may overtake it.
            QTimer::singleShot(std::exchange(drainDelayMs_, 0), this, &StoreBridge::Drain);
            return;
        }
    }
}

bool StoreBridge::HasMainWindow() const {
    return context_.frame != nullptr;
}

void StoreBridge::CardDetected(char drive, int devType) {
    auto apply = [this, drive, devType] {
        if (context_.view != nullptr) {
            context_.view->SetDeviceName(SettingText(devType == 1 ? "Device2" : "Device"));
            context_.view->SetRemarkColumnWidth(devType == 1 ? 120 : 0);
        }
        if (context_.cardDetected) {
            context_.cardDetected(drive, devType);
        }
    };
    if (QThread::currentThread() == thread()) {
        apply();
    } else {
        Post(apply);
    }
}

void StoreBridge::PhoneBookPageDisabled() {
    auto apply = [this] {
        if (context_.phoneBookPageDisabled) {
            context_.phoneBookPageDisabled();
        }
    };
    if (QThread::currentThread() == thread()) {
        apply();
    } else {
        Post(apply);
    }
}

void StoreBridge::DeviceTypeDecided(int devType) {
    WriteSettingInt("DevType", devType);
}

int StoreBridge::AutoBackupSetting() {
    return GetSettingInt("AutoBackup");
}

bool StoreBridge::RunAutomaticBackup() {
    return context_.runAutomaticBackup ? context_.runAutomaticBackup() : false;
}

void StoreBridge::ProgressShown(LoadSource source, int total) {
    {
        std::lock_guard lock(progressMutex_);
        progressPosition_ = 0;
        progressText_.clear();
    }
    Post([this, source, total] {
        // A pane holds each record once at most. Moving 100 000 rows to a larger block in one go
        // would stall the window; room made now is only touched as the rows arrive.
        for (int category = 1; category <= 9; ++category) {
            if (CRecordListPane* pane = context_.categoryPanes[category]) {
                pane->ReserveRecords(std::min(total, kMaxRowsReserved));
            }
        }
        if (context_.progressDialog != nullptr) {
            context_.progressDialog->Start(Lang(ProgressCaptionTextId(source)), total);
        }
    });
}

void StoreBridge::ProgressChanged(int position, const std::string& text) {
    std::lock_guard lock(progressMutex_);
    progressPosition_ = position;
    progressText_ = text;
    if (progressPosted_) {
        return;  // the update on its way will show the latest figures
    }
    progressPosted_ = true;
    Post([this] {
        int position = 0;
        std::string text;
        {
            std::lock_guard lock(progressMutex_);
            position = progressPosition_;
            text = progressText_;
            progressPosted_ = false;
        }
        if (context_.progressDialog != nullptr) {
            context_.progressDialog->SetProgress(position, QString::fromStdString(text));
        }
    });
}

void StoreBridge::ProgressHidden() {
    Post([this] {
        if (context_.progressDialog != nullptr) {
            context_.progressDialog->Finish();
        }
    });
}

void StoreBridge::DiskStatusChanged() {
    Post([this] {
        if (context_.frame != nullptr) {
            context_.frame->ShowDiskStatus();
        }
    });
}

void StoreBridge::PanesCleared() {
    panesList_ = static_cast<int>(context_.store.ShowingBackup() ? RecordListId::kBackup
                                                                 : RecordListId::kCard);
    const uint64_t generation = generation_;
    DropNewRows();
    Post([this, generation] {
        if (generation == generation_) {
            ClearRecordPanes();
        }
    });
}

void StoreBridge::ClearRecordPanes() {
    for (int category = 1; category <= 9; ++category) {
        if (CRecordListPane* pane = context_.categoryPanes[category]) {
            pane->List()->DeleteAllRows();
        }
    }
    if (context_.view != nullptr) {
        context_.view->ReportCurrentPane();
    }
}

void StoreBridge::RowsAdded(std::vector<PaneRow> rows) {
    // The panes keep only the records; their cells are made when shown.
    const uint64_t generation = generation_;
    const int devType = context_.store.DevType();
    std::array<std::vector<CallRecord*>, 10> paneRows;
    std::vector<RecordFileJob> jobs;
    jobs.reserve(rows.size());
    for (const PaneRow& row : rows) {
        jobs.push_back({row.record, std::u16string(FieldText(row.record->filePath)),
                        WantsRecordingNote(*row.record, devType)});
        for (int category : row.categories) {
            if (category >= 1 && category <= 9) {
                paneRows[category].push_back(row.record);
            }
        }
    }
    {
        std::lock_guard lock(factJobsMutex_);
        factJobs_.insert(factJobs_.end(), std::make_move_iterator(jobs.begin()),
                         std::make_move_iterator(jobs.end()));
    }
    uint64_t epoch = 0;
    {
        // Rows wait here until the UI thread takes them: while it is busy, batches merge, so
        // each pane is told of new rows fewer times.
        std::lock_guard lock(newRowsMutex_);
        for (int category = 1; category <= 9; ++category) {
            newRows_[category].insert(newRows_[category].end(), paneRows[category].begin(),
                                      paneRows[category].end());
        }
        if (newRowsPosted_) {
            return;
        }
        newRowsPosted_ = true;
        epoch = newRowsEpoch_;
    }
    Post([this, generation, epoch] { AppendNewRows(generation, epoch); });
}

void StoreBridge::AppendNewRows(uint64_t generation, uint64_t epoch) {
    QElapsedTimer slice;
    slice.start();
    std::array<std::vector<CallRecord*>, 10> paneRows;
    {
        // newRowsPosted_ stays set meanwhile: rows that come in now are taken by this task or
        // by the one it queues, ahead of the reports that follow them.
        std::lock_guard lock(newRowsMutex_);
        if (epoch != newRowsEpoch_) {
            return;  // the panes were emptied since: their rows went with them
        }
        paneRows.swap(newRows_);
    }
    if (generation == generation_) {
        // Each pane's insertion costs time for every row it holds already, so panes are served
        // one after another until the slice is used up, and however far the distribution ran
        // ahead, one pane takes a bounded number of rows at a time.
        bool appended = false;
        int shownPaneWait = 0;
        for (int category = 1; category <= 9; ++category) {
            std::vector<CallRecord*>& rows = paneRows[category];
            CRecordListPane* pane = context_.categoryPanes[category];
            if (rows.empty() || pane == nullptr) {
                rows.clear();
                continue;
            }
            if (appended && slice.elapsed() >= kSliceMilliseconds) {
                break;
            }
            size_t limit = kMaxRowsPerInsertion;
            if (pane->isVisible() && pane->List()->GetItemCount() > 0) {
                // The shown list is painted again whole with every insertion: after its first
                // rows it takes them a few frames apart, more of them each time.
                if (shownPaneFed_.isValid() && shownPaneFed_.elapsed() < kShownPaneIntervalMs) {
                    shownPaneWait =
                        static_cast<int>(kShownPaneIntervalMs - shownPaneFed_.elapsed());
                    continue;
                }
                shownPaneFed_.start();
                limit = kMaxRowsPerShownInsertion;
            }
            if (rows.size() <= limit) {
                pane->AppendRecords(rows, false);
                rows.clear();
            } else {
                const auto cut = rows.begin() + static_cast<std::ptrdiff_t>(limit);
                pane->AppendRecords(std::vector<CallRecord*>(rows.begin(), cut), false);
                rows.erase(rows.begin(), cut);
            }
            appended = true;
        }
        if (appended && context_.view != nullptr) {
            context_.view->ReportCurrentPane();
        }
        if (!appended) {
            drainDelayMs_ = shownPaneWait;
        }
    }
    bool more = false;
    {
        std::lock_guard lock(newRowsMutex_);
        if (epoch != newRowsEpoch_) {
            return;
        }
        if (generation == generation_) {
            for (int category = 1; category <= 9; ++category) {
                std::vector<CallRecord*>& left = paneRows[category];
                if (!left.empty()) {
                    newRows_[category].insert(newRows_[category].begin(), left.begin(), left.end());
                }
                more = more || !newRows_[category].empty();
            }
        }
        newRowsPosted_ = more;
    }
    if (more) {
        Post([this, generation, epoch] { AppendNewRows(generation, epoch); }, true);
    }
}

void StoreBridge::DropNewRows() {
    std::lock_guard lock(newRowsMutex_);
    for (auto& rows : newRows_) {
        rows.clear();
    }
    newRowsPosted_ = false;
    ++newRowsEpoch_;
}

void StoreBridge::ShowPane(int paneId) {
    Post([this, paneId] {
        if (context_.view != nullptr) {
            context_.view->ShowPane(paneId);
        }
    });
}

void StoreBridge::LoadFinished() {
    std::vector<RecordFileJob> jobs;
    {
        std::lock_guard lock(factJobsMutex_);
        jobs.swap(factJobs_);
    }
    context_.fileInfo.Enqueue(std::move(jobs));
    Post([this] {
        if (context_.frame != nullptr) {
            context_.frame->OnLoadFinished();
        }
    });
}

void StoreBridge::RebuildStatusChanged(char drive, bool running) {
    Post([this, drive, running] {
        if (context_.frame != nullptr) {
            context_.frame->ShowRebuildStatus(drive, running);
        }
    });
}

void StoreBridge::DropRecordRows(const CallRecord* record) {
    for (int category = 1; category <= 10; ++category) {
        if (CRecordListPane* pane = context_.categoryPanes[category]) {
            pane->RemoveRecordRows(record);
        }
    }
    context_.fileInfo.Forget(record);
}

void StoreBridge::RecordAboutToBeFreed(RecordListId /*list*/, const CallRecord* record) {
    // Rows must not outlive their record: take them out of every pane first.
    DropRecordRows(record);
    if (context_.view != nullptr) {
        context_.view->RecordAboutToBeFreed(record);
    }
}

void StoreBridge::RecordDeleted(RecordListId /*list*/, const CallRecord* record) {
    // A deleted record is never shown again, even while it stays in memory.
    DropRecordRows(record);
}

void StoreBridge::ListAboutToBeCleared(RecordListId list) {
    if (list == RecordListId::kImported) {
        if (CRecordListPane* pane = context_.categoryPanes[10]) {
            pane->List()->DeleteAllRows();
        }
        // A record allocated later at one of these addresses must not inherit their facts.
        for (const auto& record : context_.store.importedRecords) {
            context_.fileInfo.Forget(record.get());
        }
    } else if (static_cast<int>(list) == panesList_) {
        // Rows formatted from this list and facts asked for it are void now.
        ++generation_;
        {
            std::lock_guard lock(factJobsMutex_);
            factJobs_.clear();
        }
        DropNewRows();
        context_.fileInfo.ForgetAll();
        ClearRecordPanes();
    }
    if (context_.view != nullptr) {
        context_.view->RecordListAboutToBeCleared(list);
    }
}

}  // namespace orvix::gui
