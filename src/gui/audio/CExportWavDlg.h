#pragma once
// The WAV export window: lists .xtr recordings, lets the user pick the target folder and converts
// the recordings one after the other on a worker thread (RunWavExport()), showing a status per
// file; it stays open with the statuses once all are done, until the user closes it. Closing it
// during an export stops after the current file and waits for the worker. UI thread only.
#include <QDialog>
#include <cstddef>
#include <utility>
#include <vector>

#include "core/audio/RecordingDecoder.h"
#include "core/audio/WavConversion.h"
#include "gui/base/BackgroundJob.h"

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
    bool Running() const { return job_.Running(); }

    CSortListCtrl* FileList() const { return fileList_; }
    QLineEdit* Folder() const { return folder_; }
    QPushButton* BrowseButton() const { return browse_; }
    QPushButton* StartButton() const { return start_; }
    QPushButton* CloseButton() const { return close_; }
    QProgressBar* Progress() const { return progress_; }

public slots:
    void reject() override;

private:
    // What the export has reported so far: rows handled, and the status of each row converted.
    struct ExportProgress {
        size_t position = 0;
        std::vector<std::pair<size_t, ExportStatus>> doneRows;
    };
    // The work returns the number of rows it handled.
    using Job = BackgroundJob<ExportProgress, size_t>;

    void Browse();
    // Shows the statuses of the rows converted since the last update, and the progress.
    void ShowProgress(const ExportProgress& progress);
    void Finish(const ExportProgress& progress);

    CSortListCtrl* fileList_ = nullptr;
    QLineEdit* folder_ = nullptr;
    QPushButton* browse_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* close_ = nullptr;
    QProgressBar* progress_ = nullptr;
    size_t shownRows_ = 0;  // entries of ExportProgress::doneRows already shown

    RecordingDecoder decoder_;  // the worker's alone while it runs
    Job job_;                   // last: the export ends before the members above go
};

}  // namespace orvix::gui
