#pragma once
// The program's composition root: what the application object owns and every window reaches.
// Besides what the record views see (ViewContext: the store, the recording-facts worker, the
// panes), the wave output engine, the store's loader, the bridge that carries the loader's reports
// to the UI thread, and non-owning pointers to the main windows. The program's COrvixApp holds
// one; tests make their own. The store's backup path comes from the `BackupPath` setting when
// the context is made. UI thread, except where a member says otherwise.
#include <functional>
#include <memory>

#include "core/audio/CWaveOutPlayer.h"
#include "core/device/DeviceLibrary.h"
#include "core/store/RecordLoader.h"
#include "core/store/RecordStore.h"
#include "gui/app/StoreBridge.h"
#include "gui/views/ViewContext.h"

namespace orvix::gui {

class CMainFrame;
class CLoadProgressDlg;
class CDeviceSettingsPage;

class AppContext : public ViewContext {
public:
    AppContext();
    ~AppContext() override;
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    // The wave output engine the player plays through; it outlives the windows.
    CWaveOutPlayer waveOut;
    StoreBridge bridge;
    std::unique_ptr<RecordLoader> loader;

    // The device library, loaded by name when the context is made (a stand-in that never
    // connects when it is missing); tests may put another in before the frame is made.
    std::unique_ptr<DeviceLibrary> device;

    CMainFrame* frame = nullptr;
    // Set by the settings page while it exists; the frame hands it the device's notifications.
    CDeviceSettingsPage* deviceSettingsPage = nullptr;
    CLoadProgressDlg* progressDialog = nullptr;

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

    // Also busy while the loader's reports are on their way to the panes.
    bool IsBusy() const override;

    // Stops every worker for good and waits for it (the loader ends even in the middle of a
    // distribution); the windows stay. Idempotent.
    void StopWorkers();
};

}  // namespace orvix::gui
