#pragma once
// A manual-reset event: once set it stays set, waking every waiter, until
// someone resets it. The thermostat link hands work between its threads
// with these.
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace zm {

class ManualResetEvent {
public:
    void set();
    void reset();
    bool isSet() const;
    // True when the event is set now or becomes set within `timeout`.
    bool wait(std::chrono::milliseconds timeout) const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool set_ = false;
};

}  // namespace zm
