#include "gui/views/CRecordListPane.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "core/platform/TextCodec.h"
#include "core/settings/Settings.h"
#include "core/store/RecordCategory.h"
#include "core/store/RecordCommands.h"
#include "core/store/RecordRowText.h"
#include "gui/base/CommandIds.h"
#include "gui/base/LangText.h"
#include "gui/base/MessageBoxes.h"
#include "gui/base/TextIds.h"
#include "gui/views/ImageLists.h"
#include "gui/views/RecordRowFormat.h"
#include "gui/views/RecordShortcuts.h"
#include "gui/views/ViewContext.h"

namespace orvix::gui {

namespace {

constexpr const auto& kHeadingTexts = kRecordListHeadingTexts;
constexpr int kInitialWidths[kListColumnCount] = {40, 40, 120, 180, 150, 120, 120, 120, 300};
constexpr int kFitSampleRows = 50;
constexpr int kMarkBusyText = 343;
constexpr int kMarkNotWrittenText = 344;
// A slice of search texts ends after this long, so input waits no longer than that.
constexpr qint64 kPrepareSliceNs = 4'000'000;
// Records made between looks at the clock: far below a slice.
constexpr int kPrepareClockStride = 64;
// Search texts wait until rows have stopped arriving this long: a card's load comes first.
constexpr int kPrepareQuietMs = 250;

}  // namespace

CRecordListPane::CRecordListPane(ViewContext& context, QWidget* parent)
    : QWidget(parent),
      context_(context),
      source_(context.fileInfo),
      filterBox_(new QLineEdit(this)),
      list_(new CSortListCtrl(this)),
      prepareTimer_(new QTimer(this)),
      prepareQuiet_(new QTimer(this)) {
    prepareTimer_->setInterval(0);
    connect(prepareTimer_, &QTimer::timeout, this, &CRecordListPane::PrepareSearchTextSlice);
    prepareQuiet_->setSingleShot(true);
    prepareQuiet_->setInterval(kPrepareQuietMs);
    connect(prepareQuiet_, &QTimer::timeout, this, [this] {
        if (!SearchTextsReady() && isVisible()) {
            prepareTimer_->start();
        }
    });
    source_.Use(context_.store.DevType(), CurrentLanguage());
    list_->SetRowSource(&source_);
    list_->setObjectName(QStringLiteral("1001"));
    filterBox_->setObjectName(QStringLiteral("filterBox"));
    filterBox_->setClearButtonEnabled(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(filterBox_);
    layout->addWidget(list_);
    filterBox_->setPlaceholderText(Lang(text::kFilterNumberNameRemarkDate));
    filterBox_->setToolTip(Lang(text::kShowsTheRecordsHoldingEvery));
    connect(filterBox_, &QLineEdit::textChanged, this, &CRecordListPane::SetFilterText);
    // Only the shown pane's shortcuts are live, so each pane may claim the same keys.
    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [this] {
        filterBox_->setFocus(Qt::ShortcutFocusReason);
        filterBox_->selectAll();
    });
    auto* clear = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    clear->setContext(Qt::WidgetWithChildrenShortcut);
    connect(clear, &QShortcut::activated, filterBox_, &QLineEdit::clear);

    for (int column = 0; column < kListColumnCount; ++column) {
        list_->InsertColumn(column, Lang(kHeadingTexts[column]), kInitialWidths[column]);
    }
    list_->SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    for (int column : {kColStart, kColNumber, kColCallLength, kColRecordLength, kColPath}) {
        list_->SetColumnLeftToRight(column, true);
    }
    list_->SetImageList(CellImages());
    for (int column = 0; column < kListColumnCount; ++column) {
        const int stored = GetSettingInt("ListWndColumn" + std::to_string(column + 1));
        const int width = static_cast<int16_t>(stored & 0xFFFF);
        list_->SetColumnWidth(column, width);
        if (width < 0) {
            contentWidthColumns_.push_back(column);
        }
    }

    connect(list_, &CSortListCtrl::ItemDoubleClicked, this,
            [this](int) { emit CommandRequested(ID_PLAY); });
    connect(list_, &CSortListCtrl::ItemClicked, this, [this](int row, int column) {
        if (row >= 0 && column == kColMark) {
            // Posted, so the click has finished before the marks change.
            QMetaObject::invokeMethod(
                this, [this] { emit CommandRequested(ID_MARK); }, Qt::QueuedConnection);
        }
    });
    connect(list_, &CSortListCtrl::ContextMenuWanted, this, [this](const QPoint& pos) {
        QMenu* menu = BuildContextMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(pos);
    });
}

CRecordListPane::~CRecordListPane() {
    // The widths the user left in the category-1 list become every list's widths next time.
    if (category_ == kCategoryAll) {
        SaveColumnWidths();
    }
    // The list's rows ask the source for their cells: the list goes first.
    delete list_;
}

void CRecordListPane::SaveColumnWidths() const {
    for (int column = 0; column < list_->GetColumnCount(); ++column) {
        WriteSettingInt("ListWndColumn" + std::to_string(column + 1),
                        list_->GetColumnWidth(column));
    }
}

void CRecordListPane::SetRemarkColumnWidth(int width) {
    list_->SetColumnWidth(kColRemark, width);
    // A width given here outlasts the sizing to the first rows.
    std::erase(contentWidthColumns_, static_cast<int>(kColRemark));
}

bool CRecordListPane::WantsNote(const CallRecord& record) const {
    return WantsRecordingNote(record, context_.store.DevType());
}

void CRecordListPane::AddRecord(CallRecord* record) {
    if (record == nullptr) {
        return;
    }
    AppendRecords(std::span(&record, 1));
}

void CRecordListPane::AppendRecords(std::span<CallRecord* const> records, bool requestFacts) {
    if (records.empty()) {
        return;
    }
    // Rows already listed follow a changed language or device at once, as the new ones do.
    if (source_.Use(context_.store.DevType(), CurrentLanguage()) && list_->GetItemCount() > 0) {
        list_->RedrawItems(0, list_->GetItemCount() - 1);
    }
    // A record at the address of one that has gone is searched by its own texts.
    source_.ForgetSearchTexts(records);
    const int firstNew = TotalCount();
    list_->AppendRecordRows(records);
    PrepareSearchTextsFrom(std::min(prepareRow_, firstNew));
    if (!contentWidthColumns_.empty()) {
        for (int column : contentWidthColumns_) {
            if (list_->GetColumnWidth(column) > 0) {
                list_->FitColumnToContents(column, kFitSampleRows);
            }
        }
        // Sized once the sample is complete; later rows keep the widths.
        if (list_->GetItemCount() >= kFitSampleRows) {
            contentWidthColumns_.clear();
        }
    }
    if (requestFacts) {
        RequestFacts(records);
    }
}

void CRecordListPane::RequestFacts(std::span<CallRecord* const> records) {
    std::vector<std::pair<const CallRecord*, bool>> wanted;
    // Rows the filter hides want their facts too: the note is searched, and the row shows later.
    for (const CallRecord* record : records) {
        if (record == nullptr) {
            continue;
        }
        const bool wantNote = WantsNote(*record);
        const RecordFileInfo* known = context_.fileInfo.Cached(*record);
        // Facts known already show by themselves.
        if (known == nullptr || (wantNote && !known->noteRead)) {
            wanted.emplace_back(record, wantNote);
        }
    }
    context_.fileInfo.RequestMany(wanted);
}

void CRecordListPane::ApplyFileInfo(const std::vector<const CallRecord*>& records) {
    if (Filtered() && !records.empty() && context_.store.DevType() == 1) {
        // Notes read now may hold the words.
        ApplyFilter(false);
    }
    const int count = list_->GetItemCount();
    if (count == 0 || records.empty()) {
        return;
    }
    // The cells read the facts when drawn: one notice for the rows is enough, and costs the same
    // for a batch of ten thousand as for one.
    list_->RedrawItems(0, count - 1);
}

void CRecordListPane::RemoveRecordRows(const CallRecord* record) {
    // Hidden rows go too: the record is about to be freed.
    if (list_->Records()->RemoveRecordRows(record) > 0 && Filtered()) {
        emit FilterChanged();
    }
}

void CRecordListPane::RefreshTexts() {
    for (int column = 0; column < kListColumnCount && column < list_->GetColumnCount(); ++column) {
        list_->SetColumnHeaderText(column, Lang(kHeadingTexts[column]));
    }
    filterBox_->setPlaceholderText(Lang(text::kFilterNumberNameRemarkDate));
    filterBox_->setToolTip(Lang(text::kShowsTheRecordsHoldingEvery));
    source_.Use(context_.store.DevType(), CurrentLanguage());
    source_.ForgetSearchTexts();
    PrepareSearchTextsFrom(0);
    if (Filtered()) {
        // The start and the call types read differently in another language.
        ApplyFilter(false);
    }
    if (list_->GetItemCount() > 0) {
        list_->RedrawItems(0, list_->GetItemCount() - 1);
    }
}

void CRecordListPane::SetFilterText(const QString& text) {
    if (filterBox_->text() != text) {
        filterBox_->setText(text);  // calls back here
        return;
    }
    RecordMatcher matcher(text.toStdU16String());
    const bool narrowing = Filtered() && matcher.Narrows(matcher_);
    matcher_ = std::move(matcher);
    ApplyFilter(narrowing);
}

void CRecordListPane::ApplyFilter(bool narrowing) {
    if (matcher_.Empty()) {
        list_->Model()->FilterRows({});
    } else {
        list_->Model()->FilterRows(
            [this](const CallRecord& record) { return source_.Matches(record, matcher_); },
            narrowing);
    }
    emit FilterChanged();
}

void CRecordListPane::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    PrepareSearchTextsFrom(prepareRow_);
}

