// The costly step of the corrections is the two-stage ΔTmax search (one
// evaluation per 0.0001 of x); the full recalculation runs it twice per
// channel on every change of a correction input. In single stage the grid
// texts (fixed(P, D), 11 per channel) are most of the work.
#include <benchmark/benchmark.h>

#include "common/NumberFormat.h"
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

void FullRecalculationSingleStage(benchmark::State& state) {
    zm::CorrectionInputs in;
    in.mode = zm::CoolerMode::SingleStage;
    in.geometryValid = true;
    in.record = {30, 30, 30, 30, 0.8, 254, 0, 1.4, 1.4, 1.6, 1.75e-5, 100, 0.5, 0.4};
    in.ambientC = 23.4;
    zm::ChannelResults results{};
    for (int ch = 0; ch < zm::kChannelCount; ++ch) {
        auto& r = results[ch];
        r.present = true;
        r.valid = {true, true};
        r.resistance = 2.0 + 0.01 * ch;
        r.amplitude = {1.2, 1.1};
        r.ohmicVoltage = {0.5, 0.5};
        r.timeConstant = {10.1234, 12.3456};
    }
    const zm::CorrectionState corrections;
    for (auto _ : state)
        benchmark::DoNotOptimize(zm::fullRecalculation(results, corrections, in, {}, zm::NumberFormat::invariant()));
}
BENCHMARK(FullRecalculationSingleStage);

// One grid text: a typical value, a correction coefficient, a value close
// to a rounding half (more digits decide it) and an exact binary half (only
// the value's exact digits decide it).
void FormatFixed(benchmark::State& state) {
    const double values[] = {1.904762, 0.0180883, 2.6749999, 0.125};
    const int formats[][2] = {{4, 3}, {5, 5}, {3, 2}, {3, 2}};
    const auto i = static_cast<std::size_t>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            zm::formatFixed(values[i], formats[i][0], formats[i][1], zm::NumberFormat::invariant()));
}
BENCHMARK(FormatFixed)->DenseRange(0, 3);

}  // namespace

BENCHMARK_MAIN();
