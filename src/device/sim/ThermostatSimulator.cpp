/*
 * Simulates a thermostat speaking a line-based serial protocol. receive gathers host characters
 * into lines, runs each command against the model state and emits or queues the reply; advance
 * steps the temperature model and releases queued replies whose due time has passed. A
 * second-order step drives the true temperature towards the set point, or ambient when stopped,
 * and status frames report a noisy reading of it. Setters inject line faults (delays, split
 * replies, garbage, noise, failing writes, unplug) and state faults. The public methods here lock
 * mutex_, and model time counts scaled clock time since the last open.
 */
#include "device/sim/ThermostatSimulator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zm::device {
namespace {

constexpr std::uint16_t kPcControlBit = 0x40;
constexpr std::uint16_t kReachedBit = 0x100;
constexpr std::uint8_t kErrorInputOverflow = 0x01;
constexpr std::uint8_t kErrorUnknownCommand = 0x08;
constexpr std::uint8_t kErrorParameter = 0x10;
constexpr std::uint8_t kErrorLocalMode = 0x20;
// A line is dropped with an input-overflow error at its 65th character; characters after that
// start a new line.
constexpr std::size_t kMaxLine = 64;
constexpr std::size_t kOversizedFrameLength = 1500;
constexpr const char* kLineEnd = "\r\n";
constexpr const char* kGarbage = "~~ x%&*\r\n";
constexpr double kPi = 3.14159265358979323846;

// A number in a 5-character field: as many of two decimals as fit.
std::string field5(double v) {
    char buf[32];
    for (int decimals = 2; decimals >= 0; --decimals) {
        // Example: 3.14159 gives " 3.14"; 123.456 is too wide at two decimals ("123.46") and gives
        // "123.5"; -12.3 gives "-12.3". A value too wide even without decimals gives the fixed
        // 9999 fill.
        std::snprintf(buf, sizeof buf, "%5.*f", decimals, v);
        if (std::string(buf).size() <= 5) return buf;
    }
    return v < 0 ? "-9999" : "99999";
}

std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(' ');
    // A string of only spaces gives an empty string, which receive treats as an empty line.
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

bool parseWireNumber(const std::string& text, double& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    // Example: "25.5" passes; "25,5", "25.5x" and "inf" fail, the last on isfinite.
    return end == text.c_str() + text.size() && std::isfinite(value) && text.find(',') == std::string::npos;
}

}  // namespace

// Noise is seeded from the default physics and reseeded by setPhysics. Temperature, set point and
// reading all start at the default ambient.
ThermostatSimulator::ThermostatSimulator() : rng_(physics_.noiseSeed) {
    temperature_ = setPoint_ = measured_ = physics_.ambient;
}

void ThermostatSimulator::onOpen(Clock::TimePoint now) {
    std::lock_guard lock(mutex_);
    // The model catches up to the open time before modelSeconds_ is zeroed, so faultAfter and
    // unplugAfter count from this open. Replies still queued and a partial line from the last
    // session are dropped.
    updateModel(now);
    modelSeconds_ = 0.0;
    line_.clear();
    pending_.clear();
    promptOut_ = false;
}

void ThermostatSimulator::onClose() {
    std::lock_guard lock(mutex_);
    line_.clear();
    pending_.clear();
    promptOut_ = false;
}

void ThermostatSimulator::receive(std::string_view bytes, Clock::TimePoint now, std::string& out) {
    std::lock_guard lock(mutex_);
    updateModel(now);
    for (char c : bytes) {
        // LF is ignored and CR ends a line, so CR and CRLF each end one line and a lone LF never
        // does.
        if (c == '\n') continue;
        if (c != '\r') {
            // Any other character clears the prompt flag, so writeFails acts only while a prompt
            // was the last reply and nothing was typed after it.
            promptOut_ = false;
            line_ += c;
            if (line_.size() > kMaxLine) {
                line_.clear();
                // With line noise on, every reply, the overflow error included, is replaced by a
                // noise burst.
                if (!lineNoise_) sendReply(errorFrame(kErrorInputOverflow), now, out);
            }
            continue;
        }
        const std::string line = trimmed(line_);
        line_.clear();
        if (line.empty()) {
            // A bare CR, or spaces then CR, answers the prompt when enabled.
            if (promptEnabled_ && !lineNoise_) {
                sendReply(">", now, out);
                promptOut_ = true;
            }
        } else {
            // Each non-empty command is recorded, even when line noise suppresses its reply.
            commands_.push_back(line);
            if (!lineNoise_) execute(line, now, out);
        }
    }
    // One burst per receive call with any bytes, however many lines they held.
    if (lineNoise_ && !bytes.empty()) sendReply(noiseBurst(), now, out);
}

