#pragma once
// A prepared SQLite statement owned by value: prepared once, reset and rebound for each use,
// finalized with its owner.

#include <sqlite3.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/driver/internal/guard.h"

namespace driver {

class Statement {
public:
    Statement() = default;
    ~Statement() { finalize(); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& o) noexcept : stmt_(o.stmt_) { o.stmt_ = nullptr; }
    Statement& operator=(Statement&& o) noexcept {
        if (this != &o) {
            finalize();
            stmt_ = o.stmt_;
            o.stmt_ = nullptr;
        }
        return *this;
    }

    // Returns SQLite's result code.
    int prepare(sqlite3* db, std::string_view sql) {
        finalize();
        return sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()),
                                  SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
    }
    void finalize() {
        if (stmt_) sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
    bool prepared() const { return stmt_ != nullptr; }
    sqlite3_stmt* get() const { return stmt_; }

    // Ends the current run (releasing its read lock) and keeps the bindings.
    void reset() {
        if (stmt_) sqlite3_reset(stmt_);
    }
    int step() {
        guard::startStep();
        return sqlite3_step(stmt_);
    }

    // Bindings stay valid only while the bound bytes do (no copies are made).
    void bindInt(int i, sqlite3_int64 v) { sqlite3_bind_int64(stmt_, i, v); }
    void bindBlob(int i, const void* p, int n) { sqlite3_bind_blob(stmt_, i, p, n, SQLITE_STATIC); }
    void bindText(int i, std::string_view s) {
        sqlite3_bind_text(stmt_, i, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
    }
    void bindKey(int i, const std::optional<std::string>& v) {
        if (v)
            bindBlob(i, v->data(), static_cast<int>(v->size()));
        else
            sqlite3_bind_null(stmt_, i);
    }

    sqlite3_int64 columnInt(int i) const { return sqlite3_column_int64(stmt_, i); }
    std::string_view columnBytes(int i) const {
        const void* p = sqlite3_column_blob(stmt_, i);
        const int n = sqlite3_column_bytes(stmt_, i);
        return p ? std::string_view(static_cast<const char*>(p), static_cast<std::size_t>(n))
                 : std::string_view();
    }
    bool columnNull(int i) const { return sqlite3_column_type(stmt_, i) == SQLITE_NULL; }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace driver
