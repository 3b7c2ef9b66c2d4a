#pragma once
// A monotonic clock that tests can replace, so that time-outs and "reached
// for 30 s" rules are checked without waiting.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace zm {

class Clock {
public:
    using Duration = std::chrono::steady_clock::duration;
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~Clock() = default;
    virtual TimePoint now() const = 0;
    // Blocks the calling thread; a manual clock advances instead.
    virtual void sleepFor(Duration d) = 0;
    // Waits on `cv` (with `lock` held on entry and on return) for at most
    // `d` of this clock's time; a notification may end it sooner. Clocks
    // that do not follow real time simply sleep.
    virtual void waitFor(std::condition_variable& /*cv*/, std::unique_lock<std::mutex>& lock, Duration d) {
        lock.unlock();
        sleepFor(d);
        lock.lock();
    }

    // The process-wide steady clock.
    static Clock& system();
};

class SystemClock final : public Clock {
public:
    TimePoint now() const override { return std::chrono::steady_clock::now(); }
    void sleepFor(Duration d) override;
    void waitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, Duration d) override {
        cv.wait_for(lock, d);
    }
};

// Advances only when told to (or when someone "sleeps" on it). Safe to read
// from one thread while another advances it.
class ManualClock final : public Clock {
public:
    TimePoint now() const override { return TimePoint(Duration(ticks_.load())); }
    void sleepFor(Duration d) override { advance(d); }
    void advance(Duration d) { ticks_.fetch_add(d.count()); }

private:
    std::atomic<Duration::rep> ticks_{std::chrono::duration_cast<Duration>(std::chrono::hours(1)).count()};
};

// Runs `scale` times faster than the steady clock: a simulated instrument
// and everything that waits on it keep their proportions and finish sooner.
class ScaledClock final : public Clock {
public:
    explicit ScaledClock(double scale) : scale_(scale), origin_(std::chrono::steady_clock::now()) {}
    TimePoint now() const override {
        const auto real = std::chrono::steady_clock::now() - origin_;
        return origin_ + std::chrono::duration_cast<Duration>(real * scale_);
    }
    void sleepFor(Duration d) override;
    void waitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, Duration d) override {
        cv.wait_for(lock, std::chrono::duration_cast<Duration>(d / scale_));
    }

private:
    double scale_;
    TimePoint origin_;
};

inline std::int64_t toMilliseconds(Clock::Duration d) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

}  // namespace zm
