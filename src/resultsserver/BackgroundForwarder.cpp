/*
 * Drives the forwarder from one thread. Each pass sends the outbox with the mutex released, then
 * records the pass and whether runs still wait, and wakes waitUntilEmpty. It then sits out a
 * back-off, loops again, or sleeps until wake() or the destructor.
 */
#include "resultsserver/BackgroundForwarder.h"

namespace zm {

// thread_ is the last member, so the thread starts only after the members that loop reads exist.
BackgroundForwarder::BackgroundForwarder(ResultsForwarder& forwarder, Clock& clock, Backoff backoff)
    : forwarder_(forwarder), clock_(clock), backoff_(backoff), thread_([this] { loop(); }) {}

BackgroundForwarder::~BackgroundForwarder() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void BackgroundForwarder::wake() {
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
    }
    wake_.notify_all();
}

bool BackgroundForwarder::waitUntilEmpty(std::chrono::steady_clock::duration patience) {
    std::unique_lock lock(mutex_);
    // woken_ starts true and wake() sets it again, so an empty result from before a newer run
    // cannot satisfy the wait.
    return passed_.wait_for(lock, patience, [this] { return empty_ && !woken_; });
}

std::size_t BackgroundForwarder::passes() const {
    std::lock_guard lock(mutex_);
    return passes_;
}

void BackgroundForwarder::loop() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        woken_ = false;
        empty_ = false;  // until this pass has looked
        lock.unlock();
        const ForwardStatus status = forwarder_.sendWaiting();
        lock.lock();
        ++passes_;
        empty_ = status.waiting == 0;
        passed_.notify_all();
        // The destructor may have asked to stop during the send; checking here skips any wait.
        if (stopping_) break;
        if (status.waiting > 0 && status.problem != ServerProblem::None) {
            // Runs kept meanwhile wait for the end of the back-off too.
            const Clock::TimePoint until = clock_.now() + backoff_.next();
            while (!stopping_ && clock_.now() < until) clock_.waitFor(wake_, lock, until - clock_.now());
        } else {
            // A clean pass that still left runs waiting loops straight into another pass.
            backoff_.reset();
            if (status.waiting == 0) wake_.wait(lock, [this] { return woken_ || stopping_; });
        }
    }
}

}  // namespace zm
