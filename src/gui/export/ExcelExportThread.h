#pragma once
// The spreadsheet export's worker: writes a table read from a list into a workbook file on its own
// thread (XlsxTableWriter) while the shared progress window counts the rows, then reports on the
// UI thread whether the file is complete. One export at a time. Create, start and destroy it on
// the UI thread; destroying it stops a running export (the file is not left behind) and waits.
#include <QObject>
#include <QPointer>
#include <QString>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "gui/base/BackgroundJob.h"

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

    bool Running() const { return job_.Running(); }
    // Shows the progress window captioned `caption` and starts writing `table` to `destination`.
    void Start(ExportTable table, std::filesystem::path destination, const QString& caption,
               CLoadProgressDlg* progress);

    // Called on the UI thread once the worker has ended: whether the workbook is in place.
    std::function<void(bool written, const std::filesystem::path& destination)> onDone;

private:
    // Reports the rows written; returns whether the workbook is complete.
    using Job = BackgroundJob<int, bool>;

    static bool Run(Job::Worker& worker, const ExportTable& table,
                    const std::filesystem::path& destination);
    void ShowProgress(int rowsDone);
    void Finished(bool written);

    QPointer<CLoadProgressDlg> progress_;
    int total_ = 0;
    std::filesystem::path destination_;
    Job job_;  // last: the export ends before the members above go
};

}  // namespace orvix::gui