void ThermostatSimulator::advance(Clock::TimePoint now, std::string& out) {
    std::lock_guard lock(mutex_);
    updateModel(now);
    // Entries leave in queue order; sendReply keeps their due times non-decreasing.
    while (!pending_.empty() && pending_.front().due <= now) {
        out += pending_.front().bytes;
        pending_.pop_front();
    }
}

bool ThermostatSimulator::writeFails() const {
    std::lock_guard lock(mutex_);
    // The flag stays set while writes fail, because failed bytes never reach receive. Example:
    // with a count of 2, the two writes after a prompt fail and the third is delivered.
    if (!promptOut_ || failWritesAfterPrompt_ <= 0) return false;
    --failWritesAfterPrompt_;
    return true;
}

bool ThermostatSimulator::unplugged() const {
    std::lock_guard lock(mutex_);
    return unplugged_ || (unplugAfterS_ && modelSeconds_ >= *unplugAfterS_);
}

void ThermostatSimulator::updateModel(Clock::TimePoint now) {
    // The first update only records the time; the temperature does not move.
    if (!hasTime_) {
        hasTime_ = true;
        lastUpdate_ = now;
        return;
    }
    // A clock that stands still or goes back leaves the model, and its noise draw, unchanged.
    if (now <= lastUpdate_) return;
    // Example: 2 s of clock time at time scale 10 is 20 model seconds.
    const double dt = std::chrono::duration<double>(now - lastUpdate_).count() * timeScale_;
    lastUpdate_ = now;
    modelSeconds_ += dt;
    step(dt);
    // A new noise value within ±noiseK is drawn on each update; with noiseK 0 the reading equals
    // the true temperature.
    const double noise = physics_.noiseK > 0 ? std::uniform_real_distribution<double>(-physics_.noiseK, physics_.noiseK)(rng_) : 0.0;
    measured_ = temperature_ + noise;
}

// Second order towards the target: the natural frequency is one over the
// time constant, the damping gives the overshoot asked for (critical
// damping for none), and the rate never exceeds the maximum.
void ThermostatSimulator::step(double dtS) {
    // When running, the target lies heldBelowK under the set point.
    const double target = running_ ? setPoint_ - physics_.heldBelowK : physics_.ambient;
    // The 1 ms floor keeps omega finite.
    const double tau = std::max(physics_.timeConstantS, 1e-3);
    // With the bench's 15 s time constant, a gap over 3000 s jumps straight to the target.
    if (dtS > 200.0 * tau) {  // long settled
        temperature_ = target;
        rate_ = 0.0;
        return;
    }
    double damping = 1.0;
    // Example: an overshoot of 0.03 gives l ≈ 3.507 and damping ≈ 3.507 / 4.708 ≈ 0.745. Values
    // outside (0, 1) leave critical damping.
    if (physics_.overshoot > 0.0 && physics_.overshoot < 1.0) {
        const double l = -std::log(physics_.overshoot);
        damping = l / std::sqrt(kPi * kPi + l * l);
    }
    const double omega = 1.0 / tau;
    // Sub-steps are at most 0.05 s or tau / 50; with tau 15 s, a 1 s update takes 20 steps. The
    // rate is updated first and the temperature moves with the new rate.
    const int steps = std::max(1, static_cast<int>(std::ceil(dtS / std::min(0.05, tau / 50.0))));
    const double h = dtS / steps;
    for (int i = 0; i < steps; ++i) {
        rate_ += (omega * omega * (target - temperature_) - 2.0 * damping * omega * rate_) * h;
        // Example: at the bench's 0.5 K/s, going from 23 to 80 °C takes at least 114 s.
        if (physics_.maxRatePerS > 0) rate_ = std::clamp(rate_, -physics_.maxRatePerS, physics_.maxRatePerS);
        temperature_ += rate_ * h;
    }
}

std::string ThermostatSimulator::noiseBurst() {
    static const std::string kAlphabet = "<>{};$#@0123456789ABCDEF .-\r\n\x1b\x07\xff";
    std::uniform_int_distribution<std::size_t> length(8, 48), pick(0, kAlphabet.size() - 1);
    // The burst, 8 to 48 characters, draws from the same generator as the measurement noise, so
    // bursts shift the later noise values.
    std::string burst(length(rng_), ' ');
    for (char& c : burst) c = kAlphabet[pick(rng_)];
    return burst;
}

void ThermostatSimulator::execute(const std::string& line, Clock::TimePoint now, std::string& out) {
    std::string reply = replyTo(line);
    if (reply.empty()) return;
    if (oversizedNext_) {
        oversizedNext_ = false;
        // The oversized frame uses the current frame style, goes ahead of the real reply, and is
        // sent once.
        reply = frame("99 " + std::string(kOversizedFrameLength, 'X')) + kLineEnd + reply;
    }
    if (garbage_) reply = kGarbage + reply + kGarbage;
    sendReply(std::move(reply), now, out);
}

