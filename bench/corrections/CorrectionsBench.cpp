// The costly step of the corrections is the two-stage ΔTmax search (one
// evaluation per 0.0001 of x); the full recalculation runs it twice per
// channel on every change of a correction input.
#include <benchmark/benchmark.h>

#include "corrections/Recalculation.h"
#include "corrections/Results.h"

namespace {

void TwoStageSearch(benchmark::State& state) {
    const double z = static_cast<double>(state.range(0)) / 1000.0;
    for (auto _ : state) benchmark::DoNotOptimize(zm::deltaTmaxTwoStage(z, 25.0, 254, 62));
}
BENCHMARK(TwoStageSearch)->Arg(500)->Arg(2500)->Arg(4000);

void FullRecalculationTwoStage(benchmark::State& state) {
    zm::CorrectionInputs in;
    in.mode = zm::CoolerMode::TwoStage;
    in.geometryValid = true;
    in.record = {15, 15, 30, 30, 0.8, 62, 254, 1, 1, 1.3, 1.75e-5, 100, 0.5, 0.4};
    in.ambientC = 23.4;
    zm::ChannelResults results{};
    for (auto& r : results) {
        r.present = true;
        r.valid = {true, true};
        r.resistance = 2.0;
        r.amplitude = {1.2, 1.1};
        r.ohmicVoltage = {0.5, 0.5};
        r.timeConstant = {10, 12};
    }
    const zm::CorrectionState corrections;
    for (auto _ : state)
        benchmark::DoNotOptimize(zm::fullRecalculation(results, corrections, in, {}, zm::NumberFormat::invariant()));
}
BENCHMARK(FullRecalculationTwoStage);

}  // namespace

BENCHMARK_MAIN();
