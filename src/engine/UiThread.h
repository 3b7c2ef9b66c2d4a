#pragma once
// A thread that plays the user-interface thread for programs without a
// window system: it runs posted functions one at a time, in order. Calls
// made from the thread itself run at once, so nothing can wait on itself.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "engine/UiInvoker.h"

namespace zm {

class UiThread final : public UiInvoker {
public:
    UiThread();
    ~UiThread() override;  // runs what is queued, then ends the thread
    UiThread(const UiThread&) = delete;
    UiThread& operator=(const UiThread&) = delete;

    void invokeAndWait(const std::function<void()>& call) override;
    // Queues the call and returns at once.
    void post(std::function<void()> call);
    bool isCurrentThread() const { return std::this_thread::get_id() == thread_.get_id(); }

private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace zm
