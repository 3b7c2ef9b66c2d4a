#pragma once
// A model of the Z-meter on the bench: ten channels with a thermoelectric
// module each, the ASCII command set with its per-character echo, reply
// lines and the sample stream started by "go".
//
// Wire behaviour chosen for the model (the link relies only on what is
// listed here):
// - Every byte of a command is echoed as it arrives (or answered with ">",
//   or not at all, see EchoMode). A carriage return that ends an empty line
//   is echoed too, so the leading CR of every command is acknowledged; a
//   carriage return that ends a command is answered by the command's reply
//   line instead, so the reply is the first thing the host reads after it.
//   Line feeds are ignored.
// - "id", "gt" and "gr" answer one line ended by CR LF. Every other command
//   ("st", "go", "di", "sc", "sf", "ht", "l1") answers nothing; a host that
//   waits for a reply line after them waits for its own time-out.
// - After "go" a block "{ U1 Ua1 ... U10 Ua10 }" CR LF is sent every
//   sampling period (20 x (code + 1) ms, set by "sf"), the first at once,
//   until "st". Block k holds the voltages at k periods after "go".
// - Numbers always use "." whatever the host's locale.
// - "gt" reports the ambient temperature as its thermometer reads it: to
//   kThermometerResolutionC, written with no more decimals than that
//   needs ("[ 24.99 ]", "[ 25 ]"), whether the temperature is a fixed one
//   or follows a thermostat.
// - By default the instrument reports magnitudes: the current direction set
//   by "di" changes neither U nor Ua, and only the heater tells a reversed
//   module apart. setSignedDirection() makes it report signed voltages
//   instead: after "di 1" both U and Ua are negative.
// - A host that stops reading while the stream runs cannot make the model
//   keep every block: beyond a backlog of kMaxBacklogBlocks the oldest ones
//   are dropped, and blocksDropped() counts them.
//
// Faults (all off by default) add what a real line does on a bad day:
// late echoes and replies, ">" prompts inside the output, LF-only line
// ends, blocks in pieces, garbled blocks, and an instrument that falls
// silent, babbles, never closes a block, loses its echo after a command or
// is unplugged once a number of blocks has been sent.
//
// Physics per channel: the test current I (mA, from "sc") gives the ohmic
// voltage V_R = I x R (mV); the Seebeck amplitude is A = Z x T x V_R with
// T the ambient temperature in K; after "go" Ua(t) = A (1 - e^(-t/tau)) plus
// seeded Gaussian noise, and U = V_R + Ua. R, Z and tau are the module's at
// the ambient temperature (SimulatedModule): the modules of a new model
// differ slightly in their temperature dependence too, as real ones do,
// and "gr" reports R to kResistanceResolutionOhm. While the heater output is on
// ("ht 1") a correctly oriented module's Ua rises by a fraction of A with
// the heater's own time constant; a reversed module's Ua falls by as much.
//
// Times inside the model are instrument milliseconds: real elapsed time
// multiplied by the time scale, so a scale of 50 streams a 20 ms block
// every 0.4 ms of real time. The caller (the simulated backend) serialises
// every call.
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/Clock.h"
#include "device/SimulatedInstrument.h"
#include "device/sim/SimulatedModule.h"

namespace zm::device {

class ZMeterSimulator final : public SimulatedInstrument {
public:
    static constexpr int kChannels = 10;
    // The step of the fixture thermometer's readings, °C.
    static constexpr double kThermometerResolutionC = 0.01;

    // The step of the resistance readings of "gr", Ohm.
    static constexpr double kResistanceResolutionOhm = 1e-4;

    using Connection = ModuleConnection;
    using Module = SimulatedModule;

    enum class EchoMode { Echo, Prompt, None };

    // What becomes of the instrument once a number of blocks has been sent.
    enum class StreamFault {
        None,
        Silence,   // answers nothing any more: no echo, no reply, no block
        Noise,     // each block is replaced by bytes without "{" or "}"
        Unclosed,  // one "{" and then numbers for ever, never a "}"
        Unplug,    // the USB device is gone: every call on it fails
    };

