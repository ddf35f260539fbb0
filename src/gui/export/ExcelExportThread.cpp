#include "gui/export/ExcelExportThread.h"

#include "core/export/XlsxTableWriter.h"
#include "gui/base/CLoadProgressDlg.h"

namespace orvix::gui {

ExcelExportThread::ExcelExportThread(QObject* parent) : QObject(parent) {}

ExcelExportThread::~ExcelExportThread() {
    if (worker_.joinable()) {
        worker_.request_stop();
        worker_.join();
    }
    if (running_ && progress_) {
        progress_->Finish();
    }
}

void ExcelExportThread::Start(ExportTable table, std::filesystem::path destination,
                              const QString& caption, CLoadProgressDlg* progress) {
    if (running_) {
        return;
    }
    running_ = true;
    total_ = static_cast<int>(table.rows.size());
    destination_ = std::move(destination);
    rowsDone_ = 0;
    progressPosted_ = false;
    progress_ = progress;
    if (progress_) {
        progress_->Start(caption, total_);
        progress_->SetProgress(0, QString());
    }
    worker_ = std::jthread(
        [this, table = std::move(table)](const std::stop_token& stop) { Run(stop, table); });
}

void ExcelExportThread::Run(const std::stop_token& stop, const ExportTable& table) {
    XlsxTableWriter writer;
    bool written = writer.Begin(destination_, table.headings);
    for (const auto& row : table.rows) {
        if (!written || stop.stop_requested()) {
            written = false;
            break;
        }
        written = writer.AddRow(row);
        rowsDone_.fetch_add(1, std::memory_order_relaxed);
        // One progress call in flight at most: the UI thread reads the latest count when it runs.
        if (!progressPosted_.exchange(true)) {
            QMetaObject::invokeMethod(this, &ExcelExportThread::ShowProgress, Qt::QueuedConnection);
        }
    }
    written = written && writer.Finish();
    {
        std::lock_guard lock(mutex_);
        written_ = written;
    }
    QMetaObject::invokeMethod(this, &ExcelExportThread::Finished, Qt::QueuedConnection);
}

void ExcelExportThread::ShowProgress() {
    progressPosted_ = false;
    const int done = rowsDone_.load(std::memory_order_relaxed);
    if (progress_ && running_) {
        progress_->SetProgress(done, QStringLiteral("%1/%2").arg(done).arg(total_));
    }
}

void ExcelExportThread::Finished() {
    worker_.join();
    bool written = false;
    {
        std::lock_guard lock(mutex_);
        written = written_;
    }
    running_ = false;
    if (progress_) {
        progress_->Finish();
    }
    if (onDone) {
        onDone(written, destination_);
    }
}

}  // namespace orvix::gui
