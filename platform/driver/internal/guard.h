#pragma once
// The defences of every connection to a data file. A data file comes from anywhere (an e-mail, a
// USB stick), so nothing stored in it may act: no trigger or view runs, no function of the schema
// that is not harmless, no extension is loaded, the sizes SQLite accepts are held to what a data
// file needs, and a single step of a statement that does far more work than any data file needs
// is stopped. The work is counted in SQLite's virtual machine steps, not in time, so the bound is
// the same on every machine and every run.

#include <cstdint>

#include "platform/driver/internal/status.h"

struct sqlite3;

namespace driver::guard {

// Turns the defences on for `db`, before anything is read from it. A failure (an SQLite that
// lacks one of them) is reported rather than worked around.
Status defend(sqlite3* db);

// Starts the work budget of the next step of a statement (the environment's stepBudget()); every
// sqlite3_step and sqlite3_exec of the driver is preceded by it.
void startStep();

}  // namespace driver::guard
