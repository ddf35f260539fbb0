#pragma once
// A context for tests of the record view and a feature without the main frame: no loader, no
// timers, no device library, the player's stand-in below the lists. It is its own host and keeps
// what the view and the features ask of the frame, for the test to read. UI thread.
#include <functional>
#include <map>
#include <vector>

#include "gui/views/ViewContext.h"

namespace orvix::gui {

class StubViewContext : public ViewContext, public RecordViewHost {
public:
    StubViewContext();

    void ShowCategoryStatus(int paneId, int count) override;
    void ShowFilteredStatus(int paneId, int count, int total) override;
    void RefreshCurrentList() override { ++refreshes; }
    void ReloadBackupsLater() override { ++backupReloads; }
    void SwitchToBackups(int devType) override { backupSwitches.push_back(devType); }
    void RegisterCommand(int id, std::function<void()> handler) override;
    CLoadProgressDlg* ProgressDialog() const override { return nullptr; }

    // The status bar's category pane as last reported: the page, its rows shown and, under a
    // filter, the page's rows in all (else -1).
    int statusPage = -1;
    int statusCount = 0;
    int statusTotal = -1;
    int refreshes = 0;
    int backupReloads = 0;
    std::vector<int> backupSwitches;
    std::map<int, std::function<void()>> commands;
};

}  // namespace orvix::gui
