#pragma once
// The card repair window: pick a removable drive, start, and watch the card's call log get the
// records its recordings lack (RepairCallLog() on a worker thread). While a repair runs the window
// cannot be closed and start does nothing; destroying the window waits for the repair. UI thread.
#include <QDialog>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <thread>

#include "core/backup/RepairRun.h"

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace orvix::gui {

class CRepairDlg : public QDialog {
    Q_OBJECT
public:
    explicit CRepairDlg(QWidget* parent = nullptr);
    ~CRepairDlg() override;
    CRepairDlg(const CRepairDlg&) = delete;
    CRepairDlg& operator=(const CRepairDlg&) = delete;

    // Repairs the card of the selected drive; nothing without a drive or while a repair runs.
    void Start();
    bool Running() const { return running_; }

    QComboBox* DriveList() const { return drives_; }
    QPushButton* StartButton() const { return start_; }
    QProgressBar* Progress() const { return progress_; }
    QLabel* Status() const { return status_; }

public slots:
    void reject() override;

private:
    class Listener;

    void ShowProgress();
    // Shows the summary the worker left in `outcome_`.
    void Finish();

    QComboBox* drives_ = nullptr;
    QPushButton* start_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* status_ = nullptr;
    bool running_ = false;

    // Written by the worker, read on the UI thread when a queued update arrives.
    std::atomic<size_t> fileCount_ = 0;
    std::atomic<size_t> position_ = 0;
    std::atomic<int> added_ = 0;
    std::atomic<bool> updatePending_ = false;
    // The worker's last word, handed over under the lock: queued calls from a worker carry no
    // captured data.
    std::mutex outcomeMutex_;
    RepairSummary outcome_;
    std::jthread worker_;  // last: joined before the members above go
};

}  // namespace orvix::gui
