#pragma once
// Devices played by instrument models, for tests, the command-line tools and
// running the program without hardware. The backend keeps the byte queue,
// the line settings and the read time-out; the model only answers bytes and
// produces output as time passes (see SimulatedInstrument).
//
// Each attached model is one "port". A port outlives the devices opened on
// it, so tests can look at what the last device was told (line settings,
// the order of configuration calls) after the code under test closed it.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/Clock.h"
#include "device/Device.h"
#include "device/LineState.h"
#include "device/SimulatedInstrument.h"

namespace zm::device {

// The operations of a Device, to inject faults and to record call order.
enum class Operation {
    Reset,
    SetBaudRate,
    SetDataCharacteristics,
    SetFlowControl,
    SetChars,
    SetEventNotification,
    SetDtr,
    SetRts,
    SetTimeouts,
    SetLatencyTimer,
    Purge,
    GetModemStatus,
    GetStatus,
    Read,
    Write,
    Close,
};
const char* operationName(Operation op);

class SimulatedPort;

class SimulatedBackend final : public Backend {
public:
    explicit SimulatedBackend(Clock& clock = Clock::system());
    ~SimulatedBackend() override;

    const char* name() const override { return "simulated"; }
    // DeviceNotFound without a model of that description, DeviceNotOpened
    // while a device is already open on it.
    Status openByDescription(const std::string& description, std::unique_ptr<Device>& device) override;

    // Plugs a model in. A model with the same description is unplugged first.
    void attach(std::shared_ptr<SimulatedInstrument> model);
    // Pulls the plug: later opens fail with DeviceNotFound, and every call
    // on a device still open fails with IoError (close still succeeds).
    void detach(const std::string& description);

    // Inspection and fault injection by description; unknown descriptions
    // give defaults and are otherwise ignored.
    bool isOpen(const std::string& description) const;
    int openCount(const std::string& description) const;
    LineState lineState(const std::string& description) const;
    // Calls made since the device was last opened, without the polled ones
    // (GetStatus, Read, Write), in order.
    std::vector<Operation> operations(const std::string& description) const;
    // Bytes waiting in the receive queue, without letting the model run.
    std::size_t pendingBytes(const std::string& description) const;
    void setModemStatus(const std::string& description, std::uint32_t bits);
    // Makes `op` return `status` until cleared with Status::Ok.
    void failOperation(const std::string& description, Operation op, Status status);

private:
    std::shared_ptr<SimulatedPort> find(const std::string& description) const;

    Clock& clock_;
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<SimulatedPort>> ports_;
};

}  // namespace zm::device
