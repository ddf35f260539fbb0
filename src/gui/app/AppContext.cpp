/*
 * Builds the shared context. The constructor points the store at its backup path, then makes the
 * loader, which reports through the bridge, and registers the bridge as the store's observer. The
 * destructor stops the workers before it destroys the loader.
 */
#include "gui/app/AppContext.h"

#include "core/settings/Settings.h"
#include "gui/audio/CPlayerPane.h"
#include "gui/views/IPlayerPane.h"

namespace orvix::gui {

AppContext::AppContext() : bridge(*this), device(DeviceLibrary::Load()) {
    store.SetBackupPath(GetSettingString("BackupPath"));
    loader = std::make_unique<RecordLoader>(store, &bridge, SystemVolumes());
    store.AddObserver(&bridge);
    makePlayerPane = [this](QWidget* parent) -> std::unique_ptr<IPlayerPane> {
        return std::make_unique<CPlayerPane>(waveOut, parent);
    };
}

AppContext::~AppContext() {
    StopWorkers();
    loader.reset();
    store.RemoveObserver(&bridge);
}

bool AppContext::IsBusy() const {
    return ViewContext::IsBusy() || bridge.PendingReports() > 0;
}

void AppContext::StopWorkers() {
    if (loader) {
        loader->Stop();
    }
    fileInfo.Stop();
}

}  // namespace orvix::gui
