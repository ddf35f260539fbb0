/*
 * Runs a record query: the dialog gathers a time range, a number and record types, remembers the
 * switches and the number in the settings, and searches the current record list on a worker
 * thread. The worker moves its matches in batches into `found_` under `foundMutex_` and queues
 * `TakeFound` on the UI thread. `TakeFound` appends them to the query category's list pane and
 * moves the progress bar. While the worker runs, the dialog is registered with the context as a
 * list reader. `StopSearch` sets `stop_` and joins the worker, and it runs before the dialog
 * closes or is destroyed.
 */
#include "gui/views/CQueryDlg.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <iterator>
#include <utility>

#include "core/platform/TextCodec.h"
#include "core/settings/Settings.h"
#include "core/store/AutomationDate.h"
#include "core/store/RecordCategory.h"
#include "gui/base/LangText.h"
#include "gui/base/TextIds.h"
#include "gui/views/CRecordListPane.h"
#include "gui/views/RecordRowFormat.h"
#include "gui/views/ViewContext.h"

namespace orvix::gui {

namespace {

// Matches held before a batch is posted; the worker also posts at each progress step, whichever
// comes first.
constexpr size_t kRowsPerPost = 256;

// Rebuilt from calendar parts to whole seconds, so any milliseconds of the picker are dropped.
double ToAutomationDate(const QDateTime& dt) {
    const QDate d = dt.date();
    const QTime t = dt.time();
    return AutomationDate(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
}

}  // namespace

// Builds the format from the system's short formats, widened to a four-digit year and to seconds:
// "M/d/yy" gives "M/d/yyyy", and "h:mm AP" gives "h:mm:ss AP". A time without "mm" stays without
// seconds. If either part is empty, the fixed format is used.
QString CQueryDlg::PickerFormat() {
    const QLocale locale = QLocale::system();
    QString date = locale.dateFormat(QLocale::ShortFormat);
    if (!date.contains(QLatin1String("yyyy"))) {
        date.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    }
    QString time = locale.timeFormat(QLocale::ShortFormat);
    if (!time.contains(QLatin1Char('s'))) {
        const qsizetype minutes = time.indexOf(QLatin1String("mm"));
        if (minutes >= 0) {
            time.insert(minutes + 2, QLatin1String(":ss"));
        }
    }
    if (date.isEmpty() || time.isEmpty()) {
        return QStringLiteral("yyyy/MM/dd hh:mm:ss");
    }
    return date + QLatin1Char(' ') + time;
}

CQueryDlg::CQueryDlg(ViewContext& context, int paneId, QWidget* parent)
    : QDialog(parent), context_(context), paneId_(paneId) {
    setObjectName(QStringLiteral("queryDialog"));
    setWindowTitle(Lang(text::kQuery));
    // Each box and label carries its numeric id as object name and takes its text through `Lang`.
    auto check = [this](int id, int text) {
        auto* box = new QCheckBox(Lang(text), this);
        box->setObjectName(QString::number(id));
        return box;
    };
    auto label = [this](int id, int text) {
        auto* l = new QLabel(Lang(text), this);
        l->setObjectName(QString::number(id));
        return l;
    };
    timeCheck_ = check(1048, 11);
    startLabel_ = label(1056, 28);
    endLabel_ = label(1057, 29);
    start_ = new QDateTimeEdit(QDateTime::currentDateTime(), this);
    start_->setObjectName(QStringLiteral("1058"));
    end_ = new QDateTimeEdit(QDateTime::currentDateTime(), this);
    end_->setObjectName(QStringLiteral("1008"));
    for (QDateTimeEdit* picker : {start_, end_}) {
        // Dates and times read left to right in every language. The editor orders its fields by
        // its direction when the format is set: in a mirrored window it would show the time
        // backwards ("50:29:21"). The calendar keeps the window's direction: its weekdays do run
        // from the right.
        picker->setLayoutDirection(Qt::LeftToRight);
        picker->setDisplayFormat(PickerFormat());
        picker->setCalendarPopup(true);
        picker->calendarWidget()->setLayoutDirection(layoutDirection());
    }
    numberCheck_ = check(1049, 12);
    numberLabel_ = label(1059, 12);
    number_ = new QLineEdit(this);
    number_->setObjectName(QStringLiteral("1060"));
    // The number can be at most 49 characters long; it is kept left to right like the dates.
    number_->setMaxLength(49);
    number_->setLayoutDirection(Qt::LeftToRight);
    typeCheck_ = check(1050, 16);
    incoming_ = check(1051, 18);
    outgoing_ = check(1052, 20);
    missed_ = check(1053, 19);
    notes_ = check(1054, 21);
    messages_ = check(1055, 24);
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("1003"));
    progress_->setTextVisible(false);
    progress_->hide();
    ok_ = new QPushButton(Lang(text::kSearch), this);
    ok_->setObjectName(QStringLiteral("1"));
    ok_->setDefault(true);
    cancel_ = new QPushButton(Lang(text::kCloseQuery), this);
    cancel_->setObjectName(QStringLiteral("2"));

