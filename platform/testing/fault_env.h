#pragma once
// A driver environment for tests: fails the nth step of a kind on a file as the system would
// (a full disk, a file system gone read-only, a file made immutable), bounds the work of a
// statement, and lets a test act just before an operation. It installs itself for its lifetime.

#include <cerrno>
#include <cstdint>
#include <functional>
#include <map>
#include <string_view>

#include "platform/driver/env.h"

namespace testing_support {

class FaultEnv : public driver::Env {
public:
    using Observer = std::function<void(const driver::File&, std::string_view operation)>;

    FaultEnv();
    ~FaultEnv() override;
    FaultEnv(const FaultEnv&) = delete;
    FaultEnv& operator=(const FaultEnv&) = delete;

    // The nth step of `step`'s kind on `file` from now on fails with `systemError`; n 0 turns it
    // off.
    void failNth(const driver::File& file, Step step, int n, int systemError);
    // The nth write (add, put, remove) fails as on a full disk; 0 turns it off.
    void failNthWrite(const driver::File& file, int n) { failNth(file, Step::Write, n, ENOSPC); }
    // The work one statement step may do; 0 gives back the normal bound.
    void setStepBudget(std::int64_t vmSteps) { budget_ = vmSteps; }
    // Called before each operation of every file (empty: none).
    void observe(Observer observer) { observer_ = std::move(observer); }

    void beforeOperation(const driver::File& file, std::string_view operation) override;
    int beforeStep(const driver::File& file, Step step) override;
    std::int64_t stepBudget() const override;

private:
    struct Fault {
        int countdown = 0;
        int systemError = 0;
    };
    std::map<std::pair<const driver::File*, Step>, Fault> faults_;
    std::int64_t budget_ = 0;
    Observer observer_;
    driver::Env* previous_ = nullptr;
};

// The environment of the test running now, made on first use and kept for the process.
FaultEnv& faultEnv();

}  // namespace testing_support
