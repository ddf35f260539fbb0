#pragma once
// What the record views need of the program around them: the record store, the recording-facts
// worker, the frame's status and refresh, the busy rule and the other panes. The application's
// context provides it (it is the composition root); tests may provide their own. UI thread,
// except where a member says otherwise.
#include <array>
#include <atomic>
#include <functional>
#include <memory>

#include "core/store/RecordStore.h"
#include "gui/views/RecordFileInfo.h"

class QWidget;

namespace orvix::gui {

class COrvixView;
class CRecordListPane;
class IPlayerPane;

// The frame's part in the record commands.
class RecordViewHost {
public:
    // The status bar's category pane: `count` rows shown in page `paneId`.
    virtual void ShowCategoryStatus(int paneId, int count) = 0;
    // The same while a filter shows `count` of the page's `total` rows.
    virtual void ShowFilteredStatus(int paneId, int count, int total) = 0;
    // Reads the current record list again (card or backups) shortly after.
    virtual void RefreshCurrentList() = 0;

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