    // Column 0 is only an indent: each switch spans all four columns, and the controls it governs
    // start at column 1.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(18, 16, 18, 16);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    grid->setColumnMinimumWidth(0, 18);
    int row = 0;
    grid->addWidget(timeCheck_, row++, 0, 1, 4);
    grid->addWidget(startLabel_, row, 1);
    grid->addWidget(start_, row++, 2, 1, 2);
    grid->addWidget(endLabel_, row, 1);
    grid->addWidget(end_, row++, 2, 1, 2);
    grid->addWidget(numberCheck_, row++, 0, 1, 4);
    grid->addWidget(numberLabel_, row, 1);
    grid->addWidget(number_, row++, 2, 1, 2);
    grid->addWidget(typeCheck_, row++, 0, 1, 4);
    grid->addWidget(incoming_, row, 1);
    grid->addWidget(outgoing_, row, 2);
    grid->addWidget(missed_, row++, 3);
    grid->addWidget(notes_, row, 1);
    grid->addWidget(messages_, row++, 2);
    grid->addWidget(progress_, row++, 0, 1, 4);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    grid->addLayout(buttons, row, 0, 1, 4);
    grid->setColumnStretch(2, 1);
    grid->setColumnStretch(3, 1);

    // Opening: the boxes by page, the remembered switches and number.
    SetTypeBoxes(true);
    // The type switch always opens checked, whatever was stored; only the time and number switches
    // are restored.
    typeCheck_->setChecked(true);
    timeCheck_->setChecked(GetSettingInt("DateCond") != 0);
    numberCheck_->setChecked(GetSettingInt("NumCond") != 0);
    number_->setText(QString::fromStdString(GetSettingString("SearchedNum")));
    // `setChecked` emits no `clicked`, so the enabled state of the restored switches is set here
    // by hand.
    start_->setEnabled(timeCheck_->isChecked());
    end_->setEnabled(timeCheck_->isChecked());
    number_->setEnabled(numberCheck_->isChecked());

