// The rows a list shows through its sort/filter proxy, checked against a plain list of the same
// rows kept here: any sequence of appends, inserts, deletions, sorts, filters and cell changes
// must show the same rows in the same order, find each record at its row, keep the selection on
// its rows and keep both models' signals consistent.
#include "gui/views/RecordSortFilterProxy.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>

#include "gui/views/CSortListCtrl.h"

namespace orvix::gui {
namespace {

// Record rows show the record's index (the sort key) and its call length (the row's name).
class IndexCells final : public SortListRowSource {
public:
    // Column 0 reads the record's index, which is the sort key. Any other column reads
    // callSeconds, which NewRecord fills with a unique name.
    QString CellText(const CallRecord& record, int column) const override {
        return QString::number(column == 0 ? record.index : record.callSeconds);
    }
    int CellImage(const CallRecord& /*record*/, int /*column*/) const override { return -1; }
    std::optional<double> CellDateValue(const CallRecord& /*record*/,
                                        int /*column*/) const override {
        return std::nullopt;
    }
};

// Keeps rows_ as a plain model of what the list should hold. Each random step is applied to the
// list and to that model alike, and ExpectTheSameRows then compares the two.
class RecordSortFilterProxyTest : public ::testing::Test {
protected:
    struct Row {
        CallRecord* record;  // null: the row carries its own cells
        int key;             // its text in column 0
        int name;            // its text in column 1, unique
    };

    void SetUp() override {
        list_.InsertColumn(0, QStringLiteral("Key"), 60);
        list_.InsertColumn(1, QStringLiteral("Name"), 60);
        list_.SetRowSource(&cells_);
        // One tester watches the proxy the list shows and one the records model beneath it, so the
        // signals of both stay consistent through every step.
        for (QAbstractItemModel* model : {static_cast<QAbstractItemModel*>(list_.Model()),
                                          static_cast<QAbstractItemModel*>(list_.Records())}) {
            testers_.push_back(std::make_unique<QAbstractItemModelTester>(
                model, QAbstractItemModelTester::FailureReportingMode::Fatal));
        }
    }

    // Each record gets the next name as its call length, so column 1 tells rows apart even when
    // keys repeat. records_ owns the record, and rows_ gets the matching row at its end, where
    // AppendRecordRows is expected to place the new rows.
    CallRecord* NewRecord(int key) {
        auto& record = records_.emplace_back(std::make_unique<CallRecord>());
        record->index = key;
        record->callSeconds = nextName_;
        rows_.push_back({record.get(), key, nextName_++});
        return record.get();
    }
    // Rows without a record always pass, since the filter looks only at records, and filter_ 0
    // passes everything. With filter_ 3 a record of index 9 is hidden and one of index 7 is shown.
    bool Passes(const Row& row) const {
        return row.record == nullptr || filter_ == 0 || row.record->index % filter_ != 0;
    }
    std::vector<Row> Shown() const {
        std::vector<Row> shown;
        std::copy_if(rows_.begin(), rows_.end(), std::back_inserter(shown),
                     [this](const Row& row) { return Passes(row); });
        return shown;
    }
    int NameAt(int row) const { return list_.GetItemText(row, 1).toInt(); }
    std::set<int> SelectedNames() const {
        std::set<int> names;
        for (int row : list_.GetSelectedRows()) {
            names.insert(NameAt(row));
        }
        return names;
    }

