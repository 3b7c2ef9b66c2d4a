#pragma once
// A first-in-first-out series of doubles with an optional length limit; the
// heater polarity check keeps one per channel for the samples before and
// during heating. Adding never allocates: a limited series keeps its values
// in a ring made at construction, an unlimited one only needs its running
// sum (added oldest first, so the mean is the same as summing the list).
#include <cstddef>
#include <vector>

namespace zm {

class StaticValue {
public:
    // limit 0 means the series grows without bound.
    explicit StaticValue(std::size_t limit = 0);

    // Appends the value, dropping the oldest one beyond the limit; returns
    // the new count.
    std::size_t add(double value);
    std::size_t count() const { return count_; }
    std::size_t limit() const { return ring_.size(); }
    // Sum from the oldest to the newest value, divided by the count; NaN for
    // an empty series (there is no mean to compare).
    double mean() const;
    void clear();

private:
    std::vector<double> ring_;  // empty when unlimited
    std::size_t next_ = 0;      // ring slot of the next value
    std::size_t count_ = 0;
    double runningSum_ = 0.0;   // unlimited series only
};

}  // namespace zm
