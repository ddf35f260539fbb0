#pragma once
// The statistics page: the figures of the records the tree shows (card or backups), optionally
// within a date range — a bar a day, week or month stacked by call type, the total talk and
// recording time, and the ten numbers with most calls and with most talk time. The chart can be
// saved as a PNG image.
//
// The figures are made again whenever the page is shown and, while it is shown, when a load has
// ended, the shown list has changed or a record was deleted; never while the loader fills the
// lists. UI thread, except for the store's reports (any thread).
#include <QString>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <cstddef>

#include "core/store/CallStatistics.h"
#include "core/store/RecordStore.h"

class QChartView;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QSplitter;
class QTableWidget;

namespace orvix::gui {

class COrvixView;
class ViewContext;

class CStatsPage : public QWidget, private RecordStoreObserver {
    Q_OBJECT
public:
    explicit CStatsPage(ViewContext& context, QWidget* parent = nullptr);
    ~CStatsPage() override;

    // Makes the figures again now, unless a load runs; false then.
    bool Refresh();
    void ApplyLanguage();
    // Writes the chart as shown to `path`; on failure `error` says why.
    bool SaveChartPng(const QString& path, QString* error);

    const CallStatistics& Figures() const { return figures_; }
    QLabel* Heading() const { return heading_; }
    QLabel* Totals() const { return totals_; }
    QComboBox* PeriodChoice() const { return period_; }
    QCheckBox* RangeCheck() const { return range_; }
    QDateEdit* FromPicker() const { return from_; }
    QDateEdit* ToPicker() const { return to_; }
    QPushButton* SaveButton() const { return save_; }
    QChartView* ChartView() const { return chartView_; }
    // The ten numbers with most calls, or with most talk time.
    QTableWidget* TopTable(bool byTalk) const { return byTalk ? byTalk_ : byCalls_; }

protected:
    // The view announces a new language this way to the pages handed to it.
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // What the figures were made from; a change means they are out of date.
    struct Source {
        bool backup = false;
        size_t count = 0;
        bool operator==(const Source&) const = default;
    };

    void RecordAboutToBeFreed(RecordListId list, const CallRecord* record) override;
    void ListAboutToBeCleared(RecordListId list) override;
    void RecordDeleted(RecordListId list, const CallRecord* record) override;

    void Retext();
    void RefreshIfOutOfDate();
    void ShowFigures();
    void FillTopTable(QTableWidget* table, const std::vector<NumberFigures>& top, bool byTalk);
    StatisticsOptions Options() const;
    void SaveChartAs();

    ViewContext& context_;
    QLabel* heading_;
    QPushButton* save_;
    QLabel* periodLabel_;
    QComboBox* period_;
    QCheckBox* range_;
    QLabel* fromLabel_;
    QDateEdit* from_;
    QLabel* toLabel_;
    QDateEdit* to_;
    QLabel* totals_;
    QSplitter* splitter_;
    QChartView* chartView_;
    QLabel* byCallsLabel_;
    QTableWidget* byCalls_;
    QLabel* byTalkLabel_;
    QTableWidget* byTalk_;
    QTimer watch_;

    std::atomic<bool> outOfDate_{true};
    Source source_;
    bool shownBackup_ = false;
    CallStatistics figures_;
    StatsPeriod figuresPeriod_ = StatsPeriod::kMonth;
};

// Makes the statistics page the view's page 12.
void InstallStatsPage(COrvixView& view, ViewContext& context);

}  // namespace orvix::gui
