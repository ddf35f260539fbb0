#pragma once
// The spreadsheet export's worker: writes a table read from a list into a workbook file on its own
// thread (XlsxTableWriter) while the shared progress window counts the rows, then reports on the
// UI thread whether the file is complete. One export at a time. Create, start and destroy it on
// the UI thread; destroying it stops a running export (the file is not left behind) and waits.
#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orvix::gui {

class CLoadProgressDlg;

struct ExportTable {
    std::vector<std::string> headings;
    std::vector<std::vector<std::string>> rows;  // UTF-8 cell texts
};

class ExcelExportThread : public QObject {
    Q_OBJECT
public:
    explicit ExcelExportThread(QObject* parent = nullptr);
    ~ExcelExportThread() override;

    bool Running() const { return running_; }
    // Shows the progress window captioned `caption` and starts writing `table` to `destination`.
    void Start(ExportTable table, std::filesystem::path destination, const QString& caption,
               CLoadProgressDlg* progress);

    // Called on the UI thread once the worker has ended: whether the workbook is in place.
    std::function<void(bool written, const std::filesystem::path& destination)> onDone;

private:
    void Run(const std::stop_token& stop, const ExportTable& table);
    // UI thread, queued by the worker.
    void ShowProgress();
    void Finished();

    QPointer<CLoadProgressDlg> progress_;
    bool running_ = false;
    int total_ = 0;
    std::filesystem::path destination_;
    // The worker's result crosses to the UI thread under the lock, never inside a queued call.
    std::mutex mutex_;
    bool written_ = false;
    std::atomic<int> rowsDone_{0};
    std::atomic<bool> progressPosted_{false};  // a ShowProgress call is on its way
    std::jthread worker_;
};

}  // namespace orvix::gui
