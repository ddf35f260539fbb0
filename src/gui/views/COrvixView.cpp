/*
 * Hosts the record view: the category tree on the left and, beside it, a page area whose children
 * are placed by hand in LayOutPageArea rather than by layouts. That placement runs again whenever
 * the page area or the list area is resized. ShowPane chooses which of the information page, the
 * ten record list panes, the device page and the statistics page is visible, then reports the
 * page's record count to the host. Toolbar buttons, drop-down items and the panes' requests all
 * end in OnCommand, which runs the built-in commands and otherwise calls a handler registered
 * under the id. The view enters itself in the shared context as view and pages and takes itself
 * out again when destroyed.
 */
#include "gui/views/COrvixView.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QResizeEvent>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>
#include <set>
#include <utility>

#include "core/platform/TextCodec.h"
#include "core/store/RecordCommands.h"
#include "gui/base/CommandIds.h"
#include "gui/base/LangText.h"
#include "gui/base/MessageBoxes.h"
#include "gui/base/TextIds.h"
#include "gui/views/CCategoryTreePane.h"
#include "gui/views/CInfoPane.h"
#include "gui/views/CQueryDlg.h"
#include "gui/views/CRecordListPane.h"
#include "gui/views/IPlayerPane.h"
#include "gui/views/ImageLists.h"
#include "gui/views/RecordRowFormat.h"
#include "gui/views/RecordShortcuts.h"
#include "gui/views/ViewContext.h"

namespace orvix::gui {

namespace {

constexpr int kTreeWidth = 260;
constexpr int kTreeMinWidth = 160;
constexpr int kToolBarHeight = 32;
// One pixel below the toolbar's 32, so the lists start just under the bar.
constexpr int kListTop = 33;
constexpr int kListMinHeight = 80;
constexpr int kPlayerMinHeight = 120;
constexpr int kTreeAccessibleText = 223;
constexpr int kDeleteBusyText = 340;
constexpr int kDeleteRecordingKeptText = 341;
constexpr int kDeleteLogNotWrittenText = 342;

// Commands built into the view; every other one is shown once registered.
const std::set<int> kBuiltIn = {ID_PLAY, ID_DELETE, ID_QUERY, ID_REFRESH, ID_MARK};

// Commands that refuse while records load.
const std::set<int> kBusyGuarded = {
    ID_DELETE,          ID_MARK,         ID_QUERY,         ID_REFRESH, ID_BACKUP,
    ID_BACKUP_SELECTED, ID_EXPORT_EXCEL, ID_OUTLOOK_NAMES, ID_EMAIL,   ID_EMAIL_AS_RECORDED};

// The panes in the order they are made.
constexpr int kPaneOrder[] = {2, 3, 4, 5, 1, 6, 7, 8, 9, 10};

// A narrow window keeps every button in sight: from the last button on, texts give way to the
// icon alone (the text stays in the tooltip and for screen readers) until the bar fits, rather
// than buttons vanishing behind the bar's extension arrow.
void FitToolBar(QToolBar* bar, int width) {
    // Only visible, non-separator buttons take part, so hidden commands never count against the
    // width.
    std::vector<QToolButton*> buttons;
    for (QAction* action : bar->actions()) {
        if (action->isVisible() && !action->isSeparator()) {
            if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action))) {
                buttons.push_back(button);
            }
        }
    }
    // All texts come back first, so a window that has grown wider shows them again before any are
    // dropped.
    for (QToolButton* button : buttons) {
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    // Walks from the last button towards the first, switching each one to icon-only and stopping
    // as soon as the bar's size hint fits. For example, with a hint 40 pixels too wide, only the
    // last one or two buttons lose their text. If the bar is still too wide once every button is
    // icon-only, the loop simply ends.
    for (auto it = buttons.rbegin(); it != buttons.rend() && bar->sizeHint().width() > width;
         ++it) {
        (*it)->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
}

// "Deleted: 2\r\nNot deleted: 3", then a line with the reason and the count of each kind of
// failure but the marked records, which have a message of their own.
QString DeleteSummary(const DeleteResult& result) {
    QString text = QStringLiteral("%1 %2\r\n%3 %4")
                       .arg(Lang(text::kDeleted))
                       .arg(result.deleted)
                       .arg(Lang(text::kNotDeleted))
                       .arg(result.failed);
    const std::pair<DeleteOutcome, int> reasons[] = {
        {DeleteOutcome::kBusy, kDeleteBusyText},
        {DeleteOutcome::kRecordingKept, kDeleteRecordingKeptText},
        {DeleteOutcome::kLogNotWritten, kDeleteLogNotWrittenText},
    };
    // Each listed outcome adds a line only when some record has it. For example, one busy record
    // and none of the other kinds adds just the busy line. Outcomes not in this list add nothing
    // here.
    for (const auto& [outcome, textId] : reasons) {
        const DeleteOutcome kind = outcome;
        const auto count = std::count_if(
            result.records.begin(), result.records.end(),
            [kind](const RecordDeletion& deletion) { return deletion.outcome == kind; });
        if (count > 0) {
            text += QStringLiteral("\r\n%1 %2").arg(Lang(textId)).arg(count);
        }
    }
    return text;
}

// Pages handed in by other parts of the program retext themselves on this event.
void AnnounceLanguage(QWidget* page) {
    if (page != nullptr) {
        // Sent directly, so the page has retexted itself before this returns. A null page is
        // skipped.
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(page, &change);
    }
}

}  // namespace

