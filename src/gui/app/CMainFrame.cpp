/*
 * The main window builds four menus from a static table, a five-pane status bar, the central view,
 * the progress dialog, the device notification bridge and the card watcher. Menu commands go to
 * its own handlers, to handlers that other parts register, or to the view, in that order. It
 * enters itself in the shared context and removes itself on destruction only where it is still the
 * entry there. Status pane widths are recomputed whenever a pane's text, its font or the window
 * size changes. Geometry, splitter sizes, the selected page and each category's sort are saved on
 * close and restored by RestoreWindowState.
 */
#include "gui/app/CMainFrame.h"

#include <QAction>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>

#include "core/platform/VolumeTable.h"
#include "core/settings/Settings.h"
#include "gui/app/AppContext.h"
#include "gui/app/CAboutDlg.h"
#include "gui/app/COrvixApp.h"
#include "gui/app/CardWatch.h"
#include "gui/app/FeatureWiring.h"
#include "gui/app/MenuMnemonics.h"
#include "gui/app/StatusTexts.h"
#include "gui/base/CLoadProgressDlg.h"
#include "gui/base/CommandIds.h"
#include "gui/base/LangText.h"
#include "gui/base/MessageBoxes.h"
#include "gui/base/TextIds.h"
#include "gui/device/DeviceNotifyBridge.h"
#include "gui/device/VolumeWatch.h"
#include "gui/views/CCategoryTreePane.h"
#include "gui/views/COrvixView.h"
#include "gui/views/CRecordListPane.h"
#include "gui/views/CSortListCtrl.h"
#include "gui/views/IPlayerPane.h"

