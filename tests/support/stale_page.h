#pragma once
// A page of a data file as another computer's cache still holds it: taken before a save and
// written back after it, through any path to the file, the way a second writer on a share that
// never sees this one's writes puts its old copy of the page back.

#include <sqlite3.h>

#include <fstream>
#include <iterator>
#include <string>

namespace testing_support {

class StalePage {
public:
    // Keeps the page on which the table or index `object` of the (closed) file at `path` begins.
    StalePage(const std::string& path, const std::string& object) {
        sqlite3* db = nullptr;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
            sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_schema WHERE name = ?1", -1, &st,
                               nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, object.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW) page_ = sqlite3_column_int64(st, 0);
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        bytes_ = current(path);
    }
    // Whether the page was found; false also makes changed() and writeBack() fail.
    bool found() const { return page_ > 0 && bytes_.size() == kPageSize; }
    // Whether the file at `path` holds another version of the page now.
    bool changed(const std::string& path) const { return found() && current(path) != bytes_; }
    // Writes the kept page back into the file at `path`, in place.
    bool writeBack(const std::string& path) const {
        std::fstream out(path, std::ios::in | std::ios::out | std::ios::binary);
        out.seekp(offset());
        out.write(bytes_.data(), static_cast<std::streamsize>(bytes_.size()));
        return found() && out.good();
    }

private:
    static constexpr long long kPageSize = 16384;
    std::streamoff offset() const { return static_cast<std::streamoff>((page_ - 1) * kPageSize); }
    std::string current(const std::string& path) const {
        if (page_ <= 0) return "";
        std::ifstream in(path, std::ios::binary);
        in.seekg(offset());
        std::string bytes(static_cast<std::size_t>(kPageSize), '\0');
        in.read(bytes.data(), kPageSize);
        return in.gcount() == kPageSize ? bytes : "";
    }
    long long page_ = 0;
    std::string bytes_;
};

}  // namespace testing_support
