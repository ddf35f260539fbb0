/*
 * Wires up the export-to-Excel command. On the UI thread it picks the list to export, reads its
 * headings and cells into an ExportTable, makes sure the documents folder exists and picks a
 * workbook name no file has yet. It then hands all of that to one ExcelExportThread owned by the
 * window. When the worker ends, onDone brings the outcome back to ReportExport, which warns if the
 * file was not written and otherwise opens it through OpenWorkbook. OpenWorkbook goes through a
 * replaceable opener so tests can stand in for the desktop; an empty opener means
 * QDesktopServices.
 */
#include "gui/export/ExcelExport.h"

#include <QDesktopServices>
#include <QDir>
#include <QStandardPaths>
#include <QUrl>
#include <string>
#include <utility>

#include "core/store/RecordRowText.h"
#include "gui/base/CLoadProgressDlg.h"
#include "gui/base/CommandIds.h"
#include "gui/base/LangText.h"
#include "gui/base/MessageBoxes.h"
#include "gui/export/ExcelExportThread.h"
#include "gui/views/COrvixView.h"
#include "gui/views/CRecordListPane.h"
#include "gui/views/CSortListCtrl.h"
#include "gui/views/ViewContext.h"

namespace orvix::gui {

namespace {

// Text ids passed to Lang for the caption and the two warnings.
constexpr int kExportCaption = 97;
constexpr int kNoApplicationText = 107;
constexpr int kNotWrittenText = 109;

// A function-local static, so the opener exists on first use; it starts empty, which makes
// OpenWorkbook fall back to the desktop.
WorkbookOpener& TestOpener() {
    static WorkbookOpener opener;
    return opener;
}

bool OpenWorkbook(const QString& path) {
    if (TestOpener()) {
        return TestOpener()(path);
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

// What the list shows, read on the UI thread so the worker never touches a widget. A row's mark
// shows as an image; the workbook gets its text instead.
ExportTable ReadList(const CSortListCtrl& list) {
    ExportTable table;
    const int columns = list.GetColumnCount();
    for (int column = 0; column < columns; ++column) {
        table.headings.push_back(list.GetColumnHeaderText(column).toStdString());
    }
    const std::string marked = Lang(kMarkedTextId).toStdString();
    const int rows = list.GetItemCount();
    table.rows.resize(static_cast<size_t>(rows));
    for (int row = 0; row < rows; ++row) {
        auto& cells = table.rows[static_cast<size_t>(row)];
        cells.reserve(static_cast<size_t>(columns));
        // Column 0 carries the mark only as an image; -1 means no image and gives an empty cell,
        // anything else gives the marked text. A list of 4 columns yields per row 1 mark cell plus
        // 3 text cells.
        cells.push_back(list.GetItemImage(row, 0) == -1 ? std::string() : marked);
        for (int column = 1; column < columns; ++column) {
            cells.push_back(list.GetItemText(row, column).toStdString());
        }
    }
    return table;
}

void Warn(QWidget* parent, const QString& text) {
    ShowMessage(parent, {QMessageBox::Warning, Lang(kExportCaption), text, QMessageBox::Ok});
}

void ReportExport(QWidget* window, bool written, const std::filesystem::path& file) {
    if (!written) {
        Warn(window, Lang(kNotWrittenText));
        return;
    }
    const QString path = QString::fromStdString(file.string());
    if (!OpenWorkbook(path)) {
        // The workbook is written all the same: say where it is.
        Warn(window, Lang(kNoApplicationText) + QStringLiteral("\n\n") + path);
    }
}

}  // namespace

WorkbookOpener SetWorkbookOpenerForTesting(WorkbookOpener opener) {
    // std::exchange installs the new opener and hands back the old one, so a test can put the old
    // one back by passing the returned value in again.
    return std::exchange(TestOpener(), std::move(opener));
}

QString DocumentsFolder() {
    QString fromEnvironment = qEnvironmentVariable("XDG_DOCUMENTS_DIR");
    // A relative value is ignored because it would depend on the working directory; the desktop's
    // documents location is used then.
    if (!fromEnvironment.isEmpty() && QDir::isAbsolutePath(fromEnvironment)) {
        return fromEnvironment;
    }
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // writableLocation can come back empty, and the home folder keeps the export possible then.
    return documents.isEmpty() ? QDir::homePath() : documents;
}

std::filesystem::path NewWorkbookPath(const QString& folder, const QDateTime& when) {
    const QString stem =
        QStringLiteral("Records ") + when.toString(QStringLiteral("yyyy-MM-dd HHmmss"));
    const std::filesystem::path dir = folder.toStdString();
    std::filesystem::path path = dir / (stem + QStringLiteral(".xlsx")).toStdString();
    std::error_code ec;
    // Starting from the plain name, each entry that exists moves on to the next number: with the
    // plain name and " (2)" taken, the loop ends on " (3)". symlink_status does not follow links,
    // so even a dangling link counts as taken.
    for (int n = 2;
         std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found;
         ++n) {
        path = dir / (stem + QStringLiteral(" (%1).xlsx").arg(n)).toStdString();
    }
    return path;
}

void RegisterExcelExport(COrvixView& view, ViewContext& context) {
    QWidget* window = view.window();
    // The thread is a child of the window, so it lives as long as the window, and its destructor
    // stops a running export when the window goes.
    auto* thread = new ExcelExportThread(window);
    thread->setObjectName(QStringLiteral("excelExportThread"));
    thread->onDone = [window](bool written, const std::filesystem::path& file) {
        ReportExport(window, written, file);
    };
    view.RegisterCommand(ID_EXPORT_EXCEL, [window, &context, &view, thread] {
        // A second command during an export is dropped without a message, before the list is read
        // or a folder is made.
        if (thread->Running()) {
            return;
        }
        const CSortListCtrl* list = view.CurrentList();
        // With no current list, the list of pane 1 is exported instead.
        if (list == nullptr) {
            list = view.Pane(1)->List();
        }
        // An empty list writes no workbook and shows no message.
        if (list->GetItemCount() == 0) {
            return;
        }
        const QString folder = DocumentsFolder();
        // A documents folder that is not there yet is made, as the desktop would.
        if (!QDir().mkpath(folder)) {
            Warn(window, Lang(kNotWrittenText));
            return;
        }
        // The list is read here, on the UI thread, before the worker starts; without a host there
        // is no progress window and the export runs silently.
        thread->Start(ReadList(*list), NewWorkbookPath(folder, QDateTime::currentDateTime()),
                      Lang(kExportCaption),
                      context.host != nullptr ? context.host->ProgressDialog() : nullptr);
    });
}

}  // namespace orvix::gui
