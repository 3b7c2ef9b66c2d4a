// zmeter-cli thermostat: status, set point and stop of the KT8800.
//
//   zmeter-cli thermostat status|set VALUE|stop [--simulate] [--port "THERMOSTAT KT8800=PATH"]
//                         [--timeout SECONDS] [--time-scale N] [simulation options]
//
// A status counts only when a status frame with a readable status word
// answers the poll; a thermostat that never answers is "no answer", never
// local mode, and its old values are never taken for news.
//
// Exit codes: 0 done; 1 no thermostat, or no (readable) answer; 2 usage;
// 3 local mode; 4 set point not confirmed, not reached in time, or
// regulation not stopped; 5 the thermostat reports a fault.
#include <chrono>
#include <functional>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "cli/Commands.h"
#include "cli/HexWord.h"
#include "common/Clock.h"
#include "common/NumberFormat.h"
#include "device/BackendSelect.h"
#include "device/PortMapping.h"
#include "device/sim/SimulatedBackend.h"
#include "device/sim/ThermostatSimulator.h"
#include "setpointlink/ThermostatController.h"
#include "thermostat/StatusBits.h"
#include "thermostat/ThermostatLink.h"

namespace zm::cli {
namespace {

using namespace std::chrono_literals;

enum Exit { kDone = 0, kNoDevice = 1, kUsage = 2, kLocalMode = 3, kNotDone = 4, kFault = 5 };

// Bounds the wait for one status reply in pollStatus, and the wait for the stop command to be
// written in runStop.
constexpr auto kReplyWait = 2000ms;
// After readWorkRange nothing waits for a reply. The work range printed is whatever the link
// decoded within this pause.
constexpr auto kRangeWait = 300ms;
// runSet sleeps this long before each poll. A progress line therefore comes at most about once a
// second, and later when a reply takes up to kReplyWait.
constexpr auto kPrintPeriod = 1s;
// Ten minutes for the set point to be reached when --timeout is not given.
constexpr double kDefaultTimeoutS = 600.0;

// Knobs of the simulated thermostat, for trying the tool and its failures.
struct Simulation {
    bool localMode = false;
    std::uint16_t faultBits = 0;
    // Unset means the simulated fault never appears on its own.
    std::optional<double> faultAfterS;
    bool unreadableStatus = false;
    bool lineNoise = false;
    bool silent = false;
    // Unset means the simulated thermostat never goes away.
    std::optional<double> unplugAfterS;
    // parse keeps this between 0 and 60000. The cast drops any fraction, so "2.7" gives 2 ms.
    int replyDelayMs = 0;
};

struct Options {
    std::string action;
    // Present only for "set". The check after the loop in parse enforces this.
    std::optional<double> value;
    device::DeviceOptions device;
    double timeoutS = kDefaultTimeoutS;
    // Used only with --simulate. For a real thermostat runThermostat uses a scale of 1.
    double timeScale = 1.0;
    Simulation sim;
};

}  // namespace

void thermostatUsage(std::FILE* out) {
    std::fprintf(out,
                 "usage: zmeter-cli thermostat status|set VALUE|stop [--simulate]\n"
                 "         [--port \"THERMOSTAT KT8800=PATH\"] [--timeout SECONDS] [--time-scale N]\n"
                 "       simulation: [--sim-local-mode] [--sim-fault HEX [--sim-fault-after SECONDS]]\n"
                 "         [--sim-unreadable-status]\n"
                 "         [--sim-line-noise] [--sim-silent] [--sim-unplug-after SECONDS]\n"
                 "         [--sim-reply-delay MS]\n"
                 "exit codes: 0 done, 1 no thermostat or no answer, 2 usage, 3 local mode,\n"
                 "            4 not confirmed, not reached in time or not stopped, 5 fault\n");
}

namespace {

// Any failed conversion makes parse reject the whole command line.
std::optional<double> number(const std::string& text) { return parseDoubleAnySeparator(text); }

// An option that takes a value needs a following argument. Without one it falls through to the
// word branches and fails. For example, "set --timeout" makes "--timeout" the candidate set value,
// number fails, and parse returns nullopt.
std::optional<Options> parse(const Args& args) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasNext = i + 1 < args.size();
        if (a == "--simulate") {
            o.device.simulate = true;
        } else if (a == "--sim-local-mode") {
            o.sim.localMode = true;
        } else if (a == "--sim-unreadable-status") {
            o.sim.unreadableStatus = true;
        } else if (a == "--sim-line-noise") {
            o.sim.lineNoise = true;
        } else if (a == "--sim-silent") {
            o.sim.silent = true;
        } else if (a == "--sim-fault" && hasNext) {
            const auto bits = parseHexWord(args[++i]);
            if (!bits) return std::nullopt;
            o.sim.faultBits = *bits;
        } else if (a == "--sim-fault-after" && hasNext) {
            const auto v = number(args[++i]);
            if (!v || *v < 0) return std::nullopt;
            o.sim.faultAfterS = *v;
        } else if (a == "--sim-unplug-after" && hasNext) {
            const auto v = number(args[++i]);
            if (!v || *v < 0) return std::nullopt;
            o.sim.unplugAfterS = *v;
        } else if (a == "--sim-reply-delay" && hasNext) {
            const auto v = number(args[++i]);
            // The upper bound is one minute.
            if (!v || *v < 0 || *v > 60'000) return std::nullopt;
            o.sim.replyDelayMs = static_cast<int>(*v);
        } else if (a == "--port" && hasNext) {
            const auto mapping = device::parsePortMapping(args[++i]);
            if (!mapping) return std::nullopt;
            o.device.ports.push_back(*mapping);
        } else if ((a == "--timeout" || a == "--time-scale") && hasNext) {
            const auto v = number(args[++i]);
            // Both values must be positive, so "--time-scale 0" or a negative timeout is a usage
            // error.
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
    // Rejects a command line without an action word, and "set" without its value.
    if (o.action.empty() || (o.action == "set") != o.value.has_value()) return std::nullopt;
    return o;
}

// Called only with --simulate. The delayed unplug and the delayed fault are scheduled only when
// their options were given.
std::shared_ptr<device::ThermostatSimulator> makeSimulator(const Options& o) {
    auto model = std::make_shared<device::ThermostatSimulator>();
    model->setTimeScale(o.timeScale);
    model->setLocalMode(o.sim.localMode);
    model->setFaultBits(o.sim.faultBits);
    model->setUnreadableStatusWord(o.sim.unreadableStatus);
    model->setLineNoise(o.sim.lineNoise);
    model->setPromptEnabled(!o.sim.silent);
    model->setReplyDelay(o.sim.replyDelayMs);
    if (o.sim.unplugAfterS) model->unplugAfter(*o.sim.unplugAfterS);
    if (o.sim.faultAfterS) model->faultAfter(*o.sim.faultAfterS);
    return model;
}

enum class Poll { Answered, Unreadable, NoReply };

// One status poll. Answered only by a status reply whose status word
// converts: anything else is no news.
Poll pollStatus(ThermostatLink& link) {
    // Resetting first keeps an earlier reply from being taken as the answer to this poll.
    link.statusReply().reset();
    link.pollStatus();
    if (!link.statusReply().wait(kReplyWait)) return Poll::NoReply;
    // A reply that came but whose status word does not convert is Unreadable, not Answered.
    return link.statusWordReadable() ? Poll::Answered : Poll::Unreadable;
}

// Any value other than Unreadable reads "no answer". Callers pass only polls that were not
// Answered.
const char* pollProblem(Poll poll) { return poll == Poll::Unreadable ? "unreadable status" : "no answer"; }

int noAnswer(Poll poll) {
    std::fprintf(stderr, "thermostat: %s\n", pollProblem(poll));
    return kNoDevice;
}

void printStatus(ThermostatLink& link) {
    std::printf("Identification: %s\n", link.identification().c_str());
    std::printf("Status word: 0x%04X\n", link.statusWord());
    std::printf("Control: %s\n", link.isLocalMode() ? "LOCAL MODE" : "PC MODE");
    // A nonzero regulation mode is shown as Program, zero as PID.
    std::printf("Mode: %s\n", link.regulationMode() != 0 ? "Program" : "PID");
    std::printf("Running: %s\n", link.running() ? "RUN" : "OFF");
    std::printf("Set point: %s °C\n", link.setPointText().c_str());
    std::printf("Temperature: %s °C\n", link.temperatureText().c_str());
    std::printf("Set point reached: %s\n", link.setPointReached() ? "yes" : "no");
    std::printf("Work range: %g .. %g °C\n", double(link.workRangeLow()), double(link.workRangeHigh()));
    // Names the fault bits of the whole status word just polled.
    std::printf("Fault: %s\n", faultNames(link.statusWord()).c_str());
    const std::string error = link.errorText();
    std::printf("Error: %s\n", error.empty() ? "none" : error.c_str());
}

int localModeMessage() {
    std::fprintf(stderr, "KT8800 LOCAL MODE: press \"F2\" on the device control panel to allow PC control.\n");
    return kLocalMode;
}

int faultMessage(std::uint16_t word) {
    std::fprintf(stderr, "thermostat: %s\n", faultDescription(word).c_str());
    return kFault;
}

// Prints the last identification even when the poll fails, so the operator sees which device went
// silent.
int runStatus(ThermostatLink& link) {
    const Poll poll = pollStatus(link);
    if (poll != Poll::Answered) {
        std::printf("Identification: %s\n", link.identification().c_str());
        std::printf("Status: %s\n", pollProblem(poll));
        return noAnswer(poll);
    }
    // The work range is requested without awaiting a reply. The fixed pause gives the link time to
    // decode it before printing.
    link.readWorkRange();
    std::this_thread::sleep_for(kRangeWait);
    printStatus(link);
    // The message's exit code is dropped here. A status that did answer exits 0 even in local
    // mode.
    if (link.isLocalMode()) localModeMessage();
    return kDone;
}

// After the device refused a command: in local mode it says so with an
// error frame.
bool refusedInLocalMode(ThermostatLink& link) {
    // Either the status word already shows local mode, or the error frame that refused the command
    // carries the local-mode bit.
    return link.isLocalMode() || (link.values().errorBits() & kErrorLocalMode) != 0;
}

// The controller's exchanges end by themselves (each wait of the link is
// bounded); the tool has nothing else to do meanwhile.
setpoint::ThermostatSnapshot waitUntil(const setpoint::ThermostatController& controller,
                                       const std::function<bool(const setpoint::ThermostatSnapshot&)>& done) {
    // Returns the first snapshot that satisfies `done`. The caller then reads the state of that
    // moment rather than a later one. There is no timeout here, only a 10 ms pause between looks.
    for (;;) {
        const setpoint::ThermostatSnapshot s = controller.snapshot();
        if (done(s)) return s;
        std::this_thread::sleep_for(10ms);
    }
}

// runThermostat has already answered one poll before this, so the local-mode and fault checks
// below use fresh values.
int runSet(setpoint::ThermostatController& controller, double value, double timeoutS) {
    ThermostatLink& link = controller.link();
    if (link.isLocalMode()) return localModeMessage();
    // A thermostat that is already faulted is not sent a set point at all.
    if (link.statusWord() & kRunFaultBits) return faultMessage(link.statusWord());
    controller.sendSetPoint(value);
    const setpoint::SetPointExchange exchange =
        waitUntil(controller, [](const setpoint::ThermostatSnapshot& s) {
            return s.setPointExchange != setpoint::SetPointExchange::Sending;
        }).setPointExchange;
    // Confirmed maps to 1 and Refused to -1. Any other end of the exchange maps to 0. A refusal is
    // always taken as local mode. An unconfirmed exchange counts as local mode only if the link
    // shows it.
    const int started = exchange == setpoint::SetPointExchange::Confirmed ? 1
                        : exchange == setpoint::SetPointExchange::Refused ? -1
                                                                           : 0;
    if (started < 0 || (started == 0 && refusedInLocalMode(link))) return localModeMessage();
    if (started == 0) {
        const std::string error = link.errorText();
        std::fprintf(stderr, "thermostat: set point %.2f not confirmed%s%s\n", value, error.empty() ? "" : ": ",
                     error.c_str());
        return kNotDone;
    }
    // The timeout counts from confirmation on the steady clock, so --timeout is in real seconds
    // even when the simulated clock is scaled.
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::duration<double>(timeoutS);
    for (;;) {
        std::this_thread::sleep_for(kPrintPeriod);
        const Poll poll = pollStatus(link);
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (poll == Poll::Answered)
            std::printf("%6.0f s  temperature %s °C  set point %s °C  status 0x%04X\n", elapsed,
                        link.temperatureText().c_str(), link.setPointText().c_str(), link.statusWord());
        else
            std::printf("%6.0f s  (%s)\n", elapsed, pollProblem(poll));
        std::fflush(stdout);
        // Only a fresh answer can end the run as done, local mode or fault. A failed poll prints
        // its line and the loop goes on.
        if (poll == Poll::Answered) {
            if (link.isLocalMode()) return localModeMessage();
            // A fault ends the run whatever the reached bit says.
            if (link.statusWord() & kRunFaultBits) return faultMessage(link.statusWord());
            if (link.setPointReached()) {
                std::printf("Set point %s °C reached.\n", link.setPointText().c_str());
                return kDone;
            }
        }
        // A stale link ends the run with exit 1 before the deadline is reached.
        if (link.stale()) return noAnswer(poll);
        // The deadline is checked after each poll. With 600 s the run can end up to one print
        // period plus one reply wait, about 3 s, past it.
        if (std::chrono::steady_clock::now() >= deadline) {
            std::fprintf(stderr, "thermostat: set point not reached within %g s\n", timeoutS);
            return kNotDone;
        }
    }
}

// The stop is sent, its write awaited, and then a fresh poll decides. A refusal or a still-running
// regulation is judged only on that new status.
int runStop(setpoint::ThermostatController& controller) {
    ThermostatLink& link = controller.link();
    if (link.isLocalMode()) return localModeMessage();
    controller.stopRegulation();
    // A stop that is not written within kReplyWait counts as no answer, exit 1.
    if (!controller.waitStopWritten(kReplyWait)) return noAnswer(Poll::NoReply);
    const Poll poll = pollStatus(link);
    if (poll != Poll::Answered) return noAnswer(poll);
    if (refusedInLocalMode(link)) return localModeMessage();
    // The thermostat answered but still reports running, so exit 4.
    if (link.running()) {
        std::fprintf(stderr, "thermostat: regulation still running\n");
        return kNotDone;
    }
    std::printf("Regulation stopped; temperature %s °C.\n", link.temperatureText().c_str());
    return kDone;
}

}  // namespace

int runThermostat(const Args& args) {
    const auto options = parse(args);
    if (!options) {
        thermostatUsage(stderr);
        return kUsage;
    }
    // The simulated backend always exists, but a simulator is attached only with --simulate.
    // makeBackend picks between it and the real ports from the device options.
    auto simulated = std::make_shared<device::SimulatedBackend>();
    if (options->device.simulate) simulated->attach(makeSimulator(*options));
    const auto backend = device::makeBackend(options->device, simulated);
    // A real thermostat always runs on a scale of 1, whatever --time-scale says.
    const double scale = options->device.simulate ? options->timeScale : 1.0;
    // The clock runs `scale` times faster with a simulated thermostat, so
    // that the set point counts as reached sooner.
    ScaledClock clock(scale);
    setpoint::ThermostatController controller(*backend, NumberFormat::invariant(), clock, scale);
    controller.connect();
    // Waits until the connection attempt has ended. If it did not open, the link's last status
    // explains why, with exit 1.
    if (!waitUntil(controller, [](const setpoint::ThermostatSnapshot& s) { return !s.connecting; }).open) {
        std::fprintf(stderr, "thermostat: \"%s\" not found (%s)\n", kThermostatDescription,
                     device::statusText(controller.link().lastStatus()));
        return kNoDevice;
    }
    ThermostatLink& link = controller.link();
    // status does its own poll and reports a missing answer itself.
    if (options->action == "status") return runStatus(link);
    // set and stop need one answered poll first. Without it, runSet and runStop would judge local
    // mode and faults on values never read.
    if (const Poll poll = pollStatus(link); poll != Poll::Answered) return noAnswer(poll);
    if (options->action == "set") return runSet(controller, *options->value, options->timeoutS);
    return runStop(controller);
}

}  // namespace zm::cli
