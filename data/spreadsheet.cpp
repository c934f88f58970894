#include "data/spreadsheet.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "platform/runtime/calendar.h"
#include "platform/runtime/character_name.h"
#include "platform/runtime/charset.h"
#include "platform/runtime/text.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The columns, in the order they are written, with the field each is kept in (its offset in the
// record, its width in characters and its room in bytes); `key` is the name as the header is
// matched: lower case, without blanks.
enum class Kind { Line, Lines, Date };
struct Column {
    const char* name;
    const char* key;
    Kind kind;
    std::size_t offset;
    std::size_t width;
    std::size_t room;
};
#define SCRIVELANDER_FIELD(F) \
    offsetof(LDQRecord, F), decltype(LDQRecord::F)::width, decltype(LDQRecord::F)::capacity
constexpr std::array<Column, 9> kColumns{{
    {"Last Name", "lastname", Kind::Line, SCRIVELANDER_FIELD(LASTNAME)},
    {"First Name", "firstname", Kind::Line, SCRIVELANDER_FIELD(FIRSTNAME)},
    {"Title", "title", Kind::Line, SCRIVELANDER_FIELD(TITLE)},
    {"Author", "author", Kind::Line, SCRIVELANDER_FIELD(AUTHOR)},
    {"Chapter", "chapter", Kind::Line, SCRIVELANDER_FIELD(CHAPTER)},
    {"Date", "date", Kind::Date, SCRIVELANDER_FIELD(DATE)},
    {"Grade", "grade", Kind::Line, SCRIVELANDER_FIELD(GRADE)},
    {"Report", "report", Kind::Lines, SCRIVELANDER_FIELD(REPORT)},
    {"Comments", "comments", Kind::Lines, SCRIVELANDER_FIELD(COMMENTS)},
}};
#undef SCRIVELANDER_FIELD
constexpr std::size_t kLastName = 0, kFirstName = 1;

// The field of column `c`.
struct Field {
    char* data;
    std::size_t width;
    std::size_t room;
};
Field fieldOf(LDQRecord& e, std::size_t c) {
    return {reinterpret_cast<char*>(&e) + kColumns[c].offset, kColumns[c].width, kColumns[c].room};
}
std::string_view textOf(const LDQRecord& e, std::size_t c) {
    return {reinterpret_cast<const char*>(&e) + kColumns[c].offset, kColumns[c].room};
}

// The characters a spreadsheet reads as the start of a formula.
bool startsFormula(char c) {
    return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r';
}

// Whether a cell as read begins with the apostrophe writing put before a text: one that is
// followed by what made it necessary.
bool guarded(std::string_view cell) {
    return cell.size() >= 2 && cell[0] == '\'' && (startsFormula(cell[1]) || cell[1] == '\'');
}

// A text as one cell.
void appendCell(std::string& out, std::string_view text) {
    bool quote = !text.empty() && text.front() == ' ';
    for (char c : text) {
        if (c == ',' || c == ';' || c == '"' || c == '\r' || c == '\n' || c == '\t') {
            quote = true;
            break;
        }
    }
    if (quote) out += '"';
    // Written so that reading it takes exactly this apostrophe off.
    if (!text.empty() && (startsFormula(text[0]) || guarded(text))) out += '\'';
    for (char c : text) {
        if (c == '"')
            out += "\"\"";
        else
            out += c;
    }
    if (quote) out += '"';
}

// The day number the date field holds as YYYY-MM-DD; a field that holds no day number is written
// as it stands.
void appendDate(std::string& out, std::string_view field) {
    std::int32_t day = 0;
    const auto [end, failed] = std::from_chars(field.data(), field.data() + field.size(), day);
    const rt::CivilDate date = failed == std::errc() && end == field.data() + field.size()
                                   ? rt::civilDate(day)
                                   : rt::CivilDate{};
    if (date.year == 0) return appendCell(out, field);
    char text[16];
    const int n =
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    out.append(text, static_cast<std::size_t>(n));
}

