// The serial line record and the way it is applied to a device.
#include <array>

#include "device/LineSettings.h"

namespace zm::device {
namespace {

constexpr std::array<std::uint32_t, 14> kBaudRates = {300,   600,   1200,  2400,   4800,   9600,   14400,
                                                      19200, 38400, 57600, 115200, 230400, 460800, 921600};
constexpr std::uint32_t kFallbackBaudRate = 115200;
constexpr std::uint8_t kLatencyTimerMs = 2;
constexpr int kDataBitsOffset = 7;
constexpr int kTwoStopBitsCode = 1;

std::uint16_t flowControlMode(int code) {
    switch (code) {
        case 1: return FlowRtsCts;
        case 2: return FlowDtrDsr;
        case 3: return FlowXonXoff;
        default: return FlowNone;
    }
}

}  // namespace

std::uint32_t LineSettings::baudRate() const {
    if (baudIndex < 0 || baudIndex >= static_cast<int>(kBaudRates.size())) return kFallbackBaudRate;
    return kBaudRates[static_cast<std::size_t>(baudIndex)];
}

bool configureLine(Device& device, const LineSettings& s) {
    if (!ok(device.reset())) return false;
    if (!ok(device.setBaudRate(s.baudRate()))) return false;
    const auto wordLength = static_cast<std::uint8_t>(s.dataBitsCode + kDataBitsOffset);
    const std::uint8_t stopBits = s.stopBitsCode == kTwoStopBitsCode ? StopBits2 : StopBits1;
    if (!ok(device.setDataCharacteristics(wordLength, stopBits, static_cast<std::uint8_t>(s.parity)))) return false;
    const std::uint16_t flow = flowControlMode(s.flowControl);
    const bool xonXoff = flow == FlowXonXoff;
    if (!ok(device.setFlowControl(flow, xonXoff ? s.xonChar : 0, xonXoff ? s.xoffChar : 0))) return false;
    if (!ok(device.setChars(s.eventChar, s.eventCharEnabled, s.errorChar, s.errorCharEnabled))) return false;

    // The instrument works without any of these; a failure shows up later
    // as a missing echo rather than here.
    device.setEventNotification(s.eventMask);
    device.setDtr(s.dtrOn);
    device.setRts(s.rtsOn);
    device.setTimeouts(s.readTimeoutMs, s.writeTimeoutMs);
    if (s.setLatencyTimer) device.setLatencyTimer(kLatencyTimerMs);
    device.purge(PurgeRx | PurgeTx);
    return true;
}

}  // namespace zm::device
