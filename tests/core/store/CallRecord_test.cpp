/*
 * Tests the fixed-size UTF-16 text fields of CallRecord and the categories a record falls into.
 * FieldText reads up to the first terminator or the end of the field. SetFieldText cuts text to
 * leave room for a terminator, and ApplyBackupTextLimits cuts each field shorter still.
 * CategoriesOf is checked against call type and marked flag.
 */
#include "core/store/CallRecord.h"

#include <gtest/gtest.h>

#include <string>

#include "core/store/RecordCategory.h"

namespace orvix {
namespace {

// Every field is filled to its end with no terminator, yet after the cut the number reads 31
// characters, the name 36, the card path 45 and the file path 259.
TEST(CallRecordTest, BackupTextLimitsCutUnterminatedFields) {
    CallRecord r{};
    std::fill(std::begin(r.number), std::end(r.number), u'1');
    std::fill(std::begin(r.name), std::begin(r.name) + 40, u'N');  // 40 characters, no terminator
    std::fill(std::begin(r.cardPath), std::end(r.cardPath), u'c');
    std::fill(std::begin(r.filePath), std::end(r.filePath), u'f');

    ApplyBackupTextLimits(r);

    EXPECT_EQ(FieldText(r.number).size(), 31u);
    EXPECT_EQ(FieldText(r.name), std::u16string(36, u'N'));
    EXPECT_EQ(FieldText(r.cardPath).size(), 45u);
    EXPECT_EQ(FieldText(r.filePath).size(), 259u);
}

// A 64-unit number with no terminator reads as all 64 units, while writing 100 characters keeps
// only 63, leaving the last unit for the terminator.
TEST(CallRecordTest, FieldTextStopsAtTheFieldEnd) {
    CallRecord r{};
    std::fill(std::begin(r.number), std::end(r.number), u'7');
    EXPECT_EQ(FieldText(r.number).size(), 64u);
    SetFieldText(r.number, std::u16string(100, u'9'));
    EXPECT_EQ(FieldText(r.number), std::u16string(63, u'9'));
}

// The expected lists follow the CategorySet's iteration order. A marked flag of exactly 1 adds
// category 7 ahead of the others, and a call type of 0 or 9 adds nothing unless the record is
// marked. Neither the query nor the imported category ever comes from CategoriesOf.
TEST(RecordCategoryTest, CategoriesOfEachCallType) {
    struct Case {
        int32_t callType;
        int32_t marked;
        std::vector<int> expected;  // in the order the rule adds them
    };
    const Case cases[] = {
        {2, 0, {1, 3}},       {3, 0, {1, 3, 8}}, {4, 0, {2, 1}}, {5, 0, {1, 4}}, {6, 0, {1, 4}},
        {7, 0, {1, 5}},       {8, 0, {1, 6}},    {9, 0, {}},     {9, 1, {7}},    {0, 0, {}},
        {3, 1, {7, 1, 3, 8}}, {2, 2, {1, 3}},  // only 1 counts as marked
    };
    for (const auto& c : cases) {
        CallRecord r{};
        r.callType = c.callType;
        r.marked = c.marked;
        CategorySet set = CategoriesOf(r);
        std::vector<int> got(set.begin(), set.end());
        EXPECT_EQ(got, c.expected) << "callType " << c.callType << " marked " << c.marked;
        EXPECT_FALSE(set.Contains(kCategoryQuery));
        EXPECT_FALSE(set.Contains(kCategoryImported));
    }
}

}  // namespace
}  // namespace orvix
