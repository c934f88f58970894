#pragma once
// The order in which the date pictures (picture.h) show and read dates: the desktop region's.
// The runtime chooses it once as it starts (Runtime, from the region the C library reads in
// LC_ALL, LC_TIME and LANG); tests set it to the region they read dates in.

#include <string>
#include <string_view>

namespace rt {

struct DateOrder {
    enum class Parts { MonthDayYear, DayMonthYear, YearMonthDay };
    Parts parts = Parts::MonthDayYear;
    // Between the parts as dates are shown ('/', '-' or '.'); any of the three is read.
    char separator = '/';

    bool operator==(const DateOrder&) const = default;
};

// The order in force: month/day/year with '/' until the runtime or a test sets another.
DateOrder dateOrder();
void setDateOrder(DateOrder order);

// The order of a date format as the C library writes it for a region ("%d.%m.%Y" is day, month,
// year with '.'; "%F" and "%D" count as what they stand for). A format that names no day, month
// and year, or that names them in another order, gives month/day/year; a separator other than
// '/', '-' or '.' (the characters of "%Y年%m月%d日") gives '/'.
DateOrder dateOrderOfFormat(std::string_view cFormat);

// The order of the desktop's region: the date format of the C library's LC_TIME for the
// environment (LC_ALL, else LC_TIME, else LANG). A region the system has no data for reads as
// "C", month/day/year.
DateOrder regionDateOrder();

// The words of the order for a person: "month/day/year", "day.month.year", "year-month-day".
std::string dateOrderWords(DateOrder order);

}  // namespace rt
