#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "device/sim/SimulatedBackend.h"
#include "device/sim/ZMeterSimulator.h"
#include "engine/ZMeterLink.h"
#include "engine/ZMeterReplies.h"

namespace {

struct SimulatedLink {
    SimulatedLink() : backend(clock), sim(std::make_shared<zm::device::ZMeterSimulator>()), link(backend, nf, clock) {
        backend.attach(sim);
        link.open();
        link.setAwaitReply(-1);
    }
    zm::ManualClock clock;
    zm::NumberFormat nf = zm::NumberFormat::invariant();
    zm::device::SimulatedBackend backend;
    std::shared_ptr<zm::device::ZMeterSimulator> sim;
    zm::ZMeterLink link;
};

void CommandHandshake(benchmark::State& state) {
    SimulatedLink s;
    for (auto _ : state) benchmark::DoNotOptimize(s.link.sendCommand("sc 25"));
}
BENCHMARK(CommandHandshake);

void StreamedBlock(benchmark::State& state) {
    SimulatedLink s;
    s.link.sendCommand("sf 0");
    s.link.sendCommand("go");
    std::int64_t blocks = 0;
    for (auto _ : state) {
        s.clock.advance(std::chrono::milliseconds(20));
        s.link.readDataBlock([&](const zm::BlockValues& v) {
            benchmark::DoNotOptimize(v);
            ++blocks;
        });
    }
    state.counters["blocks"] = static_cast<double>(blocks);
}
BENCHMARK(StreamedBlock);

void ParseBlockBody(benchmark::State& state) {
    std::string body;
    for (int i = 0; i < 20; ++i) body += std::to_string(40 + i) + ".125 ";
    body += "}";
    zm::BlockValues values{};
    const zm::NumberFormat nf = zm::NumberFormat::invariant();
    for (auto _ : state) {
        zm::parseBlockTokens(body, nf, values);
        benchmark::DoNotOptimize(values);
    }
}
BENCHMARK(ParseBlockBody);

// The body check that refuses blocks without exactly twenty values.
void ParseWholeBlockBody(benchmark::State& state) {
    std::string body;
    for (int i = 0; i < 20; ++i) body += std::to_string(40 + i) + ".125 ";
    zm::BlockValues values{};
    const zm::NumberFormat nf = zm::NumberFormat::invariant();
    for (auto _ : state) benchmark::DoNotOptimize(zm::parseBlockBody(body, nf, values));
}
BENCHMARK(ParseWholeBlockBody);

// A block that never closes: the cost per byte must stay flat however long
// the line goes on, so the figure is bytes of the stream handled per second
// after a long run of them.
void UnclosedBlockStream(benchmark::State& state) {
    SimulatedLink s;
    s.sim->faults().stream = zm::device::ZMeterSimulator::StreamFault::Unclosed;
    s.sim->faults().streamFaultAfterBlocks = 0;
    s.link.sendCommand("sf 0");
    s.link.sendCommand("go");
    // Ten minutes of the line first, as the run would have gone on so long.
    for (int i = 0; i < 600; ++i) s.link.readDataBlock({});
    std::int64_t calls = 0;
    for (auto _ : state) {
        s.link.readDataBlock({});  // a second of the line per call
        ++calls;
    }
    // About 140 bytes per 20 ms period.
    state.SetBytesProcessed(calls * 7000);
}
BENCHMARK(UnclosedBlockStream)->Unit(benchmark::kMillisecond);

}  // namespace
