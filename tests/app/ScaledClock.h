#pragma once
// A clock that runs `scale` times faster than real time, shared by the
// simulated instrument and the worker so a whole run keeps its proportions
// and finishes quickly.
#include <thread>

#include "common/Clock.h"

class ScaledClock final : public zm::Clock {
public:
    explicit ScaledClock(double scale) : scale_(scale), origin_(std::chrono::steady_clock::now()) {}
    TimePoint now() const override {
        const auto real = std::chrono::steady_clock::now() - origin_;
        return origin_ + std::chrono::duration_cast<Duration>(real * scale_);
    }
    void sleepFor(Duration d) override {
        std::this_thread::sleep_for(std::chrono::duration_cast<Duration>(d / scale_));
    }

private:
    double scale_;
    TimePoint origin_;
};
