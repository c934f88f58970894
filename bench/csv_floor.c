/*
 * Converts both ways between fixed-layout records and CSV text. Writing takes each column out by
 * its offset and width, trims the padding, and turns day numbers into dates and single bytes into
 * UTF-8. Reading settles the encoding and the separator first, matches the header's names to
 * columns, then passes the cells of those columns through putField into a blanked record. Both
 * directions share the column tables, the byte table and the apostrophe guard, so a changed rule
 * on one side needs its counterpart on the other.
 */
#include "bench/csv_floor.h"

#include <stdio.h>
#include <string.h>

/* The tables below and the written header share one column order. kDateColumn indexes it, and
   putField takes columns from 7 on as the multi-line ones, so a reordering has to change all of
   these. */
enum { kRecord = 3373, kColumns = 9, kDateColumn = 5 };

/* Offsets and widths of Last Name, First Name, Title, Author, Chapter, Date, Grade, Report,
 * Comments in a record; the last two keep line breaks. */
static const size_t kOffset[kColumns] = {2263, 2283, 2303, 2349, 201, 2225, 2245, 225, 2373};
static const size_t kWidth[kColumns] = {20, 20, 45, 24, 24, 20, 2, 2000, 1000};
static const char* const kKey[kColumns] = {"lastname", "firstname", "title",  "author",  "chapter",
                                           "date",     "grade",     "report", "comments"};

/* Code points of the bytes 0x80 to 0x9F, indexed by the byte minus 0x80. An entry such as 0x0081
   equals its own byte, so that byte also survives codeOf followed by byteOf. */
static const unsigned short kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

static unsigned codeOf(unsigned char b) {
    return b >= 0x80 && b <= 0x9F ? kHigh[b - 0x80] : b;
}

/* Undoes codeOf, with -1 for a character that has no byte. A code from 0x80 to 0x9F counts only if
   the table lists it: 0x81 gives byte 0x81, but 0x85 gives -1. */
static int byteOf(unsigned c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return (int)c;
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == c) return 0x80 + i;
    return -1;
}

/* Three bytes are enough, because codeOf returns nothing above 0x2122. 0x20AC comes out as E2 82
   AC. */
static char* putUtf8(char* o, unsigned c) {
    if (c < 0x80) {
        *o++ = (char)c;
    } else if (c < 0x800) {
        *o++ = (char)(0xC0 | (c >> 6));
        *o++ = (char)(0x80 | (c & 0x3F));
    } else {
        *o++ = (char)(0xE0 | (c >> 12));
        *o++ = (char)(0x80 | ((c >> 6) & 0x3F));
        *o++ = (char)(0x80 | (c & 0x3F));
    }
    return o;
}

/* Days from 1 March of year 0, the proleptic Gregorian way. */
static long daysFrom(long y, long m, long d) {
    /* January and February count as the last months of the year before, so a leap day ends its
       year and shifts no later month. */
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    /* With months counted from March as 0, (153 * month + 2) / 5 is the number of days before the
       month: 0 for March, 31 for April, 61 for May. */
    const long doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy;
}

static long dayZero(void) {
    return daysFrom(1800, 12, 28);
}

static int monthDays(long y, long m) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) return 29;
    return days[m - 1];
}

/* The result 0 means "no such date", so the count starts at 1 on 29 December 1800, and 1 January
   1801 is 4. */
static long dayNumber(long y, long m, long d) {
    /* The month is tested before monthDays is called, which indexes its table with it. */
    if (y < 1800 || y > 9999 || m < 1 || m > 12 || d < 1 || d > monthDays(y, m)) return 0;
    const long n = daysFrom(y, m, d) - dayZero();
    return n >= 1 ? n : 0;
}

/* The inverse of dayNumber: 4 gives 1801, 1, 1. */
static void civil(long n, long* y, long* m, long* d) {
    const long z = n + dayZero();
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    /* The leap days come out before the division by 365. The last term keeps the final day of a
       400-year span, doe 146096, in year 399 instead of 400. */
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    *d = doy - (153 * mp + 2) / 5 + 1;
    *m = mp < 10 ? mp + 3 : mp - 9;
    *y = yoe + era * 400 + (*m <= 2);
}

static int formula(char c) {
    return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r';
}

