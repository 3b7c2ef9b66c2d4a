// bench_worker [seconds]: figures of the measurement worker.
//  (a) analysis of 10 channels x 60001 samples, and the bare exponential
//      sweeps the same number of passes costs (one exp per sample per pass);
//  (b) processor time of the worker thread per second of sampling at a
//      20 ms step, against the simulated Z-meter in real time;
//  (c) the start-up exchange ("st", "id", "ht 0", "ht 1" with the fan
//      tool) against the simulated Z-meter in real time;
//  (d) how long the loop takes to end when told to terminate in the middle
//      of an hour's fan stabilisation wait.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "device/sim/SimulatedBackend.h"
#include "device/sim/ZMeterSimulator.h"
#include "session/RunPresenter.h"
#include "engine/MeasurementWorker.h"
#include "engine/UiThread.h"
#include "engine/ZMeterLinkPort.h"

namespace {

using namespace zm;
using Seconds = std::chrono::duration<double>;

constexpr int kSamples = 60001;  // 1200 s at 20 ms
constexpr int kStepMs = 20;
constexpr int kMeasuringS = 1200;
constexpr int kRepeats = 5;

volatile double sink;

template <typename F>
double bestOf(F f) {
    double best = 1e30;
    for (int r = 0; r < kRepeats; ++r) {
        const auto start = std::chrono::steady_clock::now();
        f();
        best = std::min(best, Seconds(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

void benchAnalysis() {
    std::vector<std::vector<double>> u(kChannelCount), ua(kChannelCount);
    for (int ch = 0; ch < kChannelCount; ++ch) {
        const double tau = 20.0 + 25.0 * ch;
        for (int i = 0; i < kSamples; ++i) {
            const double t = i * kStepMs / 1000.0;
            ua[ch].push_back(40.0 * (1.0 - std::exp(-t / tau)) + 0.01 * std::sin(i));
            u[ch].push_back(ua[ch].back() + 50.0);
        }
    }
    TransientAnalyzer analyzer;
    int passes = 0;
    std::vector<double> taus;  // every trial tau of every channel
    const double analysis = bestOf([&] {
        passes = 0;
        taus.clear();
        for (int ch = 0; ch < kChannelCount; ++ch) {
            sink = analyzer.analyse(u[ch], ua[ch], kSamples, kStepMs, kMeasuringS)->timeConstant;
            passes += analyzer.passes();
            const auto& trials = analyzer.trialTimeConstants();
            taus.insert(taus.end(), trials.begin(), trials.end());
            // The method as written sums once more at tau; the analyser
            // keeps the last halving's sums instead.
            taus.push_back(trials.back());
        }
    });
    const int evaluations = static_cast<int>(taus.size());

    // The same exponentials on the same arguments, and nothing else.
    std::vector<double> times(kSamples);
    for (int i = 0; i < kSamples; ++i) times[i] = static_cast<double>(i * kStepMs) / 1000.0;
    const double sweeps = bestOf([&] {
        for (double tau : taus) {
            double sum = 0.0;
            for (int i = 1; i < kSamples; ++i) sum += std::exp(-times[i] / tau);
            sink = sum;
        }
    });
    std::printf("(a) analysis of %d channels x %d samples: %.1f ms (%.1f passes per channel)\n", kChannelCount,
                kSamples, analysis * 1e3, passes / double(kChannelCount));
    std::printf("    bare exponential sweeps, %.1f per channel: %.1f ms\n", evaluations / double(kChannelCount),
                sweeps * 1e3);
    // The analysis no longer takes an exponential per sample; bench_analysis
    // holds it against plain summing passes instead.
    std::printf("    ratio analysis / sweeps:               %.2f (see bench_analysis for the target)\n",
                analysis / sweeps);
}

double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

// Passes everything to the Z-meter link and, on the worker's own thread,
// notes its processor time at every read during the first polarity.
class MeasuringPort final : public InstrumentPort {
public:
    MeasuringPort(device::Backend& backend) : link_(backend, NumberFormat::invariant(), Clock::system()) {
        link_.onIdentity = [this](const std::string& id) {
            if (onIdentity) onIdentity(id);
        };
    }
    bool open(bool fan) override { return link_.open(fan); }
    void close() override { link_.close(); }
    device::Status openStatus() const override { return link_.openStatus(); }
    void setAwaitReply(int v) override { link_.setAwaitReply(v); }
    void setReplyKind(ReplyKind k) override { link_.setReplyKind(k); }
    bool sendCommand(std::string_view c) override {
        if (c == "go" && !sampling_ && first_.cpu < 0) sampling_ = true;
        if (c == "st" && sampling_) sampling_ = false;
        return link_.sendCommand(c);
    }
    bool readDataBlock(const std::function<void(const BlockValues&)>& onBlock) override {
        if (sampling_) {
            const Mark now{threadCpuSeconds(), std::chrono::steady_clock::now()};
            if (first_.cpu < 0) first_ = now;
            last_ = now;
        }
        return link_.readDataBlock(onBlock);
    }
    void clearStreamBuffer() override { link_.clearStreamBuffer(); }
    double ambient() const override { return link_.ambient(); }
    std::array<double, kChannelCount> resistances() const override { return link_.resistances(); }
    std::array<bool, kChannelCount> present() const override { return link_.present(); }

    // Processor seconds per real second over the first polarity.
    double cpuShare() const {
        return (last_.cpu - first_.cpu) / Seconds(last_.wall - first_.wall).count();
    }
    double sampledSeconds() const { return Seconds(last_.wall - first_.wall).count(); }

private:
    struct Mark {
        double cpu = -1.0;
        std::chrono::steady_clock::time_point wall{};
    };
    ZMeterLinkPort link_;
    bool sampling_ = false;
    Mark first_, last_;
};

void benchWorkerCpu(int seconds) {
    device::SimulatedBackend backend;
    auto sim = std::make_shared<device::ZMeterSimulator>();
    for (int ch = 0; ch < kChannelCount; ++ch) sim->setModule(ch, {2.0, 2.6e-3, 0.2});
    backend.attach(sim);

    ToolSettings tools;
    RunPresenter presenter(NumberFormat::invariant(), tools);
    UiThread ui;
    auto port = std::make_unique<MeasuringPort>(backend);
    auto* measuring = port.get();
    MeasurementWorker worker(std::move(port), presenter, ui, tools);
    worker.resume();

    MeasurementInputs in;
    in.current = 25;
    in.measuringTime = seconds;
    in.timeStep = kStepMs;
    ui.invokeAndWait([&] {
        presenter.setInputs(in);
        presenter.startMeasure(false);
    });
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        RunCommand command = RunCommand::Idle;
        ui.invokeAndWait([&] { command = presenter.runCommand(); });
        if (isFinal(command)) break;
    }
    worker.terminate();
    while (!worker.finished()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::printf("(b) worker processor time while sampling at %d ms: %.2f %% of one core over %.1f s "
                "(target <= 2 %%)\n",
                kStepMs, 100.0 * measuring->cpuShare(), measuring->sampledSeconds());
}

void benchStartUpAndClosing() {
    device::SimulatedBackend backend;
    backend.attach(std::make_shared<device::ZMeterSimulator>());
    ToolSettings tools;
    tools.activeTool = Tool::Fan;
    tools.fanStabilisationSec = 3600;
    RunPresenter presenter(NumberFormat::invariant(), tools);
    UiThread ui;

    const auto opening = std::chrono::steady_clock::now();
    MeasurementWorker worker(backend, NumberFormat::invariant(), presenter, ui, tools);
    const double startUp = Seconds(std::chrono::steady_clock::now() - opening).count();
    std::printf("(c) start-up exchange with the fan tool: %.1f ms (connected: %s)\n", startUp * 1e3,
                worker.connected() ? "yes" : "no");

    worker.resume();
    ui.invokeAndWait([&] {
        presenter.setInputs(MeasurementInputs{25, 10, kStepMs});
        presenter.startMeasure(false);
    });
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::string countdown;
        ui.invokeAndWait([&] { countdown = presenter.countdownText(); });
        if (!countdown.empty()) break;
    }
    const auto told = std::chrono::steady_clock::now();
    worker.terminate();
    while (!worker.finished()) std::this_thread::sleep_for(std::chrono::microseconds(100));
    std::printf("(d) loop ended %.2f ms after Terminate, in an hour's fan wait\n",
                Seconds(std::chrono::steady_clock::now() - told).count() * 1e3);
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 4;
    benchAnalysis();
    benchWorkerCpu(seconds);
    benchStartUpAndClosing();
}
