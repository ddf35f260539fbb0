/*
 * Compares two lists of the same records. In one, RecordRowSource makes the cells from the records
 * each time they are read. The other is filled ahead with rows a RowFormatter built. Both must
 * give the same texts, images and date values and sort alike by every column in both directions. A
 * second test checks that cells set by hand outlast changes to the record and a change of
 * language, while the other cells follow the record. TearDown restores English because that test
 * switches the language globally.
 */
#include "gui/views/RecordRowSource.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <memory>

#include "core/settings/Settings.h"
#include "gui/views/CSortListCtrl.h"

namespace orvix::gui {
namespace {

struct RecordCase {
    int32_t callType;
    SystemTime start;
    const char16_t* number;
    const char16_t* name;
    int32_t callSeconds;
    int32_t recordSeconds;
    const char16_t* path;
    int32_t marked;
};

// Cells that meet every rule of the comparison: numbers of any length and with leading zeros,
// numbers that read as hexadecimal, labels without number, impossible dates (sorted by their
// raw text), negative lengths, paths of digits only, equal keys (the sort must stay stable).
const RecordCase kCases[] = {
    {2, {2011, 8, 0, 10, 9, 30, 15, 0}, u"13800138009", u"", 65, 64, u"201108\\a.wav", 0},
    {3, {2011, 8, 0, 9, 23, 59, 59, 0}, u"9", u"", 0, 0, u"45", 1},
    {4, {2011, 13, 0, 40, 10, 20, 0, 0}, u"139000000001", u"Zoe", -5, -1, u"123", 0},
    {5, {2012, 1, 0, 1, 0, 0, 0, 0}, u"label", u"x", 3600, 10, u"", 0},
    {2, {2011, 8, 0, 10, 9, 30, 15, 0}, u"0013800138001", u"", 65, 64, u"201108\\b.wav", 1},
    {8, {2010, 12, 0, 31, 12, 0, 0, 0}, u"ABC", u"", 59, 360000, u"ABC", 0},
    {7, {2011, 2, 0, 30, 8, 0, 0, 0}, u"abd", u"Anna", 61, 2, u"201102\\c.wav", 0},
    {2, {2011, 8, 0, 10, 9, 30, 15, 0}, u"13800138009", u"", 65, 64, u"201108\\a.wav", 0},
    {9, {2009, 6, 0, 15, 7, 5, 9, 0}, u"+12.5", u"", 1, 1, u"0x1A", 0},
};

class RecordRowSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetCurrentLanguage(kEnglish);
        source_.Use(0, kEnglish);
        records_.reserve(std::size(kCases));
        for (const RecordCase& c : kCases) {
            auto& r = records_.emplace_back(std::make_unique<CallRecord>());
            r->callType = c.callType;
            r->startTime = c.start;
            SetFieldText(r->number, c.number);
            SetFieldText(r->name, c.name);
            r->callSeconds = c.callSeconds;
            r->recordSeconds = c.recordSeconds;
            SetFieldText(r->filePath, c.path);
            r->marked = c.marked;
        }
        // Both lists get every column, so each column index used by the loops below exists in each
        // list.
        for (CSortListCtrl* list : {&shown_, &formatted_}) {
            for (int column = 0; column < kListColumnCount; ++column) {
                list->InsertColumn(column, QString::number(column), 50);
            }
        }
        // The tester watches the source-backed model before any rows arrive, so the insert signals
        // of AppendRecordRows are checked too. Fatal ends the test at the first inconsistency.
        tester_ = std::make_unique<QAbstractItemModelTester>(
            shown_.Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        shown_.SetRowSource(&source_);
        std::vector<CallRecord*> records;
        std::vector<SortListRowInit> rows;
        // Built with the same first argument and language that source_ was given through Use, so
        // both lists start from equal settings.
        const RowFormatter formatter(0, kEnglish);
        for (const auto& r : records_) {
            records.push_back(r.get());
            rows.push_back(formatter.Format(*r));
        }
        shown_.AppendRecordRows(records);
        // formatted_ keeps only the stored texts, with no link back to the records, so a later
        // change to a record cannot reach it.
        formatted_.AppendRows(std::move(rows));
    }
    void TearDown() override { SetCurrentLanguage(kEnglish); }
    // Collects the record behind each row from top to bottom, so two lists are compared by which
    // record sits where and not by text.
    static std::vector<const CallRecord*> Order(const CSortListCtrl& list) {
        std::vector<const CallRecord*> records;
        for (int row = 0; row < list.GetItemCount(); ++row) {
            records.push_back(list.RecordAt(row));
        }
        return records;
    }