void CRecordListPane::PrepareSearchTextsFrom(int sourceRow) {
    prepareRow_ = std::max(sourceRow, 0);
    if (!SearchTextsReady() && isVisible()) {
        prepareTimer_->stop();
        prepareQuiet_->start();
    }
}

bool CRecordListPane::SearchTextsReady() const {
    return prepareRow_ >= TotalCount();
}

void CRecordListPane::PrepareSearchTextSlice() {
    // Only the list in sight: a hidden one makes its texts when shown or when filtered.
    if (!isVisible() || SearchTextsReady()) {
        prepareTimer_->stop();
        return;
    }
    const RecordListModel* records = list_->Records();
    const int total = records->rowCount();
    source_.ReserveSearchTexts(static_cast<size_t>(total));
    QElapsedTimer clock;
    clock.start();
    // Rows removed meanwhile only shift the rows: a text skipped is made when the filter asks
    // for it, and only records the list holds now are read.
    while (prepareRow_ < total) {
        const int end = std::min(total, prepareRow_ + kPrepareClockStride);
        for (; prepareRow_ < end; ++prepareRow_) {
            const CallRecord* record = records->RecordAt(prepareRow_);
            if (record != nullptr && records->MakesCells(prepareRow_)) {
                source_.PrepareSearchText(*record);
            }
        }
        if (clock.nsecsElapsed() >= kPrepareSliceNs) {
            return;
        }
    }
    prepareTimer_->stop();
}

