// The link through a whole session, as the worker drives it, against each
// fault the simulated Z-meter can inject: it either completes with whole
// blocks only, or the failure shows as a command or a read that failed.
// Whatever the line does, no call waits longer than its time-out and the
// stream buffer stays the size of a block.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "LinkFixture.h"

// The largest single allocation since the meter was reset. A stream buffer
// that keeps growing shows as one ever larger string; everything else the
// session allocates comes in small pieces.
namespace {
std::atomic<std::size_t> largestAllocation{0};

void* allocate(std::size_t size) {
    std::size_t seen = largestAllocation.load(std::memory_order_relaxed);
    while (size > seen && !largestAllocation.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
    }
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace zm::test {
namespace {

using Sim = device::ZMeterSimulator;

constexpr int kWantedBlocks = 30;
constexpr std::int64_t kStreamingLimitMs = 15000;
// A block and a read's worth of bytes around it, with room to spare.
constexpr std::size_t kBoundedAllocation = 64 * 1024;

struct Session {
    bool setupDelivered = true;
    bool readFailed = false;
    bool stopDelivered = false;
    std::vector<BlockValues> blocks;
    std::int64_t longestReadMs = 0;
    std::size_t largestAllocation = 0;
};

enum class Outcome {
    Completes,       // every command delivered, whole blocks until enough
    StreamStops,     // the blocks stop; the link cannot tell, the worker's time-out must
    ReadFails,       // a read after the last block reports the failure
    StopFails,       // the stream goes on or stops, and "st" is not delivered
};

struct FaultCase {
    const char* name;
    std::function<void(Sim&)> inject;
    Outcome outcome;
    int blocksBeforeFault = kWantedBlocks;  // whole blocks expected at most / at least
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

void streamFault(Sim& sim, Sim::StreamFault fault) {
    sim.faults().stream = fault;
    sim.faults().streamFaultAfterBlocks = 5;
}

const FaultCase kFaults[] = {
    {"EchoDelay", [](Sim& s) { s.faults().echoDelayMs = 900; }, Outcome::Completes},
    {"ReplyDelay", [](Sim& s) { s.faults().replyDelayMs = 4500; }, Outcome::Completes},
    {"PromptForEcho", [](Sim& s) { s.faults().echo = Sim::EchoMode::Prompt; }, Outcome::Completes},
    {"PromptsInsideTheOutput", [](Sim& s) { s.faults().promptEvery = 3; }, Outcome::Completes},
    {"LineFeedLineEnds", [](Sim& s) { s.faults().lineEnd = "\n"; }, Outcome::Completes},
    {"BlocksCutAcrossReads",
     [](Sim& s) {
         s.faults().blockPieceBytes = 9;
         s.faults().blockPieceGapMs = 1;
     },
     Outcome::Completes},
    {"GarbledBlocks",
     [](Sim& s) {
         s.faults().missingBlockTokens = {6};
         s.faults().tokenFaultEvery = 3;
     },
     Outcome::Completes},
    {"GarbageBetweenBlocks", [](Sim& s) { s.faults().garbageAfterBlock = "}x{ 9 ?>"; }, Outcome::Completes},
    {"Silence", [](Sim& s) { streamFault(s, Sim::StreamFault::Silence); }, Outcome::StopFails, 5},
    {"Noise", [](Sim& s) { streamFault(s, Sim::StreamFault::Noise); }, Outcome::StreamStops, 5},
    {"BlockNeverCloses", [](Sim& s) { streamFault(s, Sim::StreamFault::Unclosed); }, Outcome::StreamStops, 5},
    {"Unplugged", [](Sim& s) { streamFault(s, Sim::StreamFault::Unplug); }, Outcome::ReadFails, 5},
    {"EchoLostAfterGo", [](Sim& s) { s.faults().echoLostAfter = "go"; }, Outcome::StopFails},
};

class LinkFault : public LinkFixture, public ::testing::WithParamInterface<FaultCase> {
protected:
    // Set-up as the worker does it, the stream, and "st".
    Session run() {
        Session s;
        s.blocks.reserve(1000);
        if (!link.open()) {
            s.setupDelivered = false;
            return s;
        }
        link.setAwaitReply(-1);
        for (const char* command : {"di 0", "sc 10", "sf 0"}) s.setupDelivered = link.sendCommand(command) && s.setupDelivered;
        link.setAwaitReply(0);
        link.setReplyKind(ReplyKind::Value);
        s.setupDelivered = link.sendCommand("gt") && link.ambient() == 23.4 && s.setupDelivered;
        link.setReplyKind(ReplyKind::ChannelValues);
        s.setupDelivered = link.sendCommand("gr") && link.resistances()[9] == sim->resistanceReading(9) &&
                           s.setupDelivered;
        link.setAwaitReply(-1);
        link.setReplyKind(ReplyKind::None);
        s.setupDelivered = link.sendCommand("go") && s.setupDelivered;

        largestAllocation = 0;
        const auto streamStart = clock.now();
        while (s.blocks.size() < kWantedBlocks && msSince(streamStart) < kStreamingLimitMs) {
            const auto callStart = clock.now();
            const bool ok = link.readDataBlock([&](const BlockValues& v) { s.blocks.push_back(v); });
            s.longestReadMs = std::max(s.longestReadMs, msSince(callStart));
            if (!ok) {
                s.readFailed = true;
                break;
            }
            advanceMs(5);  // the worker's pause between turns
        }
        s.largestAllocation = largestAllocation;
        s.stopDelivered = link.sendCommand("st");
        return s;
    }

    // Block i handed over is block k of the stream, for k rising.
    void expectWholeBlocksInOrder(const Session& s) const {
        int last = -1;
        for (std::size_t i = 0; i < s.blocks.size(); ++i) {
            int found = -1;
            for (int k = last + 1; k < 2000 && found < 0; ++k) {
                bool all = true;
                for (int ch = 0; ch < 10 && all; ++ch) {
                    const auto [u, ua] = sim->idealSample(ch, 20.0 * k);
                    all = std::abs(s.blocks[i][2 * ch] - u) < 0.0005 && std::abs(s.blocks[i][2 * ch + 1] - ua) < 0.0005;
                }
                if (all) found = k;
            }
            EXPECT_GE(found, 0) << "block " << i << " is not a whole block of the stream";
            last = std::max(last, found);
        }
    }
};

TEST_P(LinkFault, CompletesOrFailsVisiblyWithinItsTimeOuts) {
    const FaultCase& c = GetParam();
    c.inject(*sim);
    const Session s = run();

    ASSERT_TRUE(s.setupDelivered);
    expectWholeBlocksInOrder(s);
    // Its one-second timer, and a read begun just before it expired.
    EXPECT_LE(s.longestReadMs, 2010) << "a read of the stream waited beyond its time-outs";
    EXPECT_LT(s.largestAllocation, kBoundedAllocation) << "the stream buffer grew beyond a block";
    switch (c.outcome) {
        case Outcome::Completes:
            EXPECT_EQ(s.blocks.size(), static_cast<std::size_t>(kWantedBlocks));
            EXPECT_FALSE(s.readFailed);
            EXPECT_TRUE(s.stopDelivered);
            EXPECT_FALSE(sim->streaming());
            break;
        case Outcome::StreamStops:
            EXPECT_EQ(s.blocks.size(), static_cast<std::size_t>(c.blocksBeforeFault));
            EXPECT_FALSE(s.readFailed);
            EXPECT_TRUE(s.stopDelivered);
            break;
        case Outcome::ReadFails:
            // The block still in the queue when the plug is pulled is lost.
            EXPECT_LE(s.blocks.size(), static_cast<std::size_t>(c.blocksBeforeFault));
            EXPECT_GE(s.blocks.size(), static_cast<std::size_t>(c.blocksBeforeFault - 1));
            EXPECT_TRUE(s.readFailed);
            EXPECT_FALSE(s.stopDelivered);
            break;
        case Outcome::StopFails:
            EXPECT_LE(s.blocks.size(), static_cast<std::size_t>(c.blocksBeforeFault));
            EXPECT_GE(s.blocks.size(), std::min<std::size_t>(5, c.blocksBeforeFault));
            EXPECT_FALSE(s.readFailed);
            EXPECT_FALSE(s.stopDelivered);
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, LinkFault, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zm::test
