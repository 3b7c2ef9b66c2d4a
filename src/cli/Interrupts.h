#pragma once
// SIGINT and SIGTERM for the command-line runs: the main thread notes the
// signal and the run cancels itself; the other threads never see one.
#include <csignal>

namespace zm::cli {

// From here on SIGINT and SIGTERM are noted instead of ending the program;
// a second signal ends it at once.
void installInterruptHandlers();

// The signal noted since the handlers were installed, or 0.
int interruptSignal();

// Threads started while this lives leave SIGINT and SIGTERM to the main
// thread, which watches for them; the others never see a call cut short.
class InterruptsForMainThreadOnly {
public:
    InterruptsForMainThreadOnly();
    ~InterruptsForMainThreadOnly();
    InterruptsForMainThreadOnly(const InterruptsForMainThreadOnly&) = delete;
    InterruptsForMainThreadOnly& operator=(const InterruptsForMainThreadOnly&) = delete;

private:
    sigset_t previous_;
};

}  // namespace zm::cli
