#include "core/store/RecordList.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvix {
namespace {

// Appends `count` block records numbered from `first`, each filled in the spare first, as the
// loader does.
std::vector<const CallRecord*> AppendNumbered(RecordList& list, int first, int count) {
    std::vector<const CallRecord*> added;
    for (int i = 0; i < count; ++i) {
        CallRecord& spare = list.Spare();
        EXPECT_EQ(spare.index, 0);
        EXPECT_EQ(spare.number[0], u'\0');
        EXPECT_EQ(&list.Spare(), &spare);  // handed out again until appended
        spare.index = first + i;
        spare.number[0] = u'7';
        added.push_back(&list.AppendSpare());
    }
    return added;
}

// Every record of the list in order, and each still where it was appended.
void ExpectListed(const RecordList& list, const std::vector<const CallRecord*>& records) {
    ASSERT_EQ(list.Count(), records.size());
    size_t i = 0;
    for (const auto& record : list) {
        EXPECT_EQ(record.get(), records[i]) << "record " << i;
        EXPECT_EQ(record->index, static_cast<int>(i)) << "record " << i;
        ++i;
    }
}

TEST(RecordListTest, BlockRecordsStayPutAcrossBlocksAndSparesAreNeverListed) {
    RecordList list(RecordListId::kCard);
    const auto records = AppendNumbered(list, 0, 2500);  // three blocks
    ExpectListed(list, records);
    EXPECT_NE(&list.Spare(), records.back());
}

TEST(RecordListTest, MovedRecordsKeepTheirAddressesAndTheTargetGoesOnFillingItsOwnBlock) {
    struct Case {
        int target;  // records the target holds before the move
        int moved;
    };
    for (const Case c : {Case{0, 5}, Case{3, 0}, Case{3, 1500}, Case{1500, 3}, Case{1024, 1024}}) {
        SCOPED_TRACE(testing::Message() << c.target << " + " << c.moved);
        RecordList target(RecordListId::kBackup);
        auto records = AppendNumbered(target, 0, c.target);
        {
            RecordList source(RecordListId::kImported);
            const auto moved = AppendNumbered(source, c.target, c.moved);
            records.insert(records.end(), moved.begin(), moved.end());
            target.AppendAllFrom(source);
            EXPECT_TRUE(source.Empty());
        }
        // The source is gone; its records live on, and new ones overwrite none of them.
        const auto more = AppendNumbered(target, c.target + c.moved, 3);
        records.insert(records.end(), more.begin(), more.end());
        ExpectListed(target, records);
    }
}

class FreeLog : public RecordFreeListener {
public:
    void RecordAboutToBeFreed(const RecordList& /*list*/, const CallRecord* record) override {
        freed.push_back(record->index);
    }
    void ListAboutToBeCleared(const RecordList& list) override {
        clearedAt.push_back(list.Count());
    }
    std::vector<int> freed;
    std::vector<size_t> clearedAt;
};

TEST(RecordListTest, RecordsOfBothKindsAreErasedAndClearedWithTheListenerTold) {
    RecordList list(RecordListId::kCard);
    FreeLog log;
    list.SetFreeListener(&log);
    AppendNumbered(list, 0, 2);
    auto own = NewCallRecord();
    own->index = 2;
    list.Append(std::move(own));
    AppendNumbered(list, 3, 1);

    auto next = list.Erase(std::next(list.begin()));  // a block record
    EXPECT_EQ((*next)->index, 2);
    next = list.Erase(next);  // the one allocated alone
    EXPECT_EQ((*next)->index, 3);
    EXPECT_EQ(log.freed, (std::vector<int>{1, 2}));

    list.Clear();
    EXPECT_EQ(log.clearedAt, std::vector<size_t>{2});
    EXPECT_TRUE(list.Empty());
    // A cleared list starts again with zeroed records.
    EXPECT_EQ(list.Spare().number[0], u'\0');
    list.Clear();
    EXPECT_EQ(log.clearedAt.size(), 1u);
}

}  // namespace
}  // namespace orvix
