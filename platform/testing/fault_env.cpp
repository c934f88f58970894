/*
 * Counts down the driver's steps by file and kind while installed as its environment, and returns
 * the chosen system error when a count reaches zero.
 */
#include "platform/testing/fault_env.h"

#include <utility>

namespace testing_support {

FaultEnv::FaultEnv() : previous_(&driver::env()) {
    driver::setEnv(this);
}

FaultEnv::~FaultEnv() {
    driver::setEnv(previous_);
}

void FaultEnv::failNth(const driver::File& file, Step step, int n, int systemError) {
    faults_[{&file, step}] = {n > 0 ? n : 0, systemError};
}

void FaultEnv::beforeOperation(const driver::File& file, std::string_view operation) {
    if (observer_) observer_(file, operation);
}

int FaultEnv::beforeStep(const driver::File& file, Step step) {
    auto it = faults_.find({&file, step});
    if (it == faults_.end() || it->second.countdown == 0) return 0;
    // With n 3 the count goes 2, 1, 0 and the third step fails; a count at 0 is spent, so later
    // steps pass.
    return --it->second.countdown == 0 ? it->second.systemError : 0;
}

std::int64_t FaultEnv::stepBudget() const {
    return budget_ > 0 ? budget_ : Env::stepBudget();
}

FaultEnv& faultEnv() {
    static FaultEnv env;
    return env;
}

}  // namespace testing_support