    // Blocks a host that stopped reading can leave behind before the oldest
    // are dropped.
    static constexpr std::uint64_t kMaxBacklogBlocks = 4096;

    // Faults a test can switch on; all off by default.
    struct Faults {
        EchoMode echo = EchoMode::Echo;
        double echoDelayMs = 0.0;            // instrument time before each echo
        std::string garbageAfterBlock;       // sent after every block's CR LF
        bool unterminatedReplies = false;    // reply lines without CR LF
        double replyDelayMs = 0.0;           // instrument time before a reply
        // Replaces the reply line of a command ("gt", "gr", "id", or one that
        // normally answers nothing, such as "ht"), without CR LF.
        std::map<std::string, std::string> replyText;
        // Line end of reply lines and blocks; "\n" for LF only.
        std::string lineEnd = "\r\n";
        // A ">" after every this many bytes of reply lines and blocks (0:
        // never), as a prompt that lands in the middle of the output.
        std::size_t promptEvery = 0;
        // Replaces token 0..19 of a block (U1, Ua1, U2, ...).
        std::map<int, std::string> blockToken;
        // Leaves token 0..19 out of a block, together with its blank.
        std::set<int> missingBlockTokens;
        // blockToken and missingBlockTokens apply to the blocks k with
        // k % tokenFaultEvery == 0 (0 or 1: every block).
        std::uint64_t tokenFaultEvery = 1;
        // Once this command has been carried out nothing is echoed any more.
        std::string echoLostAfter;
        // Takes hold once `streamFaultAfterBlocks` blocks have been sent.
        StreamFault stream = StreamFault::None;
        std::uint64_t streamFaultAfterBlocks = 0;
        // Hands every block out in pieces of this many bytes, one piece per
        // `blockPieceGapMs` of instrument time (0: whole blocks).
        std::size_t blockPieceBytes = 0;
        double blockPieceGapMs = 0.0;
        // Device reads / writes fail, either at once or from a real moment on
        // (compared with the latest moment the model was called).
        bool readFails = false;
        bool writeFails = false;
        std::optional<Clock::TimePoint> readFailsFrom;
        std::optional<Clock::TimePoint> writeFailsFrom;
        // Unplugged from a real moment on, like readFailsFrom.
        std::optional<Clock::TimePoint> unplugFrom;
    };

    explicit ZMeterSimulator(std::string model = "KT5310", std::uint32_t seed = 1);

    // --- configuration (before or between uses) ---
    Clock::TimePoint nextOutputAt(Clock::TimePoint now) const override;
    void setTimeScale(double scale) { timeScale_ = scale > 0.0 ? scale : 1.0; }
    void setAmbientCelsius(double t) { ambientC_ = t; }
    // The ambient temperature read at each use from `source` instead (the
    // fixture sits on a thermostat); empty to go back to the fixed value.
    // The source is called with the backend's lock held: it must not call
    // back into this model.
    void setAmbientSource(std::function<double()> source) { ambientSource_ = std::move(source); }
    double ambientCelsius() const { return ambientSource_ ? ambientSource_() : ambientC_; }
    // What the thermometer reads of it, as "gt" reports it.
    double ambientReading() const;
    void setModule(int channel, const Module& m) { modules_.at(channel) = m; }
    const Module& module(int channel) const { return modules_.at(channel); }
    // A module's figures at the ambient temperature now.
    double resistanceNow(int channel) const { return modules_.at(channel).resistanceAt(ambientCelsius()); }
    double zNow(int channel) const { return modules_.at(channel).zAt(ambientCelsius()); }
    double timeConstantNow(int channel) const { return modules_.at(channel).timeConstantAt(ambientCelsius()); }
    // What "gr" reports for a channel now.
    double resistanceReading(int channel) const;
    void setNoiseMv(double sigma) { noiseMv_ = sigma; }
    // Heater effect: fraction of A and its time constant.
    void setHeater(double fraction, double timeConstantS) {
        heaterFraction_ = fraction;
        heaterTauS_ = timeConstantS;
    }
    void setIdentityLine(std::string line) { identityLine_ = std::move(line); }
    void setSignedDirection(bool on) { signedDirection_ = on; }
    Faults& faults() { return faults_; }

