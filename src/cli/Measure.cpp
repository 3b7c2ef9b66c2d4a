// zmeter-cli measure: one measurement run through the same worker, reports
// and run presenter as the desktop program, with a stand-in user-interface
// thread. Prints a per-channel table (text, CSV or JSON); progress goes to
// stderr.
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "cli/Commands.h"
#include "common/NumberFormat.h"
#include "device/BackendSelect.h"
#include "device/sim/SimulatedBackend.h"
#include "device/sim/ZMeterSimulator.h"
#include "engine/RunPresenter.h"
#include "engine/USBThread.h"
#include "engine/UiThread.h"

namespace zm::cli {
namespace {

constexpr double kKelvinOffset = 273.15;

struct MeasureOptions {
    device::DeviceOptions devices;
    int current = 25;      // mA
    int time = 10;         // s
    int step = 20;         // ms
    std::optional<int> heaterSeconds;
    bool resistanceOnly = false;
    std::string format = "text";
    std::string dumpFile;
    double timeScale = 1.0;
};

void measureUsage() {
    std::fprintf(stderr,
                 "usage: zmeter-cli measure [--simulate] [--port \"DESCRIPTION=PATH\"]... [options]\n"
                 "  --current MA         test current, 1 to 100 mA (default 25)\n"
                 "  --time SECONDS       measuring time, 0 to 1200 s (default 10)\n"
                 "  --step MS            time step, 20 to 1000 ms in steps of 20 (default 20)\n"
                 "  --heater SECONDS     polarity check with the heater on for that long\n"
                 "  --resistance-only    measure only the ambient temperature and resistances\n"
                 "  --format FORMAT      text, csv or json (default text)\n"
                 "  --dump-samples FILE  write every stored sample as CSV\n"
                 "  --time-scale X       run the simulated instrument X times faster\n");
}

std::optional<long long> intArg(const Args& args, std::size_t& i, long long lo, long long hi) {
    if (i + 1 >= args.size()) return std::nullopt;
    const auto value = parseInteger(args[++i]);
    if (!value || *value < lo || *value > hi) return std::nullopt;
    return value;
}

// Fills `o` from the arguments; false (with a message) on anything wrong.
bool parseMeasureArgs(const Args& args, MeasureOptions& o) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::optional<long long> n;
        if (a == "--simulate") {
            o.devices.simulate = true;
        } else if (a == "--port" && i + 1 < args.size()) {
            const auto mapping = device::parsePortMapping(args[++i]);
            if (!mapping) return std::fprintf(stderr, "bad port mapping \"%s\"\n", args[i].c_str()), false;
            o.devices.ports.push_back(*mapping);
        } else if (a == "--current" && (n = intArg(args, i, 1, 100))) {
            o.current = static_cast<int>(*n);
        } else if (a == "--time" && (n = intArg(args, i, 0, 1200))) {
            o.time = static_cast<int>(*n);
        } else if (a == "--step" && (n = intArg(args, i, 20, 1000)) && *n % 20 == 0) {
            o.step = static_cast<int>(*n);
        } else if (a == "--heater" && (n = intArg(args, i, 0, 3600))) {
            o.heaterSeconds = static_cast<int>(*n);
        } else if (a == "--resistance-only") {
            o.resistanceOnly = true;
        } else if (a == "--format" && i + 1 < args.size() &&
                   (args[i + 1] == "text" || args[i + 1] == "csv" || args[i + 1] == "json")) {
            o.format = args[++i];
        } else if (a == "--dump-samples" && i + 1 < args.size()) {
            o.dumpFile = args[++i];
        } else if (a == "--time-scale" && i + 1 < args.size()) {
            const auto x = parseDouble(args[++i], NumberFormat::invariant());
            if (!x || !(*x > 0.0)) return std::fprintf(stderr, "bad time scale \"%s\"\n", args[i].c_str()), false;
            o.timeScale = *x;
        } else {
            std::fprintf(stderr, "zmeter-cli measure: bad or incomplete option \"%s\"\n", a.c_str());
            return false;
        }
    }
    // Fewer than 10 samples per polarity leave nothing to analyse.
    if (!o.resistanceOnly && o.time * 1000 / o.step + 1 < kOhmicSamples)
        return std::fprintf(stderr, "zmeter-cli measure: measuring time too short for the time step\n"), false;
    return true;
}

