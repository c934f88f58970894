#pragma once
// The source of time: the system clock in the program, a virtual clock in tests
// (platform/testing/virtual_clock.h), so stamps and timers can be driven without waiting.

#include <cstdint>
#include <functional>

namespace rt {

class Clock {
public:
    virtual ~Clock() = default;
    // Local calendar day (day number) and time of day (hundredths of a second since midnight + 1).
    virtual std::int32_t today() = 0;
    virtual std::int32_t timeOfDay() = 0;
    // Milliseconds on a clock that never goes back; timers are measured on it.
    virtual std::int64_t elapsedMs() = 0;
    // A clock that drives timers itself registers `fire` to run every `intervalMs` and returns a
    // number for removeTimer(); the system clock returns 0 and windows time their ticks in real
    // time.
    virtual int addTimer(std::int64_t /*intervalMs*/, std::function<void()> /*fire*/) { return 0; }
    virtual void removeTimer(int /*id*/) {}
};

// The clock in force; the system clock unless a test installed another.
Clock& currentClock();
// Installs a clock (nullptr restores the system clock). The caller keeps ownership.
void setClock(Clock* clock);

}  // namespace rt
