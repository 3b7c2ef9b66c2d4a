/*
 * Drives the simulated thermostat by hand on a manual clock, so every test is deterministic in
 * time. send hands bytes to the simulator at the clock's present time, and after moves the clock
 * and collects whatever the simulator releases as time passes. The tests cover the request parser
 * and its error replies, the status and range frames read back through the frame decoders, local
 * mode, and the temperature's approach to the set point under rate limits, overshoot and noise.
 * They also inject link trouble: late, split, brace-framed, oversized, noisy or unreadable
 * replies, failing writes, timed faults and a pulled plug.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "device/sim/ThermostatSimulator.h"
#include "thermostat/FrameFields.h"

namespace zm::device {
namespace {

using namespace std::chrono_literals;

class ThermostatSimulatorTest : public ::testing::Test {
protected:
    // Returns only what receive writes at once; a held-back reply, such as a delayed or split one
    // or an unfinished line, leaves it empty.
    std::string send(const std::string& bytes) {
        std::string out;
        sim.receive(bytes, clock.now(), out);
        return out;
    }
    std::string after(Clock::Duration d) {
        // The clock moves first so that advance sees the new time and releases what falls due at
        // it.
        clock.advance(d);
        std::string out;
        sim.advance(clock.now(), out);
        return out;
    }

    ManualClock clock;
    ThermostatSimulator sim;
};

TEST_F(ThermostatSimulatorTest, PromptIdentificationAndErrors) {
    EXPECT_EQ(send("\r"), ">");
    EXPECT_EQ(send("\r\n"), ">");
    EXPECT_EQ(send("03\r"), "<03 KT8800 SN 0412 FW 2.05;\r\n");
    EXPECT_EQ(send("0"), "");  // nothing until the carriage return
    // The earlier "0" stays buffered and joins the "9", so the line is "09", which draws ERROR-08.
    EXPECT_EQ(send("9\r"), "<ERROR-08;\r\n");
    EXPECT_EQ(send("08 1,5\r"), "<ERROR-10;\r\n");
    // 91 is rejected with the same error as the malformed "1,5"; the range reply puts the high
    // limit at 90.
    EXPECT_EQ(send("08 91\r"), "<ERROR-10;\r\n");
    // 65 characters with no carriage return already draw ERROR-01, so an over-long line is refused
    // before it ends.
    EXPECT_EQ(send(std::string(65, '1')), "<ERROR-01;\r\n");
    sim.setPromptEnabled(false);
    EXPECT_EQ(send("\r"), "");
}

TEST_F(ThermostatSimulatorTest, StatusFrameHasTheFieldsAtTheirPositions) {
    sim.setTemperature(-5.25);
    ASSERT_EQ(send("08 -12.5\r").substr(0, 3), "<06");
    const std::string reply = send("06 1\r");
    // 37 characters up to and including the ';', plus the closing CR LF.
    ASSERT_EQ(reply.size(), 37u + 2u) << reply;
    EXPECT_EQ(reply.substr(reply.size() - 3), ";\r\n");
    const StatusFrame s = decodeStatusFrame(reply.substr(0, 37), 2, NumberFormat::invariant());
    EXPECT_EQ(s.regulationMode, 0);
    EXPECT_TRUE(s.running);
    EXPECT_DOUBLE_EQ(s.setPoint.value, -12.5);
    EXPECT_DOUBLE_EQ(s.temperature.value, -5.25);
    // Only 0x40 is set: the PC-control bit is on, and the reached bit is off because -5.25 is far
    // from the -12.5 set point.
    EXPECT_EQ(s.statusWord, 0x0040);

    const std::string range = send("14\r");
    const RangeFrame r = decodeRangeFrame(range.substr(0, range.find(';') + 1), 2);
    EXPECT_FLOAT_EQ(r.low, -40.0f);
    EXPECT_FLOAT_EQ(r.high, 90.0f);
}

// In local mode every control request gets ERROR-20 and the PC-control bit 0x40 is clear, but a
// bare "06" status query still gets a reply.
TEST_F(ThermostatSimulatorTest, LocalModeRefusesControlButAnswersStatus) {
    sim.setLocalMode(true);
    for (const char* command : {"08 30\r", "06 1\r", "06 0\r", "02 1\r"}) EXPECT_EQ(send(command), "<ERROR-20;\r\n") << command;
    EXPECT_EQ(sim.statusWord() & 0x40, 0);
    EXPECT_EQ(send("06\r").substr(0, 3), "<06");
    EXPECT_FALSE(sim.running());
    sim.setLocalMode(false);  // "F2" on the panel
    EXPECT_EQ(sim.statusWord() & 0x40, 0x40);
}

TEST_F(ThermostatSimulatorTest, TemperatureApproachesTheSetPointAtALimitedRate) {
    send("08 40\r");
    send("06 1\r");
    after(1s);
    EXPECT_GT(sim.temperature(), 25.0);
    // The temperature starts at the 25 ambient, so at most 1 K per second allows no more than 26
    // after one second.
    EXPECT_LE(sim.temperature(), 26.0 + 1e-9);  // at most 1 K per second
    EXPECT_EQ(sim.statusWord() & 0x100, 0);
    for (int i = 0; i < 300; ++i) after(1s);
    EXPECT_NEAR(sim.temperature(), 40.0, 0.1);
    EXPECT_EQ(sim.statusWord() & 0x100, 0x100);
    sim.setFaultBits(0x21);
    // The fault bits are ORed into the word: 0x140 | 0x21 = 0x161.
    EXPECT_EQ(sim.statusWord(), 0x161);

    send("06 0\r");  // regulation off: back towards the ambient
    for (int i = 0; i < 300; ++i) after(1s);
    EXPECT_NEAR(sim.temperature(), 25.0, 0.1);
    EXPECT_EQ(sim.statusWord() & 0x100, 0);
}

// Samples the status word's reached bit and the true temperature every half
// second of model time.
struct Trace {
    std::vector<bool> reached;
    // Starts far below any reading so that the first sample always replaces it.
    double highest = -1e9;
};

TEST_F(ThermostatSimulatorTest, OvershootDropsTheReachedBitUntilTheTemperatureSettles) {
    ThermostatSimulator::Physics physics;
    physics.overshoot = 0.2;
    // With no noise, the reached bit changes only with the true temperature.
    physics.noiseK = 0.0;
    sim.setPhysics(physics);
    send("08 35\r");
    send("06 1\r");
    Trace trace;
    for (int i = 0; i < 1200; ++i) {
        after(500ms);
        trace.reached.push_back((sim.statusWord() & 0x100) != 0);
        trace.highest = std::max(trace.highest, sim.temperature());
    }
    // The step is 35 - 25 = 10 K, so an overshoot of 0.2 peaks near 37.
    EXPECT_NEAR(trace.highest, 37.0, 0.3);  // 20 % of the 10 K step
    // Reached on the way up, lost at the overshoot, reached again for good.
    std::vector<bool> changes{trace.reached.front()};
    for (bool r : trace.reached)
        if (r != changes.back()) changes.push_back(r);
    ASSERT_GE(changes.size(), 4u);
    EXPECT_EQ(std::vector<bool>(changes.begin(), changes.begin() + 4), (std::vector<bool>{false, true, false, true}));
    EXPECT_TRUE(trace.reached.back());
    EXPECT_NEAR(sim.temperature(), 35.0, 0.01);  // and held there
    // A further 600 s confirms that the temperature no longer drifts.
    for (int i = 0; i < 600; ++i) after(1s);
    EXPECT_NEAR(sim.temperature(), 35.0, 0.01);
}

TEST_F(ThermostatSimulatorTest, WithoutOvershootTheTemperatureNeverPassesTheSetPoint) {
    ThermostatSimulator::Physics physics;
    physics.overshoot = 0.0;
    physics.noiseK = 0.0;
    // Going from 25 down to -15 is 40 K, which takes 80 s at 0.5 K/s, well inside the 600 s loop.
    physics.maxRatePerS = 0.5;
    sim.setPhysics(physics);
    send("08 -15\r");
    send("06 1\r");
    double previous = sim.temperature();
    for (int i = 0; i < 600; ++i) {
        after(1s);
        EXPECT_GE(sim.temperature(), -15.0 - 1e-9);
        EXPECT_LE(previous - sim.temperature(), 0.5 + 1e-9);  // the rate limit
        previous = sim.temperature();
    }
    EXPECT_NEAR(sim.temperature(), -15.0, 0.01);
}

TEST_F(ThermostatSimulatorTest, NoiseWiderThanTheBandMakesTheReachedBitFlicker) {
    ThermostatSimulator::Physics physics;
    physics.noiseK = 0.3;
    sim.setPhysics(physics);
    // With no "08" sent, the set point stays at the 25 default, which the starting temperature
    // already equals.
    send("06 1\r");  // at the set point already
    int set = 0, clear = 0;
    for (int i = 0; i < 200; ++i) {
        after(1s);
        // The reported reading may differ from the true one by at most the 0.3 K of noise.
        EXPECT_LE(std::fabs(sim.reportedTemperature() - sim.temperature()), 0.3);
        ((sim.statusWord() & 0x100) ? set : clear)++;
    }
    // In 200 samples, both states must appear more than 20 times.
    EXPECT_GT(set, 20);
    EXPECT_GT(clear, 20);
}

TEST_F(ThermostatSimulatorTest, RepliesCanBeLateUnreadableOrNoise) {
    sim.setReplyDelay(50);
    EXPECT_EQ(send("\r"), "");
    // At 50 ms the prompt comes out on the exact millisecond and not before.
    EXPECT_EQ(after(49ms), "");
    EXPECT_EQ(after(1ms), ">");
    EXPECT_EQ(send("14\r"), "");
    EXPECT_EQ(after(50ms), "<14 -40  90;\r\n");
    sim.setReplyDelay(0);

    sim.setUnreadableStatusWord(true);
    const std::string reply = send("06\r");
    const StatusFrame s = decodeStatusFrame(reply.substr(0, reply.find(';') + 1), 2, NumberFormat::invariant());
    // With the word unreadable, the decoder marks statusWordRead false, yet the other fields still
    // decode.
    EXPECT_FALSE(s.statusWordRead) << reply;
    EXPECT_DOUBLE_EQ(s.setPoint.value, 25.0);
    sim.setUnreadableStatusWord(false);

    sim.setLineNoise(true);
    std::string noise;
    for (const char* bytes : {"\r", "08 30\r", "06 1\r"}) noise += send(bytes);
    EXPECT_GE(noise.size(), 24u);
    EXPECT_NE(noise.find_first_of("<{$;>"), std::string::npos);
    // Under line noise the commands are recorded but not carried out: the set point stays at 25
    // and regulation stays off.
    EXPECT_DOUBLE_EQ(sim.setPoint(), 25.0);  // nothing carried out
    EXPECT_FALSE(sim.running());
    EXPECT_EQ(sim.commands().back(), "06 1");
}

TEST_F(ThermostatSimulatorTest, WritesAfterAPromptCanFailFaultsComeAndThePlugCanBePulled) {
    sim.failWritesAfterPrompt(2);
    // The count of failures only begins once a prompt has been sent; after that, exactly two
    // writes fail.
    EXPECT_FALSE(sim.writeFails());  // no prompt out yet
    EXPECT_EQ(send("\r"), ">");
    EXPECT_TRUE(sim.writeFails());
    EXPECT_TRUE(sim.writeFails());
    EXPECT_FALSE(sim.writeFails());

    EXPECT_FALSE(sim.unplugged());
    sim.setUnplugged(true);
    EXPECT_TRUE(sim.unplugged());
    sim.setUnplugged(false);
    sim.unplugAfter(10.0);
    sim.setFaultBits(0x21);
    sim.faultAfter(5.0);
    // The fault and unplug times count in seconds from onOpen, so the faults appear at 5 s and the
    // plug goes at 10 s, not at 9.
    sim.onOpen(clock.now());
    after(4s);
    EXPECT_EQ(sim.statusWord() & 0x3F, 0);
    after(1s);
    EXPECT_EQ(sim.statusWord() & 0x3F, 0x21);
    after(4s);
    EXPECT_FALSE(sim.unplugged());
    after(1s);
    EXPECT_TRUE(sim.unplugged());
}

TEST_F(ThermostatSimulatorTest, BraceFramingSplitRepliesAndOversizedFrames) {
    // Brace framing is on from the "02 1" request until "02 0", whose own reply is already back in
    // the angle-and-semicolon form.
    EXPECT_EQ(send("02 1\r"), "{02 1  001}\r\n");
    EXPECT_EQ(send("14\r"), "{14 -40  90}\r\n");
    EXPECT_EQ(send("02 0\r"), "<02 0  000;\r\n");

    sim.setSplitReplies(true, 20);
    const std::string first = send("14\r");
    EXPECT_EQ(first, "<14 -40");
    // The second reply waits behind the rest of the first, and both come out together once the 20
    // ms pass.
    EXPECT_EQ(send("14\r"), "");  // queued behind the rest of the first
    EXPECT_EQ(after(19ms), "");
    EXPECT_EQ(after(1ms), "  90;\r\n<14 -40  90;\r\n");
    sim.setSplitReplies(false);

    sim.sendOversizedFrameNext();
    sim.setGarbageBetweenFrames(true);
    const std::string reply = send("14\r");
    EXPECT_GT(reply.size(), 1500u);
    EXPECT_NE(reply.find("<14 -40  90;"), std::string::npos);
    // The first '<' belongs to the oversized "<99 " frame; the normal reply still follows
    // somewhere after it.
    EXPECT_EQ(reply.find_first_of("<"), reply.find("<99 "));
}

}  // namespace
}  // namespace zm::device
