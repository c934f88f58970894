#include "platform/testing/virtual_clock.h"

#include <algorithm>

namespace rt {

void VirtualClock::advance(std::int64_t ms) {
    const std::int64_t end = elapsed_ + ms;
    // Fire the earliest due timer, one at a time, so a timer that stops another in its callback
    // is honoured.
    for (;;) {
        int nextId = 0;
        std::int64_t nextDue = end + 1;
        for (const auto& [id, t] : timers_) {
            if (t.due < nextDue) {
                nextDue = t.due;
                nextId = id;
            }
        }
        if (nextId == 0) break;
        moveTo(std::max(nextDue, elapsed_));  // a reading may have passed its due time
        Timer& t = timers_.at(nextId);
        // One late tick, not a burst: the next one is an interval after now.
        t.due = elapsed_ + t.interval;
        auto fire = t.fire;
        fire();
    }
    moveTo(end);
}

std::int64_t VirtualClock::elapsedMs() {
    const std::int64_t now = elapsed_;
    if (readingStep_ > 0) moveTo(elapsed_ + readingStep_);
    return now;
}

void VirtualClock::moveTo(std::int64_t elapsed) {
    constexpr std::int64_t kDayMs = 24LL * 60 * 60 * 1000;
    const std::int64_t delta = elapsed - elapsed_;
    elapsed_ = elapsed;
    // Time of day is hundredths since midnight plus one.
    std::int64_t ms = (time_ - 1) * 10LL + delta;
    day_ += static_cast<std::int32_t>(ms / kDayMs);
    ms %= kDayMs;
    time_ = static_cast<std::int32_t>(ms / 10 + 1);
}

int VirtualClock::addTimer(std::int64_t intervalMs, std::function<void()> fire) {
    const int id = nextId_++;
    timers_[id] = Timer{intervalMs, elapsed_ + intervalMs, std::move(fire)};
    return id;
}

void VirtualClock::removeTimer(int id) {
    timers_.erase(id);
}

}  // namespace rt
