// zmeter-cli thermostat: status, set point and stop of the KT8800.
//
//   zmeter-cli thermostat status|set VALUE|stop [--simulate] [--port "THERMOSTAT KT8800=PATH"]
//                         [--timeout SECONDS] [--time-scale N] [--sim-local-mode]
//
// Exit codes: 0 done, 1 no thermostat or no answer, 2 usage, 3 local mode,
// 4 set point not confirmed, not reached in time, or regulation not stopped.
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "cli/Commands.h"
#include "common/Clock.h"
#include "common/NumberFormat.h"
#include "device/BackendSelect.h"
#include "device/PortMapping.h"
#include "device/sim/SimulatedBackend.h"
#include "device/sim/ThermostatSimulator.h"
#include "thermostat/ThermostatLink.h"

namespace zm::cli {
namespace {

using namespace std::chrono_literals;

enum Exit { kDone = 0, kNoDevice = 1, kUsage = 2, kLocalMode = 3, kNotDone = 4 };

constexpr auto kReplyWait = 2000ms;
constexpr auto kRangeWait = 300ms;
constexpr auto kPrintPeriod = 1s;
constexpr double kDefaultTimeoutS = 600.0;

struct Options {
    std::string action;
    std::optional<double> value;
    device::DeviceOptions device;
    double timeoutS = kDefaultTimeoutS;
    double timeScale = 1.0;
    bool simLocalMode = false;
};

void usage() {
    std::fprintf(stderr,
                 "usage: zmeter-cli thermostat status|set VALUE|stop [--simulate]\n"
                 "         [--port \"THERMOSTAT KT8800=PATH\"] [--timeout SECONDS]\n"
                 "         [--time-scale N] [--sim-local-mode]\n");
}

std::optional<double> number(const std::string& text) { return parseDoubleAnySeparator(text); }

std::optional<Options> parse(const Args& args) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasNext = i + 1 < args.size();
        if (a == "--simulate") {
            o.device.simulate = true;
        } else if (a == "--sim-local-mode") {
            o.simLocalMode = true;
        } else if (a == "--port" && hasNext) {
            const auto mapping = device::parsePortMapping(args[++i]);
            if (!mapping) return std::nullopt;
            o.device.ports.push_back(*mapping);
        } else if ((a == "--timeout" || a == "--time-scale") && hasNext) {
            const auto v = number(args[++i]);
            if (!v || *v <= 0) return std::nullopt;
            (a == "--timeout" ? o.timeoutS : o.timeScale) = *v;
        } else if (o.action.empty() && (a == "status" || a == "set" || a == "stop")) {
            o.action = a;
        } else if (o.action == "set" && !o.value) {
            o.value = number(a);
            if (!o.value) return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    if (o.action.empty() || (o.action == "set") != o.value.has_value()) return std::nullopt;
    return o;
}

std::string faultTexts(std::uint16_t word) {
    struct Bit {
        std::uint16_t mask;
        const char* text;
    };
    static const Bit kBits[] = {{0x01, "heatsink temperature is more allowable"},
                                {0x02, "temperature out of limits"},
                                {0x04, "Trying to run on an impermissible temperature"},
                                {0x08, "fault"},
                                {0x10, "error ADC"},
                                {0x20, "Error DC/DC"}};
    std::string text;
    for (const auto& b : kBits)
        if (word & b.mask) text += (text.empty() ? "" : "; ") + std::string(b.text);
    return text.empty() ? "none" : text;
}

bool pollStatus(ThermostatLink& link) {
    link.StatusReply().reset();
    link.QueueCommand("06");
    return link.StatusReply().wait(kReplyWait);
}

void printStatus(ThermostatLink& link) {
    std::printf("Identification: %s\n", link.Identification().c_str());
    std::printf("Status word: 0x%04X\n", link.StatusWord());
    std::printf("Control: %s\n", link.IsLocalMode() ? "LOCAL MODE" : "PC MODE");
    std::printf("Mode: %s\n", link.RegulationMode() != 0 ? "Program" : "PID");
    std::printf("Running: %s\n", link.Running() ? "RUN" : "OFF");
    std::printf("Set point: %s °C\n", link.SetPointText().c_str());
    std::printf("Temperature: %s °C\n", link.TemperatureText().c_str());
    std::printf("Set point reached: %s\n", link.SetPointReached() ? "yes" : "no");
    std::printf("Work range: %g .. %g °C\n", double(link.WorkRangeLow()), double(link.WorkRangeHigh()));
    std::printf("Fault: %s\n", faultTexts(link.StatusWord()).c_str());
    const std::string error = link.ErrorText();
    std::printf("Error: %s\n", error.empty() ? "none" : error.c_str());
}

int localModeMessage() {
    std::fprintf(stderr, "KT8800 LOCAL MODE: press \"F2\" on the device control panel to allow PC control.\n");
    return kLocalMode;
}

int runStatus(ThermostatLink& link) {
    if (pollStatus(link)) {
        link.QueueCommand("14");
        std::this_thread::sleep_for(kRangeWait);
    } else {
        std::fprintf(stderr, "thermostat: no status reply\n");
    }
    printStatus(link);
    if (link.IsLocalMode()) localModeMessage();
    return link.StatusReply().isSet() || link.StatusWord() != 0 ? kDone : kNoDevice;
}

int runSet(ThermostatLink& link, double value, double timeoutS) {
    if (link.IsLocalMode()) return localModeMessage();
    link.SetPointChanged().reset();
    const int started = link.StartAtSetPoint(value);
    if (started < 0) return localModeMessage();
    if (started == 0) {
        std::fprintf(stderr, "thermostat: set point %.2f not confirmed%s%s\n", value,
                     link.ErrorText().empty() ? "" : ": ", link.ErrorText().c_str());
        return kNotDone;
    }
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::duration<double>(timeoutS);
    for (;;) {
        // A poll queued at once would replace "06 1" before it went out.
        std::this_thread::sleep_for(kPrintPeriod);
        const bool answered = pollStatus(link);
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%6.0f s  temperature %s °C  set point %s °C%s\n", elapsed, link.TemperatureText().c_str(),
                    link.SetPointText().c_str(), answered ? "" : "  (no reply)");
        std::fflush(stdout);
        if (link.SetPointReached()) {
            std::printf("Set point %s °C reached.\n", link.SetPointText().c_str());
            return kDone;
        }
        if (link.IsLocalMode()) return localModeMessage();
        if (std::chrono::steady_clock::now() >= deadline) {
            std::fprintf(stderr, "thermostat: set point not reached within %g s\n", timeoutS);
            return kNotDone;
        }
    }
}

int runStop(ThermostatLink& link) {
    if (link.IsLocalMode()) return localModeMessage();
    const CommandTicket stop = link.QueueCommand("06 0");
    if (!link.WaitWritten(stop, kReplyWait)) {
        std::fprintf(stderr, "thermostat: the stop command could not be sent\n");
        return kNotDone;
    }
    if (!pollStatus(link) || link.Running()) {
        std::fprintf(stderr, "thermostat: regulation still %s\n", link.Running() ? "running" : "unconfirmed");
        return link.IsLocalMode() ? localModeMessage() : kNotDone;
    }
    std::printf("Regulation stopped; temperature %s °C.\n", link.TemperatureText().c_str());
    return kDone;
}

}  // namespace

int runThermostat(const Args& args) {
    const auto options = parse(args);
    if (!options) {
        usage();
        return kUsage;
    }
    auto simulated = std::make_shared<device::SimulatedBackend>();
    if (options->device.simulate) {
        auto model = std::make_shared<device::ThermostatSimulator>();
        model->setTimeScale(options->timeScale);
        model->setLocalMode(options->simLocalMode);
        simulated->attach(model);
    }
    const auto backend = device::makeBackend(options->device, simulated);
    ScaledClock clock(options->device.simulate ? options->timeScale : 1.0);
    ThermostatLink link(*backend, NumberFormat::invariant(), clock);
    if (!link.Open()) {
        std::fprintf(stderr, "thermostat: \"%s\" not found (%s)\n", kThermostatDescription,
                     device::statusText(link.LastStatus()));
        return kNoDevice;
    }
    link.MarkConnected();
    if (options->action == "status") return runStatus(link);
    if (!pollStatus(link)) {
        std::fprintf(stderr, "thermostat: no status reply\n");
        return kNoDevice;
    }
    if (options->action == "set") return runSet(link, *options->value, options->timeoutS);
    return runStop(link);
}

}  // namespace zm::cli
