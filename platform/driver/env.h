#pragma once
// What the driver asks of the world around it before it acts. The program runs with the default
// environment, which lets everything go ahead; tests install a fault-injecting one
// (platform/testing/fault_env.h) that fails a step as the system would, or acts between two
// operations, behind the same File interface the program uses.

#include <cstdint>
#include <string_view>

namespace driver {

class File;

class Env {
public:
    // The steps of a file that change it.
    enum class Step { Begin, Write, Commit };

    virtual ~Env() = default;
    // Called as open(), create(), build() and send() begin, with "open", "create", "build" or
    // "send " and the option string.
    virtual void beforeOperation(const File& /*file*/, std::string_view /*operation*/) {}
    // Called before a step changes `file`: 0 lets it go ahead; a system error number makes it
    // fail with 90 and that error before SQLite changes anything (a failed begin leaves no
    // transaction, a failed commit leaves the transaction open).
    virtual int beforeStep(const File& /*file*/, Step /*step*/) { return 0; }
    // The most work one step of a statement may do, in SQLite's virtual machine steps, before it
    // is stopped with 90 (ECANCELED). The default lets a step index a file of a few million
    // records; nothing a data file legitimately asks for comes near it.
    virtual std::int64_t stepBudget() const { return 4'000'000'000; }
};

// The environment in force: the default unless a test installed another.
Env& env();
// Installs an environment (nullptr: the default). The caller keeps ownership.
void setEnv(Env* env);

}  // namespace driver
