#pragma once
// How long to wait before the next attempt after failures in a row: the
// first delay, doubled after each failure up to the longest, and back to the
// first after a success. A lab whose server is away for an hour is asked
// once a minute, not hammered.
#include <chrono>

namespace zm {

class Backoff {
public:
    using Duration = std::chrono::steady_clock::duration;

    Backoff(Duration first, Duration longest) : first_(first), longest_(longest), next_(first) {}

    // The delay before the next attempt; the one after it is twice as long.
    Duration next() {
        const Duration delay = next_;
        next_ = next_ > longest_ / 2 ? longest_ : next_ * 2;
        return delay;
    }
    void reset() { next_ = first_; }

private:
    Duration first_, longest_, next_;
};

}  // namespace zm