// --- Reading ---

std::string lowerWithoutBlanks(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c == ' ' || c == '\t') continue;
        out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return out;
}

// Reads the records of a text one at a time, as RFC 4180 has them, counting lines.
class Records {
public:
    Records(std::string_view text, char separator) : text_(text), separator_(separator) {}

    bool atEnd() const { return at_ >= text_.size(); }
    // The line the next record begins on.
    std::int64_t line() const { return line_; }
    // Reads the next record's cells into `cells` (reusing its strings); false when a quoted cell
    // runs to the end of the text unclosed.
    bool next(std::vector<std::string>& cells, std::size_t& count) {
        count = 0;
        for (;;) {
            if (count == cells.size()) cells.emplace_back();
            std::string& cell = cells[count++];
            cell.clear();
            bool quoted = false;
            if (at_ < text_.size() && text_[at_] == '"') {
                quoted = true;
                ++at_;
                for (;;) {
                    const std::size_t quote = text_.find('"', at_);
                    if (quote == std::string_view::npos) {
                        countLines(text_.substr(at_));
                        at_ = text_.size();
                        return false;
                    }
                    const std::string_view part = text_.substr(at_, quote - at_);
                    countLines(part);
                    cell += part;
                    at_ = quote + 1;
                    if (at_ < text_.size() && text_[at_] == '"') {
                        cell += '"';
                        ++at_;
                    } else {
                        break;
                    }
                }
            }
            // Up to the separator or the end of the line (after a closing quote, what stands
            // there is kept as it is).
            const std::size_t start = at_;
            while (at_ < text_.size() && text_[at_] != separator_ && text_[at_] != '\r' &&
                   text_[at_] != '\n')
                ++at_;
            if (!quoted || at_ > start) cell.append(text_.substr(start, at_ - start));
            if (at_ >= text_.size()) return true;
            if (text_[at_] == separator_) {
                ++at_;
                continue;
            }
            if (text_[at_] == '\r' && at_ + 1 < text_.size() && text_[at_ + 1] == '\n') ++at_;
            ++at_;
            ++line_;
            return true;
        }
    }

private:
    void countLines(std::string_view part) {
        line_ += std::count(part.begin(), part.end(), '\n');
        if (part.find('\r') == std::string_view::npos) return;
        // A carriage return alone ends a line too.
        for (std::size_t i = 0; i < part.size(); ++i)
            if (part[i] == '\r' && (i + 1 == part.size() || part[i + 1] != '\n')) ++line_;
    }

    std::string_view text_;
    char separator_;
    std::size_t at_ = 0;
    std::int64_t line_ = 1;
};

// The separator the header line uses most: comma, semicolon or tab.
char separatorOf(std::string_view text) {
    int commas = 0, semicolons = 0, tabs = 0;
    bool quoted = false;
    for (char c : text) {
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        if (c == '\r' || c == '\n') break;
        commas += c == ',';
        semicolons += c == ';';
        tabs += c == '\t';
    }
    if (semicolons > commas && semicolons >= tabs) return ';';
    if (tabs > commas && tabs > semicolons) return '\t';
    return ',';
}

