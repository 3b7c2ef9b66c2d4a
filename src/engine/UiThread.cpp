/*
 * A single thread runs posted calls from a queue guarded by one mutex. The destructor sets
 * stopping_ and joins once the queue is empty. invokeAndWait posts a wrapper that sets a flag on
 * the caller's stack, and the caller blocks until that flag is set.
 */
#include "engine/UiThread.h"

namespace zm {

// thread_ is declared last, so the mutex, the queue and the flag exist before run() starts.
UiThread::UiThread() : thread_([this] { run(); }) {}

UiThread::~UiThread() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void UiThread::post(std::function<void()> call) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(call));
    }
    wake_.notify_all();
}

void UiThread::invokeAndWait(const std::function<void()>& call) {
    if (isCurrentThread()) {
        call();
        return;
    }
    std::mutex doneMutex;
    std::condition_variable doneSignal;
    bool done = false;
    post([&] {
        call();
        std::lock_guard lock(doneMutex);
        done = true;
        doneSignal.notify_all();
    });
    std::unique_lock lock(doneMutex);
    doneSignal.wait(lock, [&] { return done; });
}

void UiThread::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;  // stopping and drained
        auto call = std::move(queue_.front());
        queue_.pop_front();
        // The lock is released during the call, so the call can post further calls without
        // deadlocking.
        lock.unlock();
        call();
        lock.lock();
    }
}

}  // namespace zm
