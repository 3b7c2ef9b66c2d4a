#pragma once
// What the link's reader and writer threads and the user-interface thread
// share: the link lock, the decoded values, the notifications, the brace
// mode flag and the traffic log.
#include <mutex>

#include "common/Clock.h"
#include "common/NumberFormat.h"
#include "thermostat/ManualResetEvent.h"
#include "thermostat/ThermostatValues.h"
#include "thermostat/TrafficLog.h"

namespace zm {

// Manual-reset events, created non-signalled; each is reset by the side
// that consumes it.
struct LinkNotifications {
    ManualResetEvent SendRequest;      // user interface -> writer
    ManualResetEvent PromptWanted;     // writer -> reader
    ManualResetEvent PromptSeen;       // reader -> writer
    ManualResetEvent errorReceived;    // an error frame was decoded
    ManualResetEvent remoteStatus;     // a status frame with bit 0x40 set
    ManualResetEvent localStatus;      // a status frame with bit 0x40 clear
    ManualResetEvent statusReply;      // a "<06" frame was completed
    ManualResetEvent FrameDecoded;     // a status or error frame was decoded (the link's own waits)
};

struct LinkShared {
    LinkShared(Clock& clock, const NumberFormat& displayFormat)
        : values(LinkLock, clock), display(displayFormat) {}

    // Guards the brace mode flag and every text that two threads touch.
    // (The command queue has a lock of its own.)
    mutable std::mutex LinkLock;
    ThermostatValues values;
    LinkNotifications events;
    TrafficLog traffic;
    const NumberFormat display;  // decimal separator of the display texts

    // Brace mode: the device was switched to frames from "{" to "}", or a
    // "{" was seen since. The decoder reads both framings either way.
    void setBraceMode(bool on) {
        std::lock_guard lock(LinkLock);
        braceMode_ = on;
    }
    bool braceMode() const {
        std::lock_guard lock(LinkLock);
        return braceMode_;
    }

private:
    bool braceMode_ = false;  // guarded by LinkLock
};

}  // namespace zm
