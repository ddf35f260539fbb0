/*
 * Runs one workbook export on a BackgroundJob. Start stores the row total and destination, opens
 * the progress window and moves the table into the worker. There, Run writes the headings and the
 * rows through XlsxTableWriter and reports one step per row. Progress and the end come back
 * through the job's callbacks as ShowProgress and Finished, which update the progress window and
 * call onDone.
 */
#include "gui/export/ExcelExportThread.h"

#include "core/export/XlsxTableWriter.h"
#include "gui/base/CLoadProgressDlg.h"

namespace orvix::gui {

ExcelExportThread::ExcelExportThread(QObject* parent) : QObject(parent) {}

ExcelExportThread::~ExcelExportThread() {
    // Running is read before Cancel, because afterwards the job no longer runs; only an export
    // that was under way closes the progress window.
    const bool running = job_.Running();
    job_.Cancel();
    if (running && progress_) {
        progress_->Finish();
    }
}

void ExcelExportThread::Start(ExportTable table, std::filesystem::path destination,
                              const QString& caption, CLoadProgressDlg* progress) {
    if (job_.Running()) {
        return;
    }
    total_ = static_cast<int>(table.rows.size());
    destination_ = std::move(destination);
    progress_ = progress;
    if (progress_) {
        progress_->Start(caption, total_);
        progress_->SetProgress(0, QString());
    }
    // The destination is copied into the worker lambda, while destination_ stays behind for
    // Finished. The callbacks capture this, so the job has to end before the object goes, which is
    // why job_ is the last member and the destructor cancels it.
    job_.Start([table = std::move(table), destination = destination_](
                   Job::Worker& worker) { return Run(worker, table, destination); },
               [this](int rowsDone) { ShowProgress(rowsDone); },
               [this](bool written, int /*rowsDone*/) { Finished(written); });
}

bool ExcelExportThread::Run(Job::Worker& worker, const ExportTable& table,
                            const std::filesystem::path& destination) {
    XlsxTableWriter writer;
    bool written = writer.Begin(destination, table.headings);
    for (const auto& row : table.rows) {
        // A failed write or a stop request ends the loop with written false; an empty table never
        // enters the loop, so only Begin and Finish decide the result then.
        if (!written || worker.StopRequested()) {
            written = false;
            break;
        }
        written = writer.AddRow(row);
        // Every row adds one to the reported count, whether or not AddRow succeeded.
        worker.Report([](int& rowsDone) { ++rowsDone; });
    }
    return written && writer.Finish();
}

void ExcelExportThread::ShowProgress(int rowsDone) {
    if (progress_) {
        progress_->SetProgress(rowsDone, QStringLiteral("%1/%2").arg(rowsDone).arg(total_));
    }
}

void ExcelExportThread::Finished(bool written) {
    if (progress_) {
        progress_->Finish();
    }
    if (onDone) {
        onDone(written, destination_);
    }
}

}  // namespace orvix::gui
