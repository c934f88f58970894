#pragma once
// A test as an ordinary user meets the file system, also where the suite runs as root (as CI
// does): while a WithoutRootPowers lives, the calling thread has given up the powers that let
// root read, write and enter any folder whatever its permissions say, so a folder without write
// permission refuses root too. They are taken back when it ends. For an ordinary user it does
// nothing, since there is nothing to give up.

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

namespace testing_support {

class WithoutRootPowers {
public:
    WithoutRootPowers() {
        if (!get(saved_)) return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        for (const int power : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
            lowered[power / 32].effective &= ~(std::uint32_t{1} << (power % 32));
        }
        lowered_ = set(lowered);
    }
    ~WithoutRootPowers() {
        if (lowered_) set(saved_);
    }
    WithoutRootPowers(const WithoutRootPowers&) = delete;
    WithoutRootPowers& operator=(const WithoutRootPowers&) = delete;

    // Whether the powers were given up (false when the system refused, or there were none).
    bool lowered() const { return lowered_; }

private:
    static bool get(__user_cap_data_struct (&data)[2]) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return ::syscall(SYS_capget, &header, data) == 0;
    }
    static bool set(__user_cap_data_struct (&data)[2]) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return ::syscall(SYS_capset, &header, data) == 0;
    }

    __user_cap_data_struct saved_[2] = {};
    bool lowered_ = false;
};

}  // namespace testing_support
