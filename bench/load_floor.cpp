/*
 * Reads a data file in one pass, turns the name key of each live record into a fixed-size sortable
 * value, sorts these and closes the file. Keys are packed into integers so that the sort compares
 * words and not strings, and listedKeys() unpacks them again when the caller wants the first rows
 * as text.
 */
#include "bench/load_floor.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace bench {
namespace {

// Where a record's name key lies, and how much of it the list keeps.
constexpr std::size_t kNameKeyOffset = 1;
constexpr std::size_t kListedWidth = 50;
// Rounds up to whole words: (50 + 2 + 7) / 8 is 7, so 56 bytes. Text fills at most the first 50
// and the last byte holds the length.
constexpr std::size_t kWords = (kListedWidth + 2 + 7) / 8;

// The listed key as big-endian words: its bytes without trailing blanks, zeros, its length.
struct Entry {
    std::array<std::uint64_t, kWords> key;
    std::int64_t position;
};

void makeKey(const unsigned char* text, Entry& e) {
    std::size_t n = kListedWidth;
    while (n > 0 && text[n - 1] == ' ') --n;
    unsigned char bytes[kWords * 8] = {};
    std::memcpy(bytes, text, n);
    bytes[kWords * 8 - 1] = static_cast<unsigned char>(n);
    // The first byte lands in the highest bits, so comparing words in order equals comparing bytes
    // in order. "Lee" followed by blanks gives n = 3 and a first word of 0x4C65650000000000, which
    // sorts before "Leeds" because of the zero padding.
    for (std::size_t w = 0; w < kWords; ++w) {
        std::uint64_t word = 0;
        for (std::size_t k = 0; k < 8; ++k) word = (word << 8) | bytes[w * 8 + k];
        e.key[w] = word;
    }
}

// The listed keys of the first `rows` entries, as their text.
void listedKeys(const std::vector<Entry>& entries, std::size_t rows,
                std::vector<std::string>& out) {
    // Rows are appended to whatever the vector already holds, and asking for more than exist
    // yields just those that do.
    for (std::size_t i = 0; i < std::min(rows, entries.size()); ++i) {
        unsigned char bytes[kWords * 8];
        for (std::size_t w = 0; w < kWords; ++w)
            for (std::size_t k = 0; k < 8; ++k)
                bytes[w * 8 + k] = static_cast<unsigned char>(entries[i].key[w] >> (56 - 8 * k));
        out.emplace_back(reinterpret_cast<const char*>(bytes), bytes[kWords * 8 - 1]);
    }
}

[[noreturn]] void fail(sqlite3* db, const char* what) {
    std::fprintf(stderr, "floor: %s: %s\n", what, db ? sqlite3_errmsg(db) : "no connection");
    std::exit(2);
}

}  // namespace

std::size_t openScanSortClose(const std::string& path, std::vector<std::string>* firstRows,
                              std::size_t rows) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        fail(db, "open");
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT pos, data FROM records ORDER BY pos", -1, &st, nullptr) !=
        SQLITE_OK)
        fail(db, "prepare");
    std::vector<Entry> entries;
    std::size_t n = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const auto* record = static_cast<const unsigned char*>(sqlite3_column_blob(st, 1));
        if (n++ == 0) continue;  // the header
        if (static_cast<std::size_t>(sqlite3_column_bytes(st, 1)) != kRecordSize)
            fail(nullptr, "a record of another size");
        if (record[0] == 1) continue;  // flagged records
        Entry& e = entries.emplace_back();
        makeKey(record + kNameKeyOffset, e);
        e.position = sqlite3_column_int64(st, 0);
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        // Equal names fall back to position, which makes the order the same on every run.
        return a.key != b.key ? a.key < b.key : a.position < b.position;
    });
    if (firstRows) listedKeys(entries, rows, *firstRows);
    sqlite3_finalize(st);
    sqlite3_close(db);
    // n counts the header and flagged records too, so this accepts only a file with one header and
    // otherwise live entries: 400 entries need n = 401. An empty table fails as well.
    if (entries.size() + 1 != n) fail(nullptr, "records without entries");
    return n;
}

}  // namespace bench
