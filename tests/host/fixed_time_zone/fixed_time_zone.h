#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace kestovar::testing {

// A program that includes this header runs all its tests in the zone UTC+9, so that a slip to UTC shows.
class FixedTimeZone : public ::testing::Environment {
public:
    void SetUp() override {
        setenv("TZ", "XST-9", 1);
        tzset();
    }
};

inline ::testing::Environment* const fixed_time_zone = ::testing::AddGlobalTestEnvironment(new FixedTimeZone);

}  // namespace kestovar::testing
