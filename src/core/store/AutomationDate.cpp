/*
 * Turns a calendar date and time of day into a fractional day count from the automation epoch,
 * using DaysFromCivil for both the date and the epoch so that only their difference matters.
 */
#include "core/store/AutomationDate.h"

#include <cstdint>

namespace orvix {

namespace {

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's days_from_civil).
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
    year -= month <= 2 ? 1 : 0;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

}  // namespace

bool IsCalendarDate(int year, int month, int day) {
    // The month is checked before DaysInMonth runs, so kDays is only ever indexed with months 1 to
    // 12.
    return year != 0 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

double AutomationDate(int year, int month, int day, int hour, int minute, int second) {
    // Computed once, on the first call.
    static const int64_t kEpoch = DaysFromCivil(1899, 12, 30);
    const double days = IsCalendarDate(year, month, day)
                            ? static_cast<double>(DaysFromCivil(year, month, day) - kEpoch)
                            : 0.0;
    // e.g. 1970-01-01 at 12:00:00 is 25569 days past the epoch plus 43200 / 86400, giving 25569.5.
    return days + (hour * 3600 + minute * 60 + second) / 86400.0;
}

double AutomationDate(const SystemTime& t) {
    return AutomationDate(t.year, t.month, t.day, t.hour, t.minute, t.second);
}

}  // namespace orvix