namespace orvix::gui {

namespace {

struct MenuItem {
    int menu;  // 0 File, 1 Language, 2 Tools, 3 Help
    int id;    // 0: separator
    bool checkable;
};

// Table order is menu order; an entry with id 0 becomes a separator in its menu.
constexpr MenuItem kMenuItems[] = {
    {0, ID_APP_EXIT, false},        {1, ID_LANG_SIMPLIFIED, true},
    {1, ID_LANG_TRADITIONAL, true}, {1, ID_LANG_ENGLISH, true},
    {1, ID_LANG_ARABIC, true},      {2, ID_SYNC_RECORDS, false},
    {2, ID_REPAIR_DATABASE, false}, {2, 0, false},
    {2, ID_SHOW_CARD, true},        {2, ID_SHOW_BACKUP_0, true},
    {2, ID_SHOW_BACKUP_1, true},    {2, 0, false},
    {2, ID_AUTO_BACKUP, true},      {2, ID_BACKUP_FOLDER, false},
    {3, ID_APP_ABOUT, false},
};

// Items whose windows come with other parts of the program: shown once registered.
bool IsRegisteredCommand(int id) {
    return id == ID_REPAIR_DATABASE || id == ID_BACKUP_FOLDER;
}

// Indexed by menu number, in the same order as MenuItem::menu.
constexpr int kMenuTitleTexts[4] = {81, 86, 149, 82};

// Below this the toolbar, the player's buttons and the status texts no longer read whole.
constexpr int kMinimumWidth = 800;
constexpr int kMinimumHeight = 520;
constexpr int kAllRecordsPage = 1;

// Ids that are not language commands give -1.
int LanguageOfCommand(int id) {
    switch (id) {
        case ID_LANG_SIMPLIFIED:
            return kSimplified;
        case ID_LANG_TRADITIONAL:
            return kTraditional;
        case ID_LANG_ENGLISH:
            return kEnglish;
        case ID_LANG_ARABIC:
            return kArabic;
        default:
            return -1;
    }
}

constexpr int kStatusSpacing = 4;

// What a pane needs to show its text whole, the skin's padding and frame included (a fixed
// width would leak into its size hint).
int StatusTextWidth(const QLabel& pane) {
    // The trailing 2 pixels are extra room on top of the measured text and frame.
    const QMargins margins = pane.contentsMargins();
    return pane.fontMetrics().horizontalAdvance(pane.text()) + margins.left() + margins.right() +
           2 * (pane.frameWidth() + pane.margin()) + std::max(0, pane.indent()) + 2;
}

// Tells when a status pane's font changed: the language's font arrives after its texts, and the
// panes' widths follow the texts' widths.
class FontChangeWatcher : public QObject {
public:
    FontChangeWatcher(std::function<void()> changed, QObject* parent)
        : QObject(parent), changed_(std::move(changed)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FontChange) {
            // After the label itself has taken the font in: its size hint is new only then.
            QTimer::singleShot(0, this, changed_);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> changed_;
};

// Panes 1 to 4 get an eighth, an eighth, a quarter and half of the width; a pane whose text
// needs more takes it from the slack of the others, the last pane first, so a short window
// still shows every text whole where the texts fit at all.
std::array<int, 5> StatusPaneWidths(int width, const std::array<int, 5>& texts) {
    // Example with width 800: the shares are {0, 100, 100, 200, 400}. If pane 1 needs 150 and pane
    // 4 needs 300, pane 1 takes its missing 50 from pane 4's slack of 100, giving {0, 150, 100,
    // 200, 350}.
    std::array<int, 5> widths = {0, width / 8, width / 8, width / 4, width / 2};
    for (int i = 1; i < 5; ++i) {
        int missing = texts[i] - widths[i];
        for (int donor : {4, 3, 2, 1}) {
            if (missing <= 0) {
                break;
            }
            if (donor == i) {
                continue;
            }
            // A donor gives only what exceeds its own text's need, so a pane that has just grown
            // to fit its text has nothing left to give.
            const int give = std::min(missing, std::max(0, widths[donor] - texts[donor]));
            widths[donor] -= give;
            widths[i] += give;
            missing -= give;
        }
    }
    return widths;
}

}  // namespace

CMainFrame::CMainFrame(AppContext& context, QWidget* parent)
    : QMainWindow(parent), context_(context) {
    setObjectName(QStringLiteral("mainFrame"));
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    context_.frame = this;
    context_.host = this;
    BuildMenus();
    BuildStatusBar();
    // The view is made after the menus and the status bar, because RetextFrame and the status
    // texts that follow reach both.
    view_ = new COrvixView(context_, this);
    setCentralWidget(view_);
    RetextFrame();
    ShowDiskStatus();
    // From here on the device library reports to the frame.
    deviceBridge_ = new DeviceNotifyBridge(
        *context_.device, [this](int kind, int value) { OnDeviceNotify(kind, value); }, this);
    progressDialog_ = new CLoadProgressDlg(this);
    progressDialog_->setObjectName(QStringLiteral("progressDialog"));
    context_.progressDialog = progressDialog_;

    // The watcher starts only after its signal is connected, so its first disk status change
    // reaches the status bar.
    watch_ = new CardWatch(context_, *view_, this);
    connect(watch_, &CardWatch::DiskStatusChanged, this, &CMainFrame::ShowDiskStatus);
    watch_->Start();

    WireFeatures(*view_, context_);
    WatchListSorting();
}

CMainFrame::~CMainFrame() {
    // No device notification may reach a frame on its way out.
    delete deviceBridge_;
    deviceBridge_ = nullptr;
    // Workers may be waiting on the frame's windows (the automatic backup): they end first.
    context_.StopWorkers();
    watch_->Stop();
    // Entries in the context are cleared only while they still point at this frame, so another
    // frame's entries survive.
    if (context_.progressDialog == progressDialog_) {
        context_.progressDialog = nullptr;
    }
    if (context_.frame == this) {
        context_.frame = nullptr;
        context_.host = nullptr;
    }
}

void CMainFrame::BuildMenus() {
    for (int i = 0; i < 4; ++i) {
        menus_[i] = menuBar()->addMenu(QString());
        menus_[i]->setObjectName(QStringLiteral("menu%1").arg(i));
        // Checks are refreshed each time a menu opens, so they follow settings and store state
        // changed elsewhere.
        connect(menus_[i], &QMenu::aboutToShow, this, &CMainFrame::UpdateMenuChecks);
    }
    for (const MenuItem& item : kMenuItems) {
        if (item.id == 0) {
            menus_[item.menu]->addSeparator();
            continue;
        }
        // Texts start empty and are filled in by RetextFrame. Registered-only commands stay hidden
        // until RegisterCommand shows them.
        QAction* action = menus_[item.menu]->addAction(QString());
        action->setData(item.id);
        action->setObjectName(QStringLiteral("command%1").arg(item.id));
        action->setCheckable(item.checkable);
        action->setVisible(!IsRegisteredCommand(item.id));
        connect(action, &QAction::triggered, this, [this, id = item.id] { OnCommand(id); });
        actions_[item.id] = action;
    }
}

void CMainFrame::BuildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setSizeGripEnabled(false);
    for (int i = 0; i < 5; ++i) {
        auto* pane = new QLabel(this);
        pane->setObjectName(QStringLiteral("statusPane%1").arg(i));
        pane->setTextFormat(Qt::PlainText);
        pane->setMinimumWidth(0);
        bar->addWidget(pane, 0);
        statusPanes_[i] = pane;
    }
    // One watcher, parented to the frame, serves all five panes.
    auto* watcher = new FontChangeWatcher([this] { ResizeStatusPanes(); }, this);
    for (QLabel* pane : statusPanes_) {
        pane->installEventFilter(watcher);
    }
    // Pane 0 is disabled and kept at zero width; only panes 1 to 4 share the bar.
    statusPanes_[0]->setEnabled(false);
    statusPanes_[0]->setFixedWidth(0);
    SetStatusText(1, Lang(text::kDeviceNotConnected));
}

// Returns nullptr for ids that are not in the menu table.
QAction* CMainFrame::ActionFor(int id) const {
    auto it = actions_.find(id);
    return it != actions_.end() ? it->second : nullptr;
}

QString CMainFrame::StatusText(int pane) const {
    return pane >= 0 && pane < 5 ? statusPanes_[pane]->text() : QString();
}

// A later registration for the same id replaces the earlier one; OnCommand prefers a registered
// handler over the view.
void CMainFrame::RegisterCommand(int id, std::function<void()> handler) {
    registered_[id] = std::move(handler);
    if (QAction* action = ActionFor(id)) {
        action->setVisible(true);
    }
}

void CMainFrame::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    ResizeStatusPanes();
}

