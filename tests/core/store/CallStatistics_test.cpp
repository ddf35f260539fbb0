/*
 * Tests ComputeCallStatistics over a RecordList. It checks bars per day, week or month, per-type
 * totals, talk and recording seconds, an optional inclusive date range, and the top-ten lists by
 * calls and by talk, with names filled in. SampleRecord describes a record, and Add turns it into
 * a real one through NewCallRecord and SetFieldText. Rows reduces the periods to start date and
 * total. The operator== and PrintTo overloads let gtest compare and print those rows.
 */
#include "core/store/CallStatistics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace orvix {
namespace {

// Only type, date and number are required; lengths default to zero, the name to empty and deleted
// to false.
struct SampleRecord {
    SampleRecord(int32_t type, CalendarDate day, std::u16string phone, int32_t call = 0,
                 int32_t recorded = 0, std::u16string caller = {}, bool gone = false)
        : callType(type),
          date(day),
          number(std::move(phone)),
          callSeconds(call),
          recordSeconds(recorded),
          name(std::move(caller)),
          deleted(gone) {}
    int32_t callType;
    CalendarDate date;
    std::u16string number;
    int32_t callSeconds;
    int32_t recordSeconds;
    std::u16string name;
    bool deleted;
};

// A deleted sample zeroes both the first raw byte and the valid flag. Every record starts at 23:00
// on its date, and the expected periods still place it on that date.
void Add(RecordList& list, const SampleRecord& sample) {
    auto record = NewCallRecord();
    record->rawRecord[0] = sample.deleted ? 0 : 1;
    record->valid = sample.deleted ? 0 : 1;
    record->callType = sample.callType;
    record->startTime.year = static_cast<uint16_t>(sample.date.year);
    record->startTime.month = static_cast<uint16_t>(sample.date.month);
    record->startTime.day = static_cast<uint16_t>(sample.date.day);
    record->startTime.hour = 23;
    record->callSeconds = sample.callSeconds;
    record->recordSeconds = sample.recordSeconds;
    SetFieldText(record->number, sample.number);
    SetFieldText(record->name, sample.name);
    list.Append(std::move(record));
}

void Fill(RecordList& list, const std::vector<SampleRecord>& samples) {
    for (const SampleRecord& sample : samples) {
        Add(list, sample);
    }
}

struct PeriodRow {
    CalendarDate start;
    int total;
};

std::vector<PeriodRow> Rows(const CallStatistics& stats) {
    std::vector<PeriodRow> rows;
    for (const PeriodCounts& period : stats.periods) {
        rows.push_back({period.start, period.Total()});
    }
    return rows;
}

// Declared in the same namespace as PeriodRow so gtest finds these overloads when comparing and
// printing the vectors that Rows returns.
bool operator==(const PeriodRow& a, const PeriodRow& b) {
    return a.start == b.start && a.total == b.total;
}

void PrintTo(const PeriodRow& row, std::ostream* out) {
    *out << row.start.year << "-" << row.start.month << "-" << row.start.day << ":" << row.total;
}

// Periods run from the earliest record to the latest inclusive, with zero rows between; the input
// dates are unsorted. Weeks start on Monday, so Sunday 2021-01-03 joins the week of 2020-12-28.
// Months start on the 1st, and an empty list gives no periods.
TEST(CallStatisticsTest, PeriodsRunFromTheFirstRecordToTheLastWithEmptyOnesBetween) {
    struct Case {
        const char* what;
        StatsPeriod period;
        std::vector<CalendarDate> dates;
        std::vector<PeriodRow> expected;
    };
    const Case cases[] = {
        {"days across a leap day",
         StatsPeriod::kDay,
         {{2024, 3, 1}, {2024, 2, 28}, {2024, 3, 1}},
         {{{2024, 2, 28}, 1}, {{2024, 2, 29}, 0}, {{2024, 3, 1}, 2}}},
        {"a week that starts in the old year",
         StatsPeriod::kWeek,
         {{2021, 1, 3}, {2020, 12, 28}, {2021, 1, 4}},
         {{{2020, 12, 28}, 2}, {{2021, 1, 4}, 1}}},
        {"weeks start on Monday",
         StatsPeriod::kWeek,
         {{2026, 12, 13}, {2026, 12, 14}, {2026, 12, 28}},
         {{{2026, 12, 7}, 1}, {{2026, 12, 14}, 1}, {{2026, 12, 21}, 0}, {{2026, 12, 28}, 1}}},
        {"months across a year end",
         StatsPeriod::kMonth,
         {{2025, 11, 30}, {2026, 1, 31}, {2025, 11, 1}},
         {{{2025, 11, 1}, 2}, {{2025, 12, 1}, 0}, {{2026, 1, 1}, 1}}},
        {"one record", StatsPeriod::kMonth, {{2026, 5, 17}}, {{{2026, 5, 1}, 1}}},
        {"no records", StatsPeriod::kDay, {}, {}},
    };
    for (const Case& c : cases) {
        RecordList list(RecordListId::kCard);
        for (const CalendarDate& date : c.dates) {
            Add(list, {kCallIncoming, date, u"100"});
        }
        // The options are the period length, with no lower and no upper date bound.
        const CallStatistics stats = ComputeCallStatistics(list, {c.period, {}, {}});
        EXPECT_EQ(Rows(stats), c.expected) << c.what;
    }
}

// Slot 3 gathers the three label types, so the first day counts {1, 1, 1, 3, 1}. The lone outgoing
// call on the second day lands in slot 2. Types 0 and 9 and the deleted record are left out,
// giving 7 + 1 = 8 records.
TEST(CallStatisticsTest, BarsAreStackedByCallTypeAndUnknownOrDeletedRecordsAreLeftOut) {
    RecordList list(RecordListId::kCard);
    Fill(list, {
                   {kCallIncoming, {2026, 1, 5}, u"1"},
                   {kCallMissed, {2026, 1, 5}, u"1"},
                   {kCallOutgoing, {2026, 1, 5}, u"1"},
                   {kCallOutgoing, {2026, 1, 6}, u"1"},
                   {kCallNote, {2026, 1, 5}, u"label"},
                   {kCallNoteOther, {2026, 1, 5}, u"label"},
                   {kCallTriggered, {2026, 1, 5}, u"label"},
                   {kCallMessage, {2026, 1, 5}, u"1"},
                   {0, {2026, 1, 5}, u"1"},
                   {9, {2026, 1, 5}, u"1"},
                   {kCallIncoming, {2026, 1, 5}, u"1", 0, 0, u"", true},
               });
    const CallStatistics stats = ComputeCallStatistics(list, {StatsPeriod::kDay, {}, {}});
    ASSERT_EQ(stats.periods.size(), 2u);
    const std::array<int, kStatsTypeCount> firstDay = {1, 1, 1, 3, 1};
    EXPECT_EQ(stats.periods[0].counts, firstDay);
    const std::array<int, kStatsTypeCount> secondDay = {0, 0, 1, 0, 0};
    EXPECT_EQ(stats.periods[1].counts, secondDay);
    const std::array<int, kStatsTypeCount> totals = {1, 1, 2, 3, 1};
    EXPECT_EQ(stats.typeTotals, totals);
    EXPECT_EQ(stats.records, 8);
}

// Talk time counts only incoming and outgoing: 60 + 30 = 90. Recording time counts every record:
// 55 + 30 + 90 + 20 = 195. The negative lengths add nothing to either.
TEST(CallStatisticsTest, TalkTimeComesFromCallsAndRecordingTimeFromEveryRecord) {
    RecordList list(RecordListId::kCard);
    Fill(list, {
                   {kCallIncoming, {2026, 2, 1}, u"1", 60, 55},
                   {kCallOutgoing, {2026, 2, 1}, u"2", 30, 30},
                   {kCallNote, {2026, 2, 1}, u"memo", 90, 90},
                   {kCallMessage, {2026, 2, 1}, u"3", 20, 20},
                   {kCallOutgoing, {2026, 2, 1}, u"4", -5, -7},  // damaged lengths add nothing
               });
    const CallStatistics stats = ComputeCallStatistics(list, {});
    EXPECT_EQ(stats.talkSeconds, 90);
    EXPECT_EQ(stats.recordSeconds, 195);
}

// The impossible 30 February and the zero date still count as records and add talk, but fall into
// no period. Without a range that gives 6 records, 2 undated and 10 + 20 + 40 + 80 + 160 + 320 =
// 630 seconds. Any bound drops them, and both bounds are inclusive, so 10 to 20 March keeps 20 +
// 40 = 60.
TEST(CallStatisticsTest, DateRangeIncludesBothEndsAndDropsRecordsWithoutADate) {
    RecordList list(RecordListId::kCard);
    Fill(list, {
                   {kCallIncoming, {2026, 3, 9}, u"1", 10},
                   {kCallIncoming, {2026, 3, 10}, u"1", 20},
                   {kCallIncoming, {2026, 3, 20}, u"1", 40},
                   {kCallIncoming, {2026, 3, 21}, u"1", 80},
                   {kCallIncoming, {2026, 2, 30}, u"1", 160},  // no such day
                   {kCallIncoming, {0, 0, 0}, u"1", 320},
               });
    struct Case {
        const char* what;
        std::optional<CalendarDate> from, to;
        int records, undated;
        int64_t talk;
    };
    const Case cases[] = {
        {"no range", {}, {}, 6, 2, 630},
        {"both ends", CalendarDate{2026, 3, 10}, CalendarDate{2026, 3, 20}, 2, 0, 60},
        {"from only", CalendarDate{2026, 3, 20}, {}, 2, 0, 120},
        {"to only", {}, CalendarDate{2026, 3, 9}, 1, 0, 10},
        {"nothing inside", CalendarDate{2027, 1, 1}, {}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const CallStatistics stats = ComputeCallStatistics(list, {StatsPeriod::kDay, c.from, c.to});
        EXPECT_EQ(stats.records, c.records) << c.what;
        EXPECT_EQ(stats.undated, c.undated) << c.what;
        EXPECT_EQ(stats.talkSeconds, c.talk) << c.what;
        int inPeriods = 0;
        for (const PeriodCounts& period : stats.periods) {
            inPeriods += period.Total();
        }
        // Every dated record inside the range lands in exactly one period.
        EXPECT_EQ(inPeriods, c.records - c.undated) << c.what;
    }
}

std::vector<std::u16string> Numbers(const std::vector<NumberFigures>& top) {
    std::vector<std::u16string> numbers;
    for (const NumberFigures& figures : top) {
        numbers.push_back(figures.number);
    }
    return numbers;
}

// A has three calls (the missed one adds no talk, 10 + 5 = 15), and its note is not counted. C and
// D have two calls with 15 seconds each. E has two, since a message counts as a call, with no
// talk. B has one call of 500 seconds. The call count ranks first, then talk puts C and D ahead of
// E, then the number orders C before D. The record with an empty number is left out.
TEST(CallStatisticsTest, TopListsRankByTheirFigureThenTheOtherThenTheNumber) {
    RecordList list(RecordListId::kCard);
    Fill(list, {
                   {kCallIncoming, {2026, 4, 1}, u"A", 10},
                   {kCallMissed, {2026, 4, 1}, u"A"},
                   {kCallOutgoing, {2026, 4, 1}, u"A", 5},
                   {kCallOutgoing, {2026, 4, 1}, u"B", 500},
                   {kCallIncoming, {2026, 4, 1}, u"C", 7},
                   {kCallIncoming, {2026, 4, 1}, u"C", 8},
                   {kCallIncoming, {2026, 4, 1}, u"D", 15},
                   {kCallIncoming, {2026, 4, 1}, u"D"},
                   {kCallMissed, {2026, 4, 1}, u"E"},
                   {kCallMessage, {2026, 4, 1}, u"E"},
                   {kCallNote, {2026, 4, 1}, u"A"},  // a note's number is a label
                   {kCallIncoming, {2026, 4, 1}, u"", 900},
               });
    const CallStatistics stats = ComputeCallStatistics(list, {});
    EXPECT_EQ(Numbers(stats.topByCalls),
              (std::vector<std::u16string>{u"A", u"C", u"D", u"E", u"B"}));
    EXPECT_EQ(stats.topByCalls[0].calls, 3);
    EXPECT_EQ(stats.topByCalls[0].talkSeconds, 15);
    // A, C and D talked alike: A's three calls put it first, the number orders C and D; E never
    // talked.
    EXPECT_EQ(Numbers(stats.topByTalk), (std::vector<std::u16string>{u"B", u"A", u"C", u"D"}));
}

// Number n + 'a' gets n + 1 calls, so "nl" has 12. Ten are kept, down to "nc" with 3, and "na" and
// "nb" fall off.
TEST(CallStatisticsTest, TopListsStopAtTen) {
    RecordList list(RecordListId::kCard);
    for (int n = 0; n < 12; ++n) {
        for (int call = 0; call <= n; ++call) {
            Add(list, {kCallIncoming, {2026, 6, 1}, u"n" + std::u16string(1, u'a' + n), 1});
        }
    }
    const CallStatistics stats = ComputeCallStatistics(list, {});
    ASSERT_EQ(stats.topByCalls.size(), kTopCount);
    EXPECT_EQ(stats.topByCalls.front().number, u"nl");
    EXPECT_EQ(stats.topByCalls.back().number, u"nc");
    EXPECT_EQ(stats.topByTalk.size(), kTopCount);
}

// By call count 111 ranks first with two calls, then 222 above 333 by talk, 4 seconds to 3. A name
// on any of a number's records is used, so 111 is never passed to the lookup.
TEST(CallStatisticsTest, NamesComeFromTheRecordsElseFromTheLookup) {
    RecordList list(RecordListId::kCard);
    Fill(list, {
                   {kCallIncoming, {2026, 7, 1}, u"111", 5, 0, u"Ann"},
                   {kCallIncoming, {2026, 7, 2}, u"111", 5},
                   {kCallIncoming, {2026, 7, 1}, u"222", 4},
                   {kCallIncoming, {2026, 7, 1}, u"333", 3},
               });
    std::vector<std::u16string> asked;
    // Records each number the lookup is asked about and names only 222.
    const NameLookup lookup = [&asked](std::u16string_view number) {
        asked.emplace_back(number);
        return number == u"222" ? std::u16string(u"Bo") : std::u16string();
    };
    const CallStatistics stats = ComputeCallStatistics(list, {}, lookup);
    ASSERT_EQ(stats.topByCalls.size(), 3u);
    EXPECT_EQ(stats.topByCalls[0].name, u"Ann");
    EXPECT_EQ(stats.topByCalls[1].name, u"Bo");
    EXPECT_EQ(stats.topByCalls[2].name, u"");
    EXPECT_EQ(std::count(asked.begin(), asked.end(), u"111"), 0);
    // Without a lookup the names stay as the records have them.
    EXPECT_EQ(ComputeCallStatistics(list, {}).topByCalls[1].name, u"");
}

}  // namespace
}  // namespace orvix
