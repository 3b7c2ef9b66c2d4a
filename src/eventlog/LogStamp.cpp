/*
 * Formats a time point as a local time-of-day stamp. It splits the time into whole seconds, which
 * go to localtime_r, and a millisecond remainder; logStampNow applies this to the current system
 * clock.
 */
#include "eventlog/LogStamp.h"

#include <cstdio>
#include <ctime>

namespace zm {

std::string formatLogStamp(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    const auto sinceEpoch = when.time_since_epoch();
    // Floor, not truncation, so instants before 1970 still get 0..999 ms.
    const auto wholeSeconds = floor<seconds>(sinceEpoch);
    // Example: -1500 ms floors to -2 s, leaving 500 ms, so the stamp ends in ".500".
    const auto millis = duration_cast<milliseconds>(sinceEpoch - wholeSeconds).count();
    const std::time_t t = static_cast<std::time_t>(wholeSeconds.count());
    std::tm local{};
    localtime_r(&t, &local);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(millis));
    return buf;
}

std::string logStampNow() { return formatLogStamp(std::chrono::system_clock::now()); }

}  // namespace zm