// The relayout runs only when the text actually changes, so repeated identical updates cost
// nothing.
void CMainFrame::SetStatusText(int pane, const QString& text) {
    if (statusPanes_[pane]->text() != text) {
        statusPanes_[pane]->setText(text);
        ResizeStatusPanes();
    }
}

void CMainFrame::ResizeStatusPanes() {
    const int w = width();
    std::array<int, 5> texts{};
    for (int i = 1; i < 5; ++i) {
        const QLabel* pane = statusPanes_[i];
        // The bar's own spacing comes off each pane, so the four fill the window's width.
        texts[i] = pane->text().isEmpty() ? 0 : StatusTextWidth(*pane) + kStatusSpacing;
    }
    auto apply = [this, &texts](int width) {
        const std::array<int, 5> widths = StatusPaneWidths(width, texts);
        for (int i = 1; i < 5; ++i) {
            // The spacing added to each need is taken off again here, so pane plus spacing equals
            // the computed share.
            statusPanes_[i]->setFixedWidth(std::max(0, widths[i] - kStatusSpacing));
        }
    };
    apply(w);
    // The bar's margins differ by style: what runs past its edge is shared out again.
    QStatusBar* bar = statusBar();
    // The second pass runs only once the bar is laid out and visible. The last pane's far edge is
    // compared with the bar's contents, using the left edges in right-to-left layouts. An overflow
    // of 6 pixels reruns the split for a width 6 pixels narrower.
    if (bar->layout() != nullptr && bar->isVisible()) {
        bar->layout()->activate();
        const QRect last = statusPanes_[4]->geometry();
        const QRect inside = bar->contentsRect();
        const int overflow =
            isRightToLeft() ? inside.left() - last.left() : last.right() - inside.right();
        if (overflow > 0) {
            apply(w - overflow);
        }
    }
}

void CMainFrame::ShowCategoryStatus(int paneId, int count) {
    // The page and count are kept so that RetextFrame can rebuild this text in a new language.
    statusCategory_ = paneId;
    statusCount_ = count;
    SetStatusText(3, CategoryStatusText(paneId, count, context_.store.DevType()));
}

void CMainFrame::ShowFilteredStatus(int paneId, int count, int total) {
    statusCategory_ = paneId;
    statusCount_ = count;
    SetStatusText(3, CategoryStatusText(paneId, count, context_.store.DevType(), total));
}