/* Tells whether a text already looks like one that putCell has guarded. */
static int guarded(const char* s, size_t n) {
    return n >= 2 && s[0] == '\'' && (formula(s[1]) || s[1] == '\'');
}

/* ---- writing ---- */

size_t csv_floor_room(size_t count) {
    /* A field byte grows to three bytes at most, as UTF-8, or to two as a doubled quote. The
       factor 6 therefore leaves a surplus that also covers quotes, guards and separators. */
    return 128 + count * (kRecord * 6 + 32);
}

static char* putCell(char* o, const char* s, size_t n) {
    int quote = n > 0 && s[0] == ' ';
    for (size_t i = 0; i < n && !quote; ++i)
        quote = s[i] == ',' || s[i] == ';' || s[i] == '"' || s[i] == '\r' || s[i] == '\n' ||
                s[i] == '\t';
    if (quote) *o++ = '"';
    /* The guard goes inside the quotes, as the cell's first character. The text =1 is written as
       '=1, and a text that is already '=1 as ''=1, so that dropping one apostrophe in putField
       restores either. */
    if (n > 0 && (formula(s[0]) || guarded(s, n))) *o++ = '\'';
    for (size_t i = 0; i < n; ++i) {
        const unsigned char b = (unsigned char)s[i];
        if (b == '"') {
            *o++ = '"';
            *o++ = '"';
        } else if (b < 0x80) {
            *o++ = (char)b;
        } else {
            o = putUtf8(o, codeOf(b));
        }
    }
    if (quote) *o++ = '"';
    return o;
}

size_t csv_floor_write(const unsigned char* records, size_t count, char* out) {
    static const char header[] =
        "\xEF\xBB\xBFLast Name,First Name,Title,Author,Chapter,Date,Grade,Report,Comments\r\n";
    char* o = out;
    memcpy(o, header, sizeof header - 1);
    o += sizeof header - 1;
    for (size_t r = 0; r < count; ++r) {
        const char* rec = (const char*)records + r * kRecord;
        for (int c = 0; c < kColumns; ++c) {
            if (c > 0) *o++ = ',';
            const char* s = rec + kOffset[c];
            size_t n = kWidth[c];
            while (n > 0 && s[n - 1] == ' ') --n;
            if (c == kDateColumn && n > 0) {
                long v = 0;
                size_t i = 0;
                while (i < n && s[i] >= '0' && s[i] <= '9' && i < 9) v = v * 10 + (s[i++] - '0');
                /* Stopping at nine digits keeps v within a 32-bit long. A date field that is
                   longer, not all digits, or 0 goes out as plain text through putCell. */
                if (i == n && v > 0) {
                    long y, m, d;
                    civil(v, &y, &m, &d);
                    /* The terminating null that sprintf adds is overwritten by the comma that
                       follows. */
                    o += sprintf(o, "%04ld-%02ld-%02ld", y, m, d);
                    continue;
                }
            }
            o = putCell(o, s, n);
        }
        *o++ = '\r';
        *o++ = '\n';
    }
    return (size_t)(o - out);
}

/* ---- reading ---- */

