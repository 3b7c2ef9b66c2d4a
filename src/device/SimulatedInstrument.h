#pragma once
// An instrument model behind the simulated backend. The backend owns the
// byte queues and time-outs; the model only turns host bytes into replies
// and produces its own output (streamed blocks, status frames) as time
// passes. Models live on after a device is closed, like real hardware on the
// bench, so tests and the program can reconfigure them and inject faults.
#include <string>
#include <string_view>

#include "common/Clock.h"

namespace zm::device {

class SimulatedInstrument {
public:
    virtual ~SimulatedInstrument() = default;

    // The USB description string the instrument reports.
    virtual std::string description() const = 0;

    // Called when the device is opened or reset.
    virtual void onOpen(Clock::TimePoint now) { (void)now; }
    virtual void onClose() {}

    // Bytes written by the host. Replies go to `out` (appended).
    virtual void receive(std::string_view bytes, Clock::TimePoint now, std::string& out) = 0;

    // Output the instrument produced on its own up to `now` (appended).
    virtual void advance(Clock::TimePoint now, std::string& out) = 0;

    // When the instrument will next produce output on its own, so that a
    // waiting read can sleep until then (host writes wake it earlier);
    // TimePoint::max() when it only answers. The default asks to be polled
    // every millisecond.
    virtual Clock::TimePoint nextOutputAt(Clock::TimePoint now) const { return now + std::chrono::milliseconds(1); }

    // Fault injection hooks every model honours.
    virtual bool readFails() const { return false; }
    virtual bool writeFails() const { return false; }
    // The instrument pulled its own plug: every call on its device fails.
    virtual bool unplugged() const { return false; }
};

}  // namespace zm::device
