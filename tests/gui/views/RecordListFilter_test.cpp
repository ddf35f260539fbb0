// The filter of a record list: which rows stay for the words typed, and that sorting, selection,
// values, removal and rows appended later keep working on the rows a filter leaves.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <memory>

#include "core/settings/Settings.h"
#include "gui/views/CSortListCtrl.h"
#include "gui/views/RecordRowSource.h"

namespace orvix::gui {
namespace {

struct Call {
    int32_t callType;
    const char16_t* number;
    const char16_t* name;
    int day;
};

// Index in the list = index here.
const Call kCalls[] = {
    {kCallIncoming, u"+49 30 1234", u"Anna Berg", 11},  // 0
    {kCallOutgoing, u"0049-30-5555", u"Ben", 12},       // 1
    {kCallMissed, u"030 1234", u"", 13},                // 2
    {kCallNote, u"Memo 12", u"", 14},                   // 3
    {kCallIncoming, u"13800138000", u"Zhang Wei", 15},  // 4
};

class RecordListFilterTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetCurrentLanguage(kEnglish);
        source_.Use(0, kEnglish);
        for (const Call& c : kCalls) {
            records_.push_back(MakeRecord(c));
        }
        for (int column = 0; column < kListColumnCount; ++column) {
            list_.InsertColumn(column, QString::number(column), 50);
        }
        tester_ = std::make_unique<QAbstractItemModelTester>(
            list_.Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        list_.SetRowSource(&source_);
        std::vector<CallRecord*> records;
        for (const auto& r : records_) {
            records.push_back(r.get());
        }
        list_.AppendRecordRows(records);
    }

    static std::unique_ptr<CallRecord> MakeRecord(const Call& c) {
        auto r = std::make_unique<CallRecord>();
        r->callType = c.callType;
        r->startTime = {2026, 3, 0, static_cast<uint16_t>(c.day), 9, 5, 7, 0};
        SetFieldText(r->number, c.number);
        SetFieldText(r->name, c.name);
        return r;
    }

