/*
 * Turns --simulate-fault texts into functions that adjust a ZMeterSimulator, builds the simulated
 * bench, and reports on it once the run is over. parseSimulatedFault splits "NAME=VALUE" and
 * returns a closure that holds the parsed value. makeSimulatedZMeter creates the simulator, fills
 * the channels and then runs the closures in the order given, so a later fault that sets the same
 * fields replaces an earlier one. reportSimulatedZMeter reads the simulator afterwards: dropped
 * blocks go to stderr and the command log is written atomically.
 */
#include "cli/MeasureRunSimulation.h"

#include <cstdio>

#include "common/AtomicFile.h"
#include "common/NumberFormat.h"
#include "device/sim/ZMeterSimulator.h"

namespace zm::cli {
namespace {

using Sim = device::ZMeterSimulator;

// Zero passes, so "echo-delay=0" is accepted; callers that need at least one check *n > 0
// themselves.
std::optional<long long> nonNegative(std::string_view value) {
    const auto n = parseInteger(value);
    if (!n || *n < 0) return std::nullopt;
    return n;
}

// A fault that takes hold once `n` blocks have been sent.
SimulatedFault streamFault(Sim::StreamFault fault, long long n) {
    // The closure captures the kind and the count by value and sets both fields, so a second
    // stream fault replaces the first one whole. For example "unplug=30" gives Unplug after 30
    // blocks. The caller has already rejected negative counts, so the unsigned cast keeps the
    // value.
    return [fault, n](Sim& sim) {
        sim.faults().stream = fault;
        sim.faults().streamFaultAfterBlocks = static_cast<std::uint64_t>(n);
    };
}

}  // namespace

const char* simulatedFaultsUsage() {
    return "  --simulate-fault F   a fault of the simulated Z-meter (repeatable):\n"
           "                         echo-delay=MS, reply-delay=MS  late echoes or reply lines\n"
           "                         prompt-echo      \">\" in place of every echo\n"
           "                         prompts=N        a \">\" after every N bytes of output\n"
           "                         lf               lines ended by LF only\n"
           "                         pieces=BYTES     blocks sent in pieces, 1 ms apart\n"
           "                         garbled=K        every K-th block lacks a value\n"
           "                         signed-direction U and Ua negative after \"di 1\"\n"
           "                         echo-lost=CMD    no echo once CMD was carried out\n"
           "                         silence=N, noise=N, unclosed=N, unplug=N\n"
           "                                          after N blocks: no answer at all, noise in\n"
           "                                          place of blocks, a block never closed, or\n"
           "                                          the USB device gone\n"
           "  --simulate-log FILE  write the commands the simulated Z-meter carried out\n";
}

std::optional<SimulatedFault> parseSimulatedFault(std::string_view text) {
    // Splits at the first '='. With no '=', substr(0, npos) keeps the whole text as the name, and
    // "echo-lost=a=b" gives the name "echo-lost" and the value "a=b".
    const std::size_t eq = text.find('=');
    const std::string_view name = text.substr(0, eq);
    const bool hasValue = eq != std::string_view::npos;
    const std::string_view value = hasValue ? text.substr(eq + 1) : std::string_view{};

    // Only these three names work without a value. A name that takes a value but is given without
    // one ends here with nothing.
    if (!hasValue) {
        if (name == "prompt-echo") return [](Sim& s) { s.faults().echo = Sim::EchoMode::Prompt; };
        if (name == "lf") return [](Sim& s) { s.faults().lineEnd.assign(1, '\n'); };
        if (name == "signed-direction") return [](Sim& s) { s.setSignedDirection(true); };
        return std::nullopt;
    }
    if (name == "echo-lost") {
        if (value.empty()) return std::nullopt;
        // The command is copied into a std::string, so the closure owns its text rather than
        // pointing into the caller's.
        return [command = std::string(value)](Sim& s) { s.faults().echoLostAfter = command; };
    }
    // The number is checked before the name, so a bad value gives nothing whether or not the name
    // is known.
    const auto n = nonNegative(value);
    if (!n) return std::nullopt;
    if (name == "echo-delay") return [n](Sim& s) { s.faults().echoDelayMs = static_cast<double>(*n); };
    if (name == "reply-delay") return [n](Sim& s) { s.faults().replyDelayMs = static_cast<double>(*n); };
    // prompts, pieces and garbled need at least 1, and a zero falls through to the final nullopt.
    // The delays and the stream faults accept 0, so "unplug=0" takes hold before any block.
    if (name == "prompts" && *n > 0) return [n](Sim& s) { s.faults().promptEvery = static_cast<std::size_t>(*n); };
    if (name == "pieces" && *n > 0) {
        return [n](Sim& s) {
            s.faults().blockPieceBytes = static_cast<std::size_t>(*n);
            s.faults().blockPieceGapMs = 1.0;
        };
    }
    if (name == "garbled" && *n > 0) {
        return [n](Sim& s) {
            // Only the missing token is fixed. The value sets how often it goes missing, so
            // "garbled=4" hits every fourth block.
            s.faults().missingBlockTokens = {5};  // Ua of channel 3
            s.faults().tokenFaultEvery = static_cast<std::uint64_t>(*n);
        };
    }
    if (name == "silence") return streamFault(Sim::StreamFault::Silence, *n);
    if (name == "noise") return streamFault(Sim::StreamFault::Noise, *n);
    if (name == "unclosed") return streamFault(Sim::StreamFault::Unclosed, *n);
    if (name == "unplug") return streamFault(Sim::StreamFault::Unplug, *n);
    return std::nullopt;
}

std::shared_ptr<Sim> makeSimulatedZMeter(const std::vector<SimulatedFault>& faults) {
    auto sim = std::make_shared<Sim>();
    // A bench of modules with different time constants; channel 10 empty.
    for (int ch = 0; ch < 9; ++ch) sim->setModule(ch, {1.6 + 0.1 * ch, 2.4e-3 + 5e-5 * ch, 0.8 + 0.3 * ch});
    sim->setModule(9, {.connection = Sim::Connection::Open});
    // Faults are applied after the modules are set, in command-line order.
    for (const SimulatedFault& fault : faults) fault(*sim);
    return sim;
}

bool reportSimulatedZMeter(const Sim& sim, const std::string& logPath) {
    // Dropped blocks are reported even when no log is asked for, because this runs before the
    // empty-path return.
    if (sim.blocksDropped() > 0)
        std::fprintf(stderr, "simulated Z-meter: %llu sample blocks dropped, the program fell behind the stream\n",
                     static_cast<unsigned long long>(sim.blocksDropped()));
    // An empty path writes nothing and counts as success.
    if (logPath.empty()) return true;
    std::string text;
    // Every command ends with a newline, so an empty log gives an empty file.
    for (const std::string& command : sim.commandLog()) text += command + "\n";
    return writeFileAtomically(logPath, text).ok();
}

}  // namespace zm::cli
