#pragma once
// What the application object owns and every window of the program reaches: the record store, its
// loader, the bridge that carries the loader's reports to the UI thread, the recording-facts
// worker, and non-owning pointers to the main windows and the category panes. The program's
// COrvixApp holds one; tests make their own. UI thread, except where a member says otherwise.
#include <array>
#include <atomic>
#include <functional>
#include <memory>

#include "core/audio/CWaveOutPlayer.h"
#include "core/store/RecordLoader.h"
#include "core/store/RecordStore.h"
#include "gui/app/StoreBridge.h"
#include "gui/views/RecordFileInfo.h"

class QWidget;

namespace orvix::gui {

class CMainFrame;
class COrvixView;
class CRecordListPane;
class CLoadProgressDlg;
class IPlayerPane;

class AppContext {
public:
    AppContext();
    ~AppContext();
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    // The wave output engine the player plays through; it outlives the windows.
    CWaveOutPlayer waveOut;
    // Its backup path comes from the `BackupPath` setting when the context is made.
    RecordStore store;
    StoreBridge bridge;
    RecordFileInfoService fileInfo;
    std::unique_ptr<RecordLoader> loader;

    CMainFrame* frame = nullptr;
    COrvixView* view = nullptr;
    CLoadProgressDlg* progressDialog = nullptr;
    // Index = record category 1..10; index 0 unused.
    std::array<CRecordListPane*, 11> categoryPanes{};

    // Makes the player pane below the lists. Default: the player over `waveOut`.
    std::function<std::unique_ptr<IPlayerPane>(AppContext&, QWidget* parent)> makePlayerPane;

    // Hooks for the parts of the program that come with the backup and device windows.
    // Loader thread: show the automatic backup for the card records just read and wait until its
    // run has ended (returning at once once `store.stopRequested` is set); true when a run started.
    std::function<bool()> runAutomaticBackup;
    // UI thread: a card of `devType` was found in `drive` (the phone book of a type-1 card).
    std::function<void(char drive, int devType)> cardDetected;
    // UI thread: the phone book page goes off while records of device type 1 are reloaded.
    std::function<void()> phoneBookPageDisabled;
    // UI thread: the card whose records were shown is gone (its phone book with it).
    std::function<void(int devType)> cardRemoved;

    // A load is running or its reports have not all reached the panes yet, or another worker
    // that reads the record lists runs (the query). Commands refuse and timers wait meanwhile.
    bool IsBusy() const;
    void AddListReader() { ++listReaders_; }
    void RemoveListReader() { --listReaders_; }

    // Stops every worker for good and waits for it (the loader ends even in the middle of a
    // distribution); the windows stay. Idempotent.
    void StopWorkers();

private:
    std::atomic<int> listReaders_{0};
};

}  // namespace orvix::gui
