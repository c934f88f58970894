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

// Day number of a civil date; 0 when the date does not exist (month 13, 30 February).
std::int32_t dayNumber(int year, int month, int day);
// The civil date of a day number (>0).
CivilDate civilDate(std::int32_t dayNumber);
bool isValidDate(int year, int month, int day);

// Places a two-digit year in a century: the year within the 100 years that end 20 years after
// the reference year. With reference 2026: 00..46 are 2000..2046, 47..99 are 1947..1999.
int expandTwoDigitYear(int twoDigitYear, int referenceYear);

// Today and the time of day, from the runtime's clock (the virtual clock in tests, clock.h).
std::int32_t today();
std::int32_t clock();

}  // namespace rt
