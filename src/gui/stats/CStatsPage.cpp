/*
 * Shows call statistics for the records the store currently displays: totals, a chart grouped by
 * day, week or month, and two top-number tables. Every choice on the page and every store
 * notification only marks the figures out of date. RefreshIfOutOfDate then recomputes them while
 * the page is visible: it is called at once for choices and by a timer every kWatchMs. The timer
 * also catches a switch between card and backup records or a change in their count. While the
 * context is busy, the page shows a loading text and stays out of date until a later tick;
 * ShowFigures redraws everything from figures_.
 */
#include "gui/stats/CStatsPage.h"

#include <QBoxLayout>
#include <QCalendarWidget>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSaveFile>
#include <QSplitter>
#include <QTableWidget>
#include <algorithm>

#include "core/platform/TextCodec.h"
#include "gui/base/LangText.h"
#include "gui/base/LeftToRightCells.h"
#include "gui/base/MessageBoxes.h"
#include "gui/stats/StatsChart.h"
#include "gui/stats/StatsTexts.h"
#include "gui/views/COrvixView.h"
#include "gui/views/RecordRowFormat.h"
#include "gui/views/ViewContext.h"

namespace orvix::gui {

namespace {

// While shown, the page looks this often whether a load has ended or the list has changed.
constexpr int kWatchMs = 300;
// Text ids passed to Lang.
constexpr int kNumberText = 12;
constexpr int kNameText = 174;
constexpr int kBusyText = 159;
constexpr int kCardRecordsText = 150;
constexpr int kBackupRecordsText = 151;
constexpr int kFromText = 28;
constexpr int kToText = 29;

QString Text(std::u16string_view text) {
    // The size is passed explicitly because a string_view need not end with a zero.
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

CalendarDate DateOf(const QDate& date) {
    return {date.year(), date.month(), date.day()};
}

QTableWidget* MakeTopTable(QWidget* parent) {
    // Three columns: number, name and the figure. Tables made with a null parent are reparented
    // when a layout places them.
    auto* table = new QTableWidget(0, 3, parent);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    // Numbers and durations read left to right in Arabic too.
    auto* leftToRight = new LeftToRightCellDelegate(table);
    table->setItemDelegateForColumn(0, leftToRight);
    table->setItemDelegateForColumn(2, leftToRight);
    return table;
}

}  // namespace

// The labels and top tables start without a parent and get one when the layouts below place them
// in the splitter's lower widget.
CStatsPage::CStatsPage(ViewContext& context, QWidget* parent)
    : QWidget(parent),
      context_(context),
      heading_(new QLabel(this)),
      save_(new QPushButton(this)),
      periodLabel_(new QLabel(this)),
      period_(new QComboBox(this)),
      range_(new QCheckBox(this)),
      fromLabel_(new QLabel(this)),
      from_(new QDateEdit(this)),
      toLabel_(new QLabel(this)),
      to_(new QDateEdit(this)),
      totals_(new QLabel(this)),
      splitter_(new QSplitter(Qt::Vertical, this)),
      chartView_(new QChartView(splitter_)),
      byCallsLabel_(new QLabel),
      byCalls_(MakeTopTable(nullptr)),
      byTalkLabel_(new QLabel),
      byTalk_(MakeTopTable(nullptr)) {
    setObjectName(QStringLiteral("statsPage"));
    QFont headingFont = heading_->font();
    headingFont.setBold(true);
    heading_->setFont(headingFont);
    save_->setObjectName(QStringLiteral("statsSave"));
    period_->setObjectName(QStringLiteral("statsPeriod"));
    // Three empty entries, one per StatsPeriod value, which Retext fills in. Their order has to
    // match StatsPeriod, since Options casts the index back.
    for (int i = 0; i < 3; ++i) {
        period_->addItem(QString());
    }
    period_->setCurrentIndex(static_cast<int>(StatsPeriod::kMonth));
    range_->setObjectName(QStringLiteral("statsRange"));
    const QDate today = QDate::currentDate();
    // The default range is this year up to today, unused until the range box is ticked.
    from_->setDate(QDate(today.year(), 1, 1));
    to_->setDate(today);
    for (QDateEdit* picker : {from_, to_}) {
        // Dates read left to right in every language; the calendar keeps the page's direction.
        picker->setLayoutDirection(Qt::LeftToRight);
        picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        picker->setCalendarPopup(true);
        picker->setEnabled(false);
    }
    fromLabel_->setBuddy(from_);
    toLabel_->setBuddy(to_);
    totals_->setObjectName(QStringLiteral("statsTotals"));
    totals_->setWordWrap(true);
    chartView_->setObjectName(QStringLiteral("statsChart"));
    chartView_->setRenderHint(QPainter::Antialiasing);
    byCalls_->setObjectName(QStringLiteral("statsMostCalls"));
    byTalk_->setObjectName(QStringLiteral("statsMostTalk"));

    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(heading_, 1);
    titleRow->addWidget(save_);
    auto* choiceRow = new QHBoxLayout;
    choiceRow->addWidget(periodLabel_);
    choiceRow->addWidget(period_);
    choiceRow->addSpacing(12);
    choiceRow->addWidget(range_);
    choiceRow->addWidget(fromLabel_);
    choiceRow->addWidget(from_);
    choiceRow->addWidget(toLabel_);
    choiceRow->addWidget(to_);
    choiceRow->addStretch(1);

    auto* tables = new QWidget(splitter_);
    auto* tablesRow = new QHBoxLayout(tables);
    tablesRow->setContentsMargins(0, 0, 0, 0);
    // Each label sits above its table, and the two columns share the width equally.
    for (auto [label, table] :
         {std::pair{byCallsLabel_, byCalls_}, std::pair{byTalkLabel_, byTalk_}}) {
        auto* column = new QVBoxLayout;
        column->addWidget(label);
        column->addWidget(table, 1);
        tablesRow->addLayout(column, 1);
    }
    splitter_->addWidget(chartView_);
    splitter_->addWidget(tables);
    splitter_->setChildrenCollapsible(false);
    // The chart gets three fifths of the extra height and the tables two fifths.
    splitter_->setStretchFactor(0, 3);
    splitter_->setStretchFactor(1, 2);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(6, 6, 6, 6);
    page->addLayout(titleRow);
    page->addLayout(choiceRow);
    page->addWidget(totals_);
    page->addWidget(splitter_, 1);

    // Each choice marks the figures out of date and refreshes at once if the page is visible.
    auto outOfDate = [this] {
        outOfDate_ = true;
        RefreshIfOutOfDate();
    };
    connect(period_, &QComboBox::currentIndexChanged, this, outOfDate);
    // The date pickers follow the check box, and the toggle itself counts as a change of choice.
    connect(range_, &QCheckBox::toggled, this, [this, outOfDate](bool on) {
        from_->setEnabled(on);
        to_->setEnabled(on);
        outOfDate();
    });
    connect(from_, &QDateEdit::dateChanged, this, outOfDate);
    connect(to_, &QDateEdit::dateChanged, this, outOfDate);
    connect(save_, &QPushButton::clicked, this, &CStatsPage::SaveChartAs);
    // The timer runs only while the page is shown: showEvent starts it and hideEvent stops it.
    watch_.setInterval(kWatchMs);
    connect(&watch_, &QTimer::timeout, this, &CStatsPage::RefreshIfOutOfDate);

    // As a store observer, the page is told of freed, cleared and deleted records; the destructor
    // removes it again.
    context_.store.AddObserver(this);
    Retext();
    // Draws the empty figures at once, so the page has a chart before any refresh.
    ShowFigures();
}

CStatsPage::~CStatsPage() {
    context_.store.RemoveObserver(this);
}

StatisticsOptions CStatsPage::Options() const {
    StatisticsOptions options;
    // clamp turns a missing selection, index -1, into 0, the first period.
    options.period = static_cast<StatsPeriod>(std::clamp(period_->currentIndex(), 0, 2));
    // Without the range box, from and to keep the defaults of StatisticsOptions.
    if (range_->isChecked()) {
        options.from = DateOf(from_->date());
        options.to = DateOf(to_->date());
    }
    return options;
}

bool CStatsPage::Refresh() {
    // A busy context leaves the figures as they were, says so in the totals and keeps outOfDate_
    // set so a later tick tries again.
    if (context_.IsBusy()) {
        outOfDate_ = true;
        totals_->setText(Lang(kBusyText));
        return false;
    }
    outOfDate_ = false;
    RecordStore& store = context_.store;
    const RecordList& records = store.CurrentRecordList();
    // Remembers which list, and how many records, these figures came from, for RefreshIfOutOfDate
    // to compare against.
    source_ = {store.ShowingBackup(), records.Count()};
    const ContactList& contacts = store.outlookContacts;
    const StatisticsOptions options = Options();
    // Names come from the contact list; a number with no contact gets an empty name.
    figures_ = ComputeCallStatistics(records, options, [&contacts](std::u16string_view number) {
        const OutlookContact* contact = contacts.NameSourceFor(number);
        return contact != nullptr ? std::u16string(FieldText(contact->name)) : std::u16string();
    });
    figuresPeriod_ = options.period;
    shownBackup_ = source_.backup;
    ShowFigures();
    return true;
}

void CStatsPage::RefreshIfOutOfDate() {
    if (!isVisible()) {
        return;
    }
    if (context_.IsBusy()) {
        Refresh();  // says that records are loading
        return;
    }
    const RecordStore& store = context_.store;
    // Only the list choice and its record count are compared; other changes reach the page through
    // the observer calls that set outOfDate_.
    const Source now{store.ShowingBackup(), store.ShowingBackup() ? store.backupRecords.Count()
                                                                  : store.cardRecords.Count()};
    if (outOfDate_ || now != source_) {
        Refresh();
    }
}

void CStatsPage::ShowFigures() {
    heading_->setText(QStringLiteral("%1 \u2013 %2")
                          .arg(Lang(kStatsTitleText),
                               Lang(shownBackup_ ? kBackupRecordsText : kCardRecordsText)));
    // The placeholders are filled in order: records, talk time and recording time, each after its
    // label.
    QString totals = QStringLiteral("%1 %2    %3 %4    %5 %6")
                         .arg(Lang(kRecordsText))
                         .arg(figures_.records)
                         .arg(Lang(kTalkTimeTotalText), DurationText(figures_.talkSeconds),
                              Lang(kRecordingTimeTotalText), DurationText(figures_.recordSeconds));
    // The undated count appears only when some records have no date.
    if (figures_.undated > 0) {
        totals += QStringLiteral("    %1 %2").arg(Lang(kUndatedText)).arg(figures_.undated);
    }
    totals_->setText(totals);

    // A fresh chart is built on every call, so texts in the current language reach its legend.
    QChart* chart = BuildStatsChart(figures_, figuresPeriod_);
    if (figures_.records == 0) {
        chart->setTitle(Lang(kNoRecordsText));
    }
    QChart* previous = chartView_->chart();
    chartView_->setChart(chart);
    delete previous;  // the view leaves its old chart to us

    FillTopTable(byCalls_, figures_.topByCalls, false);
    FillTopTable(byTalk_, figures_.topByTalk, true);
}

void CStatsPage::FillTopTable(QTableWidget* table, const std::vector<NumberFigures>& top,
                              bool byTalk) {
    table->setRowCount(static_cast<int>(top.size()));
    for (int row = 0; row < table->rowCount(); ++row) {
        const NumberFigures& figures = top[static_cast<size_t>(row)];
        // The talk table shows durations and the calls table shows call counts, both right-aligned
        // in column 2.
        const QString figure =
            byTalk ? DurationText(figures.talkSeconds) : QString::number(figures.calls);
        const QString cells[] = {Text(figures.number), Text(figures.name), figure};
        for (int column = 0; column < 3; ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            if (column == 2) {
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            table->setItem(row, column, item);
        }
    }
}

void CStatsPage::Retext() {
    save_->setText(Lang(kSavePngText));
    periodLabel_->setText(Lang(kGroupByText));
    // Same order as the three entries added in the constructor: day, week, month.
    const int periodTexts[] = {kDayText, kWeekText, kMonthText};
    for (int i = 0; i < 3; ++i) {
        period_->setItemText(i, Lang(periodTexts[i]));
    }
    range_->setText(Lang(kDateRangeText));
    fromLabel_->setText(Lang(kFromText));
    toLabel_->setText(Lang(kToText));
    byCallsLabel_->setText(Lang(kMostCallsText));
    byTalkLabel_->setText(Lang(kMostTalkText));
    byCalls_->setHorizontalHeaderLabels({Lang(kNumberText), Lang(kNameText), Lang(kCallsText)});
    byTalk_->setHorizontalHeaderLabels({Lang(kNumberText), Lang(kNameText), Lang(kTalkTimeText)});
    for (QDateEdit* picker : {from_, to_}) {
        // Only the calendar popup follows the page's direction; the edit fields stay left to right
        // as set in the constructor.
        picker->calendarWidget()->setLayoutDirection(layoutDirection());
    }
}

void CStatsPage::ApplyLanguage() {
    Retext();
    ShowFigures();  // the legend and the totals carry language texts
}

bool CStatsPage::SaveChartPng(const QString& path, QString* error) {
    // grab renders the chart view as it stands, at its current size.
    const QPixmap picture = chartView_->grab();
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves an earlier file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    if (!picture.save(&file, "PNG")) {
        *error = file.errorString();
        // cancelWriting marks the write as failed, so nothing replaces the target.
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

void CStatsPage::SaveChartAs() {
    QString path = QFileDialog::getSaveFileName(
        this, Lang(kSavePngText), QStringLiteral("orvix-statistics.png"), Lang(kPngFilterText));
    if (path.isEmpty()) {
        return;
    }
    // A name typed without the extension gets ".png": "chart" becomes "chart.png", while
    // "chart.PNG" is left alone.
    if (!path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive)) {
        path += QStringLiteral(".png");
    }
    QString error;
    if (!SaveChartPng(path, &error)) {
        ShowMessage(this, {QMessageBox::Warning, Lang(kStatsTitleText),
                           QStringLiteral("%1\n%2\n%3").arg(Lang(kSaveFailedText), path, error),
                           QMessageBox::Ok});
    }
}

void CStatsPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A language change rebuilds every text, including the chart's.
    if (event->type() == QEvent::LanguageChange) {
        ApplyLanguage();
    }
}

void CStatsPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Shown again, the page always recomputes, since the count check did not run while it was
    // hidden.
    outOfDate_ = true;
    watch_.start();
    RefreshIfOutOfDate();
}

void CStatsPage::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    watch_.stop();
}

// Observer calls only mark the figures stale; the refresh waits for the visible page's next check.
void CStatsPage::RecordAboutToBeFreed(RecordListId /*list*/, const CallRecord* /*record*/) {
    outOfDate_ = true;
}

void CStatsPage::ListAboutToBeCleared(RecordListId /*list*/) {
    outOfDate_ = true;
}

void CStatsPage::RecordDeleted(RecordListId /*list*/, const CallRecord* /*record*/) {
    outOfDate_ = true;
}

void InstallStatsPage(COrvixView& view, ViewContext& context) {
    // The page is a child of the view, which takes it as its statistics page.
    view.SetStatsPage(new CStatsPage(context, &view));
}

}  // namespace orvix::gui
