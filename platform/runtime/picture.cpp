#include "platform/runtime/picture.h"

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/runtime/calendar.h"
#include "platform/runtime/date_order.h"
#include "platform/runtime/text.h"

namespace rt {
namespace {

constexpr int kDateWidth = 10;             // mm/dd/yyyy
constexpr std::size_t kMaxNumber = 255;    // nN
constexpr std::size_t kMaxString = 65535;  // sN

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

std::string_view trimBlanks(std::string_view s) {
    s = left(s);
    return clip(s);
}

// The N of "sN" or "nN": digits without a leading zero, 1..limit; 0 when it is not one.
std::size_t pictureWidth(std::string_view digits, std::size_t limit) {
    if (digits.empty() || digits[0] == '0') return 0;
    std::size_t n = 0;
    for (char c : digits) {
        if (!isDigit(c)) return 0;
        n = n * 10 + static_cast<std::size_t>(c - '0');
        if (n > limit) return 0;
    }
    return n;
}

// The decimal digits of |value| (without sign), safe for the most negative value.
std::string magnitudeDigits(std::int64_t value) {
    const std::uint64_t u =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    return std::to_string(u);
}

// A whole number as typed: optional sign, then digits only. False for anything else and for
// a value past the 64-bit range; blank is not a number here.
bool parseInteger(std::string_view s, std::int64_t& value) {
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return false;
    std::uint64_t u = 0;
    const std::uint64_t limit =
        negative ? std::uint64_t{1} << 63 : std::uint64_t{std::numeric_limits<std::int64_t>::max()};
    for (char c : s) {
        if (!isDigit(c)) return false;
        const auto d = static_cast<std::uint64_t>(c - '0');
        if (u > (limit - d) / 10) return false;
        u = u * 10 + d;
    }
    value = negative ? static_cast<std::int64_t>(0 - u) : static_cast<std::int64_t>(u);
    return true;
}

// One part of a typed date: 1..maxDigits digits at s[i], advancing i.
bool datePart(std::string_view s, std::size_t& i, std::size_t maxDigits, int& value,
              std::size_t& digits) {
    value = 0;
    digits = 0;
    while (i < s.size() && isDigit(s[i]) && digits < maxDigits) {
        value = value * 10 + (s[i] - '0');
        ++digits;
        ++i;
    }
    return digits > 0 && (i == s.size() || !isDigit(s[i]));
}

bool isDatePunct(char c) {
    return c == '/' || c == '-' || c == '.';
}

void appendTwo(std::string& out, int v, bool zeroPadded) {
    if (zeroPadded || v >= 10) out += static_cast<char>('0' + v / 10);
    out += static_cast<char>('0' + v % 10);
}

// A date in the order in force, the year in two digits or in four.
std::string orderedDate(const CivilDate& date, bool zeroPadded, bool twoDigitYear) {
    std::string year;
    if (twoDigitYear)
        appendTwo(year, date.year % 100, true);
    else
        year = std::to_string(date.year);
    std::string month;
    appendTwo(month, date.month, zeroPadded);
    std::string day;
    appendTwo(day, date.day, zeroPadded);
    const DateOrder order = dateOrder();
    const char s = order.separator;
    switch (order.parts) {
        case DateOrder::Parts::MonthDayYear:
            return month + s + day + s + year;
        case DateOrder::Parts::DayMonthYear:
            return day + s + month + s + year;
        case DateOrder::Parts::YearMonthDay:
            return year + s + month + s + day;
    }
    return {};
}

bool yearFirst() {
    return dateOrder().parts == DateOrder::Parts::YearMonthDay;
}

// A date as a date field shows it. The year has two digits only where reading them back gives
// the same year; any other year shows all four, so a shown date always reads back as the stored
// day. Where the year comes first it always has four: two digits in front read as a day.
std::string dateText(const CivilDate& date, bool zeroPadded) {
    return orderedDate(
        date, zeroPadded,
        !yearFirst() && expandTwoDigitYear(date.year % 100, civilDate(today()).year) == date.year);
}

}  // namespace

std::string dateHint() {
    // The first and last days of the calendar, and the example with the two digits of its year
    // that a teacher types, whatever year it is now.
    return "Type a date from " + orderedDate({1800, 12, 29}, false, false) + " to " +
           orderedDate({9999, 12, 31}, false, false) + " as " + dateOrderWords(dateOrder()) +
           ", for example " + orderedDate({2026, 9, 14}, false, !yearFirst()) + ".";
}

Picture::Picture(std::string_view text) : text_(text) {
    std::string_view t = text;
    if (!t.empty() && t[0] == '@') t.remove_prefix(1);
    if (t.empty()) return;
    const char letter = lowerAscii(t[0]);
    const std::string_view rest = t.substr(1);
    switch (letter) {
        case 's':
            if (const std::size_t n = pictureWidth(rest, kMaxString)) {
                kind_ = Kind::String;
                width_ = static_cast<int>(n);
            }
            break;
        case 'n':
            if (const std::size_t n = pictureWidth(rest, kMaxNumber)) {
                kind_ = Kind::Number;
                width_ = static_cast<int>(n);
            }
            break;
        case 'd':
            if (rest == "1" || rest == "01") {
                kind_ = Kind::Date;
                width_ = kDateWidth;
                zeroPadded_ = rest == "01";
            }
            break;
        case 'p':
            if (t.size() >= 2 && lowerAscii(t.back()) == 'p') {
                kind_ = Kind::Pattern;
                pattern_ = std::string(t.substr(1, t.size() - 2));
                width_ = static_cast<int>(pattern_.size());
            }
            break;
        default:
            break;
    }
}

bool Picture::format(std::int64_t value, std::string& out) const {
    switch (kind_) {
        case Kind::None:
            out = std::to_string(value);
            return true;
        case Kind::String: {
            std::string s = std::to_string(value);
            if (s.size() > static_cast<std::size_t>(width_)) return false;
            out = std::move(s);
            return true;
        }
        case Kind::Date: {
            if (value == 0) {
                out.clear();
                return true;
            }
            if (value < 1 || value > lastDayNumber()) return false;
            out = dateText(civilDate(static_cast<std::int32_t>(value)), zeroPadded_);
            return true;
        }
        case Kind::Number: {
            std::string s = value < 0 ? "-" + magnitudeDigits(value) : magnitudeDigits(value);
            const auto w = static_cast<std::size_t>(width_);
            if (s.size() > w) return false;
            out = std::string(w - s.size(), ' ') + s;
            return true;
        }
        case Kind::Pattern: {
            std::vector<std::size_t> positions;
            std::size_t firstHash = std::string::npos;
            for (std::size_t i = 0; i < pattern_.size(); ++i) {
                if (pattern_[i] == '#' && firstHash == std::string::npos)
                    firstHash = positions.size();
                if (pattern_[i] == '#' || pattern_[i] == '<') positions.push_back(i);
            }
            const std::string digits = magnitudeDigits(value);
            if (digits.size() > positions.size()) return false;
            // Positions from `first` on show digits (zeros to the left of the number's own);
            // the '<' positions before it show blanks, the last of them the sign if any.
            std::size_t first = positions.size() - digits.size();
            if (firstHash < first) first = firstHash;
            if (value < 0 && first == 0) return false;
            std::string s = pattern_;
            for (std::size_t k = 0; k < positions.size(); ++k) {
                char& c = s[positions[k]];
                if (k < first) {
                    c = ' ';
                } else {
                    const std::size_t fromRight = positions.size() - 1 - k;
                    c = fromRight < digits.size() ? digits[digits.size() - 1 - fromRight] : '0';
                }
            }
            if (value < 0) s[positions[first - 1]] = '-';
            out = std::move(s);
            return true;
        }
    }
    return false;
}

bool Picture::format(std::string_view value, std::string& out) const {
    switch (kind_) {
        case Kind::None:
            out = std::string(value);
            return true;
        case Kind::String:
            out = std::string(clip(sub(value, 1, static_cast<std::size_t>(width_))));
            return true;
        default:
            return format(toNumber(value), out);
    }
}

bool Picture::deformat(std::string_view typed, std::int64_t& value) const {
    const std::string_view t = trimBlanks(typed);
    switch (kind_) {
        case Kind::None:
        case Kind::String:
        case Kind::Number: {
            std::int64_t v = 0;
            if (!t.empty() && !parseInteger(t, v)) return false;
            if (kind_ == Kind::Number) {
                std::string shown;
                if (!format(v, shown)) return false;
            }
            value = v;
            return true;
        }
        case Kind::Date: {
            if (t.empty()) {
                value = 0;
                return true;
            }
            // Three parts in the order in force, the year of two or four digits.
            int part[3] = {};
            std::size_t yearDigits = 0;
            std::size_t i = 0;
            char separator = 0;
            for (int k = 0; k < 3; ++k) {
                if (k > 0) {
                    if (i >= t.size() || !isDatePunct(t[i])) return false;
                    if (separator != 0 && t[i] != separator) return false;
                    separator = t[i++];
                }
                const bool isYear = yearFirst() ? k == 0 : k == 2;
                std::size_t digits = 0;
                if (!datePart(t, i, isYear ? 4 : 2, part[k], digits)) return false;
                if (isYear) yearDigits = digits;
            }
            if (i != t.size()) return false;
            int year = 0;
            int month = 0;
            int day = 0;
            switch (dateOrder().parts) {
                case DateOrder::Parts::MonthDayYear:
                    month = part[0], day = part[1], year = part[2];
                    break;
                case DateOrder::Parts::DayMonthYear:
                    day = part[0], month = part[1], year = part[2];
                    break;
                case DateOrder::Parts::YearMonthDay:
                    year = part[0], month = part[1], day = part[2];
                    break;
            }
            if (yearDigits == 2)
                year = expandTwoDigitYear(year, civilDate(today()).year);
            else if (yearDigits != 4)
                return false;
            const std::int32_t n = dayNumber(year, month, day);
            if (n == 0) return false;
            value = n;
            return true;
        }
        case Kind::Pattern: {
            std::int64_t v = 0;
            bool read = false;
            // The text as the picture shows it: literals in place, digits in the digit
            // positions, blanks (and a sign) only before the first digit.
            const std::string_view clipped = clip(typed);
            if (clipped.size() <= pattern_.size()) {
                std::string shown(clipped);
                shown.resize(pattern_.size(), ' ');
                std::string number;
                bool ok = true;
                for (std::size_t i = 0; ok && i < pattern_.size(); ++i) {
                    const char p = pattern_[i];
                    const char c = shown[i];
                    if (p != '<' && p != '#') {
                        ok = c == p;
                    } else if (isDigit(c)) {
                        number += c;
                    } else if (c == '-' && p == '<' && number.empty()) {
                        number += c;
                    } else {
                        ok = c == ' ' && p == '<' && number.empty();
                    }
                }
                read = ok && parseInteger(number, v);
            }
            // Or the bare number.
            if (!read) {
                if (t.empty()) {
                    v = 0;
                } else if (!parseInteger(t, v)) {
                    return false;
                }
            }
            std::string check;
            if (!format(v, check)) return false;
            value = v;
            return true;
        }
    }
    return false;
}

std::string format(std::int64_t value, std::string_view picture) {
    const Picture p(picture);
    std::string out;
    if (!p.format(value, out)) return std::string(static_cast<std::size_t>(p.width()), '#');
    return out;
}

std::string format(std::string_view value, std::string_view picture) {
    const Picture p(picture);
    std::string out;
    if (!p.format(value, out)) return std::string(static_cast<std::size_t>(p.width()), '#');
    return out;
}

std::int64_t toNumber(std::string_view s) {
    s = left(s);
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    std::int64_t v = 0;
    for (char c : s) {
        if (!isDigit(c)) break;
        const int d = c - '0';
        // Accumulate toward the sign so the most negative value is reachable.
        if (negative) {
            if (v < (kMin + d) / 10) return kMin;
            v = v * 10 - d;
        } else {
            if (v > (kMax - d) / 10) return kMax;
            v = v * 10 + d;
        }
    }
    return v;
}

}  // namespace rt
