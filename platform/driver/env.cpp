/*
 * Keeps one process-wide pointer, which env() consults at each call, using a default while null.
 */
#include "platform/driver/env.h"

namespace driver {
namespace {

Env*& installed() {
    static Env* env = nullptr;
    return env;
}

}  // namespace

Env& env() {
    static Env standard;
    return installed() ? *installed() : standard;
}

void setEnv(Env* env) {
    installed() = env;
}

}  // namespace driver