// A date as a spreadsheet writes it: YYYY-MM-DD, or month/day/year as the program shows dates.
// The day number; 0 when it is not a date.
std::int32_t dayNumberOf(std::string_view s) {
    int parts[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    std::size_t part = 0;
    char separator = 0;
    for (char c : s) {
        if (c >= '0' && c <= '9') {
            if (++digits[part] > 4) return 0;
            parts[part] = parts[part] * 10 + (c - '0');
        } else if ((c == '-' || c == '/') && part < 2 && digits[part] > 0 &&
                   (separator == 0 || separator == c)) {
            separator = c;
            ++part;
        } else {
            return 0;
        }
    }
    if (part != 2 || digits[2] == 0) return 0;
    if (separator == '-') {
        if (digits[0] != 4 || digits[1] > 2 || digits[2] > 2) return 0;
        return rt::dayNumber(parts[0], parts[1], parts[2]);
    }
    if (digits[0] > 2 || digits[1] > 2 || (digits[2] != 4 && digits[2] != 2)) return 0;
    const int year = digits[2] == 4
                         ? parts[2]
                         : rt::expandTwoDigitYear(parts[2], rt::civilDate(rt::today()).year);
    return rt::dayNumber(year, parts[0], parts[1]);
}

// Line breaks of a report as the report box keeps them: CR LF.
void crlfLineBreaks(std::string& s) {
    std::string out;
    out.reserve(s.size() + 16);
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r' || s[i] == '\n') {
            out += "\r\n";
            if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
        } else {
            out += s[i];
        }
    }
    s = std::move(out);
}

// Puts one cell (UTF-8) into column `c` of `e`; false, with the reason added to `why`, when the
// field cannot take it.
bool putCell(LDQRecord& e, std::size_t c, std::string& cell, std::string& stored,
             std::string& why) {
    const Column& column = kColumns[c];
    const auto refuse = [&](const std::string& reason) {
        if (!why.empty()) why += "; ";
        why += reason;
        return false;
    };
    std::string_view text = cell;
    if (guarded(text)) text.remove_prefix(1);
    const Field field = fieldOf(e, c);
    if (column.kind != Kind::Date) {
        // Most cells are plain ASCII on one line that fits: copied as they stand.
        std::size_t n = text.size();
        while (n > 0 && text[n - 1] == ' ') --n;
        if (n <= field.width) {
            std::size_t i = 0;
            for (; i < n; ++i) {
                const char b = text[i];
                if (static_cast<unsigned char>(b) >= 0x80 || b == '\r' || b == '\n') break;
                field.data[i] = b;
            }
            if (i == n) return true;
            std::memset(field.data, ' ', field.room);
        }
    }
    if (column.kind == Kind::Date) {
        std::string_view date = text;
        while (!date.empty() && date.front() == ' ') date.remove_prefix(1);
        while (!date.empty() && date.back() == ' ') date.remove_suffix(1);
        if (date.empty()) return true;
        const std::int32_t day = dayNumberOf(date);
        if (day == 0) return refuse("the date \"" + std::string(date) + "\" is not a date");
        e.DATE = std::to_string(day);
        return true;
    }
    if (const std::string leftOut = rt::unstorable(text); !leftOut.empty()) {
        std::size_t count = 0;
        const std::string names = rt::characterNames(rt::toUtf32(leftOut), &count);
        return refuse(std::string(column.name) + " holds " +
                      (count == 1 ? "the character " : "the characters ") + names +
                      " that a class file cannot store");
    }
    stored.assign(text);
    if (column.kind == Kind::Lines) {
        if (stored.find_first_of("\r\n") != std::string::npos) crlfLineBreaks(stored);
    } else if (stored.find_first_of("\r\n") != std::string::npos) {
        return refuse(std::string(column.name) + " holds a line break");
    }
    while (!stored.empty() && stored.back() == ' ') stored.pop_back();
    if (const std::size_t n = rt::characterCount(stored); n > field.width)
        return refuse(std::string(column.name) + " is " + std::to_string(n) +
                      " characters long; it holds at most " + std::to_string(field.width));
    rt::assignText(field.data, field.room, field.width, stored);
    return true;
}

}  // namespace

void appendSpreadsheetHeader(std::string& out) {
    out += kByteOrderMark;
    for (std::size_t c = 0; c < kColumns.size(); ++c) {
        if (c > 0) out += ',';
        out += kColumns[c].name;
    }
    out += "\r\n";
}

void appendSpreadsheetRow(std::string& out, const LDQRecord& e) {
    for (std::size_t c = 0; c < kColumns.size(); ++c) {
        if (c > 0) out += ',';
        const std::string_view text = rt::clip(textOf(e, c));
        if (kColumns[c].kind == Kind::Date)
            appendDate(out, text);
        else
            appendCell(out, text);
    }
    out += "\r\n";
}

