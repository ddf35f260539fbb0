#pragma once
// What the record views, and the features plugged into them, need of the program around them: the
// record store, the recording-facts worker, the frame (status, refresh, its menu, the progress
// window), the busy rule, the other panes, and the hooks through which the program tells the
// card's and the recorder's features what happened. The application's context provides it (it is
// the composition root); tests may provide their own. UI thread, except where a member says
// otherwise.
#include <array>
#include <atomic>
#include <functional>
#include <memory>

#include "core/store/RecordStore.h"
#include "gui/views/RecordFileInfo.h"

class QWidget;

namespace orvix::gui {

class CLoadProgressDlg;
class COrvixView;
class CRecordListPane;
class IPlayerPane;

// The frame's part in the record commands and in the features' commands.
class RecordViewHost {
public:
    // The status bar's category pane: `count` rows shown in page `paneId`.
    virtual void ShowCategoryStatus(int paneId, int count) = 0;
    // The same while a filter shows `count` of the page's `total` rows.
    virtual void ShowFilteredStatus(int paneId, int count, int total) = 0;
    // Reads the current record list again (card or backups) shortly after.
    virtual void RefreshCurrentList() = 0;
    // Reads the backups again shortly after, if they are shown: the backup store has changed.
    virtual void ReloadBackupsLater() = 0;
    // Shows the backups of device type `devType` as its menu item does (not while busy).
    virtual void SwitchToBackups(int devType) = 0;
    // A menu command of a feature; its menu item appears once registered.
    virtual void RegisterCommand(int id, std::function<void()> handler) = 0;
    // The progress window that loads and exports share; null when there is none.
    virtual CLoadProgressDlg* ProgressDialog() const = 0;

protected:
    ~RecordViewHost() = default;
};

// The view's pages as the list panes and the query dialog see them.
class RecordPages {
public:
    virtual void ShowPane(int paneId) = 0;
    virtual int CurrentPage() const = 0;
    // Reports the current page's row count to the frame's status bar.
    virtual void ReportCurrentPane() = 0;
    // Whether a command id is handled (built in or registered) by the view.
    virtual bool HasCommand(int id) const = 0;

protected:
    ~RecordPages() = default;
};

// Hears the device library's notifications, which the frame passes on decoded.
class DeviceListener {
public:
    virtual void OnDeviceConnection(bool connected) = 0;
    // Parameter `number` of the recorder holds `value`.
    virtual void OnDeviceParameter(int number, int value) = 0;
    // The write sent with this request number has been stored.
    virtual void OnDeviceWritten(int requestNumber) = 0;

protected:
    ~DeviceListener() = default;
};

class ViewContext {
public:
    ViewContext() = default;
    virtual ~ViewContext() = default;
    ViewContext(const ViewContext&) = delete;
    ViewContext& operator=(const ViewContext&) = delete;

    RecordStore store;
    RecordFileInfoService fileInfo;

    RecordViewHost* host = nullptr;
    // The record view, set by the view itself: whole for the program, its pages for the panes.
    COrvixView* view = nullptr;
    RecordPages* pages = nullptr;
    // Index = record category 1..10; index 0 unused.
    std::array<CRecordListPane*, 11> categoryPanes{};

    // Makes the player pane below the lists.
    std::function<std::unique_ptr<IPlayerPane>(QWidget* parent)> makePlayerPane;

    // Set by the recorder's settings page while it exists.
    DeviceListener* deviceListener = nullptr;

    // Hooks for the features that come with the backup and device windows: a feature sets one
    // (calling any that was set before it) and the program calls it.
    // Loader thread: show the automatic backup for the card records just read and wait until its
    // run has ended (returning at once once `store.stopRequested` is set); true when a run started.
    std::function<bool()> runAutomaticBackup;
    // A card of `devType` was found in `drive` (the phone book of a type-1 card).
    std::function<void(char drive, int devType)> cardDetected;
    // The phone book page goes off while records of device type 1 are reloaded.
    std::function<void()> phoneBookPageDisabled;
    // The card whose records were shown is gone (its phone book with it).
    std::function<void(int devType)> cardRemoved;

    // A load is running or its reports have not all reached the panes yet, or another worker
    // that reads the record lists runs (the query). Commands refuse and timers wait meanwhile.
    virtual bool IsBusy() const { return store.LoaderBusy() || listReaders_ > 0; }
    // Any thread.
    void AddListReader() { ++listReaders_; }
    void RemoveListReader() { --listReaders_; }

private:
    std::atomic<int> listReaders_{0};
};

}  // namespace orvix::gui
