// The instrument model on its own, driven through its instrument interface
// the way the simulated backend drives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "device/sim/SimulatedBench.h"
#include "device/sim/ThermostatSimulator.h"
#include "device/sim/ZMeterSimulator.h"

namespace zm::device {
namespace {

using namespace std::chrono_literals;
using Sim = ZMeterSimulator;

// A fixed start one hour past the clock's epoch. Every time a test passes to send or advance is an
// offset from it, so an offset of zero is the moment the fixture opened the simulator.
const Clock::TimePoint kT0 = Clock::TimePoint{} + 1h;

// The tests count '{' and '}' to learn how many stream blocks arrived. For example, "{ 1 }\r\n{ 2
// }\r\n" counts 2 for '{'.
std::size_t countOf(const std::string& s, char c) { return static_cast<std::size_t>(std::count(s.begin(), s.end(), c)); }

// The numbers of a "[ ... ]" or "{ ... }" line, checking that each one is
// followed by exactly one blank.
std::vector<double> numbersOf(const std::string& line, char open, char close) {
    // The line must open with the bracket and one blank, and the closing bracket must be followed
    // directly by "\r\n". A bare "\n" or any trailing text after the bracket fails here.
    EXPECT_EQ(line.substr(0, 2), std::string(1, open) + " ") << line;
    const std::size_t end = line.find(close);
    EXPECT_NE(end, std::string::npos) << line;
    EXPECT_EQ(line.substr(end), std::string(1, close) + "\r\n") << line;
    std::vector<double> values;
    // The body drops the bracket, its blank and everything from the closing bracket on. For "[ 1.5
    // 2 ]\r\n", end is 8 and the body is "1.5 2 ", which yields 1.5 and then 2.
    std::string body = line.substr(2, end - 2);
    while (!body.empty()) {
        const std::size_t blank = body.find(' ');
        EXPECT_NE(blank, std::string::npos) << line;
        // Without this break, blank + 1 wraps to zero, the erase removes nothing and the loop
        // never ends. The values returned may then be fewer than the line holds, and the failed
        // expectation above reports why.
        if (blank == std::string::npos) break;
        values.push_back(std::stod(body.substr(0, blank)));
        body.erase(0, blank + 1);
    }
    return values;
}

// Each test gets a simulator with noise switched off, opened at kT0. Readings can then be compared
// exactly, and delays count from the fixture's start.
class Simulator : public ::testing::Test {
protected:
    Simulator() {
        // Noise is zeroed before anything is read, so idealSample, the "gr" replies and the blocks
        // can be compared with exact or tightly bounded numbers.
        sim.setNoiseMv(0.0);
        sim.onOpen(kT0);
    }
    // The bytes go in at kT0 + at. Only what the simulator writes during this one receive call
    // comes back, so echo and reply to a single command are seen together.
    std::string send(const std::string& bytes, Clock::Duration at = 0ms) {
        std::string out;
        sim.receive(bytes, kT0 + at, out);
        return out;
    }
    // The argument is an absolute offset from kT0, not an increment. advance(499ms) followed by
    // advance(500ms) moves time by only 1 ms. Only output that became due up to that moment is
    // returned.
    std::string advance(Clock::Duration at) {
        std::string out;
        sim.advance(kT0 + at, out);
        return out;
    }

