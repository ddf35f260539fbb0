#pragma once
// The figures of the statistics page: records per day, week or month by call type, talk and
// recording time, and the numbers called most often and longest. Counts the records whose card
// valid byte is set; a date range (both ends included) narrows them by their start day. A pure
// function over a record list; any thread that may read the list.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/store/RecordList.h"

namespace orvix {

enum class StatsPeriod { kDay, kWeek, kMonth };

// The parts a period's bar is stacked from, in stacking order.
enum StatsType : int {
    kStatsIncoming,
    kStatsMissed,
    kStatsOutgoing,
    kStatsNotes,  // notes of either kind and triggered recordings
    kStatsMessages,
    kStatsTypeCount,
};

// -1 for a call type no part takes.
int StatsTypeOf(int32_t callType);

struct CalendarDate {
    int year = 0;
    int month = 0;
    int day = 0;
    bool operator==(const CalendarDate&) const = default;
    bool operator<(const CalendarDate& other) const {
        return std::tie(year, month, day) < std::tie(other.year, other.month, other.day);
    }
};

struct StatisticsOptions {
    StatsPeriod period = StatsPeriod::kMonth;
    std::optional<CalendarDate> from;
    std::optional<CalendarDate> to;
};

struct PeriodCounts {
    // The period's first day: the day itself, the Monday of its week, the first of its month.
    CalendarDate start;
    std::array<int, kStatsTypeCount> counts{};
    int Total() const;
};

struct NumberFigures {
    std::u16string number;
    std::u16string name;  // the records' own name, else the lookup's; may be empty
    int calls = 0;
    int64_t talkSeconds = 0;
};

struct CallStatistics {
    // Every period from the first counted record's to the last's, the empty ones included.
    std::vector<PeriodCounts> periods;
    std::array<int, kStatsTypeCount> typeTotals{};
    int records = 0;
    // Records whose start time is no calendar date: counted in the totals, in no period, and
    // left out altogether once a range is set.
    int undated = 0;
    int64_t talkSeconds = 0;    // incoming, missed and outgoing calls
    int64_t recordSeconds = 0;  // every counted record
    // At most kTopCount each. Notes and triggered recordings carry labels, not numbers, and count
    // in neither; ties go to the other figure, then to the number in text order. Numbers without
    // talk time are left out of `topByTalk`.
    std::vector<NumberFigures> topByCalls;
    std::vector<NumberFigures> topByTalk;
};

inline constexpr size_t kTopCount = 10;

// The contact name for a number, empty when none; asked only for the numbers of the top lists
// whose records carry no name.
using NameLookup = std::function<std::u16string(std::u16string_view number)>;

CallStatistics ComputeCallStatistics(const RecordList& records, const StatisticsOptions& options,
                                     const NameLookup& lookup = {});

}  // namespace orvix
