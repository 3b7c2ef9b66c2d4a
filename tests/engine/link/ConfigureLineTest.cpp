/*
 * Checks configureLine against the simulated backend. It covers which serial-line operations are
 * issued and in what order, and what line state default and changed LineSettings leave on the
 * device. It also covers how a failing operation is handled. Each test opens the simulated meter
 * by its description, configures the line, then reads back the recorded operations and line state.
 * A failure in the first five steps stops the configuration. A failure in the last six is not
 * reported.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "device/sim/SimulatedBackend.h"
#include "device/sim/ZMeterSimulator.h"
#include "device/LineSettings.h"
#include "engine/ZMeterLink.h"

namespace zm {
namespace {

using device::LineSettings;
using device::Operation;

constexpr const char* kDesc = "D-Udivu Model: KT5310";

// The operations configureLine issues with default settings, in recorded order. The failure tests
// index into this list, so the first five entries must remain the checked steps.
const std::vector<Operation> kAllSteps = {
    Operation::Reset,           Operation::SetBaudRate, Operation::SetDataCharacteristics,
    Operation::SetFlowControl,  Operation::SetChars,    Operation::SetEventNotification,
    Operation::SetDtr,          Operation::SetRts,      Operation::SetTimeouts,
    Operation::SetLatencyTimer, Operation::Purge,
};

class ConfigureLineTest : public ::testing::Test {
protected:
    // backend takes the clock, which is declared before it and so is constructed first. A
    // simulator is attached to each fixture.
    ConfigureLineTest() : backend(clock) { backend.attach(std::make_shared<device::ZMeterSimulator>()); }

    std::unique_ptr<device::Device> openDevice() {
        std::unique_ptr<device::Device> d;
        EXPECT_EQ(backend.openByDescription(kDesc, d), device::Status::Ok);
        return d;
    }

    ManualClock clock;
    device::SimulatedBackend backend;
};

TEST(LineSettingsTest, BaudIndexTable) {
    const struct {
        int index;
        std::uint32_t baud;
    } cases[] = {{0, 300}, {5, 9600}, {10, 115200}, {13, 921600}, {-1, 115200}, {14, 115200}, {99, 115200}};
    for (const auto& c : cases) {
        LineSettings s;
        s.baudIndex = c.index;
        // Indices outside 0 to 13 (here -1, 14 and 99) fall back to 115200, the same rate as index
        // 10.
        EXPECT_EQ(s.baudRate(), c.baud) << c.index;
    }
}

TEST_F(ConfigureLineTest, AppliesTheDefaultsInOrder) {
    auto d = openDevice();
    ASSERT_TRUE(configureLine(*d, LineSettings{}));
    EXPECT_EQ(backend.operations(kDesc), kAllSteps);
    const device::LineState line = backend.lineState(kDesc);
    EXPECT_EQ(line.baudRate, 115200u);
    EXPECT_EQ(line.wordLength, device::Bits8);
    EXPECT_EQ(line.stopBits, device::StopBits1);
    EXPECT_EQ(line.parity, device::ParityNone);
    EXPECT_EQ(line.flowControl, device::FlowNone);
    EXPECT_EQ(line.xon, 0);
    EXPECT_EQ(line.xoff, 0);
    EXPECT_FALSE(line.eventCharEnabled);
    EXPECT_FALSE(line.errorCharEnabled);
    EXPECT_EQ(line.eventMask, 0u);
    EXPECT_TRUE(line.dtr);
    EXPECT_TRUE(line.rts);
    EXPECT_EQ(line.readTimeoutMs, 300u);
    EXPECT_EQ(line.writeTimeoutMs, 300u);
    EXPECT_EQ(line.latencyMs, 2);
}

TEST_F(ConfigureLineTest, OtherRecordValuesReachTheDevice) {
    LineSettings s;
    s.stopBitsCode = 1;
    s.flowControl = 3;
    s.dtrOn = false;
    s.rtsOn = false;
    s.setLatencyTimer = false;  // as the thermostat link does
    auto d = openDevice();
    ASSERT_TRUE(configureLine(*d, s));
    const device::LineState line = backend.lineState(kDesc);
    EXPECT_EQ(line.stopBits, device::StopBits2);
    EXPECT_EQ(line.flowControl, device::FlowXonXoff);
    // XON/XOFF flow control brings 0x11 and 0x13 as its characters, where the defaults left both
    // at 0.
    EXPECT_EQ(line.xon, 0x11);
    EXPECT_EQ(line.xoff, 0x13);
    EXPECT_FALSE(line.dtr);
    EXPECT_FALSE(line.rts);
    const auto ops = backend.operations(kDesc);
    // With setLatencyTimer false the latency step is not issued at all.
    EXPECT_EQ(std::count(ops.begin(), ops.end(), Operation::SetLatencyTimer), 0);
}

TEST_F(ConfigureLineTest, EachCheckedStepStopsTheConfigurationOnFailure) {
    // Each round makes one step fail and expects false, with the operations ending at that step.
    // It then closes the device and clears the fault so the next round starts working.
    for (std::size_t step = 0; step < 5; ++step) {
        SCOPED_TRACE(device::operationName(kAllSteps[step]));
        backend.failOperation(kDesc, kAllSteps[step], device::Status::IoError);
        auto d = openDevice();
        EXPECT_FALSE(configureLine(*d, LineSettings{}));
        const std::vector<Operation> upToFailure(kAllSteps.begin(), kAllSteps.begin() + step + 1);
        EXPECT_EQ(backend.operations(kDesc), upToFailure);
        d->close();
        backend.failOperation(kDesc, kAllSteps[step], device::Status::Ok);
    }
}

TEST_F(ConfigureLineTest, TheLastSixStepsAreNotChecked) {
    // A failure from the sixth step on is ignored. configureLine still returns true and still
    // issues every remaining step.
    for (std::size_t step = 5; step < kAllSteps.size(); ++step) {
        SCOPED_TRACE(device::operationName(kAllSteps[step]));
        backend.failOperation(kDesc, kAllSteps[step], device::Status::IoError);
        auto d = openDevice();
        EXPECT_TRUE(configureLine(*d, LineSettings{}));
        EXPECT_EQ(backend.operations(kDesc), kAllSteps);
        d->close();
        backend.failOperation(kDesc, kAllSteps[step], device::Status::Ok);
    }
}

}  // namespace
}  // namespace zm
