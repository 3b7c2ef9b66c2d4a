#pragma once
// Runs the worker's calls on the Qt user-interface thread and blocks the
// worker until each has run. From the user-interface thread itself (the
// worker's constructor runs there) the call runs at once: a blocking queued
// call onto one's own thread would wait for ever.
#include <QObject>

#include "engine/UiInvoker.h"

namespace zm::app {

class QtUiInvoker final : public UiInvoker {
public:
    QtUiInvoker();
    void invokeAndWait(const std::function<void()>& call) override;
    // Queues the call for the user-interface thread and returns at once: for
    // a thread the user-interface thread may itself be waiting for. A call
    // still queued when the invoker goes is dropped.
    void post(std::function<void()> call);
    // Runs the calls queued so far, on the user-interface thread.
    void runPosted();

private:
    QObject context_;  // lives on the user-interface thread
};

}  // namespace zm::app