static int validUtf8(const unsigned char* s, size_t n) {
    for (size_t i = 0; i < n;) {
        const unsigned char b = s[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        int extra;
        unsigned c, min;
        if (b >= 0xC2 && b <= 0xDF)
            extra = 1, c = b & 0x1F, min = 0x80;
        else if (b >= 0xE0 && b <= 0xEF)
            extra = 2, c = b & 0x0F, min = 0x800;
        else if (b >= 0xF0 && b <= 0xF4)
            extra = 3, c = b & 0x07, min = 0x10000;
        else
            return 0;
        if (i + (size_t)extra >= n) return 0;
        for (int k = 1; k <= extra; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return 0;
            c = (c << 6) | (s[i + k] & 0x3F);
        }
        /* The minimum refuses overlong forms: E0 80 80 decodes to 0, below 0x800. Surrogates and
           codes past 0x10FFFF are refused too. */
        if (c < min || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return 0;
        i += (size_t)extra + 1;
    }
    return 1;
}

/* A cell (UTF-8, or Windows-1252 when `latin`) into the record's field; 0 when it cannot be. */
static int putField(unsigned char* rec, int c, const char* s, size_t n, int latin, int today) {
    if (guarded(s, n)) ++s, --n;
    char* field = (char*)rec + kOffset[c];
    if (c == kDateColumn) {
        while (n > 0 && s[0] == ' ') ++s, --n;
        while (n > 0 && s[n - 1] == ' ') --n;
        /* A blank date is accepted and leaves the field blank. */
        if (n == 0) return 1;
        long part[3] = {0, 0, 0};
        int digits[3] = {0, 0, 0}, p = 0;
        char sep = 0;
        for (size_t i = 0; i < n; ++i) {
            if (s[i] >= '0' && s[i] <= '9') {
                if (++digits[p] > 4) return 0;
                part[p] = part[p] * 10 + (s[i] - '0');
            } else if ((s[i] == '-' || s[i] == '/') && p < 2 && digits[p] > 0 &&
                       (sep == 0 || sep == s[i])) {
                sep = s[i];
                ++p;
            } else {
                return 0;
            }
        }
        if (p != 2 || digits[2] == 0) return 0;
        long day;
        /* Dashes mean year-month-day with a four-digit year; slashes mean month/day/year with two
           or four digits for the year. */
        if (sep == '-') {
            if (digits[0] != 4 || digits[1] > 2 || digits[2] > 2) return 0;
            day = dayNumber(part[0], part[1], part[2]);
        } else {
            if (digits[0] > 2 || digits[1] > 2 || (digits[2] != 4 && digits[2] != 2)) return 0;
            long year = part[2];
            if (digits[2] == 2) {
                long y, m, d;
                civil(today, &y, &m, &d);
                /* Two-digit years land in the hundred years that end 20 years after today. With
                   today in 2024, top is 2044: 44 becomes 2044, while 45 first gives 2045 and then
                   1945. */
                const long top = y + 20;
                year = top - top % 100 + part[2];
                if (year > top) year -= 100;
            }
            day = dayNumber(year, part[0], part[1]);
        }
        if (day == 0) return 0;
        char text[16];
        const int len = sprintf(text, "%ld", day);
        /* The number has at most 7 digits and is copied without its null; the rest of the field
           keeps the blanks the reader put there. */
        memcpy(field, text, (size_t)len);
        return 1;
    }
    const int lines = c >= 7;
    size_t w = 0;
    for (size_t i = 0; i < n;) {
        const unsigned char b = (unsigned char)s[i];
        unsigned code;
        if (latin || b < 0x80) {
            code = latin ? codeOf(b) : b;
            ++i;
        } else {
            const int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
            /* The first byte alone gives the length, since validUtf8 has passed the whole text
               when latin is 0. The mask keeps 5, 4 or 3 bits for 1, 2 or 3 further bytes. */
            code = b & (0x3F >> extra);
            for (int k = 1; k <= extra; ++k) code = (code << 6) | ((unsigned char)s[i + k] & 0x3F);
            i += (size_t)extra + 1;
        }
        if (code == '\r' || code == '\n') {
            if (!lines) return 0;
            if (code == '\r' && i < n && s[i] == '\n') ++i;
            /* CR LF, a lone CR and a lone LF are all stored as CR LF, so each break takes two
               bytes of the width. */
            if (w + 2 > kWidth[c]) return 0;
            field[w++] = '\r';
            field[w++] = '\n';
            continue;
        }
        const int byte = byteOf(code);
        /* A text that is too long or has a character without a byte is refused, not cut or
           replaced. */
        if (byte < 0 || w + 1 > kWidth[c]) return 0;
        field[w++] = (char)byte;
    }
    return 1;
}

long csv_floor_read(const char* text, size_t size, unsigned char* records, size_t max, int today,
                    long* refused) {
    *refused = 0;
    if (size >= 3 && memcmp(text, "\xEF\xBB\xBF", 3) == 0) text += 3, size -= 3;
    if (memchr(text, 0, size) != NULL) return -1;
    /* A single malformed sequence makes the whole text count as Windows-1252. */
    const int latin = !validUtf8((const unsigned char*)text, size);
    /* The separator the header line uses most. */
    int commas = 0, semis = 0, tabs = 0, quoted = 0;
    for (size_t i = 0; i < size; ++i) {
        if (text[i] == '"') quoted = !quoted;
        if (quoted) continue;
        if (text[i] == '\r' || text[i] == '\n') break;
        commas += text[i] == ',';
        semis += text[i] == ';';
        tabs += text[i] == '\t';
    }
    /* A comma wins a tie with either of the others, and a semicolon wins a tie with a tab. */
    const char sep = semis > commas && semis >= tabs ? ';'
                     : tabs > commas && tabs > semis ? '\t'
                                                     : ',';

    /* Static, so calls share this buffer and must not overlap. */
    static char cell[65536];
    int columnOf[64];
    int cells = 0, header = 1, names = 0, row = 0;
    long taken = 0, line = 1;
    int bad = 0, empty = 1;
    unsigned char* rec = records;
    size_t at = 0;
    while (at < size) {
        /* One cell. */
        size_t n = 0;
        if (at < size && text[at] == '"') {
            ++at;
            for (;;) {
                /* A quote left open at the end of the text gives up the unfinished row without
                   counting it as refused. */
                if (at >= size) return header ? -1 : taken;
                const char ch = text[at++];
                if (ch == '"') {
                    if (at < size && text[at] == '"') {
                        cell[n++] = '"';
                        ++at;
                        continue;
                    }
                    break;
                }
                if (ch == '\n' || (ch == '\r' && (at >= size || text[at] != '\n'))) ++line;
                if (n < sizeof cell) cell[n++] = ch;
            }
        }
        /* Also collects what follows a closing quote, so "ab"c is read as abc. */
        while (at < size && text[at] != sep && text[at] != '\r' && text[at] != '\n') {
            if (n < sizeof cell) cell[n++] = text[at];
            ++at;
        }
        const int endOfRecord = at >= size || text[at] != sep;
        if (header) {
            int c = -1;
            if (cells < 64) {
                char key[64];
                size_t k = 0;
                /* Letter case, spaces and tabs do not matter: "Last Name" and "LASTNAME" both
                   become lastname. */
                for (size_t i = 0; i < n && k < sizeof key - 1; ++i) {
                    const char ch = cell[i];
                    if (ch == ' ' || ch == '\t') continue;
                    key[k++] = ch >= 'A' && ch <= 'Z' ? (char)(ch - 'A' + 'a') : ch;
                }
                key[k] = 0;
                for (int j = 0; j < kColumns; ++j)
                    if (strcmp(key, kKey[j]) == 0) c = j;
                /* When a name occurs twice, the first column keeps it and the later one is
                   ignored, like an unknown name. */
                for (int j = 0; j < cells && c >= 0; ++j)
                    if (columnOf[j] == c) c = -1;
                columnOf[cells] = c;
                names += c == 0 || c == 1;
            }
            ++cells;
        } else {
            if (row == 0) {
                /* A refused row leaves rec where it is, perhaps partly filled, so each row has to
                   start by blanking it. */
                memset(rec, ' ', kRecord);
                rec[0] = 0;                /* live */
                memset(rec + 2247, 0, 16); /* the four stamps */
                rec[2348] = 0;
                empty = 1;
                bad = 0;
            }
            for (size_t i = 0; i < n && empty; ++i) empty = cell[i] == ' ' || cell[i] == '\t';
            if (row < cells) {
                const int c = columnOf[row];
                if (c >= 0 && !bad && !putField(rec, c, cell, n, latin, today)) bad = 1;
            } else if (!empty) {
                bad = 1;
            }
            ++row;
        }
        if (at < size) {
            if (text[at] == sep) {
                ++at;
                continue;
            }
            if (text[at] == '\r' && at + 1 < size && text[at + 1] == '\n') ++at;
            ++at;
            ++line;
        }
        if (!endOfRecord) continue;
        if (header) {
            if (names == 0) return -1;
            header = 0;
            row = 0;
            continue;
        }
        /* Tested on the stored fields, so a name under a column the header did not identify does
           not count. */
        const int named = memcmp(rec + kOffset[0], "                    ", 20) != 0 ||
                          memcmp(rec + kOffset[1], "                    ", 20) != 0;
        if (!empty && !bad && named && (size_t)taken < max) {
            ++taken;
            rec += kRecord;
        } else {
            ++*refused;
        }
        row = 0;
        if (at >= size) break;
    }
    return header ? -1 : taken;
}