    Sim sim;
};

// In Echo mode every character comes back except the command's final carriage return, so "\rsc
// 25\r" echoes "\rsc 25". Whatever the mode, the command is carried out, which is why it appears
// three times in the log.
TEST_F(Simulator, EchoesEveryCharacterButAnswersTheCommandsCarriageReturn) {
    EXPECT_EQ(sim.description(), "D-Udivu Model: KT5310");
    EXPECT_EQ(Sim("KT5305").description(), "D-Udivu Model: KT5305");

    const struct {
        Sim::EchoMode mode;
        const char* out;
    } cases[] = {{Sim::EchoMode::Echo, "\rsc 25"}, {Sim::EchoMode::Prompt, ">>>>>>"}, {Sim::EchoMode::None, ""}};
    for (const auto& c : cases) {
        sim.faults().echo = c.mode;
        EXPECT_EQ(send("\rsc 25\r"), c.out);
    }
    // Each of the three passes set the current to 25, whatever echo mode was in force.
    EXPECT_EQ(sim.currentMa(), 25);
    EXPECT_EQ(sim.commandLog(), (std::vector<std::string>{"sc 25", "sc 25", "sc 25"}));
}

TEST_F(Simulator, DelayedEchoArrivesLater) {
    // The echo is held until 500 ms after the input: nothing is sent at 0 ms or at 499 ms, and the
    // echoed "\r" is sent at exactly 500 ms.
    sim.faults().echoDelayMs = 500;
    EXPECT_EQ(send("\r"), "");
    EXPECT_EQ(advance(499ms), "");
    EXPECT_EQ(advance(500ms), "\r");
}

TEST_F(Simulator, SettingsCommands) {
    // The two ends of the "sf" index give 20 ms (index 0) and 1000 ms (index 49). Index 50 lies
    // outside and leaves the period as it was.
    send("sf 0\r");
    EXPECT_EQ(sim.periodMs(), 20.0);
    send("sf 49\r");
    EXPECT_EQ(sim.periodMs(), 1000.0);
    send("sf 50\r");  // out of range: ignored
    EXPECT_EQ(sim.periodMs(), 1000.0);
    send("di 1\r");
    EXPECT_EQ(sim.polarity(), 1);
    // "l1" takes a hexadecimal mask. An argument that does not parse, such as "zz", keeps the last
    // mask.
    send("l1 A0009\r");
    EXPECT_EQ(sim.lastIndicatorMask(), 0xA0009u);
    send("l1 zz\r");
    EXPECT_EQ(sim.lastIndicatorMask(), 0xA0009u);
    send("ht 1\r");
    EXPECT_TRUE(sim.heaterOn());
}

// Disconnected modules have fixed readings in the "gr" line of ten values: an open one reads 1000
// and a shorted one reads 0.01.
TEST_F(Simulator, ReplyLines) {
    Sim::Module open;
    open.connection = Sim::Connection::Open;
    Sim::Module shorted;
    shorted.connection = Sim::Connection::Shorted;
    Sim::Module m;
    m.resistanceOhm = 100.01;
    m.resistancePerK = 0.0;  // reads 100.01 at any ambient
    sim.setModule(0, open);
    sim.setModule(1, shorted);
    sim.setModule(2, m);
    sim.setAmbientCelsius(21.5);

    // The leading "gt" is the command's echo. The reply line follows it with no separator.
    EXPECT_EQ(send("gt\r"), "gt[ 21.5 ]\r\n");
    EXPECT_EQ(send("id\r"), "idD-Udivu Z-meter KT5310.02\r\n");
    const std::string gr = send("gr\r");
    ASSERT_EQ(gr.substr(0, 2), "gr");
    const auto ohms = numbersOf(gr.substr(2), '[', ']');
    ASSERT_EQ(ohms.size(), 10u);
    EXPECT_EQ(ohms[0], 1000.0);
    EXPECT_EQ(ohms[1], 0.01);
    EXPECT_EQ(ohms[2], 100.01);
    // Channel 3 keeps its default module. The reply carries exactly the rounded reading, which
    // lies within half the resolution of the unrounded resistance.
    EXPECT_EQ(ohms[3], sim.resistanceReading(3));
    EXPECT_NEAR(ohms[3], sim.resistanceNow(3), Sim::kResistanceResolutionOhm / 2);

    // With unterminated replies, the line end is dropped. A replacement reply text is sent
    // verbatim, even when it holds no number.
    sim.faults().unterminatedReplies = true;
    sim.faults().replyText["gt"] = "[ x ]";
    EXPECT_EQ(send("gt\r"), "gt[ x ]");
    EXPECT_EQ(send("st\r"), "st") << "st answers nothing";
}

// The thermometer reads to 0.01 °C, whether the ambient is a fixed value
// or follows the thermostat the fixture sits on: never the full double.
TEST_F(Simulator, TheAmbientIsReportedAtTheThermometersResolution) {
    const struct {
        double celsius;
        const char* reply;
    } cases[] = {
        {24.9983704236645, "gt[ 25 ]\r\n"}, {21.5, "gt[ 21.5 ]\r\n"},   {23.456, "gt[ 23.46 ]\r\n"},
        {19.75, "gt[ 19.75 ]\r\n"},         {35.0049, "gt[ 35 ]\r\n"}, {-0.004, "gt[ 0 ]\r\n"},
        {-5.126, "gt[ -5.13 ]\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.celsius);
        sim.setAmbientCelsius(c.celsius);
        EXPECT_EQ(send("gt\r"), c.reply);
        // The same value is given as a source function; it must round identically. Setting an
        // empty source afterwards returns to the fixed value for the next case.
        sim.setAmbientSource([&] { return c.celsius; });
        EXPECT_EQ(send("gt\r"), c.reply) << "following a source";
        sim.setAmbientSource({});
    }

    auto thermostat = std::make_shared<ThermostatSimulator>();
    thermostat->setTemperature(24.9983704236645);
    // The thermostat becomes the ambient source. The reply is rounded to 25, while ambientCelsius
    // keeps the thermostat's full value.
    coupleAmbient(sim, thermostat);
    EXPECT_EQ(send("gt\r"), "gt[ 25 ]\r\n") << "on the thermostat";
    EXPECT_EQ(sim.ambientCelsius(), 24.9983704236645) << "the modules still see the true temperature";
}

TEST_F(Simulator, StreamsOneBlockPerScaledPeriodUntilStop) {
    // The time scale divides instrument time by 50. A 20 ms period therefore becomes 400 us of
    // simulator time: no new block at 399 us, the second block at 400 us, and ten more in 4000 us,
    // for 11.
    sim.setTimeScale(50);  // 20 ms period = 0.4 ms of real time
    send("sf 0\r");
    std::string stream = send("go\r");
    ASSERT_EQ(stream.substr(0, 2), "go");
    stream.erase(0, 2);
    EXPECT_EQ(countOf(stream, '{'), 1u) << "the first block comes at once";
    stream += advance(399us);
    EXPECT_EQ(countOf(stream, '{'), 1u);
    stream += advance(400us);
    EXPECT_EQ(countOf(stream, '{'), 2u);
    stream += advance(4000us);  // 200 ms of instrument time
    EXPECT_EQ(countOf(stream, '{'), 11u);
    EXPECT_EQ(sim.blocksSent(), 11u);
    // "st" is sent at the moment of the last block. A later advance produces nothing, so streaming
    // has stopped.
    send("st\r", 4000us);
    EXPECT_EQ(advance(10ms), "");

    // Every block: "{", a blank, twenty numbers each followed by a blank, "}".
    std::istringstream lines(stream);
    // getline removes the '\n', which is put back so that numbersOf sees the "}\r\n" ending it
    // checks for.
    for (std::string line; std::getline(lines, line, '\n');) EXPECT_EQ(numbersOf(line + "\n", '{', '}').size(), 20u);
}

// The transient of a module whose figures do not change with temperature;
// how they change is the next test's.
TEST_F(Simulator, BlocksFollowTheModulePhysics) {
    // All temperature coefficients are zero, so the module keeps these figures at 300 K. Channel 1
    // gets the same module but open.
    Sim::Module m;
    m.resistanceOhm = 2.0;
    m.zPerKelvin = 2.5e-3;
    m.timeConstantS = 1.0;
    m.resistancePerK = 0.0;
    m.zWidthK = 0.0;
    m.timeConstantPerK = 0.0;
    sim.setModule(0, m);
    m.connection = Sim::Connection::Open;
    sim.setModule(1, m);
    sim.setAmbientCelsius(26.85);  // 300 K
    send("sc 25\r");

    const double vr = 25 * 2.0;
    // Worked numbers: vr = 25 × 2.0 = 50 and amplitude = 2.5e-3 × 300 × 50 = 37.5.
    const double amplitude = 2.5e-3 * 300.0 * vr;
    const struct {
        double tMs;
        double ua;
    } cases[] = {{0.0, 0.0}, {1000.0, amplitude * (1 - std::exp(-1.0))}, {20000.0, amplitude}};
    for (const auto& c : cases) {
        // idealSample returns the noise-free pair (U, Ua) for a channel at a time in milliseconds.
        // U is vr plus Ua.
        const auto [u, ua] = sim.idealSample(0, c.tMs);
        EXPECT_NEAR(ua, c.ua, 1e-6) << c.tMs;
        EXPECT_NEAR(u, vr + c.ua, 1e-6) << c.tMs;
    }
    EXPECT_EQ(sim.idealSample(1, 1000.0), (std::pair<double, double>{0.0, 0.0})) << "open channel";

    // The current direction does not change the reported magnitudes.
    const auto before = sim.idealSample(0, 1000.0);
    // Without a signed direction, switching to direction 1 leaves U and Ua unchanged.
    send("di 1\r");
    EXPECT_EQ(sim.idealSample(0, 1000.0), before);
}

// The modules of a new model change with the fixture's temperature as
// Bi2Te3 modules do, each a little differently, and the same in every model.
TEST_F(Simulator, ModulesFollowTheTemperatureAsBi2Te3ModulesDo) {
    // Sets the ambient, then parses the ten resistances of the "gr" reply after its two-character
    // echo.
    const auto resistancesAt = [&](double celsius) {
        sim.setAmbientCelsius(celsius);
        const std::string gr = send("gr\r");
        return numbersOf(gr.substr(2), '[', ']');
    };
    const auto r20 = resistancesAt(20.0), r25 = resistancesAt(25.0), r50 = resistancesAt(50.0);
    ASSERT_EQ(r20.size(), 10u);
    ASSERT_EQ(r50.size(), 10u);
    // A current is needed for idealSample to give non-zero U and Ua in the checks below.
    send("sc 25\r");
    std::set<double> slopes;
    for (int ch = 0; ch < Sim::kChannels; ++ch) {
        SCOPED_TRACE(ch);
        // R rises 0.4 to 0.5 % per K of its value at 25 °C.
        const double slope = (r50[ch] - r20[ch]) / 30.0 / r25[ch];
        EXPECT_GE(slope, 0.004);
        EXPECT_LE(slope, 0.005);
        slopes.insert(slope);

        // Z has a broad maximum near room temperature.
        double zMax = 0.0, peakC = 0.0;
        // Z is scanned from −10 to 80 °C in 1 K steps. The strict comparison keeps the first
        // temperature that reaches the maximum.
        for (int c = -10; c <= 80; ++c) {
            sim.setAmbientCelsius(c);
            if (sim.zNow(ch) > zMax) zMax = sim.zNow(ch), peakC = c;
        }
        EXPECT_GE(peakC, 20.0);
        EXPECT_LE(peakC, 32.0);
        sim.setAmbientCelsius(50.0);
        // At 50 °C, Z must lie between 1 % and 15 % below its peak.
        EXPECT_GT(sim.zNow(ch) / zMax, 0.85);
        EXPECT_LT(sim.zNow(ch) / zMax, 0.99);

        // The time constant changes slowly, but it changes.
        const double tau50 = sim.timeConstantNow(ch);
        sim.setAmbientCelsius(20.0);
        const double tau20 = sim.timeConstantNow(ch);
        // τ at 50 °C must exceed τ at 20 °C by between 1 % and 10 %.
        EXPECT_GT(tau50 / tau20, 1.01);
        EXPECT_LT(tau50 / tau20, 1.10);

        // The samples carry all three: U - Ua = I R(T), A = Z(T) T I R(T),
        // and Ua reaches 1 - 1/e of A after tau(T).
        for (const double celsius : {20.0, 50.0}) {
            sim.setAmbientCelsius(celsius);
            const double vr = 25.0 * sim.resistanceNow(ch);
            // 1e9 ms is far beyond any time constant here, so Ua has reached its amplitude A.
            const auto [u, a] = sim.idealSample(ch, 1e9);
            EXPECT_NEAR(u - a, vr, 1e-9);
            EXPECT_NEAR(a, sim.zNow(ch) * (celsius + 273.15) * vr, 1e-9);
            // timeConstantNow is in seconds and idealSample takes milliseconds, hence the factor
            // of 1000.
            EXPECT_NEAR(sim.idealSample(ch, sim.timeConstantNow(ch) * 1000.0).second, a * (1.0 - std::exp(-1.0)), 1e-9);
        }
    }
    // The set drops equal values, so ten entries means no two channels share a slope.
    EXPECT_EQ(slopes.size(), 10u) << "each module has its own coefficient";

    // Another model, other seed: the same modules.
    Sim other("KT5305", 99);
    for (const double celsius : {20.0, 50.0}) {
        sim.setAmbientCelsius(celsius);
        other.setAmbientCelsius(celsius);
        for (int ch = 0; ch < Sim::kChannels; ++ch) {
            EXPECT_EQ(other.resistanceReading(ch), sim.resistanceReading(ch));
            EXPECT_EQ(other.zNow(ch), sim.zNow(ch));
            EXPECT_EQ(other.timeConstantNow(ch), sim.timeConstantNow(ch));
        }
    }
}

TEST_F(Simulator, ASignedInstrumentNegatesUAndUaInTheSecondDirection) {
    // With a signed direction, both U and Ua change sign in direction 1, and only there.
    sim.setSignedDirection(true);
    send("sc 25\r");
    send("sf 49\r");
    const auto forward = sim.idealSample(0, 1000.0);
    ASSERT_GT(forward.second, 0.0);
    send("di 1\r");
    EXPECT_EQ(sim.idealSample(0, 1000.0), std::make_pair(-forward.first, -forward.second));

    // The blocks carry the sign of the direction in force when they were taken.
    const std::string stream = send("go\r", 10s).substr(2);
    const auto values = numbersOf(stream, '{', '}');
    ASSERT_EQ(values.size(), 20u);
    for (double v : values) EXPECT_LE(v, 0.0);
    // "di 0" is sent at 10.5 s. With the 1000 ms period of "sf 49", the next block is due at 11 s
    // and carries non-negative values.
    send("di 0\r", 10500ms);
    const auto next = numbersOf(advance(11s), '{', '}');
    ASSERT_EQ(next.size(), 20u);
    for (double v : next) EXPECT_GE(v, 0.0);
}

TEST_F(Simulator, HeaterRaisesUaOfACorrectModuleAndLowersAReversedOne) {
    Sim::Module m;
    sim.setModule(0, m);
    m.reversed = true;
    sim.setModule(1, m);
    // Once the heater is switched on, the test expects Ua of the correct module to rise by 5 % and
    // Ua of the reversed one to fall by 5 %.
    sim.setHeater(0.05, 0.5);
    send("go\r");
    const double t = 600000.0;  // long after the rise
    const double normalBefore = sim.idealSample(0, t).second;
    const double reversedBefore = sim.idealSample(1, t).second;
    EXPECT_NEAR(normalBefore, reversedBefore, 1e-12);

    // "ht 1" arrives at 10 s. The same late time t is sampled again, so only the heater's effect
    // differs from the values before.
    send("ht 1\r", 10s);
    EXPECT_NEAR(sim.idealSample(0, t).second, normalBefore * 1.05, 1e-6);
    EXPECT_NEAR(sim.idealSample(1, t).second, reversedBefore * 0.95, 1e-6);
}

TEST_F(Simulator, NoiseIsSeededAndDeterministic) {
    // A fresh simulator with noise left on collects one second of stream. Seed 7 twice gives
    // identical bytes, while seed 8 differs.
    const auto streamOf = [](std::uint32_t seed) {
        Sim s("KT5310", seed);
        std::string out;
        s.receive("go\r", kT0, out);
        s.advance(kT0 + 1s, out);
        return out;
    };
    EXPECT_EQ(streamOf(7), streamOf(7));
    EXPECT_NE(streamOf(7), streamOf(8));
}

TEST_F(Simulator, BlocksCanComeInPiecesWithGarbageBetween) {
    // Blocks leave in 10-byte pieces, 5 ms apart, and "#>" follows each block's line end. With the
    // 1000 ms period, only one block falls before 995 ms.
    sim.faults().blockPieceBytes = 10;
    sim.faults().blockPieceGapMs = 5;
    sim.faults().garbageAfterBlock = "#>";
    send("sf 49\r");
    const std::string first = send("go\r").substr(2);
    EXPECT_EQ(first.size(), 10u);
    std::string all = first;
    for (int ms = 5; ms < 1000; ms += 5) all += advance(std::chrono::milliseconds(ms));
    EXPECT_EQ(countOf(all, '{'), 1u);
    EXPECT_EQ(all.substr(all.size() - 4), "\r\n#>");
}

TEST_F(Simulator, ABacklogOfBlocksIsBoundedAndTheDroppedOnesCounted) {
    send("sf 0\r");
    send("go\r");
    EXPECT_EQ(sim.blocksDropped(), 0u);
    // A single advance of an hour delivers no more than kMaxBacklogBlocks blocks. All others that
    // fell due are counted as dropped rather than sent.
    std::string out = advance(1h);
    EXPECT_EQ(countOf(out, '{'), Sim::kMaxBacklogBlocks);
    // An hour of 20 ms blocks is 180,001 with the one at "go"; the first
    // block went with the reply to "go".
    EXPECT_EQ(sim.blocksDropped(), 180'001u - 1 - Sim::kMaxBacklogBlocks);
    EXPECT_EQ(sim.blocksSent(), 1 + Sim::kMaxBacklogBlocks);
}

TEST_F(Simulator, LineEndsPromptsAndGarbledBlocks) {
    sim.faults().lineEnd = "\n";
    // The reply ends with the chosen line end. The default ambient reads 23.4.
    EXPECT_EQ(send("gt\r"), "gt[ 23.4 ]\n");
    sim.faults().promptEvery = 4;
    // Prompts are counted over the reply only, not the echo: "[ 23" and ".4 ]" are four bytes
    // each, and each is followed by '>'.
    EXPECT_EQ(send("gt\r"), "gt[ 23>.4 ]>\n");
    sim.faults().promptEvery = 0;
    sim.faults().lineEnd = "\r\n";

    // Token 1 (Ua of channel 1) left out of every second block, token 2
    // replaced in the same blocks.
    sim.faults().missingBlockTokens = {1};
    sim.faults().blockToken[2] = "x";
    sim.faults().tokenFaultEvery = 2;
    send("sf 0\r");
    std::string stream = send("go\r").substr(2);
    // At 50 ms with a 20 ms period, blocks fall at 0, 20 and 40 ms. The faults hit the first and
    // third blocks, and the second is clean.
    stream += advance(50ms);
    std::istringstream lines(stream);
    std::vector<std::string> blocks;
    for (std::string line; std::getline(lines, line, '\n');) blocks.push_back(line + "\n");
    ASSERT_EQ(blocks.size(), 3u);
    // A clean block has 21 blanks, one after "{" and one after each of 20 values. Leaving one
    // value out leaves 20.
    EXPECT_EQ(countOf(blocks[0], ' '), 20u) << "19 values";
    EXPECT_NE(blocks[0].find(" x "), std::string::npos);
    EXPECT_EQ(numbersOf(blocks[1], '{', '}').size(), 20u);
    EXPECT_EQ(countOf(blocks[2], ' '), 20u);
}

TEST_F(Simulator, EchoLostAfterACommand) {
    // The echo of "di 1" itself still arrives. From the next command on there is no echo, yet "go"
    // starts streaming and the polarity stays 1.
    sim.faults().echoLostAfter = "di 1";
    EXPECT_EQ(send("\rdi 0\r"), "\rdi 0");
    EXPECT_EQ(send("\rdi 1\r"), "\rdi 1");
    EXPECT_EQ(send("\rgo\r").substr(0, 2), "{ ") << "no echo, but the command is still carried out";
    EXPECT_TRUE(sim.streaming());
    EXPECT_EQ(sim.polarity(), 1);
}

TEST_F(Simulator, StreamFaultsTakeHoldAfterTheirBlocks) {
    // Each run streams at 20 ms and lets three blocks through before the fault. One second then
    // makes 51 blocks due. For Silence alone, "st" gets no echo; an unplugged simulator still
    // echoes.
    const auto streamAfter = [&](Sim::StreamFault fault) {
        Sim s;
        s.setNoiseMv(0.0);
        s.faults().stream = fault;
        s.faults().streamFaultAfterBlocks = 3;
        std::string out;
        s.onOpen(kT0);
        s.receive("sf 0\r", kT0, out);
        s.receive("go\r", kT0, out);
        s.advance(kT0 + 1s, out);  // 51 blocks are due
        EXPECT_EQ(s.blocksSent(), 3u);
        EXPECT_EQ(s.unplugged(), fault == Sim::StreamFault::Unplug);
        std::string echo;
        s.receive("\rst\r", kT0 + 1s, echo);
        EXPECT_EQ(echo.empty(), fault == Sim::StreamFault::Silence) << echo;
        return out.substr(2);
    };
    for (const auto fault : {Sim::StreamFault::Silence, Sim::StreamFault::Unplug}) {
        const std::string out = streamAfter(fault);
        EXPECT_EQ(countOf(out, '{'), 3u);
        EXPECT_EQ(countOf(out, '}'), 3u);
        EXPECT_EQ(out.substr(out.size() - 3), "}\r\n") << "nothing after the third block";
    }
    const std::string noise = streamAfter(Sim::StreamFault::Noise);
    EXPECT_EQ(countOf(noise, '{'), 3u);
    EXPECT_EQ(countOf(noise, '}'), 3u);
    // The 48 blocks that would follow are replaced by noise of more than 40 bytes per slot, with
    // no further braces.
    EXPECT_GT(noise.size(), 48u * 40u) << "noise in place of the other 48 blocks";

    const std::string unclosed = streamAfter(Sim::StreamFault::Unclosed);
    EXPECT_EQ(countOf(unclosed, '{'), 4u);
    EXPECT_EQ(countOf(unclosed, '}'), 3u);
    // A fourth block opens and never closes. Its numbers run on past 48 × 20 numbers of 6 bytes
    // each.
    EXPECT_GT(unclosed.size() - unclosed.rfind('{'), 48u * 20u * 6u) << "numbers that never end";
}

TEST_F(Simulator, ReadAndWriteFailuresFromAChosenMoment) {
    sim.faults().readFailsFrom = kT0 + 2s;
    sim.faults().writeFailsFrom = kT0 + 3s;
    advance(1s);
    EXPECT_FALSE(sim.readFails());
    // Reaching exactly kT0 + 2 s already makes reads fail, so each failure moment is inclusive.
    // Writes fail only from 3 s.
    advance(2s);
    EXPECT_TRUE(sim.readFails());
    EXPECT_FALSE(sim.writeFails());
    advance(3s);
    EXPECT_TRUE(sim.writeFails());
}

}  // namespace
}  // namespace zm::device
