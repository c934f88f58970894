#pragma once
// Entries as tests write them: the fields a test cares about, the others blank or zero.

#include <cstdint>
#include <string>

#include "data/ledgerquill.h"

namespace testing_support {

struct Entry {
    std::string last{};
    std::string first{};
    std::string title{};
    std::string chapter{};
    std::string author{};
    std::string report{};
    std::string comments{};
    std::uint8_t deleted = 0;
    std::string grade{};
    std::string date{};  // day number as digits, as the record holds it
    std::int32_t createdDate = 0;
    std::int32_t createdTime = 0;
};

// Clears `r` and fills it from `e`; its change stamps are its creation stamps. Keys are not
// built (BUILDKEYS works on the record buffer).
void fill(LDQRecord& r, const Entry& e);

}  // namespace testing_support