COrvixView::COrvixView(ViewContext& context, QWidget* parent) : QWidget(parent), context_(context) {
    setObjectName(QStringLiteral("orvixView"));
    // The destructor clears both entries only while they still point at this view.
    context_.view = this;
    context_.pages = this;

    recordToolBar_ = MakeToolBar({{ID_PLAY, 0, 8, false},
                                  {ID_DELETE, 1, 9, false},
                                  {ID_QUERY, 6, 7, false},
                                  {ID_REFRESH, 6, 27, false},
                                  {ID_MARK, 2, 111, false},
                                  {ID_EXPORT_EXCEL, 5, 199, true},
                                  {ID_BACKUP, 3, 96, true},
                                  {ID_OUTLOOK_NAMES, 4, 98, false},
                                  {ID_EMAIL, 4, 112, true}});
    recordToolBar_->setObjectName(QStringLiteral("recordToolBar"));
    importToolBar_ = MakeToolBar({{ID_PLAY, 0, 8, false},
                                  {ID_IMPORT, 13, 216, false},
                                  {ID_CLEAR_IMPORTED, 14, 217, false},
                                  {ID_EXPORT_EXCEL, 5, 199, true},
                                  {ID_EMAIL, 4, 112, true}});
    importToolBar_->setObjectName(QStringLiteral("importToolBar"));

    // The tree and the page area share the width, the lists and the player the page's height;
    // the user moves both borders, and a wider or taller window goes to the lists.
    mainSplitter_ = new QSplitter(Qt::Horizontal, this);
    mainSplitter_->setObjectName(QStringLiteral("mainSplitter"));
    mainSplitter_->setChildrenCollapsible(false);
    pageArea_ = new QWidget(mainSplitter_);
    pageArea_->setObjectName(QStringLiteral("pageArea"));
    pageArea_->installEventFilter(this);
    recordToolBar_->setParent(pageArea_);
    importToolBar_->setParent(pageArea_);
    listSplitter_ = new QSplitter(Qt::Vertical, pageArea_);
    listSplitter_->setObjectName(QStringLiteral("listSplitter"));
    listSplitter_->setChildrenCollapsible(false);
    listArea_ = new QWidget(listSplitter_);
    listArea_->setObjectName(QStringLiteral("listArea"));
    listArea_->setMinimumHeight(kListMinHeight);
    listArea_->installEventFilter(this);

    info_ = new CInfoPane(listArea_);
    // panes_ is indexed by category number. Slots never filled stay null, and loops over panes_
    // skip them.
    for (int category : kPaneOrder) {
        auto* pane = new CRecordListPane(context_, listArea_);
        pane->setObjectName(QStringLiteral("pane%1").arg(category));
        pane->SetCategory(category);
        pane->hide();
        panes_[category] = pane;
        context_.categoryPanes[category] = pane;
        connect(pane, &CRecordListPane::CommandRequested, this, &COrvixView::OnCommand);
        // A pane's filter change reaches the status only while that pane's category is the current
        // page.
        connect(pane, &CRecordListPane::FilterChanged, this, [this, category] {
            if (category == currentPage_) {
                ReportCurrentPane();
            }
        });
    }
    // The player comes from the context's factory and takes keys from each list, so they reach the
    // player while a list has focus.
    player_ = context_.makePlayerPane(listSplitter_);
    for (CRecordListPane* pane : panes_) {
        if (pane != nullptr) {
            player_->TakeKeysFrom(pane->List());
        }
    }
    QWidget* player = player_->Widget();
    listSplitter_->addWidget(player);
    player->setMinimumHeight(std::max(player->minimumHeight(), kPlayerMinHeight));
    // Stretch 1 for the lists and 0 for the player: extra height goes to the lists, and the player
    // keeps its size.
    listSplitter_->setStretchFactor(0, 1);
    listSplitter_->setStretchFactor(1, 0);
    listSplitter_->setSizes({kListMinHeight, kPlayerPaneHeight});
    // The device pages come with the device settings; until then the page shows its title.
    devicePage_ = new QLabel(pageArea_);
    devicePage_->setObjectName(QStringLiteral("devicePage"));
    devicePage_->setAlignment(Qt::AlignCenter);
    devicePage_->hide();
    tree_ = new CCategoryTreePane(mainSplitter_);
    tree_->setMinimumWidth(kTreeMinWidth);
    // Inserted at index 0 so the tree sits left of the page area. A stretch of 0 keeps its width
    // when the window widens.
    mainSplitter_->insertWidget(0, tree_);
    mainSplitter_->setStretchFactor(0, 0);
    mainSplitter_->setStretchFactor(1, 1);
    mainSplitter_->setSizes({kTreeWidth, 1});
    connect(tree_, &CCategoryTreePane::PaneSelected, this, &COrvixView::ShowPane);
    // File details that arrive are handed to every list pane, whichever page is shown.
    connect(&context_.fileInfo, &RecordFileInfoService::InfoReady, this,
            [this](const std::vector<const CallRecord*>& records) {
                for (CRecordListPane* pane : panes_) {
                    if (pane != nullptr) {
                        pane->ApplyFileInfo(records);
                    }
                }
            });

    // A device type of 1 reads its name from "Device2" and gives the remark column 120 pixels. Any
    // other type uses "Device" and a width of 0.
    const int devType = context_.store.DevType();
    SetDeviceName(SettingText(devType == 1 ? "Device2" : "Device"));
    SetRemarkColumnWidth(devType == 1 ? 120 : 0);
    devicePage_->setText(Lang(text::kDeviceManagement));
    RetextAccessibleNames();
    UpdateCommandVisibility();
    // Runs last, when panes, toolbars, player and tree all exist, because ShowPane touches every
    // one of them.
    ShowPane(1);
}

