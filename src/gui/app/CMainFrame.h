#pragma once
// The single top-level window: hosts the record view, the menus (File, Language, Tools, Help)
// with their command ids, the five-pane status bar, the load progress window, and the card watch
// that decides which records are shown (CardWatch). Closing stops every worker and waits for it.
// UI thread only.
#include <QMainWindow>
#include <array>
#include <functional>
#include <map>

#include "core/settings/WindowState.h"
#include "gui/views/ViewContext.h"

class QAction;
class QLabel;
class QMenu;

namespace orvix::gui {

class AppContext;
class CardWatch;
class CLoadProgressDlg;
class COrvixView;
class DeviceNotifyBridge;

class CMainFrame : public QMainWindow, public RecordViewHost {
    Q_OBJECT
public:
    explicit CMainFrame(AppContext& context, QWidget* parent = nullptr);
    ~CMainFrame() override;

    COrvixView* View() const { return view_; }
    CLoadProgressDlg* ProgressDialog() const override { return progressDialog_; }
    CardWatch& Watch() const { return *watch_; }

    void ShowCategoryStatus(int paneId, int count) override;
    void ShowFilteredStatus(int paneId, int count, int total) override;
    void ShowDiskStatus();
    void ShowRebuildStatus(char drive, bool running);
    void ReloadBackupsLater() override;
    void SwitchToBackups(int devType) override;
    void RefreshCurrentList() override;
    void RetextFrame();
    // The device library's notification: kind 0 connection, 1 parameter, 2 written.
    void OnDeviceNotify(int kind, int value);

    // The window as it was last closed (size, place, borders, page, sorting): call before the
    // first show. Kept in VeskSet.ini when the window closes.
    void RestoreWindowState();
    void SaveWindowState();
    // A load's reports have all reached the panes: lists get their kept sorting back.
    void OnLoadFinished();

    void OnCommand(int id);
    // A command of another part of the program; its menu item appears once registered.
    void RegisterCommand(int id, std::function<void()> handler) override;
    QAction* ActionFor(int id) const;
    // Check marks as the update handlers set them when a menu opens.
    void UpdateMenuChecks();

    QString StatusText(int pane) const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildMenus();
    void BuildStatusBar();
    void SetLanguage(int language);
    bool Busy();
    void ResizeStatusPanes();
    // A pane's text; the panes share the width again by their new texts.
    void SetStatusText(int pane, const QString& text);
    void WatchListSorting();
    void ApplyKeptSorting();

    AppContext& context_;
    COrvixView* view_ = nullptr;
    CLoadProgressDlg* progressDialog_ = nullptr;
    std::array<QMenu*, 4> menus_{};
    std::map<int, QAction*> actions_;
    std::map<int, std::function<void()>> registered_;
    std::array<QLabel*, 5> statusPanes_{};
    int deviceConnected_ = 0;
    int statusCategory_ = 1;
    int statusCount_ = 0;
    bool rebuildRunning_ = false;
    char rebuildDrive_ = 0;
    // The sorting each list (by category) had last; a reload drops a list's sorting, this
    // brings it back.
    std::map<int, ListSort> keptSorting_;
    // The page of the last session, shown again once the first load has picked its own.
    int pageToRestore_ = -1;
    CardWatch* watch_ = nullptr;
    DeviceNotifyBridge* deviceBridge_ = nullptr;
};

}  // namespace orvix::gui
