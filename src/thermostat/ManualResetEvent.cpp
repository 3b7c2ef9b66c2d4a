/*
 * Keeps the flag and a condition variable under one mutex. wait checks the flag as its predicate,
 * so a set before the wait is not missed.
 */
#include "thermostat/ManualResetEvent.h"

namespace zm {

void ManualResetEvent::set() {
    {
        std::lock_guard lock(mutex_);
        set_ = true;
    }
    // Notified after the lock is released; waiters recheck set_ under the lock.
    changed_.notify_all();
}

void ManualResetEvent::reset() {
    std::lock_guard lock(mutex_);
    set_ = false;
}

bool ManualResetEvent::isSet() const {
    std::lock_guard lock(mutex_);
    return set_;
}

bool ManualResetEvent::wait(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [this] { return set_; });
}

}  // namespace zm
