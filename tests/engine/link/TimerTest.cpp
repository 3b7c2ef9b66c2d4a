#include <gtest/gtest.h>

#include <chrono>

#include "engine/Timeout.h"

namespace zm {
namespace {

TEST(TimeoutTimer, ExpiresOnlyWhenElapsedExceedsTimeout) {
    ManualClock clock;
    Timeout timer(1000, clock);
    EXPECT_FALSE(timer.expired());
    EXPECT_EQ(timer.remainingMs(), 1000);

    clock.advance(std::chrono::milliseconds(1000));
    EXPECT_EQ(timer.elapsedMs(), 1000);
    EXPECT_EQ(timer.remainingMs(), 0);
    EXPECT_FALSE(timer.expired()) << "equal to the time-out is not yet past it";

    clock.advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(timer.expired());
    EXPECT_EQ(timer.remainingMs(), -1);
}

TEST(TimeoutTimer, RunsOnTheInjectedClockOnly) {
    // A day boundary or a wall-clock jump cannot reach the timer: only the
    // injected monotonic clock moves it.
    ManualClock clock;
    clock.advance(std::chrono::hours(23) + std::chrono::minutes(59) + std::chrono::seconds(59));
    Timeout timer(5000, clock);
    clock.advance(std::chrono::seconds(2));
    EXPECT_EQ(timer.elapsedMs(), 2000);
    EXPECT_FALSE(timer.expired());
    clock.advance(std::chrono::milliseconds(3001));
    EXPECT_TRUE(timer.expired());
}

}  // namespace
}  // namespace zm
