/*
 * Formats received frames and sent commands as "[source]  (body)" log lines and passes them to the
 * attached log while the switch is on. The atomic switch is read without the lock, and the mutex
 * guards only the log pointer, so attach can run while either link thread writes.
 */
#include "thermostat/TrafficLog.h"

#include "eventlog/LogStamp.h"
#include "thermostat/DeviceText.h"

namespace zm {
namespace {

// Two spaces separate the bracket and the parenthesis, e.g. source "X" and body "ab" give "[X]
// (ab)".
std::string lineMessage(std::string_view source, std::string_view body) {
    std::string message = "[";
    message += source;
    message += "]  (";
    message += body;
    message += ")";
    return message;
}

}  // namespace

std::string receivedFrameMessage(std::string_view frame) {
    // Every ';' is dropped before escaping, e.g. "a;b;" is logged as "ab".
    std::string body;
    for (char c : frame)
        if (c != ';') body.push_back(c);
    return lineMessage("INTERFACE\\VEKRead line 206", escapeDeviceText(body));
}

std::string sentCommandMessage(std::string_view command) {
    return lineMessage("INTERFACE\\VEKWrite line 35", escapeDeviceText(command));
}

void TrafficLog::attach(std::unique_ptr<Log> log) {
    std::lock_guard lock(mutex_);
    log_ = std::move(log);
}

bool TrafficLog::hasLog() const {
    std::lock_guard lock(mutex_);
    return log_ != nullptr;
}

void TrafficLog::frameReceived(std::string_view frame) {
    if (switch_) write(receivedFrameMessage(frame));
}

void TrafficLog::commandSent(std::string_view command) {
    if (switch_) write(sentCommandMessage(command));
}

void TrafficLog::write(const std::string& message) {
    // The stamp is taken before the lock, so a thread that waits on the lock still writes the time
    // of its own call.
    const std::string stamp = logStampNow();
    std::lock_guard lock(mutex_);
    if (log_) log_->writeEntry(stamp, message);
}

}  // namespace zm