COrvixView::~COrvixView() {
    // Clears only the context entries that still hold this view's panes, leaving any that were
    // replaced since.
    for (int category = 1; category <= 10; ++category) {
        if (context_.categoryPanes[category] == panes_[category]) {
            context_.categoryPanes[category] = nullptr;
        }
    }
    if (context_.view == this) {
        context_.view = nullptr;
        context_.pages = nullptr;
    }
}

QToolBar* COrvixView::MakeToolBar(const std::vector<ToolButton>& buttons) {
    auto* bar = new QToolBar(this);
    bar->setIconSize(QSize(16, 16));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->setMovable(false);
    bar->setFloatable(false);
    const auto& images = ToolbarImages();
    for (const ToolButton& b : buttons) {
        // The command id goes into the action's data. The drop-down menus read it back from the
        // actions of the menu BuildDropDownMenu makes.
        auto* action = new QAction(images[b.image], Lang(b.text), bar);
        action->setData(b.id);
        action->setObjectName(QStringLiteral("button%1").arg(b.id));
        action->setShortcuts(RecordCommandShortcuts(b.id));
        connect(action, &QAction::triggered, this, [this, id = b.id] { OnCommand(id); });
        bar->addAction(action);
        if (b.dropDown) {
            if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action))) {
                auto* menu = new QMenu(button);
                // The menu is rebuilt each time it opens, so it reflects the commands registered
                // and the device type at that moment. Items are copied because the built menu is
                // deleted when built goes out of scope. For ids without a drop-down, built is
                // empty and the menu stays empty.
                connect(menu, &QMenu::aboutToShow, this, [this, menu, id = b.id] {
                    menu->clear();
                    std::unique_ptr<QMenu> built(BuildDropDownMenu(id, nullptr));
                    if (built) {
                        for (QAction* item : built->actions()) {
                            QAction* copy = menu->addAction(item->text());
                            const int command = item->data().toInt();
                            connect(copy, &QAction::triggered, this,
                                    [this, command] { OnCommand(command); });
                        }
                    }
                });
                button->setMenu(menu);
                button->setPopupMode(QToolButton::MenuButtonPopup);
            }
        }
        // Each button gets its own separator, stored beside it, so UpdateCommandVisibility hides
        // and shows both together.
        QAction* separator = bar->addSeparator();
        buttons_.emplace(b.id, std::make_pair(action, separator));
        buttonTexts_.emplace_back(action, b.text);
    }
    return bar;
}