std::string ThermostatSimulator::replyTo(const std::string& line) {
    const auto space = line.find(' ');
    const std::string command = line.substr(0, space);
    const std::string argument = space == std::string::npos ? "" : trimmed(line.substr(space + 1));
    // Commands that change state are 08, 02, and 06 with an argument. In local mode they get the
    // local-mode error before any other check, while queries still answer.
    const bool controls = command == "08" || command == "02" || (command == "06" && !argument.empty());
    if (controls && local_) return errorFrame(kErrorLocalMode);

    // A known command with an argument it does not take falls through to the unknown-command
    // error.
    if (command == "03" && argument.empty()) return "<03 " + identification_ + ";" + kLineEnd;
    if (command == "06") {
        // "1" starts, "0" stops, any other argument is a parameter error, and no argument only
        // reports status.
        if (argument == "1" || argument == "0") running_ = argument == "1";
        else if (!argument.empty()) return errorFrame(kErrorParameter);
        return statusFrame();
    }
    if (command == "08") {
        double value = 0;
        // The range check is inclusive at both ends; refuseSetPoints makes every 08 a parameter
        // error.
        if (refuseSetPoints_ || !parseWireNumber(argument, value) || value < physics_.rangeLow || value > physics_.rangeHigh)
            return errorFrame(kErrorParameter);
        // Example: 37.456 is stored as 37.46.
        setPoint_ = std::round(value * 100.0) / 100.0;
        return statusFrame();
    }
    if (command == "14" && argument.empty()) {
        char body[32];
        // The range bounds are cut to integers and printed three wide.
        std::snprintf(body, sizeof body, "14 %3d %3d", static_cast<int>(physics_.rangeLow),
                      static_cast<int>(physics_.rangeHigh));
        return frame(body) + kLineEnd;
    }
    if (command == "07" && argument.empty()) return frame("07 0 01 " + field5(physics_.ambient) + " 00000 00 000") + kLineEnd;
    if (command == "02" && (argument == "0" || argument == "1")) {
        brace_ = argument == "1";
        // brace_ is set before framing, so the confirmation already uses the new style: "02 1"
        // answers "{02 1  001}".
        return frame("02 " + argument + "  00" + argument) + kLineEnd;
    }
    return errorFrame(kErrorUnknownCommand);
}

std::string ThermostatSimulator::frame(const std::string& body) const {
    return brace_ ? "{" + body + "}" : "<" + body + ";";
}

std::string ThermostatSimulator::statusFrame() const {
    const double target = running_ ? setPoint_ : physics_.ambient;
    // Example: target 40, reading 35 gives power 50 and heatsink ambient + 5. The reported set
    // point is the stored one even when stopped, while power aims at ambient.
    const double power = std::clamp((target - measured_) * 10.0, -100.0, 100.0);
    const double heatsink = physics_.ambient + std::fabs(power) * 0.1;
    char word[8];
    std::snprintf(word, sizeof word, "%04X", statusWordLocked());
    return frame("06 0 " + std::string(running_ ? "1" : "0") + " " + field5(setPoint_) + " " + field5(heatsink) +
                 " " + field5(power) + " " + field5(measured_) + " " + (unreadableStatusWord_ ? "    " : word)) +
           kLineEnd;
}

// Errors are always angle-framed: the host recognises them by "<ERROR-".
std::string ThermostatSimulator::errorFrame(std::uint8_t bits) const {
    char buf[32];
    // Example: a parameter error gives "<ERROR-10;" followed by CRLF.
    std::snprintf(buf, sizeof buf, "<ERROR-%02X;%s", bits, kLineEnd);
    return buf;
}

std::uint16_t ThermostatSimulator::statusWordLocked() const {
    // Fault bits show at once when no delay was set, otherwise once model time reaches it.
    std::uint16_t word = !faultAfterS_ || modelSeconds_ >= *faultAfterS_ ? faultBits_ : 0;
    if (!local_) word |= kPcControlBit;
    // The reached bit follows the noisy reading, so with noise it can flicker near the band's
    // edge.
    if (running_ && std::fabs(measured_ - setPoint_) <= physics_.reachedBand) word |= kReachedBit;
    return word;
}

