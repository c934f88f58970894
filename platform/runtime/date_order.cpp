/*
 * Keeps the day, month and year order in force and works one out from a strftime-style format.
 * regionDateOrder() takes the environment's format and hands it to dateOrderOfFormat(); both
 * return a value and store nothing, so the order in force changes only when a caller passes one to
 * setDateOrder().
 */
#include "platform/runtime/date_order.h"

#include <langinfo.h>
#include <locale.h>

namespace rt {
namespace {

DateOrder current;

bool isSeparator(char c) {
    return c == '/' || c == '-' || c == '.';
}

}  // namespace

DateOrder dateOrder() {
    return current;
}

void setDateOrder(DateOrder order) {
    current = order;
}

DateOrder dateOrderOfFormat(std::string_view cFormat) {
    // The parts in the order the format names them, and the first character after the first.
    std::string parts;
    char separator = 0;
    bool afterPart = false;
    for (std::size_t i = 0; i < cFormat.size(); ++i) {
        if (cFormat[i] != '%') {
            // Only a character directly after a named part counts, and the first one found stays:
            // "%a %d.%m.%Y" skips the blank, since %a names no part, and records '.'. Of a
            // multi-byte character just the first byte is kept, which isSeparator() rejects below.
            if (afterPart && separator == 0) separator = cFormat[i];
            afterPart = false;
            continue;
        }
        if (++i >= cFormat.size()) break;
        // The alternative forms (%Ey, %Od) name the same parts.
        if ((cFormat[i] == 'E' || cFormat[i] == 'O') && i + 1 < cFormat.size()) ++i;
        std::string_view named;
        switch (cFormat[i]) {
            case 'd':
            case 'e':
                named = "d";
                break;
            case 'm':
            case 'b':
            case 'B':
            case 'h':
                named = "m";
                break;
            case 'y':
            case 'Y':
            case 'C':
            case 'G':
            case 'g':
                named = "y";
                break;
            case 'D':
                named = "mdy";
                if (separator == 0) separator = '/';
                break;
            case 'F':
                named = "ymd";
                if (separator == 0) separator = '-';
                break;
            default:
                break;
        }
        // A part named twice keeps its first place, so parts never exceeds three letters.
        for (char p : named)
            if (parts.find(p) == std::string::npos) parts += p;
        afterPart = !named.empty();
    }
    DateOrder order;
    // "mdy" passes through with the default parts. An incomplete or other order returns before the
    // separator is stored, so "%d.%m" gives '/' and not '.'.
    if (parts == "dmy")
        order.parts = DateOrder::Parts::DayMonthYear;
    else if (parts == "ymd")
        order.parts = DateOrder::Parts::YearMonthDay;
    else if (parts != "mdy")
        return order;
    order.separator = isSeparator(separator) ? separator : '/';
    return order;
}

DateOrder regionDateOrder() {
    // A locale object of its own: the program's global locale is left as it is.
    const locale_t region = newlocale(LC_TIME_MASK, "", locale_t{});
    if (region == locale_t{}) return dateOrderOfFormat("%m/%d/%y");
    // The format string belongs to the locale object, so it must be read before freelocale().
    const DateOrder order = dateOrderOfFormat(nl_langinfo_l(D_FMT, region));
    freelocale(region);
    return order;
}

std::string dateOrderWords(DateOrder order) {
    const std::string s(1, order.separator);
    switch (order.parts) {
        case DateOrder::Parts::MonthDayYear:
            return "month" + s + "day" + s + "year";
        case DateOrder::Parts::DayMonthYear:
            return "day" + s + "month" + s + "year";
        case DateOrder::Parts::YearMonthDay:
            return "year" + s + "month" + s + "day";
    }
    return {};
}

}  // namespace rt
