#pragma once
// Runs a function on the user-interface thread and blocks the caller until
// it has run. The worker reaches the main window only through this.
#include <functional>

namespace zm {

class UiInvoker {
public:
    virtual ~UiInvoker() = default;
    virtual void invokeAndWait(const std::function<void()>& call) = 0;
};

// Runs the call on the calling thread: for a caller that is the
// user-interface thread itself, and for single-threaded tests.
class DirectInvoker final : public UiInvoker {
public:
    void invokeAndWait(const std::function<void()>& call) override { call(); }
};

}  // namespace zm
