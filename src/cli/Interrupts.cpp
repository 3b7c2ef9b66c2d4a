/*
 * Handlers only record the signal number, which the main thread polls through interruptSignal();
 * the guard blocks both signals in its creating thread so threads started meanwhile inherit the
 * block, and then restores the earlier mask.
 */
#include "cli/Interrupts.h"

#include <pthread.h>

namespace zm::cli {
namespace {

volatile std::sig_atomic_t interruptedBy = 0;

extern "C" void onInterrupt(int signal) { interruptedBy = signal; }

}  // namespace

void installInterruptHandlers() {
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND puts the default action back after the first signal, so a second one ends the
    // program; SA_RESTART resumes interrupted calls.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int interruptSignal() { return interruptedBy; }

InterruptsForMainThreadOnly::InterruptsForMainThreadOnly() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, &previous_);
}

InterruptsForMainThreadOnly::~InterruptsForMainThreadOnly() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace zm::cli