    void Filter(const std::u16string& text, bool narrowing = false) {
        matcher_ = RecordMatcher(text);
        if (matcher_.Empty()) {
            list_.Model()->FilterRows({});
            return;
        }
        list_.Model()->FilterRows(
            [this](const CallRecord& record) { return source_.Matches(record, matcher_); },
            narrowing);
    }
    // The shown rows as indexes into kCalls.
    std::vector<int> Shown() const {
        std::vector<int> shown;
        for (int row = 0; row < list_.GetItemCount(); ++row) {
            shown.push_back(IndexOf(list_.RecordAt(row)));
        }
        return shown;
    }
    int IndexOf(const CallRecord* record) const {
        for (size_t i = 0; i < records_.size(); ++i) {
            if (records_[i].get() == record) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    CallRecord* RecordOf(int index) const { return records_[index].get(); }

    RecordFileInfoService fileInfo_;
    RecordRowSource source_{fileInfo_};
    std::vector<std::unique_ptr<CallRecord>> records_;
    CSortListCtrl list_;
    RecordMatcher matcher_;
    std::unique_ptr<QAbstractItemModelTester> tester_;
};

TEST_F(RecordListFilterTest, RowsStayWhenTheirRecordHoldsEveryWord) {
    struct Case {
        std::u16string filter;
        std::vector<int> shown;
    };
    const Case cases[] = {
        {u"", {0, 1, 2, 3, 4}}, {u"1234", {0, 2}},  {u"+4930", {0, 1}},
        {u"0049301234", {0}},   {u"030-1234", {2}}, {u"anna", {0}},
        {u"ZHANG 138", {4}},    {u"memo", {3}},     {u"anna ben", {}},
    };
    for (const Case& c : cases) {
        Filter(c.filter);
        EXPECT_EQ(Shown(), c.shown) << FieldUtf8(c.filter);
        EXPECT_EQ(list_.Records()->rowCount(), 5);
    }
    // The start as the list shows it, in the locale's format.
    Filter(u"");
    const QString start = list_.GetItemText(3, kColStart);
    Filter(start.toStdU16String());
    EXPECT_EQ(Shown(), std::vector<int>{3}) << start.toStdString();
}

// Typing a word letter by letter filters only the rows left, and must end where filtering the
// whole list for the same text ends.
TEST_F(RecordListFilterTest, TypingOnGivesTheRowsOfAFreshFilter) {
    const std::u16string typed = u"0049 30 12";
    RecordMatcher previous;
    for (size_t n = 1; n <= typed.size(); ++n) {
        const std::u16string text = typed.substr(0, n);
        const RecordMatcher next(text);
        Filter(text, next.Narrows(previous) && !previous.Empty());
        previous = next;
        const std::vector<int> typedRows = Shown();
        Filter(text);
        EXPECT_EQ(typedRows, Shown()) << FieldUtf8(text);
    }
}

TEST_F(RecordListFilterTest, SortSelectionAndValuesFollowTheShownRows) {
    list_.SetItemSelected(0, true);  // record 0
    list_.SetItemSelected(1, true);  // record 1
    Filter(u"1234");                 // records 0 and 2
    EXPECT_EQ(list_.GetSelectedRows(), std::vector<int>{0});
    EXPECT_EQ(list_.FindItemByData(RecordOf(2)), 1);
    EXPECT_EQ(list_.FindItemByData(RecordOf(1)), -1);
    EXPECT_TRUE(list_.Records()->HoldsRecord(RecordOf(1)));

    // Sorted while filtered: the hidden rows take their places too.
    list_.OnColumnClick(kColStart);
    list_.OnColumnClick(kColStart);  // descending
    EXPECT_EQ(Shown(), (std::vector<int>{2, 0}));
    EXPECT_EQ(list_.GetSelectedRows(), std::vector<int>{1});
    Filter(u"");
    EXPECT_EQ(Shown(), (std::vector<int>{4, 3, 2, 1, 0}));
    EXPECT_EQ(list_.GetSelectedRows(), std::vector<int>{4});

    // Cells, colours and values reach the shown row they are given to.
    Filter(u"ben");
    list_.SetItemText(0, kColRemark, QStringLiteral("set"));
    list_.SetItemBkColor(0, -1, qRgb(1, 2, 3), true);
    Filter(u"");
    const int ben = list_.FindItemByData(RecordOf(1));
    EXPECT_EQ(list_.GetItemText(ben, kColRemark), QStringLiteral("set"));
    EXPECT_EQ(list_.GetItemBkColor(ben, kColNumber), qRgb(1, 2, 3) | 0xFF000000u);
    EXPECT_EQ(list_.GetItemText(ben == 0 ? 1 : 0, kColRemark), QString());
}

TEST_F(RecordListFilterTest, RowsComeAndGoWhileFiltered) {
    Filter(u"1234");
    // A hidden row of a record about to be freed goes as well as a shown one.
    EXPECT_EQ(list_.Records()->RemoveRecordRows(RecordOf(1)), 1);
    EXPECT_EQ(list_.Records()->RemoveRecordRows(RecordOf(2)), 1);
    EXPECT_EQ(Shown(), std::vector<int>{0});
    EXPECT_EQ(list_.Records()->rowCount(), 3);

    // Rows appended later show when they hold the words.
    records_.push_back(MakeRecord({kCallIncoming, u"555 1234", u"", 8}));
    records_.push_back(MakeRecord({kCallIncoming, u"999", u"", 9}));
    list_.AppendRecordRows(std::vector<CallRecord*>{RecordOf(5), RecordOf(6)});
    EXPECT_EQ(Shown(), (std::vector<int>{0, 5}));
    EXPECT_TRUE(list_.DeleteItem(0));
    EXPECT_EQ(Shown(), std::vector<int>{5});

    Filter(u"");
    EXPECT_EQ(Shown(), (std::vector<int>{3, 4, 5, 6}));
    EXPECT_EQ(list_.FindItemByData(RecordOf(6)), 3);
    list_.DeleteAllRows();
    Filter(u"1234");
    EXPECT_EQ(list_.GetItemCount(), 0);
}

}  // namespace
}  // namespace orvix::gui