void readSpreadsheet(std::string_view bytes, SpreadsheetRead& read) {
    read.refusal.clear();
    read.entries.clear();
    read.problems.clear();
    read.skippedColumns.clear();
    const std::string_view notCsv = "It is not a spreadsheet file (CSV) that Scrivelander can read";
    if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        bytes.remove_prefix(kByteOrderMark.size());
    if (bytes.find('\0') != std::string_view::npos) {
        read.refusal = std::string(notCsv) + ": it holds binary data, not text.";
        return;
    }
    std::string converted;
    if (!rt::isUtf8(bytes)) {
        converted = rt::toUtf8(bytes);  // not UTF-8: the bytes are Windows-1252 characters
        bytes = converted;
    }
    Records records(bytes, separatorOf(bytes));
    std::vector<std::string> cells;
    std::size_t count = 0;
    if (records.atEnd() || !records.next(cells, count)) {
        read.refusal = std::string(notCsv) + ": it has no header row.";
        return;
    }
    // The column of each cell of a row; kColumns.size() for a skipped one.
    std::vector<std::size_t> columnOf(count, kColumns.size());
    std::array<bool, kColumns.size()> found{};
    for (std::size_t i = 0; i < count; ++i) {
        const std::string key = lowerWithoutBlanks(cells[i]);
        for (std::size_t c = 0; c < kColumns.size(); ++c) {
            if (key == kColumns[c].key && !found[c]) {
                found[c] = true;
                columnOf[i] = c;
            }
        }
        if (columnOf[i] == kColumns.size())
            read.skippedColumns.push_back(cells[i].empty() ? std::string("(no name)") : cells[i]);
    }
    if (!found[kLastName] && !found[kFirstName]) {
        read.skippedColumns.clear();
        read.refusal = std::string(notCsv) +
                       ": its first line names no Last Name or First Name column.|The first "
                       "line must name the columns, such as Last Name, First Name, Title, "
                       "Author, Chapter, Date, Grade, Report, Comments.";
        return;
    }
    // A row ends a line: room for as many entries as there are lines (up to a class's worth),
    // so the entries are seldom moved as they come.
    constexpr std::size_t kRoomAtFirst = 100000;
    read.entries.reserve(std::min<std::size_t>(
        static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1, kRoomAtFirst));
    std::string stored;
    while (!records.atEnd()) {
        const std::int64_t line = records.line();
        if (!records.next(cells, count)) {
            read.problems.push_back(
                {line, "a quoted cell is not closed before the end of the file"});
            break;
        }
        bool empty = true;
        for (std::size_t i = 0; i < count && empty; ++i)
            empty = cells[i].find_first_not_of(" \t") == std::string::npos;
        if (empty) {
            read.problems.push_back({line, "the row is empty"});
            continue;
        }
        SpreadsheetEntry& entry = read.entries.emplace_back();
        entry.line = line;
        std::string why;
        for (std::size_t i = 0; i < count; ++i) {
            if (i >= columnOf.size()) {
                if (cells[i].find_first_not_of(" \t") != std::string::npos) {
                    if (!why.empty()) why += "; ";
                    why += "it has more cells than the first line names columns";
                    break;
                }
                continue;
            }
            if (columnOf[i] < kColumns.size())
                putCell(entry.entry, columnOf[i], cells[i], stored, why);
        }
        if (why.empty() && entry.entry.LASTNAME.blank() && entry.entry.FIRSTNAME.blank())
            why = "it names no student (Last Name and First Name are empty)";
        if (!why.empty()) {
            read.entries.pop_back();
            read.problems.push_back({line, why});
        }
    }
}

SpreadsheetRead readSpreadsheet(std::string_view bytes) {
    SpreadsheetRead read;
    readSpreadsheet(bytes, read);
    return read;
}