// The place measured is the backup folder while backups are shown, otherwise the mount point of
// the card's drive letter (0 meaning no card). Free space stays empty when there is no place or
// SpaceOf fails.
void CMainFrame::ShowDiskStatus() {
    const bool backup = context_.store.ShowingBackup();
    std::optional<uint64_t> freeBytes;
    std::optional<std::string> place;
    if (backup) {
        place = NativePath(context_.store.BackupPath());
    } else if (const char drive = context_.store.CardDrive(); drive != 0) {
        if (auto volume = SystemVolumes().ByLetter(drive)) {
            place = volume->mountPoint;
        }
    }
    if (place && !place->empty()) {
        if (auto space = VolumeTable::SpaceOf(*place)) {
            freeBytes = space->freeBytes;
        }
    }
    SetStatusText(4, DiskStatusText(backup, freeBytes, context_.store.DevType()));
}

void CMainFrame::ShowRebuildStatus(char drive, bool running) {
    // Kept so that RetextFrame can show the rebuild text again after a language change.
    rebuildRunning_ = running;
    rebuildDrive_ = drive;
    SetStatusText(
        2, running ? QStringLiteral("%1: %2").arg(QChar(drive)).arg(Lang(text::kRebuildingCallLog))
                   : QString());
}

// The status bar is updated even when no page is listening. A connection value of 1 means
// connected; any other value means disconnected.
void CMainFrame::OnDeviceNotify(int kind, int value) {
    DeviceListener* page = context_.deviceListener;
    const auto bits = static_cast<uint32_t>(value);
    switch (kind) {
        case DEVICE_NOTIFY_CONNECTION:
            if (page != nullptr) {
                page->OnDeviceConnection(value == 1);
            }
            deviceConnected_ = value == 1 ? 1 : 0;
            SetStatusText(1, Lang(deviceConnected_ ? 90 : 91));
            break;
        case DEVICE_NOTIFY_PARAMETER:
            if (page != nullptr) {
                // The parameter comes packed: number in the low 16 bits, value in the high 16
                // bits, read back unsigned. 0x00B40005 gives number 5 with value 180, and a value
                // of -5 arrives as 65531.
                page->OnDeviceParameter(static_cast<int>(bits & 0xFFFF),
                                        static_cast<int>(bits >> 16));
            }
            break;
        case DEVICE_NOTIFY_WRITTEN:
            if (page != nullptr) {
                // Only the low 16 bits carry the request number.
                page->OnDeviceWritten(static_cast<int>(bits & 0xFFFF));
            }
            break;
        default:
            break;
    }
}

// Rebuilds every visible text from the current language. That covers the title, menu titles with
// mnemonics, item texts, the remembered status texts, and the texts of the category panes that
// exist.
void CMainFrame::RetextFrame() {
    setWindowTitle(COrvixApp::MainTitle());
    for (int i = 0; i < 4; ++i) {
        menus_[i]->setTitle(WithMnemonic(Lang(kMenuTitleTexts[i]), MenuTitleKey(i)));
    }
    const std::map<int, QString> texts = {
        {ID_APP_EXIT, Lang(text::kExit)},
        {ID_APP_ABOUT, Lang(text::kAbout)},
        {ID_LANG_SIMPLIFIED, Lang(text::kSimplifiedChinese)},
        {ID_LANG_TRADITIONAL, Lang(text::kTraditionalChinese)},
        {ID_LANG_ENGLISH, Lang(text::kEnglish)},
        {ID_LANG_ARABIC, Lang(text::kArabic)},
        {ID_SYNC_RECORDS, Lang(text::kSynchroniseRecords)},
        {ID_SHOW_CARD, Lang(text::kCardRecords)},
        {ID_REPAIR_DATABASE, Lang(text::kRepairDeviceDatabase)},
        {ID_SHOW_BACKUP_0,
         QStringLiteral("%1(%2)").arg(Lang(text::kPCBackups), SettingText("Device"))},
        {ID_SHOW_BACKUP_1,
         QStringLiteral("%1(%2)").arg(Lang(text::kPCBackups), SettingText("Device2"))},
        {ID_AUTO_BACKUP, Lang(text::kAutomaticBackup)},
        {ID_BACKUP_FOLDER, Lang(text::kBackupFolderMenu)},
    };
    for (const auto& [id, text] : texts) {
        if (QAction* action = ActionFor(id)) {
            action->setText(WithMnemonic(text, MenuItemKey(id)));
            // Every check is cleared, and UpdateMenuChecks sets again the checks it tracks from
            // settings and the store.
            action->setChecked(false);
        }
    }
    UpdateMenuChecks();
    SetStatusText(1, Lang(deviceConnected_ ? 90 : 91));
    if (rebuildRunning_) {
        ShowRebuildStatus(rebuildDrive_, true);
    }
    ShowDiskStatus();
    ShowCategoryStatus(statusCategory_, statusCount_);
    update();
    for (int category = 1; category <= 10; ++category) {
        if (CRecordListPane* pane = context_.categoryPanes[category]) {
            pane->RefreshTexts();
        }
    }
}

