#pragma once
// A clock standing still at a chosen moment, installed for the lifetime of the object.

#include <cstdint>

#include "platform/runtime/calendar.h"
#include "platform/runtime/clock.h"

namespace testing_rt {

class FixedClock final : public rt::Clock {
public:
    FixedClock(int year, int month, int day, std::int32_t timeOfDay = 1)
        : day_(rt::dayNumber(year, month, day)), time_(timeOfDay) {
        rt::setClock(this);
    }
    ~FixedClock() override { rt::setClock(nullptr); }
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;

    void setDay(int year, int month, int day) { day_ = rt::dayNumber(year, month, day); }

    std::int32_t today() override { return day_; }
    std::int32_t timeOfDay() override { return time_; }
    std::int64_t elapsedMs() override { return 0; }

private:
    std::int32_t day_;
    std::int32_t time_;
};

}  // namespace testing_rt
