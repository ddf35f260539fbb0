/*
 * Shows the contacts of a phone book file on a card in a five-column list and changes them on the
 * card through CContactDlg. LoadPhoneBook reads the file on a worker thread. Its result passes
 * through a slot guarded by a mutex to TakeRead on the UI thread, and the rows are added in
 * batches between turns of the event loop. A generation number, raised by StopLoad, makes the
 * results and batches of an earlier load drop out. Each row keeps its record index and type in its
 * first cell; new, edit and delete write the card first and change the list only when that
 * succeeds.
 */
#include "gui/device/CPhoneBookPage.h"

#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "gui/base/LangText.h"
#include "gui/base/LeftToRightCells.h"
#include "gui/base/MessageBoxes.h"
#include "gui/base/TextIds.h"
#include "gui/device/CContactDlg.h"

namespace orvix::gui {

namespace {

// The columns are the name, three numbers and the type.
constexpr int kColumns = 5;
// Five columns fit the list of a 900 pixels wide window.
constexpr int kColumnWidth = 120;
constexpr int kTypeColumn = 4;
// Longer names are cut in the list only.
constexpr int kMaxNameChars = 128;
// Both roles live on the column 0 item: the record's index on the card, and its type as a number
// so that the type text can be translated again.
constexpr int kIndexRole = Qt::UserRole;
constexpr int kTypeRole = Qt::UserRole + 1;
constexpr size_t kRowsPerTurn = 500;  // rows added between two looks at the event loop

// A type outside 0 to kContactTypeCount - 1 shows as an empty cell.
QString TypeText(int type) {
    return type >= 0 && type < kContactTypeCount ? Lang(text::kNormal + type)
                                                 : QString();  // Normal, Important, Blocked
}

// The topmost selected row, or -1.
int FirstSelectedRow(const QTableWidget& list) {
    int row = -1;
    // The smallest selected row is kept, whatever order the rows are reported in.
    for (const QModelIndex& index : list.selectionModel()->selectedRows()) {
        row = row < 0 ? index.row() : std::min(row, index.row());
    }
    return row;
}

// Rebuilds the record from the visible cell texts, each converted and cut to fit its field; a
// missing cell counts as empty.
PhoneBookRecord RecordOfRow(const QTableWidget& list, int row, int type) {
    auto cell = [&](int column) {
        const QTableWidgetItem* item = list.item(row, column);
        return item != nullptr ? item->text() : QString();
    };
    const std::string numbers[3] = {AnsiField(cell(1), kContactNumberSize),
                                    AnsiField(cell(2), kContactNumberSize),
                                    AnsiField(cell(3), kContactNumberSize)};
    PhoneBookRecord record = MakeContactRecord(AnsiField(cell(0), kContactNameSize), numbers, type);
    return record;
}

}  // namespace

CPhoneBookPage::CPhoneBookPage(QWidget* parent)
    : QWidget(parent), runDialog_([](CContactDlg& dialog) { return dialog.exec(); }) {
    setObjectName(QStringLiteral("phoneBookPage"));
    group_ = new QGroupBox(this);
    group_->setObjectName(QStringLiteral("1089"));
    new_ = new QPushButton(this);
    edit_ = new QPushButton(this);
    delete_ = new QPushButton(this);
    for (auto [button, id] : {std::pair{new_, kNewButton}, std::pair{edit_, kEditButton},
                              std::pair{delete_, kDeleteButton}}) {
        button->setObjectName(QString::number(id));
        // id = id copies the value, because a structured binding cannot be captured by name before
        // C++20.
        connect(button, &QPushButton::clicked, this, [this, id = id] { OnCommand(id); });
    }
    list_ = new QTableWidget(0, kColumns, this);
    list_->setObjectName(QStringLiteral("1086"));
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setShowGrid(true);
    list_->verticalHeader()->hide();
    list_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (int column = 0; column < kColumns; ++column) {
        list_->setColumnWidth(column, kColumnWidth);
    }
    // One delegate, a child of the list, serves all three number columns.
    auto* numbers = new LeftToRightCellDelegate(list_);
    for (int column = 1; column <= 3; ++column) {
        list_->setItemDelegateForColumn(column, numbers);
    }
    // A double click edits, once the click itself has been handled.
    connect(list_, &QTableWidget::cellDoubleClicked, this, [this] {
        QMetaObject::invokeMethod(
            this, [this] { OnCommand(kEditButton); }, Qt::QueuedConnection);
    });
    RefreshTexts();
    // The page stays disabled until a load finishes or the caller enables it.
    EnablePage(false);
}

QPushButton* CPhoneBookPage::Button(int id) const {
    switch (id) {
        case kNewButton:
            return new_;
        case kEditButton:
            return edit_;
        case kDeleteButton:
            return delete_;
        default:
            return nullptr;
    }
}

// -1 for a row that has no first cell.
int64_t CPhoneBookPage::RowIndex(int row) const {
    const QTableWidgetItem* item = list_->item(row, 0);
    return item != nullptr ? item->data(kIndexRole).toLongLong() : -1;
}

int CPhoneBookPage::RowType(int row) const {
    const QTableWidgetItem* item = list_->item(row, 0);
    return item != nullptr ? item->data(kTypeRole).toInt() : -1;
}

void CPhoneBookPage::RefreshTexts() {
    QStringList headings;
    for (int column = 0; column < kColumns; ++column) {
        headings << Lang(text::kName + column);  // Name, Number 1..3, Type
    }
    list_->setHorizontalHeaderLabels(headings);
    // Type cells are rebuilt from the stored type, not from their old text.
    for (int row = 0; row < list_->rowCount(); ++row) {
        if (QTableWidgetItem* item = list_->item(row, kTypeColumn)) {
            item->setText(TypeText(RowType(row)));
        }
    }
    group_->setTitle(Lang(text::kPhoneBook));
    new_->setText(Lang(text::kAddContact));
    edit_->setText(Lang(text::kEditContact));
    delete_->setText(Lang(text::kDeleteContact));
}

void CPhoneBookPage::EnablePage(bool on) {
    // While a load runs, the wanted state is remembered and AddLoadedRows applies it at the end,
    // so a page enabled during a load only opens once the list is whole.
    if (loading_) {
        enableWhenLoaded_ = on;  // nothing is written to a list still being filled
        on = false;
    }
    for (QWidget* control :
         {static_cast<QWidget*>(group_), static_cast<QWidget*>(new_), static_cast<QWidget*>(edit_),
          static_cast<QWidget*>(delete_), static_cast<QWidget*>(list_)}) {
        control->setEnabled(on);
    }
}

CPhoneBookPage::~CPhoneBookPage() {
    StopLoad();
}

// Raising stopLoad_ lets ReadPhoneBook return early, and the join waits for the thread to end. The
// generation is raised afterwards, so a TakeRead already queued, or a batch of the stopped load,
// returns without touching the list.
void CPhoneBookPage::StopLoad() {
    stopLoad_ = true;
    if (loader_.joinable()) {
        loader_.join();
    }
    stopLoad_ = false;
    ++generation_;
    loaded_ = {};
    nextLoaded_ = 0;
    loading_ = false;
}

void CPhoneBookPage::LoadPhoneBook(const std::filesystem::path& cardRoot) {
    // Only one loader runs at a time: the previous one is stopped and joined first.
    StopLoad();
    cardRoot_ = cardRoot;
    EnablePage(false);
    list_->setRowCount(0);
    loading_ = true;
    // The page enables itself when the load ends, unless EnablePage(false) is called in the
    // meantime.
    enableWhenLoaded_ = true;
    const uint64_t generation = generation_;
    loader_ = std::thread([this, cardRoot, generation] {
        PhoneBookListing listing = ReadPhoneBook(cardRoot, &stopLoad_);
        // A stopped read posts nothing.
        if (listing.status == PhoneBookStatus::kStopped) {
            return;
        }
        {
            const std::lock_guard lock(readMutex_);
            // There is one slot: a newer result replaces an older one that has not been taken yet.
            read_.emplace(generation, std::move(listing));
        }
        // Taken on the UI thread; the page outlives this thread, which it joins.
        QMetaObject::invokeMethod(this, &CPhoneBookPage::TakeRead, Qt::QueuedConnection);
    });
}

void CPhoneBookPage::TakeRead() {
    std::optional<std::pair<uint64_t, PhoneBookListing>> read;
    {
        const std::lock_guard lock(readMutex_);
        // The listing is moved out under the lock and handled after the lock is released.
        read.swap(read_);
    }
    if (read) {
        LoadRead(read->first, std::move(read->second));
    }
}

void CPhoneBookPage::LoadRead(uint64_t generation, PhoneBookListing listing) {
    // A stale load's thread was already joined by StopLoad.
    if (generation != generation_) {
        return;
    }
    // The worker has posted and is finishing. Joining it frees loader_ for the next load, since
    // assigning to a joinable std::thread ends the program.
    if (loader_.joinable()) {
        loader_.join();
    }
    // A file that cannot be read, or is not whole records, lists nothing.
    loaded_ = std::move(listing.contacts);
    nextLoaded_ = 0;
    AddLoadedRows(generation);
}

// 1200 contacts go in as 500, 500 and 200 over three turns, with the event loop running between
// them.
void CPhoneBookPage::AddLoadedRows(uint64_t generation) {
    if (generation != generation_) {
        return;
    }
    const size_t end = std::min(loaded_.size(), nextLoaded_ + kRowsPerTurn);
    for (; nextLoaded_ < end; ++nextLoaded_) {
        AddRow(loaded_[nextLoaded_]);
    }
    if (nextLoaded_ < loaded_.size()) {
        // With zero delay the next batch runs after pending events, and the generation check drops
        // it if a new load or a clear came first.
        QTimer::singleShot(0, this, [this, generation] { AddLoadedRows(generation); });
        return;
    }
    // The listing is freed once every row is in.
    loaded_ = {};
    nextLoaded_ = 0;
    loading_ = false;
    EnablePage(enableWhenLoaded_);
}

void CPhoneBookPage::ClearPhoneBook() {
    // Any load is stopped, so no queued batch can fill the emptied list.
    StopLoad();
    EnablePage(false);
    list_->setRowCount(0);
    cardRoot_.clear();
}

void CPhoneBookPage::AddRow(const Contact& contact) {
    // Every cell gets an item before SetRowTexts, which writes to the items without checking them.
    const int row = list_->rowCount();
    list_->insertRow(row);
    for (int column = 0; column < kColumns; ++column) {
        list_->setItem(row, column, new QTableWidgetItem);
    }
    list_->item(row, 0)->setData(kIndexRole, QVariant::fromValue<qlonglong>(contact.index));
    SetRowTexts(row, contact.record);
}

void CPhoneBookPage::SetRowTexts(int row, const PhoneBookRecord& record) {
    // The name is cut to kMaxNameChars characters for display only.
    list_->item(row, 0)->setText(FieldString(record.name, sizeof record.name).left(kMaxNameChars));
    for (int i = 0; i < 3; ++i) {
        list_->item(row, 1 + i)->setText(FieldString(record.numbers[i], kContactNumberSize));
    }
    list_->item(row, 0)->setData(kTypeRole, record.type);
    list_->item(row, kTypeColumn)->setText(TypeText(record.type));
}

void CPhoneBookPage::OnCommand(int id) {
    switch (id) {
        case kNewButton:
            NewContact();
            break;
        case kEditButton:
            EditContact();
            break;
        case kDeleteButton:
            DeleteContacts();
            break;
        default:
            break;
    }
}

void CPhoneBookPage::NewContact() {
    // The row count stands for the number of contacts in the file and is checked before the dialog
    // opens; AppendContact checks again.
    if (list_->rowCount() >= kPhoneBookMaxContacts) {
        ShowMessage(this, {QMessageBox::Information, Lang(text::kAddContact),
                           Lang(text::kThePhoneBookIsFull), QMessageBox::Ok});
        return;
    }
    CContactDlg dialog(CContactDlg::Mode::kNew, {}, this);
    if (runDialog_(dialog) != QDialog::Accepted) {
        return;
    }
    // The card is written first. The row appears only once the append succeeds, with the index the
    // append returns.
    const PhoneBookAppend appended = AppendContact(cardRoot_, dialog.Result());
    if (appended.status == PhoneBookStatus::kFull) {
        // Another program filled it since the list was read.
        ShowMessage(this, {QMessageBox::Information, Lang(text::kAddContact),
                           Lang(text::kThePhoneBookIsFull), QMessageBox::Ok});
        return;
    }
    if (appended.status != PhoneBookStatus::kDone) {
        ShowWriteFailure();
        return;
    }
    AddRow({appended.index, dialog.Result()});
}

void CPhoneBookPage::EditContact() {
    // Only the topmost selected contact is edited.
    const int row = FirstSelectedRow(*list_);
    if (row < 0) {
        return;
    }
    CContactDlg dialog(CContactDlg::Mode::kEdit, RecordOfRow(*list_, row, RowType(row)), this);
    if (runDialog_(dialog) != QDialog::Accepted) {
        return;
    }
    // The record is written at the row's card index, and the row shows the new texts only after
    // the write succeeds.
    if (WriteContact(cardRoot_, RowIndex(row), dialog.Result()) != PhoneBookStatus::kDone) {
        ShowWriteFailure();
        return;
    }
    SetRowTexts(row, dialog.Result());
}

void CPhoneBookPage::DeleteContacts() {
    if (list_->selectionModel()->selectedRows().isEmpty()) {
        return;
    }
    if (ShowMessage(this, {QMessageBox::Question, Lang(text::kDeleteContacts),
                           Lang(text::kDeleteContactQuestion),
                           QMessageBox::Yes | QMessageBox::No}) != QMessageBox::Yes) {
        return;
    }
    // The selection is read again on each turn because removing a row moves the rows below it up;
    // the loop ends when no selected row is left.
    for (;;) {
        const int row = FirstSelectedRow(*list_);
        if (row < 0) {
            return;
        }
        if (DeleteContact(cardRoot_, RowIndex(row)) != PhoneBookStatus::kDone) {
            // The contact is still on the card, so its row stays.
            ShowWriteFailure();
            return;
        }
        list_->removeRow(row);
    }
}

void CPhoneBookPage::ShowWriteFailure() {
    // The message names the phone book file, followed by the language text.
    ShowMessage(this, {QMessageBox::Warning, Lang(text::kPhoneBook),
                       QStringLiteral("%1: %2").arg(QString::fromLatin1(kPhoneBookFileName),
                                                    Lang(text::kTheTargetFileCannotBe)),
                       QMessageBox::Ok});
}

void CPhoneBookPage::Place(QWidget* child, int x, int y, int w, int h) {
    // Negative sizes from a very small page become zero.
    w = std::max(0, w);
    h = std::max(0, h);
    if (layoutDirection() == Qt::RightToLeft) {
        // In a right-to-left layout x is mirrored: on a 900 pixel page, a 120 pixel button at x 10
        // moves to x 770.
        x = width() - x - w;
    }
    child->setGeometry(x, y, w, h);
}

void CPhoneBookPage::Relayout() {
    const int cx = width();
    const int cy = height();
    Place(group_, 2, 2, cx - 4, cy - 4);
    // As wide as their texts need: the Arabic ones do not fit the usual 120 pixels.
    int x = 10;
    // The buttons are laid out left to right, with gaps of 5 and 10 pixels after the first two.
    for (auto [button, gap] : {std::pair{new_, 5}, std::pair{edit_, 10}, std::pair{delete_, 0}}) {
        const int w = std::max(120, button->sizeHint().width());
        Place(button, x, 25, w, 30);
        x += w + gap;
    }
    // The list fills the group below the buttons, 10 pixels in from each side.
    Place(list_, 10, 65, cx - 20, cy - 75);
}

void CPhoneBookPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Relayout();
}

void CPhoneBookPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        RefreshTexts();
    }
    // Button widths follow their texts and Place mirrors for right-to-left, so either change lays
    // the page out again.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LayoutDirectionChange) {
        Relayout();
    }
}

}  // namespace orvix::gui
