#pragma once
// A clock for tests.

#include <cstdint>
#include <functional>
#include <map>

#include "platform/runtime/clock.h"

namespace rt {

// A clock that moves only when told to, for tests. Timers registered on it fire as advance()
// passes their due times; a timer that fell behind fires once, as a person's machine would
// deliver one late tick rather than a burst.
class VirtualClock : public Clock {
public:
    VirtualClock(std::int32_t day = 82000, std::int32_t timeOfDay = 3600001)
        : day_(day), time_(timeOfDay) {}

    std::int32_t today() override { return day_; }
    std::int32_t timeOfDay() override { return time_; }
    // The elapsed time; a clock told to move at each reading moves on after it is read.
    std::int64_t elapsedMs() override;
    // From now on each reading of the elapsed time moves the clock `ms` on, as work that takes
    // time sees it (0: readings leave it still). Timers fall due by it but fire in advance().
    void moveOnEachReading(std::int64_t ms) { readingStep_ = ms; }

    void setNow(std::int32_t day, std::int32_t timeOfDay) {
        day_ = day;
        time_ = timeOfDay;
    }
    // Moves time forward, firing the timers that fall due (in order of due time).
    void advance(std::int64_t ms);

    int addTimer(std::int64_t intervalMs, std::function<void()> fire) override;
    void removeTimer(int id) override;
    bool hasTimers() const { return !timers_.empty(); }

private:
    struct Timer {
        std::int64_t interval;
        std::int64_t due;
        std::function<void()> fire;
    };
    void moveTo(std::int64_t elapsed);

    std::int32_t day_;
    std::int32_t time_;
    std::int64_t elapsed_ = 0;
    std::int64_t readingStep_ = 0;
    int nextId_ = 1;
    std::map<int, Timer> timers_;
};

}  // namespace rt