int CRecordListPane::ShownCount() const {
    return list_->GetItemCount();
}

int CRecordListPane::TotalCount() const {
    return list_->Records()->rowCount();
}

void CRecordListPane::ToggleMarks() {
    std::vector<int> rows;
    std::vector<CallRecord*> records;
    for (int row : list_->GetSelectedRows()) {
        if (CallRecord* record = list_->EditableRecordAt(row)) {
            rows.push_back(row);
            records.push_back(record);
        }
    }
    const std::vector<MarkResult> results = orvix::ToggleMarks(context_.store, records);
    bool busy = false;
    bool notWritten = false;
    for (size_t i = 0; i < records.size(); ++i) {
        if (!results[i].found) {
            continue;
        }
        busy = busy || results[i].busy;
        notWritten = notWritten || (!results[i].busy && !results[i].written);
        // The mark cell shows the record's mark.
        list_->RedrawItems(rows[i], rows[i], kColMark);
        if (!results[i].marked) {
            list_->SetItemText(rows[i], kColMark, QString());
        }
        for (int category : CategoriesShowingMark(*records[i])) {
            if (CRecordListPane* pane = context_.categoryPanes[category]) {
                pane->SyncMark(this, records[i]);
            }
        }
    }
    for (const auto& [shown, textId] :
         {std::pair{busy, kMarkBusyText}, std::pair{notWritten, kMarkNotWrittenText}}) {
        if (shown) {
            ShowMessage(this,
                        {QMessageBox::Warning, Lang(text::kMark), Lang(textId), QMessageBox::Ok});
        }
    }
}

