#pragma once
// Whether the thermostat can run set points, as the properties window keeps
// it from the link's notifications, and whether it is in use.
namespace zm::setpoint {

class ReadyState {
public:
    bool ready() const { return ready_; }
    // In use: the thermostat's check box is ticked and it is ready.
    bool inUse(bool enabledTicked) const { return enabledTicked && ready_; }

    // The properties window closes: ready when a link exists, it takes
    // commands from the PC, there are set points and it reports no fault.
    void propertiesClosed(bool linkExists, bool localMode, bool hasSetPoints, bool fault) {
        ready_ = linkExists && !localMode && hasSetPoints && !fault;
    }
    // The thermostat sent an error reply, or a status in local mode.
    void errorReceived() { ready_ = false; }
    void localStatus() { ready_ = false; }
    // A status with PC control: ready again while there are set points.
    void remoteStatus(bool hasSetPoints) { ready_ = hasSetPoints; }

private:
    bool ready_ = false;
};

}  // namespace zm::setpoint
