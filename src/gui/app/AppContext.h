#pragma once
// The program's composition root: what the application object owns and every window reaches.
// Besides what the record views and the features see (ViewContext: the store, the recording-facts
// worker, the panes, the features' hooks), the wave output engine, the store's loader, the bridge
// that carries the loader's reports to the UI thread, the device library, and non-owning pointers
// to the main windows. The program's COrvixApp holds one; tests make their own. The store's backup
// path comes from the `BackupPath` setting when the context is made. UI thread, except where a
// member says otherwise.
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
    CLoadProgressDlg* progressDialog = nullptr;

    // Also busy while the loader's reports are on their way to the panes.
    bool IsBusy() const override;

    // Stops every worker for good and waits for it (the loader ends even in the middle of a
    // distribution); the windows stay. Idempotent.
    void StopWorkers();
};

}  // namespace orvix::gui