// Time that runs `scale` times faster than the steady clock, for a
// simulated instrument and everything that waits on it.
class ScaledClock final : public Clock {
public:
    explicit ScaledClock(double scale) : scale_(scale), origin_(std::chrono::steady_clock::now()) {}
    TimePoint now() const override {
        const auto real = std::chrono::steady_clock::now() - origin_;
        return origin_ + std::chrono::duration_cast<Duration>(real * scale_);
    }
    void sleepFor(Duration d) override {
        std::this_thread::sleep_for(std::chrono::duration_cast<Duration>(d / scale_));
    }

private:
    double scale_;
    TimePoint origin_;
};

// Progress on stderr, and the end of the run for the main thread.
class ProgressView final : public RunView {
public:
    void statusTextChanged(const std::string& text) override {
        if (!text.empty()) std::fprintf(stderr, "%s\n", text.c_str());
    }
    void countdownChanged(const std::string& text) override {
        if (!text.empty()) std::fprintf(stderr, "%s\n", text.c_str());
    }
    void runEnded(int state) override {
        std::lock_guard lock(mutex_);
        state_ = state;
        ended_.notify_all();
    }
    int waitForEnd() {
        std::unique_lock lock(mutex_);
        ended_.wait(lock, [&] { return state_.has_value(); });
        return *state_;
    }

private:
    std::mutex mutex_;
    std::condition_variable ended_;
    std::optional<int> state_;
};

// What the run leaves for printing, copied on the user-interface thread.
struct RunOutcome {
    int state = 0;
    std::string status;
    std::optional<double> ambient;
    ChannelResults results{};
    std::array<std::array<double, kPolarityCount>, kChannelCount> residual{};
    std::array<int, kPolarityCount> storedBlocks{};
};

std::optional<double> zRaw(const ChannelResult& r, int pol, std::optional<double> ambient) {
    if (!r.present || !r.valid[pol] || !ambient) return std::nullopt;
    return r.amplitude[pol] / (r.ohmicVoltage[pol] * (*ambient + kKelvinOffset)) * 1000.0;
}

std::optional<double> zRawMean(const ChannelResult& r, std::optional<double> ambient) {
    const auto minus = zRaw(r, 0, ambient), plus = zRaw(r, 1, ambient);
    if (!minus || !plus) return std::nullopt;
    return (*minus + *plus) / 2.0;
}

std::string number(std::optional<double> v, const char* format = "%.17g") {
    if (!v || !std::isfinite(*v)) return "null";
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, format, *v);
    return buffer;
}

// One value of a polarity, or nothing when it was not measured.
std::optional<double> measured(const ChannelResult& r, int pol, double value) {
    return r.present && r.valid[pol] ? std::optional<double>(value) : std::nullopt;
}

std::string polarityJson(const RunOutcome& o, int ch, int pol) {
    const auto& r = o.results[ch];
    return std::string("{\"valid\": ") + (r.present && r.valid[pol] ? "true" : "false") +
           ", \"amplitude\": " + number(measured(r, pol, r.amplitude[pol])) +
           ", \"ohmic_voltage\": " + number(measured(r, pol, r.ohmicVoltage[pol])) +
           ", \"time_constant\": " + number(measured(r, pol, r.timeConstant[pol])) +
           ", \"fit_residual\": " + number(measured(r, pol, o.residual[ch][pol])) +
           ", \"z_raw\": " + number(zRaw(r, pol, o.ambient)) + "}";
}

