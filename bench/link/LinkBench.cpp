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

}  // namespace