// Checks are derived from state each time, never from the click. This undoes the toggle Qt applies
// to a checkable action when a command is refused.
void CMainFrame::UpdateMenuChecks() {
    const int language = CurrentLanguage();
    for (int id : {ID_LANG_SIMPLIFIED, ID_LANG_TRADITIONAL, ID_LANG_ENGLISH, ID_LANG_ARABIC}) {
        ActionFor(id)->setChecked(LanguageOfCommand(id) == language);
    }
    ActionFor(ID_AUTO_BACKUP)->setChecked(GetSettingInt("AutoBackup") != 0);
    const bool backup = context_.store.ShowingBackup();
    const int devType = context_.store.DevType();
    ActionFor(ID_SHOW_CARD)->setChecked(!backup);
    ActionFor(ID_SHOW_BACKUP_0)->setChecked(backup && devType == 0);
    ActionFor(ID_SHOW_BACKUP_1)->setChecked(backup && devType == 1);
}

// Shows the busy message as a side effect whenever it answers true.
bool CMainFrame::Busy() {
    if (context_.IsBusy()) {
        ShowBusyMessage(this);
        return true;
    }
    return false;
}

void CMainFrame::OnCommand(int id) {
    switch (id) {
        case ID_APP_EXIT:
            close();
            return;
        case ID_APP_ABOUT: {
            CAboutDlg about(this);
            about.exec();
            return;
        }
        case ID_LANG_SIMPLIFIED:
        case ID_LANG_TRADITIONAL:
        case ID_LANG_ENGLISH:
        case ID_LANG_ARABIC:
            if (!Busy()) {
                SetLanguage(LanguageOfCommand(id));
            }
            // Runs even when busy, so the check the click toggled goes back to the current
            // language.
            UpdateMenuChecks();
            return;
        case ID_SYNC_RECORDS:
            if (!Busy()) {
                watch_->LookForCardSoon();
            }
            return;
        // Switching automatic backup is not blocked while the program is busy.
        case ID_AUTO_BACKUP: {
            const int v = GetSettingInt("AutoBackup");
            WriteSettingInt("AutoBackup", v == 0 ? 1 : 0);
            UpdateMenuChecks();
            return;
        }
        case ID_SHOW_CARD:
            if (!Busy()) {
                watch_->ShowCardRecords();
            }
            UpdateMenuChecks();
            return;
        case ID_SHOW_BACKUP_0:
        case ID_SHOW_BACKUP_1:
            if (!Busy()) {
                watch_->ShowBackups(id == ID_SHOW_BACKUP_1 ? 1 : 0);
            }
            UpdateMenuChecks();
            return;
        case ID_REPAIR_DATABASE:
        case ID_BACKUP_FOLDER:
            // These two reach their registered handlers only when the program is not busy.
            if (Busy()) {
                return;
            }
            break;
        default:
            break;
    }
    // A registered handler wins; otherwise the view gets the command. Ids with an empty handler
    // also go to the view.
    if (auto it = registered_.find(id); it != registered_.end() && it->second) {
        it->second();
    } else if (view_ != nullptr) {
        view_->OnCommand(id);
    }
}

void CMainFrame::SwitchToBackups(int devType) {
    // Goes through OnCommand for the same busy check and menu update; any devType other than 1
    // selects the first backup set.
    OnCommand(devType == 1 ? ID_SHOW_BACKUP_1 : ID_SHOW_BACKUP_0);
}

void CMainFrame::SetLanguage(int language) {
    // Choosing the current language does nothing, not even a rewrite of the setting.
    if (language == CurrentLanguage()) {
        return;
    }
    SetCurrentLanguage(language);
    ApplyLanguageLook();
    RetextFrame();
    view_->ApplyLanguage();
    // The choice is saved only after the frame and the view have both taken it.
    WriteSettingInt("Language", language);
}

void CMainFrame::ReloadBackupsLater() {
    watch_->ReloadBackupsLater();
}

