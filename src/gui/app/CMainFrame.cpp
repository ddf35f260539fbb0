#include "gui/app/CMainFrame.h"

#include <QAction>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QStatusBar>

#include "core/platform/MountWatcher.h"
#include "core/platform/VolumeTable.h"
#include "core/settings/Settings.h"
#include "gui/app/AppContext.h"
#include "gui/app/CAboutDlg.h"
#include "gui/app/COrvixApp.h"
#include "gui/app/FeatureWiring.h"
#include "gui/app/MenuMnemonics.h"
#include "gui/app/StatusTexts.h"
#include "gui/base/CLoadProgressDlg.h"
#include "gui/base/CommandIds.h"
#include "gui/base/LangText.h"
#include "gui/base/MessageBoxes.h"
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

constexpr int kMenuTitleTexts[4] = {81, 86, 149, 82};

// Below this the toolbar, the player's buttons and the status texts no longer read whole.
constexpr int kMinimumWidth = 800;
constexpr int kMinimumHeight = 520;
constexpr int kAllRecordsPage = 1;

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

    connect(&timer10_, &QTimer::timeout, this, &CMainFrame::OnTimer10);
    connect(&timer20_, &QTimer::timeout, this, &CMainFrame::OnTimer20);
    connect(&timer30_, &QTimer::timeout, this, &CMainFrame::OnTimer30);
    timer10_.start(1000);
    // Cards are noticed the moment they are mounted; timer 20 stays for card folders.
    auto* volumeWatch = new VolumeWatch(SystemMountinfoPath(), true, this);
    connect(volumeWatch, &VolumeWatch::VolumesChanged, this, [this, volumeWatch] {
        if (!timer20_.isActive()) {
            return;  // no card watch now (backups shown on purpose, closing)
        }
        if (context_.IsBusy()) {
            CancelLoadOfRemovedCard();
            volumeWatch->AskAgainSoon();  // a load runs: look once it has ended
            return;
        }
        OnTimer20();
    });

    WireFeatures(*view_, context_);
    WatchListSorting();
}

CMainFrame::~CMainFrame() {
    // No device notification may reach a frame on its way out.
    delete deviceBridge_;
    deviceBridge_ = nullptr;
    // Workers may be waiting on the frame's windows (the automatic backup): they end first.
    context_.StopWorkers();
    timer10_.stop();
    timer20_.stop();
    timer30_.stop();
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
        connect(menus_[i], &QMenu::aboutToShow, this, &CMainFrame::UpdateMenuChecks);
    }
    for (const MenuItem& item : kMenuItems) {
        if (item.id == 0) {
            menus_[item.menu]->addSeparator();
            continue;
        }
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
    auto* watcher = new FontChangeWatcher([this] { ResizeStatusPanes(); }, this);
    for (QLabel* pane : statusPanes_) {
        pane->installEventFilter(watcher);
    }
    statusPanes_[0]->setEnabled(false);
    statusPanes_[0]->setFixedWidth(0);
    SetStatusText(1, Lang(91));
}

QAction* CMainFrame::ActionFor(int id) const {
    auto it = actions_.find(id);
    return it != actions_.end() ? it->second : nullptr;
}

QString CMainFrame::StatusText(int pane) const {
    return pane >= 0 && pane < 5 ? statusPanes_[pane]->text() : QString();
}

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
            statusPanes_[i]->setFixedWidth(std::max(0, widths[i] - kStatusSpacing));
        }
    };
    apply(w);
    // The bar's margins differ by style: what runs past its edge is shared out again.
    QStatusBar* bar = statusBar();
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
    statusCategory_ = paneId;
    statusCount_ = count;
    SetStatusText(3, CategoryStatusText(paneId, count, context_.store.devType));
}

void CMainFrame::ShowFilteredStatus(int paneId, int count, int total) {
    statusCategory_ = paneId;
    statusCount_ = count;
    SetStatusText(3, CategoryStatusText(paneId, count, context_.store.devType, total));
}

void CMainFrame::ShowDiskStatus() {
    const bool backup = context_.store.showingBackup;
    std::optional<uint64_t> freeBytes;
    std::optional<std::string> place;
    if (backup) {
        place = NativePath(context_.store.BackupPath());
    } else if (const char drive = context_.store.cardDrive; drive != 0) {
        if (auto volume = SystemVolumes().ByLetter(drive)) {
            place = volume->mountPoint;
        }
    }
    if (place && !place->empty()) {
        if (auto space = VolumeTable::SpaceOf(*place)) {
            freeBytes = space->freeBytes;
        }
    }
    SetStatusText(4, DiskStatusText(backup, freeBytes, context_.store.devType));
}

