#pragma once
// The simulated bench of zmeter-cli measure --simulate: a Z-meter with nine
// modules and one open channel, the faults that --simulate-fault injects
// into it, and what it was told, for --simulate-log.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zm::device {
class ZMeterSimulator;
}

namespace zm::cli {

using SimulatedFault = std::function<void(device::ZMeterSimulator&)>;

// A fault from its command-line text ("echo-delay=900", "unplug=30" ...);
// nothing when the text names none or its value is bad.
std::optional<SimulatedFault> parseSimulatedFault(std::string_view text);

// The lines of the usage text that list the faults.
const char* simulatedFaultsUsage();

// The bench's Z-meter with `faults` applied in order.
std::shared_ptr<device::ZMeterSimulator> makeSimulatedZMeter(const std::vector<SimulatedFault>& faults);

// Call once the link is closed. Writes the commands the instrument carried
// out to `logPath` (one a line; none when empty) and reports on stderr the
// blocks it had to drop because the host fell behind. False when the log
// could not be written.
bool reportSimulatedZMeter(const device::ZMeterSimulator& sim, const std::string& logPath);

}  // namespace zm::cli
