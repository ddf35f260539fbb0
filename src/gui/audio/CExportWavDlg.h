#pragma once
// The WAV export window: lists .xtr recordings, lets the user pick the target folder and converts
// the recordings one after the other on a worker thread (RunWavExport()), showing a status per
// file; it stays open with the statuses once all are done, until the user closes it. Closing it
// during an export stops after the current file and waits for the worker. UI thread only.
#include <QDialog>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "core/audio/RecordingDecoder.h"
#include "core/audio/WavConversion.h"

class QLineEdit;
class QProgressBar;
class QPushButton;

namespace orvix::gui {

class CSortListCtrl;

class CExportWavDlg : public QDialog {
    Q_OBJECT
public:
    explicit CExportWavDlg(QWidget* parent = nullptr);
    ~CExportWavDlg() override;
    CExportWavDlg(const CExportWavDlg&) = delete;
    CExportWavDlg& operator=(const CExportWavDlg&) = delete;

    // Appends `path` as a row when it names an .xtr recording; nothing while an export runs.
    void AddFile(const QString& path);
    // Exports every row into the folder shown; nothing while an export runs.
    void Start();
    bool Running() const { return running_; }

    CSortListCtrl* FileList() const { return fileList_; }
    QLineEdit* Folder() const { return folder_; }
    QPushButton* BrowseButton() const { return browse_; }
    QPushButton* StartButton() const { return start_; }
    QPushButton* CloseButton() const { return close_; }
    QProgressBar* Progress() const { return progress_; }

public slots:
    void reject() override;

private:
    void Browse();
    // Shows the progress and the statuses the worker has left since the last update.
    void ShowProgress();
    void Finish();
    void StopWorker();

    CSortListCtrl* fileList_ = nullptr;
    QLineEdit* folder_ = nullptr;
    QPushButton* browse_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* close_ = nullptr;
    QProgressBar* progress_ = nullptr;
    bool running_ = false;

    RecordingDecoder decoder_;  // the worker's alone while it runs
    std::atomic<int> stopExport_ = 0;
    std::atomic<size_t> position_ = 0;
    std::atomic<bool> updatePending_ = false;
    std::atomic<bool> workerDone_ = false;
    // Rows converted since the last update, handed over under the lock: queued calls from the
    // worker carry no captured data.
    std::mutex doneMutex_;
    std::vector<std::pair<size_t, ExportStatus>> doneRows_;
    std::jthread worker_;  // last: joined before the members above go
};

}  // namespace orvix::gui
