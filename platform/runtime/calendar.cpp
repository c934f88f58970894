/*
 * Turns civil dates into day numbers and back, places two-digit years in a century, and takes the
 * present date and time from the current clock. Both directions go through a count of days from
 * 1970, shifted by kEpoch. dayNumber lets isValidDate refuse bad input before it counts, while
 * civilDate checks its number against kLastDay; neither reports an error other than by zeros.
 */
#include "platform/runtime/calendar.h"

#include "platform/runtime/clock.h"

namespace rt {
namespace {

// Days from 1 January 1970 in the proleptic Gregorian calendar (the well-known era algorithm:
// 400-year eras of 146097 days, years starting on 1 March so the leap day comes last).
constexpr std::int64_t daysFromCivil(std::int64_t y, int m, int d) {
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    // Days before the month, counted from March: April gives (153 + 2) / 5 = 31, May (306 + 2) / 5
    // = 61.
    const std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

constexpr std::int64_t kEpoch = daysFromCivil(1800, 12, 28);  // day 0
constexpr std::int32_t kLastDay = static_cast<std::int32_t>(daysFromCivil(9999, 12, 31) - kEpoch);

static_assert(daysFromCivil(1801, 1, 1) - kEpoch == 4);
static_assert(daysFromCivil(2000, 1, 1) - kEpoch == 72687);

constexpr bool isLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// The month must be 1 to 12, as it indexes the table; isValidDate checks that first.
constexpr int daysInMonth(int y, int m) {
    constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

}  // namespace

bool isValidDate(int year, int month, int day) {
    if (year < 1800 || year > 9999 || month < 1 || month > 12) return false;
    if (day < 1 || day > daysInMonth(year, month)) return false;
    return year > 1800 || (month == 12 && day > 28);  // day 0 and before are no date
}

std::int32_t dayNumber(int year, int month, int day) {
    if (!isValidDate(year, month, day)) return 0;
    return static_cast<std::int32_t>(daysFromCivil(year, month, day) - kEpoch);
}

CivilDate civilDate(std::int32_t dayNumber) {
    if (dayNumber < 1 || dayNumber > kLastDay) return {};
    // The inverse of daysFromCivil.
    const std::int64_t z = dayNumber + kEpoch + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // The corrections take out leap days, so that the last day of a leap year stays in it: for doe
    // 1460, 1459 / 365 gives 3, where 1460 / 365 would give 4.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // Month 0 is March here, so 9 is December and 10 is January, which belongs to the next civil
    // year.
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
    return {year, month, day};
}

std::int32_t lastDayNumber() {
    return kLastDay;
}

int expandTwoDigitYear(int twoDigitYear, int referenceYear) {
    if (twoDigitYear < 0 || twoDigitYear > 99) return twoDigitYear;
    const int last = referenceYear + 20;
    int back = (last - twoDigitYear) % 100;
    // The remainder keeps the sign of a negative difference; this brings it back to 0..99.
    if (back < 0) back += 100;
    return last - back;
}

std::int32_t today() {
    return currentClock().today();
}
std::int32_t clock() {
    return currentClock().timeOfDay();
}

}  // namespace rt