void CMainFrame::ShowRebuildStatus(char drive, bool running) {
    rebuildRunning_ = running;
    rebuildDrive_ = drive;
    SetStatusText(2,
                  running ? QStringLiteral("%1: %2").arg(QChar(drive)).arg(Lang(172)) : QString());
}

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
                page->OnDeviceParameter(static_cast<int>(bits & 0xFFFF),
                                        static_cast<int>(bits >> 16));
            }
            break;
        case DEVICE_NOTIFY_WRITTEN:
            if (page != nullptr) {
                page->OnDeviceWritten(static_cast<int>(bits & 0xFFFF));
            }
            break;
        default:
            break;
    }
}

void CMainFrame::RetextFrame() {
    setWindowTitle(COrvixApp::MainTitle());
    for (int i = 0; i < 4; ++i) {
        menus_[i]->setTitle(WithMnemonic(Lang(kMenuTitleTexts[i]), MenuTitleKey(i)));
    }
    const std::map<int, QString> texts = {
        {ID_APP_EXIT, Lang(84)},
        {ID_APP_ABOUT, Lang(85)},
        {ID_LANG_SIMPLIFIED, Lang(65)},
        {ID_LANG_TRADITIONAL, Lang(64)},
        {ID_LANG_ENGLISH, Lang(66)},
        {ID_LANG_ARABIC, Lang(171)},
        {ID_SYNC_RECORDS, Lang(83)},
        {ID_SHOW_CARD, Lang(150)},
        {ID_REPAIR_DATABASE, Lang(218)},
        {ID_SHOW_BACKUP_0, QStringLiteral("%1(%2)").arg(Lang(151), SettingText("Device"))},
        {ID_SHOW_BACKUP_1, QStringLiteral("%1(%2)").arg(Lang(151), SettingText("Device2"))},
        {ID_AUTO_BACKUP, Lang(141)},
        {ID_BACKUP_FOLDER, Lang(152)},
    };
    for (const auto& [id, text] : texts) {
        if (QAction* action = ActionFor(id)) {
            action->setText(WithMnemonic(text, MenuItemKey(id)));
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

void CMainFrame::UpdateMenuChecks() {
    const int language = CurrentLanguage();
    for (int id : {ID_LANG_SIMPLIFIED, ID_LANG_TRADITIONAL, ID_LANG_ENGLISH, ID_LANG_ARABIC}) {
        ActionFor(id)->setChecked(LanguageOfCommand(id) == language);
    }
    ActionFor(ID_AUTO_BACKUP)->setChecked(GetSettingInt("AutoBackup") != 0);
    const bool backup = context_.store.showingBackup;
    const int devType = context_.store.devType;
    ActionFor(ID_SHOW_CARD)->setChecked(!backup);
    ActionFor(ID_SHOW_BACKUP_0)->setChecked(backup && devType == 0);
    ActionFor(ID_SHOW_BACKUP_1)->setChecked(backup && devType == 1);
}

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
            UpdateMenuChecks();
            return;
        case ID_SYNC_RECORDS:
            if (!Busy()) {
                context_.store.cardDrive = 0;
                timer20_.stop();
                timer20_.start(1000);
            }
            return;
        case ID_AUTO_BACKUP: {
            const int v = GetSettingInt("AutoBackup");
            WriteSettingInt("AutoBackup", v == 0 ? 1 : 0);
            UpdateMenuChecks();
            return;
        }
        case ID_SHOW_CARD:
            if (!Busy()) {
                ShowCardRecords();
            }
            UpdateMenuChecks();
            return;
        case ID_SHOW_BACKUP_0:
        case ID_SHOW_BACKUP_1:
            if (!Busy()) {
                ShowBackups(id == ID_SHOW_BACKUP_1 ? 1 : 0);
            }
            UpdateMenuChecks();
            return;
        case ID_REPAIR_DATABASE:
        case ID_BACKUP_FOLDER:
            if (Busy()) {
                return;
            }
            break;
        default:
            break;
    }
    if (auto it = registered_.find(id); it != registered_.end() && it->second) {
        it->second();
    } else if (view_ != nullptr) {
        view_->OnCommand(id);
    }
}

void CMainFrame::SwitchToBackups(int devType) {
    OnCommand(devType == 1 ? ID_SHOW_BACKUP_1 : ID_SHOW_BACKUP_0);
}

void CMainFrame::SetLanguage(int language) {
    if (language == CurrentLanguage()) {
        return;
    }
    SetCurrentLanguage(language);
    ApplyLanguageLook();
    RetextFrame();
    view_->ApplyLanguage();
    WriteSettingInt("Language", language);
}

void CMainFrame::ShowCardRecords() {
    RecordStore& store = context_.store;
    if (!store.showingBackup) {
        return;
    }
    store.showingBackup = false;
    store.devType = context_.loader->PhoneBookPresent(store.cardDrive) ? 1 : 0;
    view_->SetRemarkColumnWidth(store.devType == 1 ? 120 : 0);
    view_->SetDeviceName(SettingText(store.devType == 1 ? "Device2" : "Device"));
    if (store.devType == 1 && context_.cardDetected) {
        context_.cardDetected(store.cardDrive, 1);
    }
    ShowDiskStatus();
    // The distribution clears the flag when it is done; until then commands wait.
    store.loaderBusy = true;
    context_.loader->DistributeRecords();
}

void CMainFrame::ShowBackups(int devType) {
    RecordStore& store = context_.store;
    if (store.showingBackup && store.devType == devType) {
        return;
    }
    store.showingBackup = true;
    store.devType = devType;
    ShowDiskStatus();
    view_->SetRemarkColumnWidth(devType == 1 ? 120 : 0);
    view_->SetDeviceName(SettingText(devType == 1 ? "Device2" : "Device"));
    WriteSettingInt("DevType", devType);
    timer20_.stop();
    timer30_.stop();
    timer30_.start(1000);
}

void CMainFrame::ReloadBackupsLater() {
    if (!context_.store.showingBackup) {
        return;
    }
    timer20_.stop();
    timer30_.stop();
    timer30_.start(1000);
    ShowDiskStatus();
}

void CMainFrame::RefreshCurrentList() {
    if (context_.store.showingBackup) {
        timer20_.stop();
        timer30_.stop();
        timer30_.start(1000);
    } else {
        context_.store.cardDrive = 0;
        timer20_.stop();
        timer20_.start(1000);
    }
    ShowDiskStatus();
}

void CMainFrame::FireTimer(int id) {
    switch (id) {
        case 10:
            OnTimer10();
            break;
        case 20:
            OnTimer20();
            break;
        case 30:
            OnTimer30();
            break;
        default:
            break;
    }
}

void CMainFrame::OnTimer10() {
    if (context_.IsBusy()) {
        return;  // a load started first: try again a second later
    }
    timer10_.stop();
    context_.loader->LoadBackups();
    timer20_.start(2000);
}

void CMainFrame::CancelLoadOfRemovedCard() {
    if (context_.store.loaderBusy && context_.store.readingCard && context_.store.cardDrive != 0 &&
        !context_.loader->CardStillPresent()) {
        context_.loader->CancelCardLoad();
    }
}

void CMainFrame::OnTimer20() {
    if (context_.IsBusy() || closing_) {
        if (!closing_) {
            CancelLoadOfRemovedCard();
        }
        return;
    }
    RecordStore& store = context_.store;
    if (store.cardDrive != 0 && !context_.loader->CardStillPresent()) {
        store.cardDrive = 0;
        if (store.showingBackup) {
            context_.loader->DetectCard();
            return;
        }
        // The player let go of the card's rows; what it played must not go on sounding.
        view_->PlayerPane()->Clear();
        context_.bridge.ClearRecordPanes();
        store.showingBackup = true;
        ReloadBackupsLater();
        if (context_.cardRemoved) {
            context_.cardRemoved(store.devType);
        }
    }
    if (store.cardDrive != 0 && !store.cardRecords.Empty()) {
        return;
    }
    context_.loader->DetectCard();
}

void CMainFrame::OnTimer30() {
    if (context_.IsBusy() || closing_) {
        return;  // fires again a second later
    }
    context_.bridge.ClearRecordPanes();
    context_.loader->LoadBackups();
    timer30_.stop();
    timer20_.stop();
    timer20_.start(2000);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    closing_ = true;
    context_.store.stopRequested = true;
    timer10_.stop();
    timer20_.stop();
    timer30_.stop();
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
                    if (list->SortColumn() >= 0) {
                        keptSorting_[category] = {list->SortColumn(), list->SortAscending()};
                    }
                });
    }
}

void CMainFrame::ApplyKeptSorting() {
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
    ApplyKeptSorting();
    // Each load ends on "all records"; at start-up the page the user left last time wins,
    // until the card's records are in or the user has picked another page.
    if (pageToRestore_ >= 0) {
        view_->ShowPane(pageToRestore_);
        if (!context_.store.showingBackup) {
            pageToRestore_ = -1;
        }
    }
}

}  // namespace orvix::gui
