/*
 * Carries out the import commands. Import asks for a folder and starts a jthread that runs
 * ImportRecordings into a fresh RecordStore, parks the store and summary under resultMutex_, and
 * queues ImportFinished onto the UI thread. ImportFinished takes them and joins the thread. It
 * then restores the busy cursor set at start, appends the records to the store's imported list and
 * lists the imported pane again. Running reports whether worker_ is joinable, so an Import or
 * ClearImported in between is ignored.
 */
#include "gui/backup/ImportCommands.h"

#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <vector>

#include "core/platform/Language.h"
#include "gui/base/CommandIds.h"
#include "gui/base/FolderPicker.h"
#include "gui/base/LangText.h"
#include "gui/base/MessageBoxes.h"
#include "gui/views/COrvixView.h"
#include "gui/views/CRecordListPane.h"
#include "gui/views/RecordRowFormat.h"
#include "gui/views/ViewContext.h"

namespace orvix::gui {

namespace {

constexpr int kImportedCategory = 10;
constexpr int kTextImportFailed = 204;
constexpr int kTextImport = 216;

}  // namespace

ImportCommands::ImportCommands(COrvixView& view, ViewContext& context)
    : QObject(&view), context_(context) {
    setObjectName(QStringLiteral("importCommands"));
}

ImportCommands::~ImportCommands() {
    // No import is running: there is nothing to stop and no cursor to restore.
    if (!worker_.joinable()) {
        return;
    }
    // Closing: the import ends after its current file, and what it found is dropped.
    stop_ = true;
    worker_.join();
    // The cursor set in Import is restored only if the application object still exists.
    if (QGuiApplication::instance() != nullptr) {
        QGuiApplication::restoreOverrideCursor();
    }
}

void ImportCommands::Import() {
    if (Running()) {
        return;
    }
    // A cancelled picker leaves no thread and no busy cursor.
    const std::optional<QString> folder = BrowseForFolder(nullptr, QString(), QString());
    if (!folder) {
        return;
    }
    auto store = std::make_unique<RecordStore>();
    // The worker matches names against a copy: the contacts may be fetched again meanwhile.
    store->outlookContacts = context_.store.outlookContacts;
    QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
    worker_ = std::jthread([this, store = std::move(store),
                            path = QFile::encodeName(*folder).toStdString()]() mutable {
        // stop_ is passed by address so the destructor can end the scan; the lambda owns the store
        // until it moves it into result_.
        const ImportSummary summary = ImportRecordings(*store, path, &stop_);
        {
            std::lock_guard lock(resultMutex_);
            result_ = std::move(store);
            summary_ = summary;
        }
        // Queued, so it runs later on the UI thread while this thread may still be returning;
        // hence the join there.
        QMetaObject::invokeMethod(this, &ImportCommands::ImportFinished, Qt::QueuedConnection);
    });
}

void ImportCommands::ImportFinished() {
    std::unique_ptr<RecordStore> imported;
    ImportSummary summary;
    {
        std::lock_guard lock(resultMutex_);
        imported = std::move(result_);
        summary = summary_;
    }
    // The worker has handed everything over; only its return is left.
    if (worker_.joinable()) {
        worker_.join();
    }
    QGuiApplication::restoreOverrideCursor();
    if (!imported) {
        return;
    }
    // Appending keeps earlier imports; ListImportedRecords then rebuilds the pane from the whole
    // list, not only the new records.
    context_.store.importedRecords.AppendAllFrom(imported->importedRecords);
    ListImportedRecords();
    if (!summary.scanComplete) {
        // The list is not all the folder holds; it must not pass for complete.
        ShowMessage(context_.view, {QMessageBox::Warning, Lang(kTextImport),
                                    QStringLiteral("%1: a folder could not be listed, %2 added")
                                        .arg(Lang(kTextImportFailed))
                                        .arg(summary.added),
                                    QMessageBox::Ok});
    }
}

void ImportCommands::ListImportedRecords() {
    // Without a pane for category 10, the records stay in the store but are not listed.
    CRecordListPane* pane = context_.categoryPanes[kImportedCategory];
    if (pane == nullptr) {
        return;
    }
    pane->List()->DeleteAllRows();
    std::vector<CallRecord*> records;
    records.reserve(context_.store.importedRecords.Count());
    for (const auto& record : context_.store.importedRecords) {
        records.push_back(record.get());
    }
    pane->AppendRecords(records);
    // ReportCurrentPane is called only when the imported page is the one showing.
    if (context_.pages != nullptr && context_.pages->CurrentPage() == kImportedCategory) {
        context_.pages->ReportCurrentPane();
    }
}

void ImportCommands::ClearImported() {
    // Refused while an import runs, since that import's records would be appended after the clear.
    if (Running()) {
        return;
    }
    context_.store.ClearImportedRecords();
    if (CRecordListPane* pane = context_.categoryPanes[kImportedCategory]) {
        pane->List()->DeleteAllRows();
    }
    if (context_.pages != nullptr && context_.pages->CurrentPage() == kImportedCategory) {
        context_.pages->ReportCurrentPane();
    }
}

void RegisterImportCommands(COrvixView& view, ViewContext& context) {
    auto* commands = new ImportCommands(view, context);
    // The commands object is a QObject child of the view, so the captured pointer lives as long as
    // the view.
    view.RegisterCommand(ID_IMPORT, [commands] { commands->Import(); });
    view.RegisterCommand(ID_CLEAR_IMPORTED, [commands] { commands->ClearImported(); });
}

}  // namespace orvix::gui