    RecordFileInfoService fileInfo_;
    RecordRowSource source_{fileInfo_};
    std::vector<std::unique_ptr<CallRecord>> records_;
    CSortListCtrl shown_;      // cells made from the records when asked
    CSortListCtrl formatted_;  // the same rows formatted ahead, as stored texts
    std::unique_ptr<QAbstractItemModelTester> tester_;
};

TEST_F(RecordRowSourceTest, RowsMadeWhenShownReadAndSortAsFormattedRows) {
    ASSERT_EQ(shown_.GetItemCount(), formatted_.GetItemCount());
    for (int row = 0; row < shown_.GetItemCount(); ++row) {
        for (int column = 0; column < kListColumnCount; ++column) {
            EXPECT_EQ(shown_.GetItemText(row, column), formatted_.GetItemText(row, column))
                << row << "," << column;
            EXPECT_EQ(shown_.GetItemImage(row, column), formatted_.GetItemImage(row, column))
                << row << "," << column;
            EXPECT_EQ(shown_.GetItemDateValue(row, column),
                      formatted_.GetItemDateValue(row, column))
                << row << "," << column;
        }
    }
    for (int column = 0; column < kListColumnCount; ++column) {
        // Two clicks per column flip the order; the labels assume the first click sorts ascending.
        // Each sort starts from the previous order, so the duplicated first and eighth cases also
        // test that equal keys keep their order.
        for (const char* direction : {"ascending", "descending"}) {
            shown_.OnColumnClick(column);
            formatted_.OnColumnClick(column);
            EXPECT_EQ(Order(shown_), Order(formatted_)) << "column " << column << " " << direction;
        }
    }
}

TEST_F(RecordRowSourceTest, CellsFollowTheRecordUnlessSetExplicitly) {
    const CallRecord* first = shown_.RecordAt(0);
    // The record changes without the list knowing. RedrawItems on the mark column makes the list
    // read it again, and the new image shows because that cell was never set by hand.
    records_[0]->marked = 1;  // changed in the store
    shown_.RedrawItems(0, 0, kColMark);
    EXPECT_EQ(shown_.GetItemImage(0, kColMark), kImageMarked);

    // Cells set through SetItemText or SetItemImage stop following the record, so the changes to
    // marked and number below leave them as set. The path cell, never set, still reads the record.
    shown_.SetItemText(0, kColNumber, QStringLiteral("~"));  // set by hand: kept
    shown_.SetItemImage(0, kColMark, 3);
    records_[0]->marked = 0;
    SetFieldText(records_[0]->number, u"99999999999999");
    EXPECT_EQ(shown_.GetItemText(0, kColNumber), QStringLiteral("~"));
    EXPECT_EQ(shown_.GetItemImage(0, kColMark), 3);
    EXPECT_EQ(shown_.GetItemText(0, kColPath), QStringLiteral("201108\\a.wav"));  // not set

    // The sort and the search by value see the cell that was set: after every number.
    shown_.OnColumnClick(kColNumber);
    const int last = shown_.GetItemCount() - 1;
    EXPECT_EQ(shown_.RecordAt(last), first);
    EXPECT_EQ(shown_.FindItemByData(first), last);
    EXPECT_EQ(shown_.GetItemText(last, kColNumber), QStringLiteral("~"));
    EXPECT_EQ(shown_.GetItemImage(last, kColMark), 3);

    // Another language: every row not set by hand reads in it at once.
    const QString english = shown_.GetItemText(last, kColType);
    SetCurrentLanguage(kSimplified);
    // Use returns true when the language differs from the one in use and false when repeated, so
    // the second call reports that nothing changed.
    EXPECT_TRUE(source_.Use(0, kSimplified));
    EXPECT_FALSE(source_.Use(0, kSimplified));
    // The type cell was never set by hand, so it is made again in the new language.
    EXPECT_NE(shown_.GetItemText(last, kColType), english);
    EXPECT_EQ(shown_.GetItemText(last, kColNumber), QStringLiteral("~"));
}

}  // namespace
}  // namespace orvix::gui
