/*
 * Real sleeps for the steady and scaled clocks (a scaled sleep lasts d / scale) and the
 * process-wide system clock.
 */
#include "common/Clock.h"

#include <thread>

namespace zm {

void SystemClock::sleepFor(Duration d) { std::this_thread::sleep_for(d); }

void ScaledClock::sleepFor(Duration d) {
    std::this_thread::sleep_for(std::chrono::duration_cast<Duration>(d / scale_));
}

Clock& Clock::system() {
    static SystemClock clock;
    return clock;
}

}  // namespace zm
