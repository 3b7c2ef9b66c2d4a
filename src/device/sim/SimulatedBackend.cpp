#include "device/sim/SimulatedBackend.h"

#include <algorithm>

#include "device/sim/SimulatedDevice.h"
#include "device/sim/SimulatedPort.h"

namespace zm::device {

const char* operationName(Operation op) {
    switch (op) {
        case Operation::Reset: return "Reset";
        case Operation::SetBaudRate: return "SetBaudRate";
        case Operation::SetDataCharacteristics: return "SetDataCharacteristics";
        case Operation::SetFlowControl: return "SetFlowControl";
        case Operation::SetChars: return "SetChars";
        case Operation::SetEventNotification: return "SetEventNotification";
        case Operation::SetDtr: return "SetDtr";
        case Operation::SetRts: return "SetRts";
        case Operation::SetTimeouts: return "SetTimeouts";
        case Operation::SetLatencyTimer: return "SetLatencyTimer";
        case Operation::Purge: return "Purge";
        case Operation::GetModemStatus: return "GetModemStatus";
        case Operation::GetStatus: return "GetStatus";
        case Operation::Read: return "Read";
        case Operation::Write: return "Write";
        case Operation::Close: return "Close";
    }
    return "?";
}

SimulatedBackend::SimulatedBackend(Clock& clock) : clock_(clock) {}

SimulatedBackend::~SimulatedBackend() = default;

std::shared_ptr<SimulatedPort> SimulatedBackend::find(const std::string& description) const {
    std::lock_guard lock(mutex_);
    const auto it = std::find_if(ports_.begin(), ports_.end(),
                                 [&](const auto& port) { return port->description == description; });
    return it == ports_.end() ? nullptr : *it;
}

Status SimulatedBackend::openByDescription(const std::string& description, std::unique_ptr<Device>& device) {
    const auto port = find(description);
    if (!port) return Status::DeviceNotFound;
    std::lock_guard lock(port->mutex);
    if (port->open) return Status::DeviceBusy;  // as a second FT_OpenEx of a claimed chip
    port->open = true;
    ++port->openCount;
    port->rx.clear();
    port->log.clear();
    port->line = LineState{};
    port->model->onOpen(clock_.now());
    device = std::make_unique<SimulatedDevice>(port, clock_);
    return Status::Ok;
}

void SimulatedBackend::attach(std::shared_ptr<SimulatedInstrument> model) {
    auto port = std::make_shared<SimulatedPort>(std::move(model));
    detach(port->description);
    std::lock_guard lock(mutex_);
    ports_.push_back(std::move(port));
}

void SimulatedBackend::detach(const std::string& description) {
    std::shared_ptr<SimulatedPort> gone;
    {
        std::lock_guard lock(mutex_);
        const auto it = std::find_if(ports_.begin(), ports_.end(),
                                     [&](const auto& port) { return port->description == description; });
        if (it == ports_.end()) return;
        gone = *it;
        ports_.erase(it);
    }
    std::lock_guard lock(gone->mutex);
    gone->unplugged = true;
}

bool SimulatedBackend::isOpen(const std::string& description) const {
    const auto port = find(description);
    if (!port) return false;
    std::lock_guard lock(port->mutex);
    return port->open;
}

int SimulatedBackend::openCount(const std::string& description) const {
    const auto port = find(description);
    if (!port) return 0;
    std::lock_guard lock(port->mutex);
    return port->openCount;
}

LineState SimulatedBackend::lineState(const std::string& description) const {
    const auto port = find(description);
    if (!port) return LineState{};
    std::lock_guard lock(port->mutex);
    return port->line;
}

std::vector<Operation> SimulatedBackend::operations(const std::string& description) const {
    const auto port = find(description);
    if (!port) return {};
    std::lock_guard lock(port->mutex);
    return port->log;
}

std::size_t SimulatedBackend::pendingBytes(const std::string& description) const {
    const auto port = find(description);
    if (!port) return 0;
    std::lock_guard lock(port->mutex);
    return port->rx.size();
}

void SimulatedBackend::setModemStatus(const std::string& description, std::uint32_t bits) {
    if (const auto port = find(description)) {
        std::lock_guard lock(port->mutex);
        port->modemStatus = bits;
    }
}

void SimulatedBackend::failOperation(const std::string& description, Operation op, Status status) {
    if (const auto port = find(description)) {
        std::lock_guard lock(port->mutex);
        if (ok(status))
            port->faults.erase(op);
        else
            port->faults[op] = status;
    }
}

}  // namespace zm::device
