#pragma once
// The view's commands for the imported records (category 10): import a folder the user picks,
// and clear what was imported. The import runs on a worker thread into a record store of its own;
// when it ends, the UI thread moves the new records into `importedRecords` and lists them all
// again, so the pane's rows and that list are only ever touched on the UI thread. At most one
// import runs; clear does nothing meanwhile. Destroying the commands (with the view) stops the
// import and waits for it. UI thread only.
#include <QObject>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "core/backup/ImportRun.h"
#include "core/store/RecordStore.h"

namespace orvix::gui {

class COrvixView;
class ViewContext;

class ImportCommands : public QObject {
    Q_OBJECT
public:
    // A child of `view`: it lives as long as the view.
    ImportCommands(COrvixView& view, ViewContext& context);
    ~ImportCommands() override;
    ImportCommands(const ImportCommands&) = delete;
    ImportCommands& operator=(const ImportCommands&) = delete;

    // From the moment an import starts until its records are listed.
    bool Running() const { return worker_.joinable(); }

    // Command 32798: asks for a folder and imports it; nothing while an import runs.
    void Import();
    // Command 32799: frees the imported records and empties the pane; nothing while an import runs.
    void ClearImported();

private:
    // Queued from the worker when it has handed over its records.
    void ImportFinished();
    void ListImportedRecords();

    ViewContext& context_;
    std::atomic<bool> stop_{false};
    std::mutex resultMutex_;  // guards result_ and summary_
    std::unique_ptr<RecordStore> result_;
    ImportSummary summary_;
    std::jthread worker_;
};

// Registers commands 32798 and 32799 with the view.
void RegisterImportCommands(COrvixView& view, ViewContext& context);

}  // namespace orvix::gui
