// The command-line runs' signal handling, in this process: the first
// SIGINT or SIGTERM is noted and puts the default action back, and threads
// started while the main thread keeps the signals never receive them.
#include <gtest/gtest.h>

#include <pthread.h>

#include <csignal>
#include <thread>

#include "cli/Interrupts.h"

namespace zm::cli {
namespace {

bool blockedHere(int signal) {
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    return sigismember(&mask, signal) == 1;
}

TEST(Interrupts, ThreadsStartedMeanwhileLeaveTheSignalsToTheMainThread) {
    ASSERT_FALSE(blockedHere(SIGINT));
    bool intBlocked = false;
    bool termBlocked = false;
    {
        InterruptsForMainThreadOnly mainThreadOnly;
        std::thread([&] {
            intBlocked = blockedHere(SIGINT);
            termBlocked = blockedHere(SIGTERM);
        }).join();
    }
    EXPECT_TRUE(intBlocked);
    EXPECT_TRUE(termBlocked);
    // The main thread's own mask is as it was.
    EXPECT_FALSE(blockedHere(SIGINT));
    EXPECT_FALSE(blockedHere(SIGTERM));
}

TEST(Interrupts, TheFirstSignalIsNotedAndTheSecondEndsTheProgram) {
    installInterruptHandlers();
    EXPECT_EQ(interruptSignal(), 0);
    std::raise(SIGTERM);
    EXPECT_EQ(interruptSignal(), SIGTERM);

    struct sigaction term {};
    sigaction(SIGTERM, nullptr, &term);
    EXPECT_EQ(term.sa_handler, SIG_DFL);
    // SIGINT still has the handler; leave the process as it was.
    struct sigaction interrupt {};
    sigaction(SIGINT, nullptr, &interrupt);
    EXPECT_NE(interrupt.sa_handler, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
}

}  // namespace
}  // namespace zm::cli
