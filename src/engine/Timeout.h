#pragma once
// The time-out timer of every wait of the Z-meter link and the worker.
// Unlike a milliseconds-of-the-day count it runs on a monotonic clock, so a
// wait that spans midnight neither expires at once nor runs on.
#include <cstdint>

#include "common/Clock.h"

namespace zm {

class Timeout {
public:
    Timeout(std::int64_t timeoutMs, Clock& clock = Clock::system())
        : clock_(clock), timeoutMs_(timeoutMs), start_(clock.now()) {}

    std::int64_t elapsedMs() const { return toMilliseconds(clock_.now() - start_); }
    // Expired when the elapsed time exceeds the time-out.
    bool expired() const { return elapsedMs() > timeoutMs_; }
    std::int64_t remainingMs() const { return timeoutMs_ - elapsedMs(); }
    std::int64_t timeoutMs() const { return timeoutMs_; }

private:
    Clock& clock_;
    std::int64_t timeoutMs_;
    Clock::TimePoint start_;
};

}  // namespace zm
