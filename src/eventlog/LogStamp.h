#pragma once
// The stamp at the start of every event log line: local time of day as
// hours, minutes and seconds, then a "." and the milliseconds.
#include <chrono>
#include <string>

namespace zm {

// "14:03:07.045" for 14:03:07 and 45 ms (local time).
std::string formatLogStamp(std::chrono::system_clock::time_point when);

// The stamp of the current moment.
std::string logStampNow();

}  // namespace zm
