/*
 * Computes the statistics page in one pass over the record list: each counted record adds to the
 * totals, to a per-number tally and, when its start time is a real date, to a list of period keys.
 * Period keys are chosen so that neighbouring periods differ by PeriodStep, which lets the periods
 * vector be sized from the first and last key and indexed directly, empty periods included. The
 * tallies are then ranked twice by Top, once by calls and once by talk time.
 */
#include "core/store/CallStatistics.h"

#include <algorithm>
#include <chrono>
#include <unordered_map>

namespace orvix {

namespace {

namespace chrono = std::chrono;

// SYSTEMTIME's own range ends far later, but no recorder writes such years; a bigger one is a
// damaged record.
constexpr int kFirstYear = 1601;
constexpr int kLastYear = 9999;

std::optional<CalendarDate> DateOf(const SystemTime& time) {
    const CalendarDate date{time.year, time.month, time.day};
    // Years outside 1601..9999 and days the calendar lacks, such as 30 February, make the record
    // undated.
    if (date.year < kFirstYear || date.year > kLastYear) {
        return std::nullopt;
    }
    const chrono::year_month_day ymd{chrono::year{date.year},
                                     chrono::month{static_cast<unsigned>(date.month)},
                                     chrono::day{static_cast<unsigned>(date.day)}};
    if (!ymd.ok()) {
        return std::nullopt;
    }
    return date;
}

int64_t DayNumber(const CalendarDate& date) {
    const chrono::year_month_day ymd{chrono::year{date.year},
                                     chrono::month{static_cast<unsigned>(date.month)},
                                     chrono::day{static_cast<unsigned>(date.day)}};
    // Days since 1970-01-01 through sys_days, negative for earlier dates.
    return chrono::sys_days{ymd}.time_since_epoch().count();
}

CalendarDate DateOfDayNumber(int64_t dayNumber) {
    const chrono::year_month_day ymd{chrono::sys_days{chrono::days{dayNumber}}};
    return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
            static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

// Consecutive periods have keys one step apart.
int64_t PeriodKey(const CalendarDate& date, StatsPeriod period) {
    switch (period) {
        case StatsPeriod::kDay:
            return DayNumber(date);
        case StatsPeriod::kWeek: {
            const int64_t day = DayNumber(date);
            const chrono::weekday weekday{chrono::sys_days{chrono::days{day}}};
            // iso_encoding is 1 for Monday through 7 for Sunday, so this steps back to the week's
            // Monday: a Wednesday's key is its day number minus 2.
            return day - static_cast<int64_t>(weekday.iso_encoding() - 1);
        }
        case StatsPeriod::kMonth:
            break;
    }
    // e.g. March 2024 gives 2024 * 12 + 2 = 24290, one more than February's key.
    return int64_t{date.year} * 12 + (date.month - 1);
}

int64_t PeriodStep(StatsPeriod period) {
    return period == StatsPeriod::kWeek ? 7 : 1;
}

CalendarDate PeriodStart(int64_t key, StatsPeriod period) {
    if (period == StatsPeriod::kMonth) {
        // Inverts the month key: 24290 / 12 = 2024 and 24290 % 12 + 1 = 3.
        return {static_cast<int>(key / 12), static_cast<int>(key % 12) + 1, 1};
    }
    return DateOfDayNumber(key);
}

bool InRange(const std::optional<CalendarDate>& date, const StatisticsOptions& options) {
    // With no range set every record counts, undated ones too; once either end is set, undated
    // records are dropped.
    if (!options.from && !options.to) {
        return true;
    }
    if (!date) {
        return false;
    }
    return (!options.from || !(*date < *options.from)) && (!options.to || !(*options.to < *date));
}

struct NumberTally {
    int calls = 0;
    int64_t talkSeconds = 0;
    // A view into the records' own name field; Top copies it into an owned string before
    // returning.
    std::u16string_view name;
};

using Tallies = std::unordered_map<std::u16string_view, NumberTally>;

std::vector<NumberFigures> Top(const std::vector<Tallies::const_pointer>& entries, bool byCalls,
                               const NameLookup& lookup) {
    auto before = [byCalls](Tallies::const_pointer a, Tallies::const_pointer b) {
        const NumberTally& x = a->second;
        const NumberTally& y = b->second;
        const int64_t xFirst = byCalls ? x.calls : x.talkSeconds;
        const int64_t yFirst = byCalls ? y.calls : y.talkSeconds;
        if (xFirst != yFirst) {
            // Larger first figure first, then larger second figure, then the number in code-unit
            // order, so equal tallies always rank the same way.
            return xFirst > yFirst;
        }
        const int64_t xSecond = byCalls ? x.talkSeconds : x.calls;
        const int64_t ySecond = byCalls ? y.talkSeconds : y.calls;
        if (xSecond != ySecond) {
            return xSecond > ySecond;
        }
        return a->first < b->first;
    };
    std::vector<Tallies::const_pointer> sorted;
    sorted.reserve(entries.size());
    for (Tallies::const_pointer entry : entries) {
        // Who never talked has no place among the longest talkers.
        if (byCalls || entry->second.talkSeconds > 0) {
            sorted.push_back(entry);
        }
    }
    const size_t count = std::min(kTopCount, sorted.size());
    // Only the first count places are sorted; with fewer than kTopCount tallies, all of them get
    // sorted.
    std::partial_sort(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(count),
                      sorted.end(), before);
    std::vector<NumberFigures> top;
    top.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const auto& [number, tally] = *sorted[i];
        NumberFigures figures{std::u16string(number), std::u16string(tally.name), tally.calls,
                              tally.talkSeconds};
        // The lookup is asked only for a listed number whose records carried no name.
        if (figures.name.empty() && lookup) {
            figures.name = lookup(number);
        }
        top.push_back(std::move(figures));
    }
    return top;
}

}  // namespace

int StatsTypeOf(int32_t callType) {
    switch (callType) {
        case kCallIncoming:
            return kStatsIncoming;
        case kCallMissed:
            return kStatsMissed;
        case kCallOutgoing:
            return kStatsOutgoing;
        case kCallNote:
        case kCallNoteOther:
        case kCallTriggered:
            return kStatsNotes;
        case kCallMessage:
            return kStatsMessages;
        default:
            return -1;
    }
}

int PeriodCounts::Total() const {
    int total = 0;
    for (int count : counts) {
        total += count;
    }
    return total;
}

CallStatistics ComputeCallStatistics(const RecordList& records, const StatisticsOptions& options,
                                     const NameLookup& lookup) {
    CallStatistics stats;
    struct Dated {
        int64_t key;
        int type;
    };
    std::vector<Dated> dated;
    dated.reserve(records.Count());
    int64_t firstKey = 0;
    int64_t lastKey = 0;
    Tallies tallies;

    for (const auto& record : records) {
        // Skips null entries and records whose card valid byte is zero.
        if (!record || record->rawRecord[0] == 0) {
            continue;
        }
        const int type = StatsTypeOf(record->callType);
        if (type < 0) {
            continue;
        }
        const std::optional<CalendarDate> date = DateOf(record->startTime);
        if (!InRange(date, options)) {
            continue;
        }
        ++stats.records;
        ++stats.typeTotals[type];
        // A damaged record may carry a negative length; it adds nothing.
        const int64_t callSeconds = std::max(record->callSeconds, 0);
        const bool isCall =
            type == kStatsIncoming || type == kStatsMissed || type == kStatsOutgoing;
        if (isCall) {
            // Talk time counts only for incoming, missed and outgoing calls; recording time counts
            // for every counted type.
            stats.talkSeconds += callSeconds;
        }
        stats.recordSeconds += std::max(record->recordSeconds, 0);
        if (date) {
            const int64_t key = PeriodKey(*date, options.period);
            // The first dated record sets both ends of the key range.
            if (dated.empty()) {
                firstKey = lastKey = key;
            } else {
                firstKey = std::min(firstKey, key);
                lastKey = std::max(lastKey, key);
            }
            dated.push_back({key, type});
        } else {
            ++stats.undated;
        }
        const std::u16string_view number = FieldText(record->number);
        if (!HasLabelNumber(record->callType) && !number.empty()) {
            // Keyed by the number's text, so all records of one number share a tally; a later
            // non-empty name replaces an earlier one.
            NumberTally& tally = tallies[number];
            ++tally.calls;
            if (isCall) {
                tally.talkSeconds += callSeconds;
            }
            if (const std::u16string_view name = FieldText(record->name); !name.empty()) {
                tally.name = name;
            }
        }
    }

    if (!dated.empty()) {
        const int64_t step = PeriodStep(options.period);
        // e.g. weekly keys 14 days apart give 14 / 7 + 1 = 3 periods, the middle one empty.
        stats.periods.resize(static_cast<size_t>((lastKey - firstKey) / step + 1));
        for (size_t i = 0; i < stats.periods.size(); ++i) {
            stats.periods[i].start =
                PeriodStart(firstKey + static_cast<int64_t>(i) * step, options.period);
        }
        for (const Dated& d : dated) {
            // Each key lies on the step grid from firstKey, so the division is exact.
            ++stats.periods[static_cast<size_t>((d.key - firstKey) / step)].counts[d.type];
        }
    }

    std::vector<Tallies::const_pointer> entries;
    entries.reserve(tallies.size());
    for (const auto& entry : tallies) {
        entries.push_back(&entry);
    }
    stats.topByCalls = Top(entries, true, lookup);
    // Both rankings read the same tally pointers; Top copies each entry out before tallies goes
    // out of scope.
    stats.topByTalk = Top(entries, false, lookup);
    return stats;
}

}  // namespace orvix