std::string jsonText(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

void printJson(const RunOutcome& o) {
    std::printf("{\"state\": %d, \"status\": %s, \"ambient\": %s, \"channels\": [", o.state,
                jsonText(o.status).c_str(), number(o.ambient).c_str());
    for (int ch = 0; ch < kChannelCount; ++ch) {
        const auto& r = o.results[ch];
        std::printf("%s\n  {\"channel\": %d, \"present\": %s, \"resistance\": %s, \"polarities\": [%s, %s]}",
                    ch ? "," : "", ch + 1, r.present ? "true" : "false",
                    number(r.present ? std::optional<double>(r.resistance) : std::nullopt).c_str(),
                    polarityJson(o, ch, 0).c_str(), polarityJson(o, ch, 1).c_str());
    }
    std::printf("\n]}\n");
}

void printCsv(const RunOutcome& o) {
    std::printf("channel,present,resistance");
    for (const char* pol : {"minus", "plus"})
        std::printf(",valid_%s,amplitude_%s,ohmic_voltage_%s,time_constant_%s,fit_residual_%s,z_raw_%s", pol, pol,
                    pol, pol, pol, pol);
    std::printf(",z_raw_mean\n");
    auto cell = [](std::optional<double> v) { return v ? number(v) : std::string(); };
    for (int ch = 0; ch < kChannelCount; ++ch) {
        const auto& r = o.results[ch];
        std::printf("%d,%d,%s", ch + 1, r.present ? 1 : 0,
                    cell(r.present ? std::optional<double>(r.resistance) : std::nullopt).c_str());
        for (int pol = 0; pol < kPolarityCount; ++pol)
            std::printf(",%d,%s,%s,%s,%s,%s", r.present && r.valid[pol] ? 1 : 0,
                        cell(measured(r, pol, r.amplitude[pol])).c_str(),
                        cell(measured(r, pol, r.ohmicVoltage[pol])).c_str(),
                        cell(measured(r, pol, r.timeConstant[pol])).c_str(),
                        cell(measured(r, pol, o.residual[ch][pol])).c_str(), cell(zRaw(r, pol, o.ambient)).c_str());
        std::printf(",%s\n", cell(zRawMean(r, o.ambient)).c_str());
    }
}

void printText(const RunOutcome& o) {
    std::printf("State %d%s%s\n", o.state, o.status.empty() ? "" : ": ", o.status.c_str());
    std::printf("Ambient T [C] = %s\n", o.ambient ? number(o.ambient, "%.2f").c_str() : "-");
    std::printf("%-3s %-4s %9s | %-5s %9s %9s %8s %10s %8s | %-5s %9s %9s %8s %10s %8s | %8s\n", "Ch", "Pres", "R[Ohm]",
                "Val-", "A-[mV]", "VR-[mV]", "Tau-[s]", "Res-[mV2]", "Z-", "Val+", "A+[mV]", "VR+[mV]", "Tau+[s]",
                "Res+[mV2]", "Z+", "Z");
    auto cell = [](std::optional<double> v, const char* f) { return v ? number(v, f) : std::string("-"); };
    for (int ch = 0; ch < kChannelCount; ++ch) {
        const auto& r = o.results[ch];
        std::printf("%-3d %-4s %9s", ch + 1, r.present ? "yes" : "no",
                    cell(r.present ? std::optional<double>(r.resistance) : std::nullopt, "%.4f").c_str());
        for (int pol = 0; pol < kPolarityCount; ++pol)
            std::printf(" | %-5s %9s %9s %8s %10s %8s", r.present && r.valid[pol] ? "yes" : "no",
                        cell(measured(r, pol, r.amplitude[pol]), "%.4f").c_str(),
                        cell(measured(r, pol, r.ohmicVoltage[pol]), "%.4f").c_str(),
                        cell(measured(r, pol, r.timeConstant[pol]), "%.3f").c_str(),
                        cell(measured(r, pol, o.residual[ch][pol]), "%.3g").c_str(),
                        cell(zRaw(r, pol, o.ambient), "%.4f").c_str());
        std::printf(" | %8s\n", cell(zRawMean(r, o.ambient), "%.4f").c_str());
    }
}

// Every stored sample: channel, polarity, index, time, U, Ua.
bool dumpSamples(const std::string& path, const WorkerData& data, const RunOutcome& o) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    std::fprintf(f, "channel,polarity,index,time,U,Ua\n");
    for (int ch = 0; ch < kChannelCount; ++ch)
        for (int pol = 0; pol < kPolarityCount; ++pol)
            for (int i = 0; i < o.storedBlocks[pol]; ++i)
                std::fprintf(f, "%d,%d,%d,%.17g,%.17g,%.17g\n", ch + 1, pol, i, i * data.params.timeStep / 1000.0,
                             data.store[ch].u[pol][i], data.store[ch].ua[pol][i]);
    return std::fclose(f) == 0;
}

