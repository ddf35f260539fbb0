#include "gui/views/CSortListCtrl.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QHeaderView>

#include "gui/views/CellCompare.h"

namespace orvix::gui {
namespace {

struct CompareCase {
    const char* a;
    const char* b;
    int expected;  // sign
};

int SignOf(int v) {
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

TEST(CellCompareTest, OrdersByTheFirstRuleBothTextsMeet) {
    const CompareCase cases[] = {
        {"12.5", "9", 1},                    // decimal numbers, not text
        {"50%", "7%", 1},                    // percentages as numbers
        {"9", "10", -1},                     // digits by value
        {"13800138000", "13800138001", -1},  // long digit strings do not saturate
        {"987654321", "123456789", 1},
        {"013800138000", "13800138000", 0},  // leading zeros do not count
        {"13800138000 ", "9 ", 1},           // a number cell without a name
        {"0x1A", "25", -1},                  // hexadecimal: 0x1A < 0x25
        {" +15 ", "14.5", 1},                // digits against a fraction: by decimal value
        {"0009", "10.5", -1},
        {"0x15", "14.5", -1},        // "0x15" is no decimal number: as text
        {"ABC", "abd", -1},          // hex letters of any case
        {"apple", "Banana", 1},      // text by code units: 'B' < 'a'
        {"10:05:00", "9:30:00", 1},  // times by value, not text
        {"00:01:05", "00:00:59", 1},
        {"", "a", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SignOf(CompareCellTexts(QString::fromUtf8(c.a), QString::fromUtf8(c.b))),
                  c.expected)
            << c.a << " vs " << c.b;
        EXPECT_EQ(SignOf(CompareCellTexts(QString::fromUtf8(c.b), QString::fromUtf8(c.a))),
                  -c.expected)
            << c.b << " vs " << c.a;
    }
}

TEST(CellCompareTest, DateValuesStandForTheirTexts) {
    // Display texts that would sort the other way as text.
    const CellKey earlier =
        MakeCellKey(QStringLiteral("9/8/11 10:00"), AutomationDate(2011, 9, 8, 10, 0, 0));
    const CellKey later =
        MakeCellKey(QStringLiteral("10/8/11 09:00"), AutomationDate(2011, 10, 8, 9, 0, 0));
    EXPECT_LT(CompareCellKeys(earlier, later), 0);
    EXPECT_DOUBLE_EQ(AutomationDate(1899, 12, 31, 12, 0, 0), 1.5);
}

class SortListTest : public ::testing::Test {
protected:
    void SetUp() override {
        tester_ = std::make_unique<QAbstractItemModelTester>(
            list_.Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        list_.InsertColumn(0, QStringLiteral("Number"), 100);
        list_.InsertColumn(1, QStringLiteral("Date"), 100);
    }
    void AddRow(const QString& number, double date, CallRecord* record) {
        const int row = list_.InsertItem(list_.GetItemCount(), number);
        list_.SetItemText(row, 1, QStringLiteral("text %1").arg(date));
        list_.SetItemDateValue(row, 1, date);
        list_.SetItemData(row, record);
    }
    QStringList Column(int column) const {
        QStringList texts;
        for (int r = 0; r < list_.GetItemCount(); ++r) {
            texts << list_.GetItemText(r, column);
        }
        return texts;
    }

    CSortListCtrl list_;
    std::unique_ptr<QAbstractItemModelTester> tester_;
    CallRecord first_{};
    CallRecord second_{};
    CallRecord third_{};
};

TEST_F(SortListTest, HeaderClicksSortAscendingThenDescendingAndRowsKeepTheirValues) {
    AddRow(QStringLiteral("13800138009"), 3, &third_);
    AddRow(QStringLiteral("13800138001"), 1, &first_);
    AddRow(QStringLiteral("13800138005"), 2, &second_);
    list_.SetItemSelected(1, true);  // "...001", the first record

    list_.OnColumnClick(0);
    EXPECT_EQ(Column(0), (QStringList{"13800138001", "13800138005", "13800138009"}));
    EXPECT_EQ(list_.SortColumn(), 0);
    EXPECT_TRUE(list_.SortAscending());
    EXPECT_EQ(list_.RecordAt(0), &first_);
    EXPECT_EQ(list_.GetSelectedRows(), std::vector<int>{0});  // the selection moved with its row

    list_.OnColumnClick(0);
    EXPECT_EQ(Column(0), (QStringList{"13800138009", "13800138005", "13800138001"}));
    EXPECT_FALSE(list_.SortAscending());
    EXPECT_EQ(list_.RecordAt(2), &first_);
    EXPECT_EQ(list_.GetSelectedRows(), std::vector<int>{2});

    list_.OnColumnClick(1);  // another column starts ascending, by the date values
    EXPECT_EQ(list_.RecordAt(0), &first_);
    EXPECT_EQ(list_.RecordAt(2), &third_);

    list_.SetItemText(0, 0, QStringLiteral("x"));  // a change forgets the order
    EXPECT_EQ(list_.SortColumn(), -1);
}

TEST_F(SortListTest, EmptyAndSingleRowLists) {
    list_.OnColumnClick(1);
    EXPECT_EQ(list_.SortColumn(), -1);  // nothing happens on an empty list
    AddRow(QStringLiteral("5"), 1, &first_);
    list_.OnColumnClick(1);
    EXPECT_EQ(list_.SortColumn(), 1);
    EXPECT_TRUE(list_.SortAscending());
    EXPECT_EQ(list_.RecordAt(0), &first_);
    list_.OnColumnClick(5);  // no such column
    EXPECT_EQ(list_.SortColumn(), 1);
}

TEST_F(SortListTest, BackgroundColoursFollowTheMinusOneRules) {
    AddRow(QStringLiteral("1"), 1, &first_);
    AddRow(QStringLiteral("2"), 2, &second_);
    list_.InsertColumn(2, QStringLiteral("Late"), 50);  // rows have no colours for it
    list_.SetItemBkColor(-1, -1, qRgb(200, 0, 0), true);
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(qRed(list_.GetItemBkColor(r, 0)), 200);
        EXPECT_EQ(qRed(list_.GetItemBkColor(r, 1)), 200);
        EXPECT_EQ(list_.GetItemBkColor(r, 2), 0u);  // default colour, nothing written
    }
    list_.SetItemBkColor(1, 0, qRgb(0, 0, 9), false);
    EXPECT_EQ(qBlue(list_.GetItemBkColor(1, 0)), 9);
    EXPECT_EQ(qRed(list_.GetItemBkColor(1, 1)), 200);
    EXPECT_EQ(qRed(list_.GetItemBkColor(0, 0)), 200);
}

TEST(SortListRecordTest, RowInsertedWithoutColumnsHasNoRecord) {
    CSortListCtrl list;
    CallRecord record{};
    EXPECT_EQ(list.InsertItem(0, QStringLiteral("a")), 0);
    list.SetItemData(0, &record);
    EXPECT_EQ(list.RecordAt(0), nullptr);
    EXPECT_EQ(list.DeleteAllRows(), 1);
    EXPECT_EQ(list.DeleteAllRows(), 0);
}

}  // namespace
}  // namespace orvix::gui