QMenu* COrvixView::BuildDropDownMenu(int id, QWidget* parent) {
    // Pairs of language text and command. Only commands that HasCommand accepts become items, so
    // the menu can come back empty. For ids other than the three below, the result is nullptr.
    // Otherwise the caller owns the menu.
    std::vector<std::pair<int, int>> items;  // text, command
    const bool devType1 = context_.store.DevType() == 1;
    switch (id) {
        case ID_BACKUP:
            items = {{99, ID_BACKUP}, {194, ID_BACKUP_SELECTED}};
            break;
        case ID_EXPORT_EXCEL:
            // Both device types record .xtr files, which play nowhere else.
            items = {{97, ID_EXPORT_EXCEL}, {197, ID_EXPORT_WAV}};
            break;
        case ID_EMAIL:
            items = {{209, ID_EMAIL}};
            if (devType1) {
                items.emplace_back(208, ID_EMAIL_AS_RECORDED);
            }
            break;
        default:
            return nullptr;
    }
    auto* menu = new QMenu(parent);
    for (const auto& [text, command] : items) {
        if (HasCommand(command)) {
            QAction* action = menu->addAction(Lang(text));
            action->setData(command);
        }
    }
    return menu;
}

void COrvixView::RegisterCommand(int id, std::function<void()> handler) {
    // Registering an id again replaces its handler. The button shows from now on, and the toolbars
    // are laid out again for the changed width.
    registered_[id] = std::move(handler);
    UpdateCommandVisibility();
}

bool COrvixView::HasCommand(int id) const {
    return kBuiltIn.contains(id) || registered_.contains(id);
}

void COrvixView::UpdateCommandVisibility() {
    for (auto& [id, actions] : buttons_) {
        const bool shown = HasCommand(id);
        actions.first->setVisible(shown);
        actions.second->setVisible(shown);
    }
    // Guards the layout until the page area exists.
    if (pageArea_ != nullptr) {
        LayOutPageArea();
    }
}

void COrvixView::RetextToolBars() {
    for (auto& [action, text] : buttonTexts_) {
        action->setText(Lang(text));
    }
    LayOutPageArea();  // new texts, new widths
}

CRecordListPane* COrvixView::Pane(int category) const {
    // Only categories 1 to 10 have list panes. Page 0 and pages 11 and 12 give nullptr.
    return category >= 1 && category <= 10 ? panes_[category] : nullptr;
}

CSortListCtrl* COrvixView::CurrentList() const {
    CRecordListPane* pane = Pane(currentPage_);
    return pane != nullptr ? pane->List() : nullptr;
}

