#pragma once
// The backup window: the store's folder, copy or move, the automatic-backup switch, and a run over
// all card records or over the selected rows of a list (RunBackup() on a worker thread), with the
// file being backed up and a progress bar. A run that ends closes the window; stop and cancel
// close it once the record under way is finished (the UI thread never waits for the worker,
// except when the window is destroyed). Closing signals `doneEvent`, which the card loader waits
// for after showing the frame's instance for the automatic backup. UI thread.
#include <QDialog>
#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

#include "core/backup/BackupRecordResult.h"
#include "core/backup/BackupRun.h"
#include "gui/backup/DoneEvent.h"
#include "gui/base/BackgroundJob.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace orvix::gui {

class ViewContext;
class CSortListCtrl;

class CBackupDlg : public QDialog {
    Q_OBJECT
public:
    // A run over all card records.
    explicit CBackupDlg(ViewContext& context, QWidget* parent = nullptr);
    // A run over the rows of `sourceList` selected when the run starts.
    CBackupDlg(ViewContext& context, CSortListCtrl* sourceList, QWidget* parent = nullptr);
    // Stops a run and waits for it.
    ~CBackupDlg() override;
    CBackupDlg(const CBackupDlg&) = delete;
    CBackupDlg& operator=(const CBackupDlg&) = delete;

    // Set when the user starts a run; the automatic backup reads it once `doneEvent` is signalled.
    std::atomic<int> runStarted{0};
    DoneEvent doneEvent;

    // The start button: asks before a move, then runs; nothing while a run goes on.
    void Start();
    // The stop button: stops a run after its current record, then closes; closes at once when
    // nothing runs.
    void Stop();
    bool Running() const { return job_.Running(); }
    bool SelectedOnly() const { return selectedOnly_; }
    // The summary of the run that ended last.
    const BackupRunSummary& LastSummary() const { return lastSummary_; }
    // Shows the window for the automatic backup (the frame's instance; from a queued call).
    void ShowForAutomaticBackup();

    QLineEdit* PathEdit() const { return path_; }
    QPushButton* BrowseButton() const { return browse_; }
    QLineEdit* CurrentFile() const { return currentFile_; }
    QProgressBar* Progress() const { return progress_; }
    QComboBox* AfterBackup() const { return afterBackup_; }
    QCheckBox* AutoBackupBox() const { return autoBackup_; }
    QPushButton* StopButton() const { return stop_; }
    QPushButton* StartButton() const { return start_; }

public slots:
    void accept() override;
    void reject() override;

private:
    // What the run has reported so far.
    struct BackupProgress {
        size_t recordCount = 0;
        size_t position = 0;
        std::string destination;
        std::string waitingFor;
        std::vector<BackupRecordResult> failures;
    };
    using Job = BackgroundJob<BackupProgress, BackupRunSummary>;
    class Listener;

    void Build();
    void Browse();
    void ShowRunning(bool running);
    void ShowProgress(const BackupProgress& progress);
    // Takes the run's summary, tells the user what was not done, and closes.
    void Finish(const BackupRunSummary& summary, const BackupProgress& progress);

    ViewContext& context_;
    CSortListCtrl* sourceList_ = nullptr;
    bool selectedOnly_ = false;
    bool closeWhenStopped_ = false;
    BackupRunSummary lastSummary_;

    QLineEdit* path_ = nullptr;
    QPushButton* browse_ = nullptr;
    QLineEdit* currentFile_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QComboBox* afterBackup_ = nullptr;
    QCheckBox* autoBackup_ = nullptr;
    QPushButton* stop_ = nullptr;
    QPushButton* start_ = nullptr;

    Job job_;  // last: the run ends before the members above go
};

}  // namespace orvix::gui
