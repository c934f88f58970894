#include "platform/runtime/clock.h"

#include <time.h>

#include <chrono>

#include "platform/runtime/calendar.h"

namespace rt {
namespace {

// Local time of the system. The day and the time of day are read by separate calls, so a caller
// that needs both for one stamp reads them close together; across midnight they may disagree by
// the one tick in between.
class SystemClock final : public Clock {
public:
    std::int32_t today() override {
        struct tm local {};
        if (!now(local, nullptr)) return 0;
        return dayNumber(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    }

    std::int32_t timeOfDay() override {
        struct tm local {};
        long nanoseconds = 0;
        if (!now(local, &nanoseconds)) return 0;
        const int seconds = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second
        const long hundredths = local.tm_sec > 59 ? 99 : nanoseconds / 10'000'000;
        return static_cast<std::int32_t>(
            ((local.tm_hour * 60L + local.tm_min) * 60L + seconds) * 100L + hundredths + 1);
    }

    std::int64_t elapsedMs() override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now() - start_).count();
    }

private:
    static bool now(struct tm& local, long* nanoseconds) {
        struct timespec ts {};
        if (clock_gettime(CLOCK_REALTIME, &ts) != 0) return false;
        const time_t seconds = ts.tv_sec;
        if (localtime_r(&seconds, &local) == nullptr) return false;
        if (nanoseconds) *nanoseconds = ts.tv_nsec;
        return true;
    }

    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

SystemClock& systemClock() {
    static SystemClock clock;
    return clock;
}

Clock* installed = nullptr;

}  // namespace

Clock& currentClock() {
    return installed ? *installed : systemClock();
}

void setClock(Clock* clock) {
    installed = clock;
}

}  // namespace rt
