#pragma once
// Sends the outbox in a thread of its own: at the start (runs left from the
// last session), whenever a run is kept, and after a failure again and again
// with back-off. Nothing that measures ever waits for it.
#include <condition_variable>
#include <mutex>
#include <thread>

#include "common/Clock.h"
#include "resultsserver/Backoff.h"
#include "resultsserver/ResultsForwarder.h"

namespace zm {

class BackgroundForwarder {
public:
    // Starts sending at once. `clock` times the back-off.
    BackgroundForwarder(ResultsForwarder& forwarder, Clock& clock, Backoff backoff);
    // Stops; runs still waiting stay in the outbox for the next start.
    ~BackgroundForwarder();
    BackgroundForwarder(const BackgroundForwarder&) = delete;
    BackgroundForwarder& operator=(const BackgroundForwarder&) = delete;

    // A run was kept: send it now, unless a back-off is in force.
    void wake();
    // Blocks until the outbox is empty after a send, or `patience` of real
    // time passed; true when it emptied.
    bool waitUntilEmpty(std::chrono::steady_clock::duration patience);
    // The number of sends so far.
    std::size_t passes() const;

private:
    void loop();

    ResultsForwarder& forwarder_;
    Clock& clock_;
    Backoff backoff_;
    mutable std::mutex mutex_;
    std::condition_variable wake_, passed_;
    bool woken_ = true, stopping_ = false, empty_ = false;
    std::size_t passes_ = 0;
    std::thread thread_;
};

}  // namespace zm
