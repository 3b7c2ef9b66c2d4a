#include "common/Clock.h"

#include <thread>

namespace zm {

void SystemClock::sleepFor(Duration d) { std::this_thread::sleep_for(d); }

Clock& Clock::system() {
    static SystemClock clock;
    return clock;
}

}  // namespace zm
