#pragma once
// A Device over a simulated port. Safe to use from two threads at once (the
// thermostat link's reader and writer): every call takes the port's mutex,
// and a read that waits for bytes sleeps without holding it.
#include <memory>

#include "common/Clock.h"
#include "device/Device.h"
#include "device/sim/SimulatedPort.h"

namespace zm::device {

class SimulatedDevice final : public Device {
public:
    // The port must already be marked open by the caller.
    SimulatedDevice(std::shared_ptr<SimulatedPort> port, Clock& clock);
    ~SimulatedDevice() override;

    Status reset() override;
    Status setBaudRate(std::uint32_t baud) override;
    Status setDataCharacteristics(std::uint8_t wordLength, std::uint8_t stopBits, std::uint8_t parity) override;
    Status setFlowControl(std::uint16_t mode, std::uint8_t xon, std::uint8_t xoff) override;
    Status setChars(std::uint8_t eventChar, bool eventEnabled, std::uint8_t errorChar, bool errorEnabled) override;
    Status setEventNotification(std::uint32_t mask) override;
    Status setDtr(bool on) override;
    Status setRts(bool on) override;
    Status setTimeouts(std::uint32_t readMs, std::uint32_t writeMs) override;
    Status setLatencyTimer(std::uint8_t ms) override;
    Status purge(std::uint32_t mask) override;
    Status getModemStatus(std::uint32_t& status) override;
    Status getStatus(std::uint32_t& rxBytes, std::uint32_t& txBytes, std::uint32_t& events) override;
    Status read(void* buffer, std::uint32_t count, std::uint32_t& got) override;
    Status write(const void* buffer, std::uint32_t count, std::uint32_t& written) override;
    Status close() override;

private:
    // Common entry of every call: handle and plug checks, injected fault,
    // call log. Called with the port's mutex held.
    Status enter(Operation op);
    // Applies a line setting after its checks passed.
    template <typename Apply>
    Status configure(Operation op, Status check, Apply apply);

    std::shared_ptr<SimulatedPort> port_;
    Clock& clock_;
    bool closed_ = false;  // guarded by port_->mutex
};

}  // namespace zm::device