    void Append(std::mt19937& random) {
        std::vector<CallRecord*> added;
        // One to four records per append. Keys run from 0 to 39, so equal keys are common.
        const int count = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < count; ++i) {
            added.push_back(NewRecord(static_cast<int>(random() % 40)));
        }
        list_.AppendRecordRows(added);
    }
    void Insert(std::mt19937& random) {
        const int key = static_cast<int>(random() % 40);
        // at may equal the item count, which inserts after the last shown row.
        const int at = static_cast<int>(random() % (list_.GetItemCount() + 1));
        const std::vector<Row> shown = Shown();
        auto place = rows_.end();
        // The list inserts before shown row at. In rows_ the new row goes directly before that
        // same row, found by its unique name, so hidden rows ahead of it stay ahead. Past the last
        // shown row it goes to the end.
        if (at < static_cast<int>(shown.size())) {
            place = std::find_if(rows_.begin(), rows_.end(),
                                 [&](const Row& row) { return row.name == shown[at].name; });
        }
        rows_.insert(place, {nullptr, key, nextName_});
        ASSERT_EQ(list_.InsertItem(at, QString::number(key)), at);
        ASSERT_TRUE(list_.FillItemText(at, 1, QString::number(nextName_++)));
    }
    void Delete(std::mt19937& random) {
        if (list_.GetItemCount() == 0) {
            return;
        }
        const int at = static_cast<int>(random() % list_.GetItemCount());
        const int name = NameAt(at);
        // Names are unique, so exactly the deleted row leaves rows_.
        std::erase_if(rows_, [&](const Row& row) { return row.name == name; });
        selected_.erase(name);
        ASSERT_TRUE(list_.DeleteItem(at));
    }
    void RemoveRecord(std::mt19937& random) {
        if (records_.empty()) {
            return;
        }
        // records_ keeps every record even after its rows are removed, so the same record can be
        // drawn again. Its second removal must then report 0 rows.
        const CallRecord* record = records_[random() % records_.size()].get();
        const auto gone = std::erase_if(rows_, [&](const Row& row) {
            if (row.record == record) {
                selected_.erase(row.name);
                return true;
            }
            return false;
        });
        // Every row of the record goes, shown or hidden, and the returned count must equal the
        // rows the model held for it.
        EXPECT_EQ(list_.Records()->RemoveRecordRows(record), static_cast<int>(gone));
    }
    void Sort(std::mt19937& random) {
        const bool ascending = random() % 2 == 0;
        // stable_sort because the proxy must keep rows with equal keys in their current order.
        // Hidden rows and rows without records are sorted as well.
        std::stable_sort(rows_.begin(), rows_.end(), [&](const Row& a, const Row& b) {
            return ascending ? a.key < b.key : a.key > b.key;
        });
        ASSERT_TRUE(list_.Model()->SortByColumn(0, ascending));
    }
    void Filter(std::mt19937& random) {
        const int divisors[] = {0, 2, 3};
        // 0 clears the filter; 2 hides even indexes and 3 hides multiples of three.
        filter_ = divisors[random() % 3];
        if (filter_ == 0) {
            list_.Model()->FilterRows({});
        } else {
            list_.Model()->FilterRows(
                [divisor = filter_](const CallRecord& r) { return r.index % divisor != 0; });
        }
        // A row the filter hides leaves the selection for good.
        for (const Row& row : rows_) {
            if (!Passes(row)) {
                selected_.erase(row.name);
            }
        }
    }
    void Select(std::mt19937& random) {
        if (list_.GetItemCount() == 0) {
            return;
        }
        const int at = static_cast<int>(random() % list_.GetItemCount());
        // Selecting one row leaves earlier selections in place, so the expected set only grows
        // here.
        list_.SetItemSelected(at, true);
        selected_.insert(NameAt(at));
    }
    // The set text becomes the key the list shows and sorts by. The filter still reads
    // record->index, so the change never hides or shows a row.
    void ChangeKey(std::mt19937& random) {
        if (list_.GetItemCount() == 0) {
            return;
        }
        const int at = static_cast<int>(random() % list_.GetItemCount());
        const int key = static_cast<int>(random() % 40);
        const int name = NameAt(at);
        // A row is always found, because the name was read from a shown row.
        std::find_if(rows_.begin(), rows_.end(), [&](const Row& row) {
            return row.name == name;
        })->key = key;
        ASSERT_TRUE(list_.FillItemText(at, 0, QString::number(key)));
    }

    // Checks the shown row count, the total row count including hidden rows, and each shown row's
    // name, key and record and where it is found. Hidden records must not be found yet must still
    // be held, and the selection must match. An ASSERT only leaves this helper, so the caller
    // checks HasFatalFailure.
    void ExpectTheSameRows(const std::string& step) {
        const std::vector<Row> shown = Shown();
        ASSERT_EQ(list_.GetItemCount(), static_cast<int>(shown.size())) << step;
        ASSERT_EQ(list_.Records()->rowCount(), static_cast<int>(rows_.size())) << step;
        for (int row = 0; row < list_.GetItemCount(); ++row) {
            ASSERT_EQ(NameAt(row), shown[row].name) << step << ", row " << row;
            ASSERT_EQ(list_.GetItemText(row, 0), QString::number(shown[row].key)) << step;
            ASSERT_EQ(list_.RecordAt(row), shown[row].record) << step;
            if (shown[row].record != nullptr) {
                ASSERT_EQ(list_.FindItemByData(shown[row].record), row) << step;
            }
        }
        for (const Row& row : rows_) {
            if (row.record != nullptr && !Passes(row)) {
                ASSERT_EQ(list_.FindItemByData(row.record), -1) << step;
                ASSERT_TRUE(list_.Records()->HoldsRecord(row.record)) << step;
            }
        }
        ASSERT_EQ(SelectedNames(), selected_) << step;
    }

