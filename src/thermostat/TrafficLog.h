#pragma once
// The link's side of the event log: the switch, the attached log and the
// two line formats (a received frame, a sent command). Both link threads
// write through here.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "eventlog/Log.h"

namespace zm {

// "[INTERFACE\VEKRead line 206]  (" + frame without ";" + ")", with the
// bytes that are not printable ASCII escaped, so that a line of the log is
// always one line.
std::string receivedFrameMessage(std::string_view frame);
// "[INTERFACE\VEKWrite line 35]  (" + command + ")", escaped the same way.
std::string sentCommandMessage(std::string_view command);

class TrafficLog {
public:
    // Replaces (and closes) a log attached before.
    void attach(std::unique_ptr<Log> log);
    void setSwitch(bool on) { switch_ = on; }
    bool switchOn() const { return switch_; }
    bool hasLog() const;

    // Nothing is written while the switch is off or no log is attached.
    void frameReceived(std::string_view frame);
    void commandSent(std::string_view command);

private:
    void write(const std::string& message);

    std::atomic<bool> switch_{false};
    mutable std::mutex mutex_;  // guards log_ (attach may race a writing thread)
    std::unique_ptr<Log> log_;
};

}  // namespace zm