void ThermostatSimulator::sendReply(std::string reply, Clock::TimePoint now, std::string& out) {
    const auto due = now + std::chrono::milliseconds(replyDelayMs_);
    const auto gap = std::chrono::milliseconds(splitGapMs_);
    if (!pending_.empty()) {  // keep the order behind what is still on its way
        // While anything is pending, a new reply is neither split nor sent at once; it waits
        // behind the last entry.
        pending_.push_back({std::max(pending_.back().due, due), std::move(reply)});
        return;
    }
    std::string rest;
    if (split_ && reply.size() >= 2) {
        // Example: a 10-byte reply sends 5 bytes at its due time and 5 after the gap. With no
        // delay, the first half goes out at once.
        rest = reply.substr(reply.size() / 2);
        reply.resize(reply.size() / 2);
    }
    if (replyDelayMs_ > 0)
        pending_.push_back({due, std::move(reply)});
    else
        out += reply;
    if (!rest.empty()) pending_.push_back({due + gap, std::move(rest)});
}

void ThermostatSimulator::setTimeScale(double scale) {
    std::lock_guard lock(mutex_);
    // A non-positive scale falls back to 1.
    timeScale_ = scale > 0 ? scale : 1.0;
}

void ThermostatSimulator::setPhysics(const Physics& physics) {
    std::lock_guard lock(mutex_);
    physics_ = physics;
    // Reseeding makes the same seed reproduce the same noise sequence.
    rng_.seed(physics.noiseSeed);
}

void ThermostatSimulator::setTemperature(double celsius) {
    std::lock_guard lock(mutex_);
    temperature_ = measured_ = celsius;
    // The rate is zeroed so the model starts at rest.
    rate_ = 0.0;
}

void ThermostatSimulator::setIdentification(const std::string& text) {
    std::lock_guard lock(mutex_);
    identification_ = text;
}

void ThermostatSimulator::setLocalMode(bool local) {
    std::lock_guard lock(mutex_);
    local_ = local;
}

void ThermostatSimulator::setFaultBits(std::uint16_t bits) {
    std::lock_guard lock(mutex_);
    faultBits_ = bits;
}

void ThermostatSimulator::setRefuseSetPoints(bool on) {
    std::lock_guard lock(mutex_);
    refuseSetPoints_ = on;
}

void ThermostatSimulator::faultAfter(double afterModelS) {
    std::lock_guard lock(mutex_);
    faultAfterS_ = afterModelS;
}

void ThermostatSimulator::setPromptEnabled(bool on) {
    std::lock_guard lock(mutex_);
    promptEnabled_ = on;
}

void ThermostatSimulator::setGarbageBetweenFrames(bool on) {
    std::lock_guard lock(mutex_);
    garbage_ = on;
}

void ThermostatSimulator::setSplitReplies(bool on, int gapMs) {
    std::lock_guard lock(mutex_);
    split_ = on;
    splitGapMs_ = gapMs;
}

void ThermostatSimulator::sendOversizedFrameNext() {
    std::lock_guard lock(mutex_);
    oversizedNext_ = true;
}

void ThermostatSimulator::setReplyDelay(int ms) {
    std::lock_guard lock(mutex_);
    // A negative delay counts as none.
    replyDelayMs_ = std::max(0, ms);
}

void ThermostatSimulator::setUnreadableStatusWord(bool on) {
    std::lock_guard lock(mutex_);
    unreadableStatusWord_ = on;
}

void ThermostatSimulator::setLineNoise(bool on) {
    std::lock_guard lock(mutex_);
    lineNoise_ = on;
}

void ThermostatSimulator::failWritesAfterPrompt(int count) {
    std::lock_guard lock(mutex_);
    failWritesAfterPrompt_ = count;
}

void ThermostatSimulator::setUnplugged(bool on) {
    std::lock_guard lock(mutex_);
    unplugged_ = on;
}

void ThermostatSimulator::unplugAfter(double afterModelS) {
    std::lock_guard lock(mutex_);
    unplugAfterS_ = afterModelS;
}

double ThermostatSimulator::temperature() const {
    std::lock_guard lock(mutex_);
    return temperature_;
}

// The noisy reading that status frames report, as opposed to temperature().
double ThermostatSimulator::reportedTemperature() const {
    std::lock_guard lock(mutex_);
    return measured_;
}

double ThermostatSimulator::setPoint() const {
    std::lock_guard lock(mutex_);
    return setPoint_;
}

bool ThermostatSimulator::running() const {
    std::lock_guard lock(mutex_);
    return running_;
}

bool ThermostatSimulator::braceMode() const {
    std::lock_guard lock(mutex_);
    return brace_;
}

std::uint16_t ThermostatSimulator::statusWord() const {
    std::lock_guard lock(mutex_);
    return statusWordLocked();
}

std::vector<std::string> ThermostatSimulator::commands() const {
    std::lock_guard lock(mutex_);
    return commands_;
}

}  // namespace zm::device