void COrvixView::ShowPane(int paneId) {
    // currentPage_ is set before the tree is moved. The nested ShowPane call made through
    // PaneSelected then finds the tree in step and does not select again. That nested call
    // switches the pages fully, and this call repeats the switch afterwards.
    currentPage_ = paneId;
    if (CCategoryTreePane::PaneIdOf(tree_->Tree()->currentItem()) != paneId) {
        tree_->SelectPaneNode(paneId);  // calls back here with the tree in step
    }
    // A page outside 0 to 12 changes nothing on screen. It only reports a count of 0 to the host.
    if (paneId < 0 || paneId > 12) {
        if (context_.host != nullptr) {
            context_.host->ShowCategoryStatus(paneId, 0);
        }
        return;
    }
    info_->setVisible(paneId == 0);
    for (int category = 1; category <= 10; ++category) {
        panes_[category]->setVisible(category == paneId);
    }
    // The record toolbar serves pages 1 to 9 and the import toolbar page 10. The player and the
    // list splitter stay for pages 0 to 10, the information page included.
    recordToolBar_->setVisible(paneId >= 1 && paneId <= 9);
    importToolBar_->setVisible(paneId == 10);
    player_->Widget()->setVisible(paneId <= 10);
    listSplitter_->setVisible(paneId <= 10);
    // On page 11 only the page DevicePage picks is shown. That is the placeholder label when no
    // device page is set for the current device type.
    QWidget* device = DevicePage();
    for (QWidget* page : {static_cast<QWidget*>(devicePage_), devicePages_[0], devicePages_[1]}) {
        if (page != nullptr) {
            page->setVisible(paneId == 11 && page == device);
        }
    }
    if (stats_ != nullptr) {
        stats_->setVisible(paneId == 12);
    }
    LayOutPageArea();
    ReportCurrentPane();
}

void COrvixView::ReportCurrentPane() {
    if (context_.host == nullptr) {
        return;
    }
    CRecordListPane* pane = Pane(currentPage_);
    // A filtered pane reports shown and total counts. Any other page reports the list's row count,
    // or 0 when the page has no list.
    if (pane != nullptr && pane->Filtered()) {
        context_.host->ShowFilteredStatus(currentPage_, pane->ShownCount(), pane->TotalCount());
        return;
    }
    context_.host->ShowCategoryStatus(currentPage_,
                                      pane != nullptr ? pane->List()->GetItemCount() : 0);
}

void COrvixView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    mainSplitter_->setGeometry(rect());
}

bool COrvixView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && (watched == pageArea_ || watched == listArea_)) {
        LayOutPageArea();
    }
    // The event always goes on to its target. Only the layout is added.
    return QWidget::eventFilter(watched, event);
}

void COrvixView::LayOutPageArea() {
    const QRect area = pageArea_->rect();
    const QRect bar(0, 0, area.width(), kToolBarHeight);
    // Both toolbars are fitted and placed whether shown or not, so switching pages needs no new
    // fit.
    for (QToolBar* toolBar : {recordToolBar_, importToolBar_}) {
        FitToolBar(toolBar, area.width());
        toolBar->setGeometry(bar);
    }
    // The information page has no toolbar: it starts at the top.
    const bool hasBar = currentPage_ >= 1 && currentPage_ <= 10;
    listSplitter_->setGeometry(area.adjusted(0, hasBar ? kListTop : 0, 0, 0));
    // Device and statistics pages take the whole area except its bottom pixel. The information
    // page and the list panes fill the list area inside the splitter.
    for (QWidget* page :
         {static_cast<QWidget*>(devicePage_), devicePages_[0], devicePages_[1], stats_}) {
        if (page != nullptr) {
            page->setGeometry(area.adjusted(0, 0, 0, -1));
        }
    }
    const QRect lists = listArea_->rect();
    info_->setGeometry(lists);
    for (int category = 1; category <= 10; ++category) {
        panes_[category]->setGeometry(lists);
    }
}

