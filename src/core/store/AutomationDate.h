#pragma once
// The automation date that the query's time range and the list's date sort compare: days since
// 1899-12-30 with the time of day as the fraction. Pure functions; any thread.
#include "core/store/CallRecord.h"

namespace orvix {

// True for a day of the Gregorian calendar (there is no year 0).
bool IsCalendarDate(int year, int month, int day);

// A date that is no calendar date (month 13, 30 February, year 0) counts as day 0; the time of
// day is added as given.
double AutomationDate(int year, int month, int day, int hour, int minute, int second);
double AutomationDate(const SystemTime& time);

}  // namespace orvix