    // --- what the instrument was told ---
    std::uint32_t lastIndicatorMask() const { return indicatorMask_; }
    const std::vector<std::string>& commandLog() const { return commandLog_; }
    bool streaming() const { return streaming_; }
    bool heaterOn() const { return heaterOn_; }
    int polarity() const { return polarity_; }
    int currentMa() const { return currentMa_; }
    int periodCode() const { return periodCode_; }
    double periodMs() const { return 20.0 * (periodCode_ + 1); }
    std::uint64_t blocksSent() const { return blocksSent_; }
    // Blocks left out because the host fell too far behind.
    std::uint64_t blocksDropped() const { return blocksDropped_; }
    // The stream fault has taken hold (see Faults::stream).
    bool streamFaultActive() const;

    // The voltages (U, Ua) of a channel `tMs` instrument milliseconds after
    // "go", without noise: what the blocks scatter around.
    std::pair<double, double> idealSample(int channel, double tMs) const;

    // --- SimulatedInstrument ---
    std::string description() const override { return "D-Udivu Model: " + model_; }
    void onOpen(Clock::TimePoint now) override;
    void receive(std::string_view bytes, Clock::TimePoint now, std::string& out) override;
    void advance(Clock::TimePoint now, std::string& out) override;
    bool readFails() const override;
    bool writeFails() const override;
    bool unplugged() const override;

private:
    static double reading(double value, double resolution);
    double instrumentMs(Clock::TimePoint now);
    void send(double atMs, std::string bytes);
    void flush(double nowMs, std::string& out);
    void execute(const std::string& line, double nowMs);
    void replyLine(const std::string& command, std::string text, double nowMs);
    void produceBlocks(double nowMs);
    std::string blockText(std::uint64_t k, double tMs);
    std::string faultyStreamText();
    // The line end, and ">" prompts when asked for.
    std::string output(std::string text) const;
    double heaterLevel(double nowMs) const;
    double ohmicVoltage(int channel) const;

    std::string model_;
    double timeScale_ = 1.0;
    double ambientC_ = 23.4;
    std::function<double()> ambientSource_;
    std::array<Module, kChannels> modules_{};
    double noiseMv_ = 0.02;
    double heaterFraction_ = 0.05;
    double heaterTauS_ = 1.0;
    std::string identityLine_;
    bool signedDirection_ = false;
    Faults faults_;
    std::mt19937 rng_;

    // Instrument time base.
    std::optional<Clock::TimePoint> origin_;
    Clock::TimePoint lastSeen_{};

    // Command state.
    std::string line_;
    std::vector<std::string> commandLog_;
    std::uint32_t indicatorMask_ = 0;
    int polarity_ = 0;
    int currentMa_ = 10;
    int periodCode_ = 4;
    bool streaming_ = false;
    double goAtMs_ = 0.0;
    double streamPeriodMs_ = 100.0;  // fixed at "go"
    std::uint64_t nextBlock_ = 0;
    std::uint64_t blocksSent_ = 0;
    std::uint64_t blocksDropped_ = 0;
    bool echoLost_ = false;
    bool unclosedOpened_ = false;
    bool heaterOn_ = false;
    double heaterSwitchMs_ = 0.0;   // when the heater output last changed
    double heaterLevelAtSwitch_ = 0.0;

    // Output waiting for its moment, in order: (instrument ms, bytes).
    std::deque<std::pair<double, std::string>> pending_;
};

}  // namespace zm::device