void COrvixView::ApplyLanguage() {
    RetextToolBars();
    // Only the panes' texts are renewed here. Their rows are not reloaded.
    for (int category : {2, 3, 1, 4, 5}) {
        panes_[category]->RefreshTexts();
    }
    devicePage_->setText(Lang(text::kDeviceManagement));
    for (QWidget* page : devicePages_) {
        AnnounceLanguage(page);
    }
    for (int category : {6, 7, 8, 9}) {
        panes_[category]->RefreshTexts();
    }
    player_->ApplyLanguage();
    panes_[10]->RefreshTexts();
    AnnounceLanguage(stats_);
    tree_->RelabelNodes(context_.store.DevType());
    RetextAccessibleNames();
    // A new direction mirrors the splitters only once they place their parts again.
    for (QSplitter* splitter : {mainSplitter_, listSplitter_}) {
        // Setting the current sizes again makes each splitter place its parts anew, so the
        // mirrored layout appears.
        splitter->setSizes(splitter->sizes());
    }
}

void COrvixView::RetextAccessibleNames() {
    // Screen readers name the tree and each list; a list says which category it shows.
    tree_->Tree()->setAccessibleName(Lang(kTreeAccessibleText));
    for (int category = 1; category <= 10; ++category) {
        // Each list is named after its tree node, using the same text per category as the tree.
        panes_[category]->List()->setAccessibleName(Lang(NodeLabelTextId(category)));
    }
}

QList<int> COrvixView::SplitterSizes(int splitter) const {
    // Splitter 0 is the tree/page splitter. Any other number means the list/player splitter.
    const QSplitter* s = splitter == 0 ? mainSplitter_ : listSplitter_;
    return s->sizes();
}

void COrvixView::SetSplitterSizes(int splitter, const QList<int>& sizes) {
    QSplitter* s = splitter == 0 ? mainSplitter_ : listSplitter_;
    // Sizes whose count differs from the splitter's parts are ignored. For example, three sizes
    // for the two-part list splitter change nothing.
    if (sizes.size() == s->count()) {
        s->setSizes(sizes);
    }
}

void COrvixView::SetDeviceName(const QString& name) {
    tree_->SetDeviceName(name);
}

QWidget* COrvixView::DevicePage() const {
    // Device type 1 uses the second slot and every other type the first.
    QWidget* page = devicePages_[context_.store.DevType() == 1 ? 1 : 0];
    return page != nullptr ? page : devicePage_;
}

void COrvixView::SetDevicePage(int devType, QWidget* page) {
    // The page is moved into the page area and stays hidden until ShowPane(11) shows it. A null
    // page only empties the slot.
    QWidget*& slot = devicePages_[devType == 1 ? 1 : 0];
    slot = page;
    if (page != nullptr) {
        page->setParent(pageArea_);
        page->hide();
        LayOutPageArea();
    }
}

void COrvixView::SetStatsPage(QWidget* page) {
    // Same handling as a device page: reparented, hidden and placed, and shown only on page 12.
    stats_ = page;
    if (page != nullptr) {
        page->setParent(pageArea_);
        page->hide();
        LayOutPageArea();
    }
}

void COrvixView::SetRemarkColumnWidth(int width) {
    for (CRecordListPane* pane : panes_) {
        if (pane != nullptr) {
            pane->SetRemarkColumnWidth(width);
        }
    }
}

bool COrvixView::Busy() {
    if (context_.IsBusy()) {
        ShowBusyMessage(this);
        return true;
    }
    return false;
}

