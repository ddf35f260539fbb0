/*
 * Checks the date conversion and the record query conditions: how AutomationDate turns a calendar
 * date and time into days counted from 1899-12-30, which records QueryMatches accepts by type,
 * first raw byte, time range and number, and that MatchingRecords returns the accepted records of
 * a RecordList in list order.
 */
#include "core/store/RecordQuery.h"

#include <gtest/gtest.h>

#include "core/store/AutomationDate.h"

namespace orvix {
namespace {

// Sets the first raw byte to 1 because a record whose first byte is 0 never matches, as the last
// two tests expect.
CallRecord Record(int32_t callType, const std::u16string& number, SystemTime start) {
    CallRecord r{};
    r.rawRecord[0] = 1;
    r.valid = 1;
    r.callType = callType;
    r.startTime = start;
    SetFieldText(r.number, number);
    return r;
}

TEST(AutomationDateTest, DaysSince1899WithTheTimeAsFraction) {
    struct Case {
        int year, month, day, hour, minute, second;
        double expected;
    };
    const Case cases[] = {
        {1899, 12, 30, 0, 0, 0, 0.0},
        {1899, 12, 31, 12, 0, 0, 1.5},
        {1900, 3, 1, 0, 0, 0, 61.0},
        {2000, 2, 29, 6, 0, 0, 36585.25},
        {2011, 8, 10, 0, 0, 0, 40765.0},
        {2011, 13, 10, 18, 0, 0, 0.75},  // no such date: the time alone
        {1900, 2, 29, 0, 0, 0, 0.0},     // 1900 was no leap year
        {2011, 4, 31, 0, 0, 0, 0.0},
        {0, 1, 1, 0, 0, 0, 0.0},  // there is no year 0
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(AutomationDate(c.year, c.month, c.day, c.hour, c.minute, c.second),
                         c.expected)
            << c.year << "-" << c.month << "-" << c.day;
    }
}

TEST(QueryConditionsTest, TypesAndValidByte) {
    CallRecord r{};
    r.rawRecord[0] = 1;
    QueryConditions c;
    c.typeOn = true;
    c.notes = true;
    c.Normalize();
    for (int type : {5, 6, 7}) {
        r.callType = type;
        EXPECT_TRUE(QueryMatches(r, c)) << type;
    }
    r.callType = 9;
    EXPECT_FALSE(QueryMatches(r, c));
    r.callType = 5;
    r.rawRecord[0] = 0;
    EXPECT_FALSE(QueryMatches(r, c));
}

TEST(QueryConditionsTest, TimeRangeIncludesBothEndsAndNumberIsAPart) {
    const CallRecord early = Record(kCallIncoming, u"013800138000", {2011, 8, 0, 10, 9, 30, 0, 0});
    const CallRecord late = Record(kCallOutgoing, u"1839", {2011, 8, 0, 10, 9, 31, 0, 0});
    QueryConditions c;
    c.timeOn = true;
    c.start = AutomationDate(2011, 8, 10, 9, 0, 0);
    // The end is early's own start, so early at 9:30:00 passes on the boundary while late, one
    // second later, falls outside.
    c.end = AutomationDate(early.startTime);
    EXPECT_TRUE(QueryMatches(early, c));
    EXPECT_FALSE(QueryMatches(late, c));
    std::swap(c.start, c.end);  // inverted: nothing
    EXPECT_FALSE(QueryMatches(early, c));

    c = {};
    c.numberOn = true;
    // The number is a part: 138 appears inside 013800138000 but not in 1839.
    c.number = u"138";
    EXPECT_TRUE(QueryMatches(early, c));
    EXPECT_FALSE(QueryMatches(late, c));
    c.number.clear();
    c.Normalize();  // an empty number is no condition
    EXPECT_FALSE(c.AnyOn());
    EXPECT_TRUE(QueryMatches(late, c));
}

TEST(QueryConditionsTest, MatchingRecordsKeepListOrderAndPassDeletedOnes) {
    RecordList list(RecordListId::kCard);
    for (const char16_t* number : {u"1381", u"200", u"2138"}) {
        list.Append(std::make_unique<CallRecord>(
            Record(kCallMissed, number, {2011, 8, 0, 10, 9, 0, 0, 0})));
    }
    QueryConditions c;
    c.numberOn = true;
    c.number = u"138";
    auto matches = MatchingRecords(list, c);
    ASSERT_EQ(matches.size(), 2u);
    EXPECT_EQ(FieldText(matches[0]->number), u"1381");
    EXPECT_EQ(FieldText(matches[1]->number), u"2138");
    (*list.begin())->rawRecord[0] = 0;  // deleted, still in memory
    matches = MatchingRecords(list, c);
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(FieldText(matches[0]->number), u"2138");
}

}  // namespace
}  // namespace orvix
