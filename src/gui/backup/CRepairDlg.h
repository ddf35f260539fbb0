#pragma once
// The card repair window: pick a removable drive, start, and watch the card's call log get the
// records its recordings lack (RepairCallLog() on a worker thread). While a repair runs the window
// cannot be closed and start does nothing; destroying the window waits for the repair. UI thread.
#include <QDialog>
#include <cstddef>

#include "core/backup/RepairRun.h"
#include "gui/base/BackgroundJob.h"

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
    bool Running() const { return job_.Running(); }

    QComboBox* DriveList() const { return drives_; }
    QPushButton* StartButton() const { return start_; }
    QProgressBar* Progress() const { return progress_; }
    QLabel* Status() const { return status_; }

public slots:
    void reject() override;

private:
    struct RepairProgress {
        size_t files = 0;
        size_t position = 0;
        int added = 0;
    };
    using Job = BackgroundJob<RepairProgress, RepairSummary>;
    class Listener;

    void ShowProgress(const RepairProgress& progress);
    void Finish(const RepairSummary& summary);

    QComboBox* drives_ = nullptr;
    QPushButton* start_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* status_ = nullptr;
    Job job_;  // last: the repair ends before the members above go
};

}  // namespace orvix::gui