std::shared_ptr<device::SimulatedBackend> makeSimulation(Clock& clock) {
    auto backend = std::make_shared<device::SimulatedBackend>(clock);
    auto sim = std::make_shared<device::ZMeterSimulator>();
    // A bench of modules with different time constants; channel 10 empty.
    for (int ch = 0; ch < 9; ++ch) sim->setModule(ch, {1.6 + 0.1 * ch, 2.4e-3 + 5e-5 * ch, 0.8 + 0.3 * ch});
    sim->setModule(9, {.connection = device::ZMeterSimulator::Connection::Open});
    backend->attach(sim);
    return backend;
}

}  // namespace

int runMeasure(const Args& args) {
    MeasureOptions o;
    if (!parseMeasureArgs(args, o)) {
        measureUsage();
        return 2;
    }
    ScaledClock scaled(o.timeScale);
    Clock& clock = o.devices.simulate ? static_cast<Clock&>(scaled) : Clock::system();
    const auto simulated = o.devices.simulate ? makeSimulation(clock) : nullptr;
    const auto backend = device::makeBackend(o.devices, simulated);

    ToolSettings tools;
    if (o.heaterSeconds) tools.activeTool = static_cast<int>(Tool::Heater);
    const NumberFormat nf = NumberFormat::invariant();
    RunPresenter presenter(nf, tools);
    ProgressView progress;
    presenter.addView(&progress);
    UiThread ui;  // after the presenter: it is gone before the presenter is

    RunOutcome outcome;
    RunHooks hooks;
    hooks.ambientUpdated = [&](double t) { outcome.ambient = t; };
    hooks.polarityUpdate = [&](int pol, const WorkerData& w) {
        for (int ch = 0; ch < kChannelCount; ++ch) outcome.residual[ch][pol] = w.store[ch].fitResidual[pol];
    };
    presenter.setHooks(hooks);

    auto worker = std::make_unique<TUSBThread>(*backend, nf, presenter, ui, tools, clock);
    if (!worker->connected()) {
        std::fprintf(stderr, "Not Found\n");
        return 1;
    }
    worker->Resume();

    MeasurementInputs inputs;
    inputs.current = o.current;
    inputs.measuringTime = o.time;
    inputs.timeStep = o.step;
    inputs.polarityCheck = o.heaterSeconds.has_value();
    inputs.polarityCheckPeriod = o.heaterSeconds.value_or(0);
    ui.invokeAndWait([&] {
        presenter.setInputs(inputs);
        presenter.startMeasure(o.resistanceOnly);
    });
    progress.waitForEnd();

    // Let the worker finish its turn and leave its loop; its data is then
    // ours to read. The stand-in UI thread keeps serving it meanwhile.
    worker->Terminate();
    while (!worker->Finished()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ui.invokeAndWait([&] {
        outcome.state = presenter.runCommand();
        outcome.status = presenter.statusText();
        outcome.results = presenter.results();
        outcome.storedBlocks = {static_cast<int>(presenter.chart().series(TraceModel::kSamplesFirst).size()),
                                static_cast<int>(presenter.chart().series(TraceModel::kSamplesSecond).size())};
    });

    if (o.format == "json") printJson(outcome);
    else if (o.format == "csv") printCsv(outcome);
    else printText(outcome);

    int exitCode = 0;
    if (!o.dumpFile.empty() && !dumpSamples(o.dumpFile, worker->data(), outcome)) {
        std::fprintf(stderr, "zmeter-cli measure: cannot write \"%s\"\n", o.dumpFile.c_str());
        exitCode = 1;
    }
    if (run::isFailure(outcome.state)) {
        std::fprintf(stderr, "%s\n", outcome.status.c_str());
        exitCode = 1;
    }
    return exitCode;
}

}  // namespace zm::cli
