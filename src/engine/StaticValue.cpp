/*
 * Keeps a limited series as a ring of its last values and an unlimited one as a running sum and
 * count; the mean reads whichever form the series uses.
 */
#include "engine/StaticValue.h"

#include <limits>

namespace zm {

StaticValue::StaticValue(std::size_t limit) : ring_(limit) {}

std::size_t StaticValue::add(double value) {
    if (ring_.empty()) {
        runningSum_ += value;
        return ++count_;
    }
    ring_[next_] = value;
    next_ = (next_ + 1) % ring_.size();
    // Once full, the count stays at the limit and each new value overwrites the oldest; with limit
    // 10, twelve adds leave count 10 and next_ 2.
    if (count_ < ring_.size()) ++count_;
    return count_;
}

double StaticValue::mean() const {
    if (count_ == 0) return std::numeric_limits<double>::quiet_NaN();
    if (ring_.empty()) return runningSum_ / static_cast<double>(count_);
    // Oldest value first: when the ring is full it sits at the next slot.
    const std::size_t oldest = count_ < ring_.size() ? 0 : next_;
    double sum = 0.0;
    for (std::size_t k = 0; k < count_; ++k) sum += ring_[(oldest + k) % ring_.size()];
    return sum / static_cast<double>(count_);
}

void StaticValue::clear() {
    next_ = 0;
    // Old ring values stay in place but are unread once the count is zero.
    count_ = 0;
    runningSum_ = 0.0;
}

}  // namespace zm
