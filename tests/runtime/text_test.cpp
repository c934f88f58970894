#include "platform/runtime/text.h"

#include <gtest/gtest.h>

namespace {

TEST(Text, AssignmentCutsAndPads) {
    rt::Text<5> t = "abcdefg";
    EXPECT_EQ(t.view(), "abcde");
    t = "ab";
    EXPECT_EQ(t.view(), "ab   ");
    EXPECT_EQ(t.str(), "ab");
}

TEST(Text, ComparisonIgnoresTrailingBlanksAndOrdersByCode) {
    rt::Text<10> a = "Unit 2";
    rt::Text<24> b = "Unit 2   ";
    EXPECT_EQ(a, b);
    EXPECT_LT(rt::Text<10>("Unit 10"), rt::Text<10>("Unit 2"));
    EXPECT_LT(rt::Text<10>("Unit 2"), rt::Text<10>("unit 2"));
    EXPECT_LT(rt::Text<10>(", Jo"), rt::Text<10>("Adams"));
    // Codes above 127 sort after ASCII letters.
    EXPECT_LT(rt::Text<4>("Z"), rt::Text<4>("\xC9"));
}

}  // namespace
