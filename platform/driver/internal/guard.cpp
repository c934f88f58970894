/*
 * Puts an SQLite connection under restrictive settings and bounds the work of a statement step.
 * defend() sets the options and limits on one connection and installs the progress handler;
 * startStep() refills the counter that this handler runs down. The counter is one for the whole
 * process, not one per connection.
 */
#include "platform/driver/internal/guard.h"

#include <sqlite3.h>

#include <cerrno>

#include "platform/driver/env.h"

namespace driver::guard {
namespace {

// The handler is called every kTick steps.
constexpr int kTick = 1000;

std::int64_t ticksLeft = Env().stepBudget() / kTick;

// A nonzero result makes SQLite interrupt the statement. With ticksLeft at 3, three calls pass and
// the fourth stops it; the count then stays negative until startStep().
int overBudget(void*) {
    return --ticksLeft < 0 ? 1 : 0;
}

}  // namespace

Status defend(sqlite3* db) {
    struct Switch {
        int option;
        int value;
    };
    const Switch switches[] = {
        {SQLITE_DBCONFIG_DEFENSIVE, 1},
        {SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0},
        {SQLITE_DBCONFIG_ENABLE_TRIGGER, 0},
        {SQLITE_DBCONFIG_ENABLE_VIEW, 0},
        {SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0},
    };
    for (const Switch& s : switches) {
        // SQLite writes the resulting setting here. -1 matches neither 0 nor 1, so an option that
        // leaves it untouched counts as failed.
        int now = -1;
        if (sqlite3_db_config(db, s.option, s.value, &now) != SQLITE_OK || now != s.value)
            return Status::system(ENOTSUP,
                                  "The database library cannot protect the program "
                                  "from a file that is not trusted");
    }
    // A record is a few KiB; no text or blob the driver reads or writes comes near 1 MiB.
    const std::pair<int, int> limits[] = {
        {SQLITE_LIMIT_LENGTH, 1 << 20},
        {SQLITE_LIMIT_SQL_LENGTH, 1 << 16},
        {SQLITE_LIMIT_COLUMN, 200},
        {SQLITE_LIMIT_EXPR_DEPTH, 100},
        {SQLITE_LIMIT_COMPOUND_SELECT, 4},
        {SQLITE_LIMIT_VDBE_OP, 100'000},
        {SQLITE_LIMIT_FUNCTION_ARG, 8},
        {SQLITE_LIMIT_ATTACHED, 0},
        {SQLITE_LIMIT_LIKE_PATTERN_LENGTH, 100},
        {SQLITE_LIMIT_VARIABLE_NUMBER, 100},
        {SQLITE_LIMIT_TRIGGER_DEPTH, 1},
    };
    for (const auto& [id, value] : limits) sqlite3_limit(db, id, value);
    sqlite3_progress_handler(db, kTick, overBudget, nullptr);
    return Status::OK();
}

void startStep() {
    ticksLeft = env().stepBudget() / kTick;
}

}  // namespace driver::guard