    // `clicked` fires only on user clicks, so changing checks in code never runs these handlers.
    connect(timeCheck_, &QCheckBox::clicked, this, [this](bool on) {
        start_->setEnabled(on);
        end_->setEnabled(on);
    });
    connect(numberCheck_, &QCheckBox::clicked, this, [this](bool on) { number_->setEnabled(on); });
    // Checking the type switch again also resets the checks to the page's defaults, not to what
    // the user last chose.
    connect(typeCheck_, &QCheckBox::clicked, this, [this](bool on) {
        if (on) {
            SetTypeBoxes(false);
        } else {
            for (QCheckBox* box : {incoming_, outgoing_, missed_, notes_, messages_}) {
                box->setEnabled(false);
            }
        }
    });
    connect(ok_, &QPushButton::clicked, this, &CQueryDlg::Search);
    connect(cancel_, &QPushButton::clicked, this, &CQueryDlg::reject);
}

CQueryDlg::~CQueryDlg() {
    StopSearch();
}

// Checks the page's default types. Page 3, for example, checks incoming and missed. On opening,
// both stay enabled and the rest are disabled. After the switch is checked again, only incoming
// stays enabled, and missed stays checked but disabled. Pages other than 2, 3, 4 and 6 check and
// enable all five.
void CQueryDlg::SetTypeBoxes(bool opening) {
    QCheckBox* only = nullptr;  // the one box a category page keeps enabled
    std::vector<QCheckBox*> checked;
    switch (paneId_) {
        case 2:
            only = outgoing_;
            checked = {outgoing_};
            break;
        case 3:
            only = incoming_;
            checked = {incoming_, missed_};
            break;
        case 4:
            only = notes_;
            checked = {notes_};
            break;
        case 6:
            only = messages_;
            checked = {messages_};
            break;
        default:
            checked = {incoming_, outgoing_, missed_, notes_, messages_};
            break;
    }
    for (QCheckBox* box : {incoming_, outgoing_, missed_, notes_, messages_}) {
        const bool isChecked = std::find(checked.begin(), checked.end(), box) != checked.end();
        box->setChecked(isChecked);
        // Opening leaves every checked box enabled; checking the type switch again only `only`.
        box->setEnabled(only == nullptr || (opening ? isChecked : box == only));
    }
}

// The times and the number are read even when their switches are off; `Normalize` is applied by
// the caller.
QueryConditions CQueryDlg::ReadConditions() const {
    QueryConditions c;
    c.timeOn = timeCheck_->isChecked();
    c.start = ToAutomationDate(start_->dateTime());
    c.end = ToAutomationDate(end_->dateTime());
    c.numberOn = numberCheck_->isChecked();
    c.number = number_->text().toStdU16String();
    c.typeOn = typeCheck_->isChecked();
    c.incoming = incoming_->isChecked();
    c.outgoing = outgoing_->isChecked();
    c.missed = missed_->isChecked();
    c.notes = notes_->isChecked();
    c.messages = messages_->isChecked();
    return c;
}

// The progress bar and the close button are left out, so a running search can still be stopped.
void CQueryDlg::SetSearchControlsEnabled(bool enabled) {
    for (QWidget* w : std::initializer_list<QWidget*>{timeCheck_, start_, end_, numberCheck_,
                                                      number_, typeCheck_, incoming_, outgoing_,
                                                      missed_, notes_, messages_, ok_}) {
        w->setEnabled(enabled);
    }
}

void CQueryDlg::EnableAll() {
    SetSearchControlsEnabled(true);
}

void CQueryDlg::Search() {
    // The worker stays joinable after it ends until `SearchDone` joins it, so this also blocks a
    // search before the previous one's results are taken.
    if (worker_.joinable()) {
        return;
    }
    if (context_.pages != nullptr) {
        context_.pages->ShowPane(kCategoryQuery);
    }
    QueryConditions conditions = ReadConditions();
    conditions.Normalize();
    // The settings are written before the empty-conditions check, so the switches are remembered
    // even when nothing is searched.
    WriteSettingInt("DateCond", timeCheck_->isChecked() ? 1 : 0);
    WriteSettingInt("NumCond", conditions.numberOn ? 1 : 0);
    WriteSettingString("SearchedNum", number_->text().toStdString());
    // With no condition on, the previous results stay and the controls are re-enabled.
    if (!conditions.AnyOn()) {
        EnableAll();
        return;
    }
    CRecordListPane* results = context_.categoryPanes[kCategoryQuery];
    if (results != nullptr) {
        results->List()->DeleteAllRows();
    }
    RecordList& list = context_.store.CurrentRecordList();
    // The range is the record count; the worker's `position` counts every record, matching or not.
    progress_->setRange(0, static_cast<int>(list.Count()));
    progress_->setValue(0);
    progress_->show();
    SetSearchControlsEnabled(false);

    // The flags and the reader registration are set before the thread starts, so the list is
    // already marked as read while the worker walks it.
    stop_ = false;
    readingList_ = true;
    context_.AddListReader();
    try {
        // The conditions are copied into the thread; the list is held by reference, and rows point
        // at records it owns.
        worker_ = std::jthread([this, conditions, &list] {
            const int total = static_cast<int>(list.Count());
            // For 1000 records the step is 10, giving about a hundred progress posts; for fewer
            // than 200 it is 1, and each record posts.
            const int step = std::max(1, total / 100);
            std::vector<CallRecord*> rows;
            int position = 0;
            // Several posts may pile up in `found_` before one queued `TakeFound` runs; that call
            // takes them all at once.
            auto post = [this, &rows, &position] {
                {
                    std::lock_guard lock(foundMutex_);
                    std::move(rows.begin(), rows.end(), std::back_inserter(found_.rows));
                    found_.position = position;
                }
                rows.clear();
                QMetaObject::invokeMethod(this, &CQueryDlg::TakeFound, Qt::QueuedConnection);
            };
            for (const auto& record : list) {
                if (stop_) {
                    break;
                }
                ++position;
                // Null entries match nothing but still count toward the position.
                if (record && QueryMatches(*record, conditions)) {
                    rows.push_back(record.get());
                }
                if (rows.size() >= kRowsPerPost || position % step == 0) {
                    post();
                }
            }
            {
                std::lock_guard lock(foundMutex_);
                std::move(rows.begin(), rows.end(), std::back_inserter(found_.rows));
                found_.position = position;
                // The last post marks the end, and whether it ended by stopping, so `TakeFound`
                // can finish the search.
                found_.ended = true;
                found_.stopped = stop_;
            }
            QMetaObject::invokeMethod(this, &CQueryDlg::TakeFound, Qt::QueuedConnection);
        });
    } catch (const std::system_error&) {
        // If the thread cannot start, the reader registration is undone and the dialog closes
        // through the base `accept`; the overridden `accept` would search again.
        readingList_ = false;
        context_.RemoveListReader();
        QDialog::accept();
    }
}

void CQueryDlg::TakeFound() {
    Found found;
    {
        std::lock_guard lock(foundMutex_);
        // The batch is swapped out under the lock, so the worker can keep adding while the rows
        // are appended.
        found = std::exchange(found_, Found{});
    }
    // Once stopped, batches still queued are dropped unread.
    if (!stop_ && (!found.rows.empty() || found.position > 0)) {
        if (CRecordListPane* pane = context_.categoryPanes[kCategoryQuery]) {
            pane->AppendRecords(found.rows);
        }
        progress_->setValue(found.position);
        // The frame is told the new row count only while the query page is the one shown.
        if (context_.pages != nullptr && context_.pages->CurrentPage() == kCategoryQuery) {
            context_.pages->ReportCurrentPane();
        }
    }
    if (found.ended) {
        SearchDone(found.stopped);
    }
}

void CQueryDlg::SearchDone(bool stopped) {
    // `TakeFound` sees `ended` only after the worker's last post, so this join waits at most for
    // the thread to return.
    if (worker_.joinable()) {
        worker_.join();
    }
    if (readingList_) {
        readingList_ = false;
        context_.RemoveListReader();
    }
    // A stopped search leaves the controls and the progress bar as they are, since the dialog is
    // closing.
    if (!stopped && !stop_) {
        progress_->hide();
        EnableAll();
    }
}

void CQueryDlg::StopSearch() {
    // `stop_` is set first, so the worker leaves its loop and any `TakeFound` already queued
    // appends nothing.
    stop_ = true;
    // The dialog's controls and the list must outlive the search: wait until it has ended.
    if (worker_.joinable()) {
        worker_.join();
    }
    if (readingList_) {
        readingList_ = false;
        context_.RemoveListReader();
    }
}

void CQueryDlg::reject() {
    StopSearch();
    QDialog::reject();
}

void CQueryDlg::accept() {
    // Enter or the default button runs a search instead of closing, so the dialog stays open for
    // its results.
    Search();
}

void CQueryDlg::closeEvent(QCloseEvent* event) {
    StopSearch();
    QDialog::closeEvent(event);
}

}  // namespace orvix::gui