void COrvixView::OnCommand(int id) {
    // A guarded command that is neither built in nor registered skips the busy check. It would do
    // nothing anyway, so no busy message appears for it.
    if (kBusyGuarded.contains(id) && HasCommand(id) && Busy()) {
        return;
    }
    switch (id) {
        case ID_PLAY: {
            if (!player_->HasDevice()) {
                ShowMessage(this, {QMessageBox::Warning, Lang(text::kAudioOutput),
                                   Lang(text::kNoAudioOutputDeviceIs), QMessageBox::Ok});
                return;
            }
            CSortListCtrl* list = CurrentList();
            // Pages without a list, such as 0, 11 and 12, play from the list of category 1.
            player_->PlayList(list != nullptr ? list : panes_[1]->List());
            return;
        }
        case ID_DELETE:
            // Delete and mark act on pages 1 to 9 only. The import page 10 and the non-list pages
            // ignore them.
            if (currentPage_ >= 1 && currentPage_ <= 9) {
                DeleteSelected(panes_[currentPage_]);
            }
            return;
        case ID_MARK:
            if (currentPage_ >= 1 && currentPage_ <= 9) {
                panes_[currentPage_]->ToggleMarks();
            }
            return;
        case ID_QUERY: {
            // Modal. The status is reported again afterwards, because the query may have filtered
            // the current list.
            CQueryDlg dialog(context_, currentPage_, this);
            dialog.exec();
            if (currentPage_ >= 1 && currentPage_ <= 9) {
                ReportCurrentPane();
            }
            return;
        }
        case ID_REFRESH:
            if (context_.host != nullptr) {
                context_.host->RefreshCurrentList();
            }
            return;
        default:
            break;
    }
    // Commands neither built in nor registered, and registrations with an empty function, do
    // nothing.
    if (auto it = registered_.find(id); it != registered_.end() && it->second) {
        it->second();
    }
}

void COrvixView::DeleteSelected(CRecordListPane* pane) {
    CSortListCtrl* list = pane->List();
    const std::vector<int> selected = list->GetSelectedRows();
    // With no selected rows, nothing is asked or shown.
    if (selected.empty()) {
        return;
    }
    const QString question = QStringLiteral("%1 %2\r\n%3")
                                 .arg(Lang(text::kSelectedRecords))
                                 .arg(selected.size())
                                 .arg(Lang(text::kDeleteRecordsQuestion));
    if (ShowMessage(this, {QMessageBox::Information, Lang(text::kDelete), question,
                           QMessageBox::Yes | QMessageBox::No}) != QMessageBox::Yes) {
        return;
    }
    std::vector<CallRecord*> records;
    for (int row : selected) {
        // Rows without an editable record are left out, so fewer records than the count in the
        // question may be passed on.
        if (CallRecord* record = list->EditableRecordAt(row)) {
            records.push_back(record);
        }
    }
    // The store's observer takes the rows of every deleted record out of every pane.
    const DeleteResult result = DeleteRecords(context_.store, records);
    // Only recordings whose file was actually removed are collected for the recheck.
    std::vector<std::u16string> removed;
    for (const RecordDeletion& deletion : result.records) {
        if (deletion.recording == RemoveResult::kRemoved) {
            removed.push_back(Utf8ToUtf16(deletion.filePath));
        }
    }
    // Other records may name the same file.
    context_.fileInfo.Recheck(removed);
    if (result.skippedMarked > 0) {
        ShowMessage(this, {QMessageBox::Information, Lang(text::kDelete),
                           Lang(text::kMarkedRecordsAreNotDeleted), QMessageBox::Ok});
    }
    // The summary is a warning only when something beyond the skipped marked records failed. For
    // example, failed 1 with skippedMarked 1 gives an information box, and failed 2 gives a
    // warning.
    const bool failed = result.failed > result.skippedMarked;
    ShowMessage(this, {failed ? QMessageBox::Warning : QMessageBox::Information,
                       Lang(text::kDelete), DeleteSummary(result), QMessageBox::Ok});
    ReportCurrentPane();
}

void COrvixView::RecordAboutToBeFreed(const CallRecord* record) {
    player_->RecordAboutToBeFreed(record);
}

void COrvixView::RecordListAboutToBeCleared(RecordListId list) {
    // The player's row must not match a record allocated later at one of these addresses.
    RecordStore& store = context_.store;
    // Any list other than card or backup is taken to be the imported list.
    RecordList& records = list == RecordListId::kCard     ? store.cardRecords
                          : list == RecordListId::kBackup ? store.backupRecords
                                                          : store.importedRecords;
    for (const auto& record : records) {
        player_->RecordAboutToBeFreed(record.get());
    }
}

}  // namespace orvix::gui
