#pragma once
// Calendar numbers. A date is a day number counted from 28 December 1800 (1 January 1801 is 4,
// 1 January 2000 is 72687); a time of day is hundredths of a second since midnight plus one
// (midnight is 1, 23:59:59.99 is 8640000). 0 means none for both.

#include <cstdint>

namespace rt {

struct CivilDate {
    int year = 0;
    int month = 0;  // 1..12
    int day = 0;    // 1..31
};

// The calendar is the Gregorian one throughout. Its days run from 29 December 1800 (day 1) to
// 31 December 9999 (lastDayNumber()); dates outside that range have no day number.

// Day number of a civil date; 0 when the date does not exist (month 13, 30 February) or lies
// outside the range.
std::int32_t dayNumber(int year, int month, int day);
// The civil date of a day number; all zero for 0 and for numbers outside the range.
CivilDate civilDate(std::int32_t dayNumber);
// Whether the date exists and has a day number.
bool isValidDate(int year, int month, int day);
// The day number of 31 December 9999.
std::int32_t lastDayNumber();

// The two-digit-year window, the one rule by which a year typed with two digits is placed in a
// century (the date pictures use it with the current year, picture.h). The year is the one within
// the 100 years that end 20 years after the reference year. With reference 2026: 00..46 are
// 2000..2046, 47..99 are 1947..1999; the window moves on with the reference year. A value
// outside 0..99 is returned unchanged.
int expandTwoDigitYear(int twoDigitYear, int referenceYear);

// Today and the time of day, from the runtime's clock (the virtual clock in tests, clock.h).
std::int32_t today();
std::int32_t clock();

}  // namespace rt
