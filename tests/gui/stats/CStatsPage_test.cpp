/*
 * Tests the statistics page. A fixture loads a four-entry card from August 2011, shows the
 * statistics pane and waits until the figures count records. The tests then read back the labels,
 * the two top-number tables and the stacked bar chart. Other tests change the period, the date
 * range and the language, keep the loader busy to see the page wait, and save the chart to PNG
 * files. PartTotal returns -1 when there is no bar series or no such part, so a missing chart
 * fails the comparison rather than crashing.
 */
#include "gui/stats/CStatsPage.h"

#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QStackedBarSeries>
#include <QTableWidget>
#include <QTreeWidget>

#include "gui/base/CommandIds.h"
#include "gui/base/TextIds.h"
#include "gui/support/GuiFixture.h"
#include "gui/views/CCategoryTreePane.h"

namespace orvix::gui::test {
namespace {

using orvix::test::CardEntry;

// Pane id of the statistics page, used both by ShowPane and by the category tree.
constexpr int kStatsPane = 12;

class StatsPageTest : public GuiFixture {
protected:
    // A card of August 2011: two calls with "100", a missed call from "200" and a note.
    void LoadSmallCard() {
        // The entries fall on 1, 2 and 3 August. The outgoing call gets 100 s of talk. The missed
        // call has zero talk and zero recording. The note is on the 3rd at 10:00.
        CardEntry in = Entry(2, "100", 1, 9);
        CardEntry out = Entry(4, "100", 2, 9);
        out.callSeconds = 100;
        CardEntry missed = Entry(3, "200", 3, 9);
        missed.callSeconds = 0;
        missed.recordSeconds = 0;
        CardEntry note = Entry(5, "1", 3, 10);
        ListCards({MakeCard(0, {in, out, missed, note})});
        StartFrame();
        LoadEverything();
    }
    CStatsPage* Page() const { return qobject_cast<CStatsPage*>(View()->StatsPage()); }
    void ShowPage() {
        View()->ShowPane(kStatsPane);
        // Showing the pane does not mean the figures are ready, so the test waits for a nonzero
        // record count.
        ASSERT_TRUE(WaitFor([this] { return Page()->Figures().records > 0; }));
    }
    static QString Cell(QTableWidget* table, int row, int column) {
        QTableWidgetItem* item = table->item(row, column);
        return item != nullptr ? item->text() : QString();
    }
    // The chart's stacked part `type` over every period.
    int PartTotal(int type) const {
        // Only the first series is looked at. A non-bar series, an empty chart or a type past the
        // last bar set gives -1.
        auto series = Page()->ChartView()->chart()->series();
        auto* bars = series.isEmpty() ? nullptr : qobject_cast<QStackedBarSeries*>(series[0]);
        if (bars == nullptr || type >= bars->count()) {
            return -1;
        }
        // sum() adds the part's value over every period, so it gives one total even when there are
        // several bars.
        return static_cast<int>(bars->barSets()[type]->sum());
    }
};

TEST_F(StatsPageTest, ShowsTheTotalsAndTopNumbersOfTheShownCard) {
    LoadSmallCard();
    // A contact added after the load names the caller whose records carry no name.
    OutlookContact bea{};
    SetFieldText(bea.name, u"Bea");
    SetFieldText(bea.numbers[0], u"200");
    context_->store.outlookContacts.push_back(bea);
    ShowPage();

    EXPECT_TRUE(Page()->isVisibleTo(View()));
    EXPECT_EQ(CCategoryTreePane::PaneIdOf(View()->TreePane()->Tree()->currentItem()), kStatsPane);
    EXPECT_EQ(frame_->StatusText(3), QStringLiteral("Statistics"));
    EXPECT_EQ(Page()->Heading()->text(), QStringLiteral("Statistics \u2013 Card records"));
    // The talk time of 00:02:45 is 165 s, of which the outgoing call gives 100.
    EXPECT_EQ(Page()->Totals()->text(),
              QStringLiteral("Records: 4    Talk time: 00:02:45    Recording time: 00:03:12"));

    QTableWidget* byCalls = Page()->TopTable(false);
    ASSERT_EQ(byCalls->rowCount(), 2);
    EXPECT_EQ(Cell(byCalls, 0, 0), QStringLiteral("100"));
    EXPECT_EQ(Cell(byCalls, 0, 2), QStringLiteral("2"));
    // The second row is caller 200. Its records carry no name, so "Bea" can only come from the
    // contact added after loading.
    EXPECT_EQ(Cell(byCalls, 1, 1), QStringLiteral("Bea"));
    QTableWidget* byTalk = Page()->TopTable(true);
    ASSERT_EQ(byTalk->rowCount(), 1);  // the missed caller never talked
    // 00:02:45 is the combined talk of both calls with 100.
    EXPECT_EQ(Cell(byTalk, 0, 2), QStringLiteral("00:02:45"));

    // One bar for the month, stacked incoming, missed, outgoing, notes, messages.
    EXPECT_EQ(Page()->Figures().periods.size(), 1u);
    // Incoming, missed, outgoing and note each appear once, and messages not at all.
    const int parts[] = {1, 1, 1, 1, 0};
    for (int type = 0; type < kStatsTypeCount; ++type) {
        EXPECT_EQ(PartTotal(type), parts[type]) << "part " << type;
    }
}

TEST_F(StatsPageTest, PeriodAndDateRangeChangeTheFigures) {
    LoadSmallCard();
    ShowPage();
    struct Case {
        int period;  // index in the period choice
        bool range;
        QDate from, to;
        size_t periods;
        int records;
    };
    // Each case sets both pickers, then the range check, then the period, and reads the figures at
    // once with no wait. Cases without dates still set the whole of 2011.
    const Case cases[] = {
        {0, false, {}, {}, 3, 4},                                 // 1, 2 and 3 August
        {1, false, {}, {}, 1, 4},                                 // all in one Monday-week
        {0, true, QDate(2011, 8, 2), QDate(2011, 8, 3), 2, 3},    // both ends count
        {2, true, QDate(2011, 8, 4), QDate(2011, 12, 31), 0, 0},  // nothing inside
    };
    for (const Case& c : cases) {
        Page()->FromPicker()->setDate(c.from.isValid() ? c.from : QDate(2011, 1, 1));
        Page()->ToPicker()->setDate(c.to.isValid() ? c.to : QDate(2011, 12, 31));
        Page()->RangeCheck()->setChecked(c.range);
        Page()->PeriodChoice()->setCurrentIndex(c.period);
        EXPECT_EQ(Page()->Figures().periods.size(), c.periods) << c.period << " " << c.range;
        EXPECT_EQ(Page()->Figures().records, c.records) << c.period << " " << c.range;
    }
    // The last case leaves nothing in range, so the chart shows this title instead of bars.
    EXPECT_EQ(Page()->ChartView()->chart()->title(), QStringLiteral("No records to show"));
}

TEST_F(StatsPageTest, FollowsTheLanguageAndItsDirection) {
    LoadSmallCard();
    ShowPage();
    // Arabic flips the layout to right-to-left and retranslates the tree node, the labels, the
    // period items, the table headers and the bar-set names. The computed figures are kept.
    frame_->OnCommand(ID_LANG_ARABIC);
    EXPECT_EQ(Page()->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(View()->TreePane()->NodeOf(kStatsPane)->text(0), Lang(text::kStatistics));
    EXPECT_TRUE(Page()->Totals()->text().startsWith(Lang(text::kRecords) + QStringLiteral(" 4")));
    EXPECT_EQ(Page()->SaveButton()->text(), Lang(text::kSaveAsPNG));
    EXPECT_EQ(Page()->PeriodChoice()->itemText(2), Lang(text::kMonth));
    EXPECT_EQ(Page()->TopTable(true)->horizontalHeaderItem(2)->text(), Lang(text::kTalkTimeColumn));
    auto* bars = qobject_cast<QStackedBarSeries*>(Page()->ChartView()->chart()->series()[0]);
    EXPECT_EQ(bars->barSets()[kStatsMessages]->label(), Lang(text::kMessages));
    // This check keeps the earlier comparisons from passing on text that was never translated.
    EXPECT_NE(Lang(text::kStatistics), QStringLiteral("Statistics"));
    EXPECT_EQ(Page()->Figures().records, 4);  // the figures stay

    frame_->OnCommand(ID_LANG_ENGLISH);
    EXPECT_EQ(Page()->SaveButton()->text(), QStringLiteral("Save as PNG"));
    EXPECT_EQ(Page()->layoutDirection(), Qt::LeftToRight);
}

TEST_F(StatsPageTest, WaitsWhileRecordsLoadAndCatchesUpAfterwards) {
    LoadSmallCard();
    // While the loader is marked busy, Refresh returns false and the page shows a please-wait text
    // with no figures. Marking it idle must make the page catch up without another call.
    context_->store.MarkLoaderBusy();
    View()->ShowPane(kStatsPane);
    EXPECT_FALSE(Page()->Refresh());
    EXPECT_EQ(Page()->Figures().records, 0);
    EXPECT_EQ(Page()->Totals()->text(), Lang(text::kRecordsAreBeingLoadedPlease));
    context_->store.MarkLoaderIdle();
    EXPECT_TRUE(WaitFor([this] { return Page()->Figures().records == 4; }));
}

TEST_F(StatsPageTest, SavesTheChartAsPngOrSaysWhyNot) {
    LoadSmallCard();
    ShowPage();
    const QString folder = QString::fromStdString(dir_.Path().string());
    struct Case {
        QString path;
        bool saved;
    };
    // A path in a missing folder and a path naming a folder must both fail and fill in the error
    // text.
    const Case cases[] = {
        {folder + QStringLiteral("/chart.png"), true},
        {folder + QStringLiteral("/missing/chart.png"), false},
        {folder, false},  // a folder is no file
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_EQ(Page()->SaveChartPng(c.path, &error), c.saved) << c.path.toStdString();
        if (c.saved) {
            const QImage image(c.path);
            // The saved image has the pixel size of the chart view.
            EXPECT_EQ(image.size(), Page()->ChartView()->size());
        } else {
            EXPECT_FALSE(error.isEmpty()) << c.path.toStdString();
        }
    }
}

}  // namespace
}  // namespace orvix::gui::test
