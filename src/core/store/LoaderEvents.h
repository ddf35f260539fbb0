#pragma once
// What the record loader, the distribution of records to the list panes and the call-log rebuild
// tell the front end. The core never waits on a widget: every callback but RunAutomaticBackup
// returns at once and carries plain values, so a Qt front end can forward each one through a
// queued signal. Record pointers point into the store's lists; they stay valid until that list is
// next cleared or the record deleted, both of which happen on the UI thread and are announced to
// RecordStoreObserver first.
//
// Threads: each group below names the thread its callbacks come from. Default implementations do
// nothing, so a front end overrides only what it shows.
#include <string>
#include <vector>

#include "core/store/CallRecord.h"
#include "core/store/RecordCategory.h"

namespace orvix {

// Which records a progress run reads: the card (caption text 157) or the backups (text 158).
enum class LoadSource { kCard, kBackups };

inline int ProgressCaptionTextId(LoadSource source) {
    return source == LoadSource::kCard ? 157 : 158;
}

// One record for the panes of `categories`.
struct PaneRow {
    CallRecord* record = nullptr;
    CategorySet categories;
};

class LoaderEvents {
public:
    virtual ~LoaderEvents() = default;

    // Whether the main window exists; without it no automatic backup runs and nothing is
    // distributed. Any thread.
    virtual bool HasMainWindow() const { return true; }

    // -- The thread that calls DetectCard() or LoadBackups() (the card watch: UI thread).
    // A card was found in `drive`: set the device name and the remark column for `devType`; for
    // device type 1 load the card's phone book and switch its page on.
    virtual void CardDetected(char /*drive*/, int /*devType*/) {}
    // Device type 1 is current and its records are about to be reloaded: phone book page off.
    virtual void PhoneBookPageDisabled() {}
    // A card's device type was decided at its detection, with or without a main window, just
    // before its load starts: the program keeps it (its `DevType` setting).
    virtual void DeviceTypeDecided(int /*devType*/) {}

    // -- The loader thread, then the distributing thread (below): the progress dialog.
    // Show it with the source's caption, range 0..total, position 0.
    virtual void ProgressShown(LoadSource /*source*/, int /*total*/) {}
    // Bar position and text line ("G:\...\x.wav 12/300" or "12/300").
    virtual void ProgressChanged(int /*position*/, const std::string& /*text*/) {}
    virtual void ProgressHidden() {}

    // -- The loader thread.
    // The `AutoBackup` setting as it is now, asked once card records have been read (the user may
    // switch it during the load); the automatic backup runs only when it is exactly 1.
    virtual int AutoBackupSetting() { return 0; }
    // Shows the backup dialog for the card records just read and BLOCKS until its run has ended
    // (the dialog's done event); returns whether a run was started. A Qt front end uses a
    // blocking queued call or a promise. Must return when the program closes.
    virtual bool RunAutomaticBackup() { return false; }
    // The free space of the shown source may have changed.
    virtual void DiskStatusChanged() {}

    // -- The distributing thread: the thread that called DistributeRecords() for lists of up to
    // 1000 records (the loader thread after a load), the distribution thread for longer ones.
    // Empty the panes of categories 1..9 (category 10 keeps its rows).
    virtual void PanesCleared() {}
    // Add each row to the panes of its categories, in list order. Comes in batches; the batch is
    // the front end's to keep or move on.
    // NOLINTNEXTLINE(performance-unnecessary-value-param)
    virtual void RowsAdded(std::vector<PaneRow> /*rows*/) {}
    // Show the view's page `paneId` (1: the category 1 list).
    virtual void ShowPane(int /*paneId*/) {}
    // The store's busy mark has just been cleared: the load and its distribution are over.
    virtual void LoadFinished() {}

    // -- The rebuild thread: status pane 2 ("X: " + text 172 while running, empty after).
    virtual void RebuildStatusChanged(char /*drive*/, bool /*running*/) {}
};

}  // namespace orvix
