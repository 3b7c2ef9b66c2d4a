/*
 * Turns host bytes and elapsed time into the instrument's output: receive() collects characters
 * into a line, runs each finished command through execute() and queues echoes and replies, while
 * produceBlocks() queues every stream block that has fallen due since "go". All output goes
 * through send() into pending_ stamped with instrument milliseconds, and flush() hands out only
 * what is due at the current moment. instrumentMs() fixes the time origin on the first call and
 * records the latest real moment seen, which the failure checks compare against. Blocks due before
 * a command are produced before it runs, so each sample reflects the state at its own moment.
 */
#include "device/sim/ZMeterSimulator.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>

namespace zm::device {
namespace {

constexpr double kKelvinOffset = 273.15;
constexpr double kOpenReadingOhm = 1000.0;
constexpr double kShortedReadingOhm = 0.01;
// With periodMs() = 20 x (code + 1), code 0 gives 20 ms and code 49 gives 1000 ms.
constexpr int kMaxPeriodCode = 49;
constexpr int kMaxCurrentMa = 1000;
// Characters past this length are dropped but still echoed, and the shortened line is still
// executed.
constexpr std::size_t kMaxLineLength = 80;
constexpr int kBlockDecimals = 3;
// Bytes of noise that stand in for a block of a babbling instrument.
constexpr int kNoiseBytes = 40;

// Locale-independent: always "." as decimal point. decimals < 0 gives the
// shortest fixed text that reads back as the same double.
std::string formatNumber(double value, int decimals = -1) {
    // A value whose fixed text does not fit here, such as 1e100, fails to_chars and comes out as
    // "0".
    char buf[64];
    const auto res = decimals < 0 ? std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed)
                                  : std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    return res.ec == std::errc{} ? std::string(buf, res.ptr) : std::string("0");
}

// Accepts only the whole text: "" and "10x" give nullopt, "ff" in base 16 gives 255, and "-5"
// parses, so callers check the range themselves.
std::optional<long> parseArgument(std::string_view text, int base) {
    long value = 0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || res.ec != std::errc{} || res.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

// Only blanks are stripped; tabs stay part of the text.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

}  // namespace

ZMeterSimulator::ZMeterSimulator(std::string model, std::uint32_t seed)
    : model_(std::move(model)), identityLine_("D-Udivu Z-meter " + model_ + ".02"), rng_(seed) {
    // Slightly different modules, so a mix-up of channels shows in tests,
    // and a set-point run draws a curve of its own for each.
    for (int ch = 0; ch < kChannels; ++ch) {
        // Channel 0 gets 1.8 Ohm and 6.0 s; channel 9 gets 2.25 Ohm and 10.5 s.
        Module& m = modules_[ch];
        m.resistanceOhm = 1.8 + 0.05 * ch;
        m.timeConstantS = 6.0 + 0.5 * ch;
        m.resistancePerK = 0.0041 + 0.0001 * ch;    // 0.41 to 0.50 % per K
        m.zPeakCelsius = 22.0 + ch;                  // 22 to 31 °C
        m.timeConstantPerK = 0.0010 + 0.0001 * ch;  // 0.10 to 0.19 % per K
    }
}

// The first call fixes the origin and every later time is measured from it; at scale 50, 10 ms of
// real time becomes 500 instrument ms. lastSeen_ never moves backwards.
double ZMeterSimulator::instrumentMs(Clock::TimePoint now) {
    if (!origin_) origin_ = now;
    lastSeen_ = std::max(lastSeen_, now);
    const double realMs = std::chrono::duration<double, std::milli>(now - *origin_).count();
    return realMs * timeScale_;
}

// Only the first open sets the origin; later opens keep it.
void ZMeterSimulator::onOpen(Clock::TimePoint now) { instrumentMs(now); }

Clock::TimePoint ZMeterSimulator::nextOutputAt(Clock::TimePoint now) const {
    // Before any call there is no time base, so the caller is asked to come back in a millisecond.
    if (!origin_) return now + std::chrono::milliseconds(1);
    double nextMs = std::numeric_limits<double>::infinity();
    if (!pending_.empty()) nextMs = pending_.front().first;
    if (streaming_) nextMs = std::min(nextMs, goAtMs_ + static_cast<double>(nextBlock_) * streamPeriodMs_);
    if (!std::isfinite(nextMs)) return Clock::TimePoint::max();
    // This converts back to real time: at scale 50, output due at 100 instrument ms falls 2 ms
    // after the origin. The extra microsecond offsets the truncation of duration_cast, so a call
    // at that moment finds the item due.
    const auto realFromOrigin = std::chrono::duration<double, std::milli>(nextMs / timeScale_);
    return *origin_ + std::chrono::duration_cast<Clock::Duration>(realFromOrigin) + std::chrono::microseconds(1);
}

bool ZMeterSimulator::readFails() const {
    // The timed fault compares against the latest moment the model was called, not the clock, so
    // it takes hold on the first call at or after that moment.
    return faults_.readFails || (faults_.readFailsFrom && lastSeen_ >= *faults_.readFailsFrom);
}

bool ZMeterSimulator::writeFails() const {
    return faults_.writeFails || (faults_.writeFailsFrom && lastSeen_ >= *faults_.writeFailsFrom);
}

bool ZMeterSimulator::streamFaultActive() const {
    // With streamFaultAfterBlocks at 0, the fault is active as soon as it is set, even before
    // "go".
    return faults_.stream != StreamFault::None && blocksSent_ >= faults_.streamFaultAfterBlocks;
}

bool ZMeterSimulator::unplugged() const {
    return (faults_.stream == StreamFault::Unplug && streamFaultActive()) ||
           (faults_.unplugFrom && lastSeen_ >= *faults_.unplugFrom);
}

std::string ZMeterSimulator::output(std::string text) const {
    // The line end is appended before prompts are inserted, so a ">" can land between CR and LF.
    // With promptEvery 3, "abcd\r\n" becomes "abc>d\r\n>".
    text += faults_.lineEnd;
    const std::size_t every = faults_.promptEvery;
    if (every == 0) return text;
    std::string prompted;
    for (std::size_t i = 0; i < text.size(); ++i) {
        prompted += text[i];
        if ((i + 1) % every == 0) prompted += '>';
    }
    return prompted;
}

void ZMeterSimulator::send(double atMs, std::string bytes) {
    // One serial line: nothing overtakes what was queued before it.
    if (!pending_.empty()) atMs = std::max(atMs, pending_.back().first);
    pending_.emplace_back(atMs, std::move(bytes));
}

void ZMeterSimulator::flush(double nowMs, std::string& out) {
    // Because the times never decrease, stopping at the first item that is not yet due leaves
    // nothing due behind it.
    while (!pending_.empty() && pending_.front().first <= nowMs) {
        out += pending_.front().second;
        pending_.pop_front();
    }
}

void ZMeterSimulator::receive(std::string_view bytes, Clock::TimePoint now, std::string& out) {
    const double t = instrumentMs(now);
    // Samples due before these bytes arrived go out first and see the state
    // that held when they were taken.
    produceBlocks(t);
    // A silenced instrument drops the bytes without collecting them, but output queued earlier
    // still goes out.
    if (faults_.stream == StreamFault::Silence && streamFaultActive()) {
        flush(t, out);
        return;  // a hung instrument takes nothing in
    }
    for (const char c : bytes) {
        // A carriage return that ends a command skips the echo below, so the reply comes first;
        // one that ends a blank line clears it and is echoed.
        const bool endsCommand = c == '\r' && !trimmed(line_).empty();
        if (endsCommand) {
            const std::string command(trimmed(line_));
            line_.clear();
            execute(command, t);
            continue;
        }
        if (c == '\r') line_.clear();
        else if (c != '\n' && line_.size() < kMaxLineLength) line_ += c;
        if (echoLost_) continue;
        switch (faults_.echo) {
            case EchoMode::Echo: send(t + faults_.echoDelayMs, std::string(1, c)); break;
            case EchoMode::Prompt: send(t + faults_.echoDelayMs, ">"); break;
            case EchoMode::None: break;
        }
    }
    // A "go" among these bytes gets its block 0, stamped now, queued in this same call after the
    // command's echoes.
    produceBlocks(t);
    flush(t, out);
}

void ZMeterSimulator::advance(Clock::TimePoint now, std::string& out) {
    const double t = instrumentMs(now);
    produceBlocks(t);
    flush(t, out);
}

void ZMeterSimulator::execute(const std::string& line, double nowMs) {
    commandLog_.push_back(line);
    if (!faults_.echoLostAfter.empty() && line == faults_.echoLostAfter) echoLost_ = true;
    const std::size_t blank = line.find(' ');
    const std::string name = line.substr(0, blank);
    // Without a blank, arg is empty, so decimal is nullopt and every command that needs an
    // argument is ignored.
    const std::string_view arg = blank == std::string::npos ? std::string_view{} : trimmed(std::string_view(line).substr(blank + 1));
    const auto decimal = parseArgument(arg, 10);

    if (name == "st") {
        streaming_ = false;
    } else if (name == "go") {
        // A "go" during streaming is ignored: the period and block count carry on unchanged, and a
        // later "sf" only takes effect at the next "go".
        if (!streaming_) {
            streaming_ = true;
            goAtMs_ = nowMs;
            streamPeriodMs_ = periodMs();
            nextBlock_ = 0;
        }
    } else if (name == "ht" && decimal && (*decimal == 0 || *decimal == 1)) {
        // Recording the level before switching lets the exponential continue from wherever it had
        // reached: switched off at 0.6, it decays from 0.6, not from 1.
        heaterLevelAtSwitch_ = heaterLevel(nowMs);
        heaterSwitchMs_ = nowMs;
        heaterOn_ = *decimal == 1;
    } else if (name == "l1") {
        if (const auto mask = parseArgument(arg, 16); mask && *mask >= 0) indicatorMask_ = static_cast<std::uint32_t>(*mask);
    } else if (name == "di" && decimal && (*decimal == 0 || *decimal == 1)) {
        polarity_ = static_cast<int>(*decimal);
    } else if (name == "sc" && decimal && *decimal >= 0 && *decimal <= kMaxCurrentMa) {
        currentMa_ = static_cast<int>(*decimal);
    } else if (name == "sf" && decimal && *decimal >= 0 && *decimal <= kMaxPeriodCode) {
        periodCode_ = static_cast<int>(*decimal);
    }

    // Replies are chosen separately from the state changes above, so a command listed in replyText
    // both takes effect and answers with the override.
    if (name == "id") {
        replyLine(name, identityLine_, nowMs);
    } else if (name == "gt") {
        replyLine(name, "[ " + formatNumber(ambientReading()) + " ]", nowMs);
    } else if (name == "gr") {
        std::string text = "[ ";
        for (int ch = 0; ch < kChannels; ++ch) text += formatNumber(resistanceReading(ch)) + " ";
        replyLine(name, text + "]", nowMs);
    } else if (faults_.replyText.count(name)) {
        replyLine(name, {}, nowMs);
    }
}

void ZMeterSimulator::replyLine(const std::string& command, std::string text, double nowMs) {
    if (const auto it = faults_.replyText.find(command); it != faults_.replyText.end()) text = it->second;
    // The override text also gets the line end and prompts unless unterminatedReplies is set.
    if (!faults_.unterminatedReplies) text = output(std::move(text));
    send(nowMs + faults_.replyDelayMs, std::move(text));
}

// The nearest double to a whole number of steps: its shortest text has no
// more decimals than the step.
double ZMeterSimulator::reading(double value, double resolution) {
    // 24.987 at 0.01 gives 2499 steps and 2499 / 100 = 24.99; dividing by the rounded step count
    // instead of multiplying by the resolution yields the double nearest that decimal.
    const double steps = std::round(value / resolution);
    if (steps == 0.0) return 0.0;  // never "-0"
    return steps / std::round(1.0 / resolution);
}

double ZMeterSimulator::ambientReading() const { return reading(ambientCelsius(), kThermometerResolutionC); }

double ZMeterSimulator::resistanceReading(int channel) const {
    // at() throws std::out_of_range for a channel outside 0..9.
    switch (modules_.at(channel).connection) {
        case Connection::Open: return kOpenReadingOhm;
        case Connection::Shorted: return kShortedReadingOhm;
        case Connection::Module: break;
    }
    return reading(resistanceNow(channel), kResistanceResolutionOhm);
}

double ZMeterSimulator::heaterLevel(double nowMs) const {
    const double target = heaterOn_ ? 1.0 : 0.0;
    const double tauMs = heaterTauS_ * 1000.0;
    if (tauMs <= 0.0) return target;
    // Clamped so that a moment before the switch does not extrapolate; with tau 1 s, switched on
    // from 0, the level after 1000 ms is 1 - e^-1, about 0.632.
    const double since = std::max(0.0, nowMs - heaterSwitchMs_);
    return target + (heaterLevelAtSwitch_ - target) * std::exp(-since / tauMs);
}

double ZMeterSimulator::ohmicVoltage(int channel) const {
    const Module& m = modules_[channel];
    switch (m.connection) {
        case Connection::Open: return 0.0;  // no current flows
        // 10 mA through 0.01 Ohm gives 0.1 mV.
        case Connection::Shorted: return currentMa_ * kShortedReadingOhm;
        case Connection::Module: break;
    }
    return currentMa_ * resistanceNow(channel);  // mA x Ohm = mV
}

std::pair<double, double> ZMeterSimulator::idealSample(int channel, double tMs) const {
    const Module& m = modules_.at(channel);
    const double vr = ohmicVoltage(channel);
    // Open and shorted channels carry only the ohmic voltage, with no Seebeck part.
    if (m.connection != Connection::Module) return {vr, 0.0};
    const double celsius = ambientCelsius();
    const double amplitude = m.zAt(celsius) * (celsius + kKelvinOffset) * vr;
    const double tauMs = m.timeConstantAt(celsius) * 1000.0;
    const double rise = tauMs > 0.0 ? 1.0 - std::exp(-tMs / tauMs) : 1.0;
    const double heaterSign = m.reversed ? -1.0 : 1.0;
    // The heater level is taken at the absolute instrument time goAtMs_ + tMs, since
    // heaterSwitchMs_ is absolute too.
    const double ua = amplitude * rise + heaterSign * heaterFraction_ * amplitude * heaterLevel(goAtMs_ + tMs);
    const double direction = signedDirection_ && polarity_ == 1 ? -1.0 : 1.0;
    return {direction * (vr + ua), direction * ua};
}

std::string ZMeterSimulator::blockText(std::uint64_t k, double tMs) {
    // The distribution gets sigma 1 when noise is off so that it can be constructed; noisy() then
    // never draws from it.
    std::normal_distribution<double> noise(0.0, noiseMv_ > 0.0 ? noiseMv_ : 1.0);
    const auto noisy = [&](double v) { return noiseMv_ > 0.0 ? v + noise(rng_) : v; };
    // With tokenFaultEvery 3, token faults hit blocks 0, 3, 6 and so on.
    const bool faulty = faults_.tokenFaultEvery <= 1 || k % faults_.tokenFaultEvery == 0;
    std::string text = "{ ";
    for (int ch = 0; ch < kChannels; ++ch) {
        const auto [u, ua] = idealSample(ch, tMs);
        const double uaNoisy = noisy(ua);
        // U takes its own draw for the ohmic part plus the same noisy Ua, so U - Ua scatters
        // around V_R.
        const double uNoisy = noisy(u - ua) + uaNoisy;
        const double values[2] = {uNoisy, uaNoisy};
        for (int i = 0; i < 2; ++i) {
            // Tokens alternate U and Ua per channel: channel 2's Ua is token 5.
            const int token = 2 * ch + i;
            if (faulty && faults_.missingBlockTokens.count(token)) continue;
            const auto it = faults_.blockToken.find(token);
            const bool replaced = faulty && it != faults_.blockToken.end();
            text += (replaced ? it->second : formatNumber(values[i], kBlockDecimals)) + " ";
        }
    }
    return output(text + "}");
}

std::string ZMeterSimulator::faultyStreamText() {
    switch (faults_.stream) {
        case StreamFault::Noise: {
            // Without braces the noise cannot be mistaken for a block; output() may still add
            // prompts and the line end.
            std::uniform_int_distribution<int> printable(' ', '~');
            std::string text;
            while (text.size() < kNoiseBytes) {
                const char c = static_cast<char>(printable(rng_));
                if (c != '{' && c != '}') text += c;
            }
            return output(text);
        }
        case StreamFault::Unclosed: {
            // The numbers of a block, but its "}" never comes.
            std::string text = unclosedOpened_ ? "" : "{ ";
            unclosedOpened_ = true;
            for (int i = 0; i < 2 * kChannels; ++i) text += formatNumber(10.0 + i, kBlockDecimals) + " ";
            return text;
        }
        case StreamFault::None:
        case StreamFault::Silence:
        // Silence and Unplug send nothing in place of blocks; the empty text is not queued.
        case StreamFault::Unplug: break;
    }
    return {};
}

void ZMeterSimulator::produceBlocks(double nowMs) {
    if (!streaming_ || nowMs < goAtMs_) return;
    // Go at 0, period 100 ms, now 250 ms: floor(2.5) + 1 = 3, so blocks 0, 1 and 2 are due.
    const auto due = static_cast<std::uint64_t>((nowMs - goAtMs_) / streamPeriodMs_) + 1;
    // At due 5000 with nextBlock_ 0, blocks 0 to 903 are counted as dropped and production resumes
    // at 904.
    if (due - nextBlock_ > kMaxBacklogBlocks) {
        blocksDropped_ += due - kMaxBacklogBlocks - nextBlock_;
        nextBlock_ = due - kMaxBacklogBlocks;
    }
    for (; nextBlock_ < due; ++nextBlock_) {
        const double tMs = static_cast<double>(nextBlock_) * streamPeriodMs_;
        // Faulty blocks do not add to blocksSent_, so once the fault is active it stays active.
        if (streamFaultActive()) {
            // What the instrument sends in place of its blocks from now on.
            if (std::string text = faultyStreamText(); !text.empty()) send(goAtMs_ + tMs, std::move(text));
            continue;
        }
        ++blocksSent_;
        const std::string text = blockText(nextBlock_, tMs) + faults_.garbageAfterBlock;
        const std::size_t piece = faults_.blockPieceBytes;
        if (piece == 0) {
            // Each block is stamped with its own sampling moment, which may already be past, so
            // flush() sends it at once.
            send(goAtMs_ + tMs, text);
            continue;
        }
        // A 45-byte block in 20-byte pieces leaves at +0, +gap and +2 x gap; send() keeps later
        // blocks behind the last piece.
        for (std::size_t i = 0; i * piece < text.size(); ++i)
            send(goAtMs_ + tMs + static_cast<double>(i) * faults_.blockPieceGapMs, text.substr(i * piece, piece));
    }
}

}  // namespace zm::device
