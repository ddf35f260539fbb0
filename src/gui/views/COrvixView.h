#pragma once
// The record view: the category tree on the left and, to its right, one page at a time — the
// information page, one of the ten record lists with its toolbar above and the player pane below,
// the device page or the statistics. Handles the record commands (play, delete, mark, query,
// refresh); commands whose windows come with other parts of the program are registered by them
// and only then shown, and the device and statistics pages are handed in by them.
// UI thread only.
#include <QLabel>
#include <QWidget>
#include <array>
#include <functional>
#include <map>
#include <memory>

#include "core/store/RecordList.h"
#include "gui/views/ViewContext.h"

class QToolBar;
class QAction;
class QMenu;
class QSplitter;

namespace orvix::gui {

class CCategoryTreePane;
class CInfoPane;
class CRecordListPane;
class CSortListCtrl;
class IPlayerPane;

class COrvixView : public QWidget, public RecordPages {
    Q_OBJECT
public:
    explicit COrvixView(ViewContext& context, QWidget* parent = nullptr);
    ~COrvixView() override;

    // Shows page `paneId` (0 information, 1..10 a category's list, 11 the device page, 12 the
    // statistics), keeps the tree in step and reports the page and its row count to the frame.
    void ShowPane(int paneId) override;
    int CurrentPage() const override { return currentPage_; }
    // The list of the current page 1..10, else null.
    CSortListCtrl* CurrentList() const;
    CRecordListPane* Pane(int category) const;
    CCategoryTreePane* TreePane() const { return tree_; }
    IPlayerPane* PlayerPane() const { return player_.get(); }
    CInfoPane* InfoPane() const { return info_; }
    // The device page shown for page 11: the one given for the device type, else a placeholder.
    QWidget* DevicePage() const;
    void SetDevicePage(int devType, QWidget* page);
    // The page shown for page 12, once given. Pages handed in hear of a new language through a
    // QEvent::LanguageChange.
    QWidget* StatsPage() const { return stats_; }
    void SetStatsPage(QWidget* page);
    QToolBar* RecordToolBar() const { return recordToolBar_; }
    QToolBar* ImportToolBar() const { return importToolBar_; }

    // Splitter 0 parts the tree from the pages, splitter 1 the lists from the player; sizes in
    // pixels, one a side. Sizes of another count are ignored.
    QList<int> SplitterSizes(int splitter) const;
    void SetSplitterSizes(int splitter, const QList<int>& sizes);

    void ApplyLanguage();
    void SetDeviceName(const QString& name);
    void SetRemarkColumnWidth(int width);
    // Reports the current page and its row count to the frame.
    void ReportCurrentPane() override;

    void OnCommand(int id);
    // A command of another part of the program; its buttons and menu items appear once registered.
    void RegisterCommand(int id, std::function<void()> handler);
    bool HasCommand(int id) const override;
    // The drop-down menu of a toolbar button as it would open now (caller owns it); null when the
    // button has none.
    QMenu* BuildDropDownMenu(int id, QWidget* parent);

    void RecordAboutToBeFreed(const CallRecord* record);
    void RecordListAboutToBeCleared(RecordListId list);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct ToolButton {
        int id;
        int image;
        int text;
        bool dropDown;
    };

    QToolBar* MakeToolBar(const std::vector<ToolButton>& buttons);
    void RetextToolBars();
    void UpdateCommandVisibility();
    void LayOutPageArea();
    void RetextAccessibleNames();
    void DeleteSelected(CRecordListPane* pane);
    bool Busy();

    ViewContext& context_;
    QSplitter* mainSplitter_ = nullptr;
    QWidget* pageArea_ = nullptr;  // right of the tree: toolbars, pages and the list splitter
    QSplitter* listSplitter_ = nullptr;
    QWidget* listArea_ = nullptr;  // the information page and the lists, one shown at a time
    QToolBar* recordToolBar_ = nullptr;
    QToolBar* importToolBar_ = nullptr;
    CInfoPane* info_ = nullptr;
    QWidget* stats_ = nullptr;  // owned as a child
    std::array<CRecordListPane*, 11> panes_{};
    std::unique_ptr<IPlayerPane> player_;
    QLabel* devicePage_ = nullptr;
    std::array<QWidget*, 2> devicePages_{};  // by device type, owned as children
    CCategoryTreePane* tree_ = nullptr;
    int currentPage_ = 1;
    std::map<int, std::function<void()>> registered_;
    // Toolbar buttons by command id, with the separator that follows each.
    std::multimap<int, std::pair<QAction*, QAction*>> buttons_;
    std::vector<std::pair<QAction*, int>> buttonTexts_;
};

}  // namespace orvix::gui
