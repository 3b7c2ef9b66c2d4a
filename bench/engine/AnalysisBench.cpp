// Transient analysis of ten channels of 60001 samples (1200 s at 20 ms),
// against baselines over the same samples:
//  - PlainSums: as many passes as the analysis makes per channel, each a
//    straightforward sum of the channel's samples;
//  - PlainSumsFourLanes: the same passes with four interleaved partial sums,
//    a sum the compiler can vectorise;
//  - ExpPerSample: the same bisection with one exponential per sample and
//    pass, the straightforward way of forming the sums.
// The closing lines print the ratios of the analysis to each of them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/TransientAnalysis.h"

namespace {

using namespace zm;

constexpr int kChannels = 10;
constexpr int kSamples = 60001;
constexpr int kStepMs = 20;
constexpr int kMeasuringS = 1200;

struct Channels {
    std::vector<std::vector<double>> u, ua;
    std::vector<int> passes;  // sum passes of the analysis, per channel

    Channels() : u(kChannels), ua(kChannels) {
        for (int ch = 0; ch < kChannels; ++ch) {
            const double tau = 20.0 + 25.0 * ch;
            for (int i = 0; i < kSamples; ++i) {
                const double t = static_cast<double>(i * kStepMs) / 1000.0;
                ua[ch].push_back(40.0 * (1.0 - std::exp(-t / tau)) + 0.01 * std::sin(i));
                u[ch].push_back(ua[ch].back() + 50.0);
            }
        }
        TransientAnalyzer analyzer;
        for (int ch = 0; ch < kChannels; ++ch) {
            analyzer.analyse(u[ch], ua[ch], kSamples, kStepMs, kMeasuringS);
            passes.push_back(analyzer.passes());
        }
    }
};

const Channels& channels() {
    static const Channels c;
    return c;
}

void setCounters(benchmark::State& state) {
    int passes = 0;
    for (int p : channels().passes) passes += p;
    state.counters["passes"] = passes;
    state.counters["per_sample_pass"] = benchmark::Counter(static_cast<double>(passes) * (kSamples - 1),
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

double smallest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

// The machine is shared: every figure is also given as the least of five
// repetitions, which the ratios use.
void repeated(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("min", smallest);
}

void TransientAnalysis(benchmark::State& state) {
    const Channels& c = channels();
    TransientAnalyzer analyzer;
    for (auto _ : state)
        for (int ch = 0; ch < kChannels; ++ch)
            benchmark::DoNotOptimize(analyzer.analyse(c.u[ch], c.ua[ch], kSamples, kStepMs, kMeasuringS));
    setCounters(state);
}
BENCHMARK(TransientAnalysis)->Apply(repeated);

void PlainSums(benchmark::State& state) {
    const Channels& c = channels();
    for (auto _ : state)
        for (int ch = 0; ch < kChannels; ++ch) {
            const double* ua = c.ua[ch].data();
            for (int pass = 0; pass < c.passes[ch]; ++pass) {
                double sum = 0.0;
                for (int i = 1; i < kSamples; ++i) sum += ua[i];
                benchmark::DoNotOptimize(sum);
            }
        }
    setCounters(state);
}
BENCHMARK(PlainSums)->Apply(repeated);

void PlainSumsFourLanes(benchmark::State& state) {
    const Channels& c = channels();
    for (auto _ : state)
        for (int ch = 0; ch < kChannels; ++ch) {
            const double* ua = c.ua[ch].data();
            for (int pass = 0; pass < c.passes[ch]; ++pass) {
                double s[4] = {};
                int i = 1;
                for (; i + 4 <= kSamples; i += 4)
                    for (int l = 0; l < 4; ++l) s[l] += ua[i + l];
                for (; i < kSamples; ++i) s[0] += ua[i];
                benchmark::DoNotOptimize(s[0] + s[1] + s[2] + s[3]);
            }
        }
    setCounters(state);
}
BENCHMARK(PlainSumsFourLanes)->Apply(repeated);

// The four sums at tau with one exponential per sample.
TransientSums sumsByExp(const std::vector<double>& t, const std::vector<double>& ua, double tau) {
    TransientSums s;
    for (std::size_t i = 1; i < ua.size(); ++i) {
        const double b = std::exp(-t[i] / tau), c = 1.0 - b;
        s.s1 += c * c;
        s.s2 += b * c * t[i];
        s.s3 += c * ua[i];
        s.s4 += b * ua[i] * t[i];
    }
    return s;
}

double bisectByExp(const std::vector<double>& t, const std::vector<double>& ua) {
    const double step = kStepMs / 1000.0;
    double lo = step, hi = kMeasuringS;
    double gLo = sumsByExp(t, ua, lo).g();
    if (!oppositeSigns(gLo, sumsByExp(t, ua, hi).g())) return hi;
    double mid = (lo + hi) / 2.0;
    while (std::fabs(hi - lo) > step) {
        mid = (hi + lo) / 2.0;
        const double gMid = sumsByExp(t, ua, mid).g();
        if (oppositeSigns(gLo, gMid)) {
            hi = mid;
        } else {
            lo = mid;
            gLo = gMid;
        }
    }
    return mid;
}

void ExpPerSample(benchmark::State& state) {
    const Channels& c = channels();
    std::vector<double> t(kSamples);
    for (int i = 0; i < kSamples; ++i) t[i] = static_cast<double>(i * kStepMs) / 1000.0;
    for (auto _ : state)
        for (int ch = 0; ch < kChannels; ++ch) benchmark::DoNotOptimize(bisectByExp(t, c.ua[ch]));
    setCounters(state);
}
BENCHMARK(ExpPerSample)->Apply(repeated);

// The console output plus the ratios of the analysis to the baselines: the
// least processor time (steadier than real time on a loaded machine) of the
// repetitions.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "min")
                times_[run.run_name.function_name] = run.GetAdjustedCPUTime();
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto analysis = times_.find("TransientAnalysis");
        if (analysis == times_.end()) return;
        for (const char* baseline : {"PlainSums", "PlainSumsFourLanes", "ExpPerSample"}) {
            const auto it = times_.find(baseline);
            if (it != times_.end())
                std::printf("TransientAnalysis / %-20s %.2f\n", baseline, analysis->second / it->second);
        }
    }

private:
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