void CMainFrame::RefreshCurrentList() {
    watch_->RefreshCurrentList();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    watch_->Stop();
    // The watcher stops and the store is asked to stop before the workers are waited for; state is
    // saved while the view still exists.
    context_.store.stopRequested = true;
    // Workers end before the windows they report to.
    context_.StopWorkers();
    SaveWindowState();
    QMainWindow::closeEvent(event);
}

void CMainFrame::WatchListSorting() {
    for (int category = 1; category <= 10; ++category) {
        CRecordListPane* pane = view_->Pane(category);
        if (pane == nullptr) {
            continue;
        }
        CSortListCtrl* list = pane->List();
        // The header's indicator moves only when a sort took place, never when rows drop it.
        connect(list->GetHeaderCtrl(), &QHeaderView::sortIndicatorChanged, this,
                [this, list, category] {
                    // An unsorted list (negative column) leaves the kept entry for its category as
                    // it was.
                    if (list->SortColumn() >= 0) {
                        keptSorting_[category] = {list->SortColumn(), list->SortAscending()};
                    }
                });
    }
}

void CMainFrame::ApplyKeptSorting() {
    // Iterates a copy because each OnColumnClick fires the handler above, which overwrites
    // keptSorting_ with the current sort. After a first click that sorted ascending, the copy
    // still holds the wanted descending order, so the second click happens.
    for (const auto& [category, sort] : std::map<int, ListSort>(keptSorting_)) {
        CRecordListPane* pane = view_->Pane(category);
        if (pane == nullptr) {
            continue;
        }
        CSortListCtrl* list = pane->List();
        if (list->SortColumn() == sort.column && list->SortAscending() == sort.ascending) {
            continue;
        }
        // A click sorts ascending, a second click on the same column descending.
        list->OnColumnClick(sort.column);
        // The second click happens only when descending is wanted and the first click really
        // sorted that column.
        if (!sort.ascending && list->SortColumn() == sort.column) {
            list->OnColumnClick(sort.column);
        }
    }
}

void CMainFrame::RestoreWindowState() {
    const WindowState state = ReadWindowState();
    if (!state.geometry.empty()) {
        restoreGeometry(QByteArray::fromBase64(QByteArray::fromStdString(state.geometry)));
    }
    // At most two splitters are restored, and only those the saved state holds.
    for (int splitter = 0; splitter < 2; ++splitter) {
        if (splitter < static_cast<int>(state.splitterSizes.size())) {
            const std::vector<int>& sizes = state.splitterSizes[splitter];
            view_->SetSplitterSizes(splitter, QList<int>(sizes.begin(), sizes.end()));
        }
    }
    keptSorting_ = state.sortColumns;
    ApplyKeptSorting();
    if (state.selectedNode >= 0) {
        view_->ShowPane(state.selectedNode);
        pageToRestore_ = state.selectedNode;
        // A load moves to "all records"; any other page is the user's choice and stays.
        connect(view_->TreePane(), &CCategoryTreePane::PaneSelected, this, [this](int page) {
            if (page != pageToRestore_ && page != kAllRecordsPage) {
                pageToRestore_ = -1;
            }
        });
    }
}

void CMainFrame::SaveWindowState() {
    WindowState state;
    state.geometry = saveGeometry().toBase64().toStdString();
    for (int splitter = 0; splitter < 2; ++splitter) {
        const QList<int> sizes = view_->SplitterSizes(splitter);
        state.splitterSizes.emplace_back(sizes.begin(), sizes.end());
    }
    state.selectedNode = view_->CurrentPage();
    // Current sorts are merged into the kept ones; categories that are unsorted now keep their
    // earlier entry.
    for (int category = 1; category <= 10; ++category) {
        CSortListCtrl* list = view_->Pane(category)->List();
        if (list->SortColumn() >= 0) {
            keptSorting_[category] = {list->SortColumn(), list->SortAscending()};
        }
    }
    state.sortColumns = keptSorting_;
    WriteWindowState(state);
}

void CMainFrame::OnLoadFinished() {
    ShowDiskStatus();
    // Sorts are applied again after each load, since the lists have been filled anew.
    ApplyKeptSorting();
    // Each load ends on "all records"; at start-up the page the user left last time wins,
    // until the card's records are in or the user has picked another page.
    if (pageToRestore_ >= 0) {
        view_->ShowPane(pageToRestore_);
        // While backups are shown the page stays remembered, so it is applied again after the next
        // load.
        if (!context_.store.ShowingBackup()) {
            pageToRestore_ = -1;
        }
    }
}

}  // namespace orvix::gui