    IndexCells cells_;
    CSortListCtrl list_;
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers_;
    std::vector<std::unique_ptr<CallRecord>> records_;
    std::vector<Row> rows_;  // every row, shown or hidden, in list order
    std::set<int> selected_;
    int filter_ = 0;  // record rows whose index it divides are hidden; 0: none
    int nextName_ = 1;
};

TEST_F(RecordSortFilterProxyTest, AnySequenceOfChangesShowsTheRowsOfAPlainList) {
    using Step = std::function<void(std::mt19937&)>;
    const std::pair<const char*, Step> steps[] = {
        {"append", [this](std::mt19937& random) { Append(random); }},
        {"insert", [this](std::mt19937& random) { Insert(random); }},
        {"delete", [this](std::mt19937& random) { Delete(random); }},
        {"remove record", [this](std::mt19937& random) { RemoveRecord(random); }},
        {"sort", [this](std::mt19937& random) { Sort(random); }},
        {"filter", [this](std::mt19937& random) { Filter(random); }},
        {"select", [this](std::mt19937& random) { Select(random); }},
        {"change key", [this](std::mt19937& random) { ChangeKey(random); }},
    };
    // Twenty seeds of 120 steps each. Every seed gives a repeatable sequence, named in the failure
    // messages.
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        std::mt19937 random(seed);
        for (int i = 0; i < 120; ++i) {
            const auto& [name, step] = steps[random() % std::size(steps)];
            step(random);
            ExpectTheSameRows("seed " + std::to_string(seed) + " step " + std::to_string(i) + " " +
                              name);
            // An ASSERT inside a helper returns only from the helper, so stop here rather than run
            // on from a broken state.
            if (HasFatalFailure()) {
                return;
            }
        }
        // Only the rows and selection are cleared between seeds. The filter and nextName_ carry
        // over, so the next seed starts filtered and names stay unique.
        list_.DeleteAllRows();
        rows_.clear();
        selected_.clear();
        ExpectTheSameRows("emptied");
    }
}

// A cell changed in the source is redrawn at the row that shows it, and only there.
TEST_F(RecordSortFilterProxyTest, ChangedCellsAreAnnouncedAtTheirShownRows) {
    std::vector<CallRecord*> added;
    for (int key : {5, 7, 9, 11}) {
        added.push_back(NewRecord(key));
    }
    list_.AppendRecordRows(added);
    // Sorted descending by key, so shown rows 0 to 3 hold 11, 9, 7, 5.
    list_.Model()->SortByColumn(0, false);  // 11 9 7 5
    // The spy is attached after the append and the sort, so it only records the redraws below.
    QSignalSpy changed(list_.Model(), &QAbstractItemModel::dataChanged);

    struct Case {
        int first;  // shown rows redrawn
        int last;
        int filter;
        int announcedFirst;
        int announcedLast;
    };
    // Filter 3 hides only 9, leaving 11, 7, 5. Each shown range must be announced as one signal
    // with the same row numbers.
    const Case cases[] = {
        {1, 1, 0, 1, 1},                   // one row of the sorted list
        {0, 1, 0, 0, 1}, {0, 3, 0, 0, 3},  // every row
        {1, 2, 3, 1, 2},                   // filtered by 3 (9 hidden): 11 7 5
        {0, 0, 3, 0, 0}, {0, 2, 3, 0, 2},
    };
    for (const Case& c : cases) {
        filter_ = c.filter;
        if (c.filter == 0) {
            list_.Model()->FilterRows({});
        } else {
            list_.Model()->FilterRows(
                [divisor = c.filter](const CallRecord& r) { return r.index % divisor != 0; });
        }
        changed.clear();
        list_.RedrawItems(c.first, c.last);
        // A contiguous shown range must produce exactly one dataChanged.
        ASSERT_EQ(changed.size(), 1) << c.first << ".." << c.last;
        EXPECT_EQ(changed[0][0].toModelIndex().row(), c.announcedFirst);
        EXPECT_EQ(changed[0][1].toModelIndex().row(), c.announcedLast);
    }

    // A record row hidden by the filter is not redrawn; a shown one is, at its row.
    changed.clear();
    // NotifyCellsChanged takes rows of the records model, which stay in append order 5, 7, 9, 11.
    // With filter 3 still active, 7 is shown at row 1, and 9 is hidden and must send no signal.
    list_.Records()->NotifyCellsChanged(1, 1);  // 7: shown row 1
    list_.Records()->NotifyCellsChanged(2, 2);  // 9: hidden
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 1);
    EXPECT_EQ(list_.GetItemText(1, 0), QStringLiteral("7"));
}

}  // namespace
}  // namespace orvix::gui