void CRecordListPane::SyncMark(CRecordListPane* source, CallRecord* record) {
    if (source == this || record == nullptr) {
        return;
    }
    const int row = list_->FindItemByData(record);
    if (row < 0) {
        if (category_ != kCategoryMarked) {
            return;
        }
        // The row may be there but hidden by the filter.
        if (record->marked != 1) {
            RemoveRecordRows(record);
        } else if (!list_->Records()->HoldsRecord(record)) {
            AddRecord(record);
        }
        return;
    }
    if (record->marked == 1) {
        list_->RedrawItems(row, row, kColMark);
    } else if (category_ == kCategoryMarked) {
        list_->DeleteItem(row);
    } else {
        list_->RedrawItems(row, row, kColMark);
        list_->SetItemText(row, kColMark, QString());
    }
}

QMenu* CRecordListPane::BuildContextMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    const bool nothingSelected = list_->GetSelectedCount() == 0;
    const bool devType1 = context_.store.DevType() == 1;
    auto available = [this](int id) {
        return context_.pages == nullptr || context_.pages->HasCommand(id);
    };
    struct Item {
        int text;
        int id;  // 0: a submenu
        bool grayWhenEmpty;
        std::vector<std::pair<int, int>> sub;  // text, id
    };
    std::vector<Item> items;
    if (category_ == kCategoryImported) {
        items = {{8, ID_PLAY, true, {}},
                 {216, ID_IMPORT, false, {}},
                 {217, ID_CLEAR_IMPORTED, false, {}},
                 {199, 0, false, {{97, ID_EXPORT_EXCEL}, {197, ID_EXPORT_WAV}}},
                 {112, 0, false, {{112, ID_EMAIL}, {208, ID_EMAIL_AS_RECORDED}}}};
    } else {
        // Both device types record .xtr files, which play nowhere else.
        const std::vector<std::pair<int, int>> exportItems = {{97, ID_EXPORT_EXCEL},
                                                              {197, ID_EXPORT_WAV}};
        std::vector<std::pair<int, int>> mailItems = {{112, ID_EMAIL}};
        if (devType1) {
            mailItems.emplace_back(208, ID_EMAIL_AS_RECORDED);
        }
        items = {{8, ID_PLAY, true, {}},
                 {194, ID_BACKUP_SELECTED, true, {}},
                 {9, ID_DELETE, true, {}},
                 {7, ID_QUERY, false, {}},
                 {27, ID_REFRESH, false, {}},
                 {111, ID_MARK, true, {}},
                 {199, 0, false, exportItems},
                 {96, ID_BACKUP, false, {}},
                 {98, ID_OUTLOOK_NAMES, false, {}},
                 {112, 0, false, mailItems}};
    }
    bool first = true;
    for (const Item& item : items) {
        // Commands whose windows are not part of the program yet are left out.
        std::vector<std::pair<int, int>> sub;
        for (const auto& s : item.sub) {
            if (available(s.second)) {
                sub.push_back(s);
            }
        }
        if ((item.id != 0 && !available(item.id)) || (item.id == 0 && sub.empty())) {
            continue;
        }
        if (!first) {
            menu->addSeparator();
        }
        first = false;
        if (item.id != 0) {
            QAction* action = menu->addAction(Lang(item.text));
            action->setData(item.id);
            SetShortcutShown(action, RecordCommandShortcuts(item.id));
            action->setEnabled(!(item.grayWhenEmpty && nothingSelected));
            connect(action, &QAction::triggered, this,
                    [this, id = item.id] { emit CommandRequested(id); });
        } else {
            QMenu* submenu = menu->addMenu(Lang(item.text));
            for (const auto& [text, id] : sub) {
                QAction* action = submenu->addAction(Lang(text));
                action->setData(id);
                connect(action, &QAction::triggered, this,
                        [this, id = id] { emit CommandRequested(id); });
            }
        }
    }
    return menu;
}

void CRecordListPane::keyPressEvent(QKeyEvent* event) {
    // Return and Escape do nothing in a pane.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace orvix::gui
