#pragma once
// A model of the KT8800 thermostat on the bench.
//
// Wire behaviour chosen for the model (the link relies only on the prompt,
// the identification reply and the reply frames):
// - Bytes are collected into a line; a carriage return ends it, line feeds
//   are ignored. A carriage return ending an empty line is answered by the
//   prompt ">". Nothing is echoed.
// - "03" answers "<03 " + the identification + CR LF.
// - "06" answers a status frame "<06 M R SSSSS AAAAA BBBBB TTTTT HHHH;"
//   (mode, running, set point, heatsink temperature, output power in %,
//   temperature, status word); "06 1" and "06 0" switch regulation on and
//   off and answer a status frame; "08 x" sets the set point (inside the
//   work range) and answers a status frame; "14" answers "<14 LLL HHH;";
//   "07" answers an auxiliary frame; "02 0" and "02 1" switch brace framing
//   off and on and answer "<02 x  00x;". Every frame is followed by CR LF.
// - Errors answer "<ERROR-" + two hexadecimal digits + ";": 08 for an
//   unknown command, 10 for a bad parameter, 01 for an overlong line, 20 for
//   a command that controls the device while it is in local mode (only
//   "03", "06", "07" and "14" work then).
// - In brace mode every frame is written between "{" and "}".
//
// Thermal model: without regulation the temperature moves towards the
// ambient, with it towards the set point, as a second-order system: a time
// constant for the approach, an overshoot past the target (the fraction of
// the step; 0 approaches without overshoot), and never faster than a
// maximum rate. The temperature reported, and the one that decides the
// reached bit, carries measurement noise. Status bit 0x100 is set while
// regulating with the reported temperature within the reached band of the
// set point (so overshoot and noise can drop it again), bit 0x40 while in
// PC mode. Model time is real time multiplied by the time scale; reply
// delays and split gaps are real time.
//
// The backend serialises its own calls; the configuration calls below may
// come from any other thread.
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "common/Clock.h"
#include "device/SimulatedInstrument.h"

namespace zm::device {

class ThermostatSimulator final : public SimulatedInstrument {
public:
    static constexpr const char* kDescription = "THERMOSTAT KT8800";

    struct Physics {
        double ambient = 25.0;         // degrees Celsius
        double timeConstantS = 20.0;   // of the approach (1 / natural frequency)
        double maxRatePerS = 1.0;      // limit of the approach, K per second
        double overshoot = 0.05;       // past the target, as a fraction of the step
        double noiseK = 0.03;          // reported temperature: true one +- up to this
        double reachedBand = 0.1;      // |reported T - set point| for bit 0x100
        double rangeLow = -40.0, rangeHigh = 90.0;
        unsigned noiseSeed = 1;
        // Regulation that falls short: the temperature settles this far
        // below the set point (beyond the reached band it is never reached).
        double heldBelowK = 0.0;
    };

    ThermostatSimulator();

    std::string description() const override { return kDescription; }
    void onOpen(Clock::TimePoint now) override;
    void onClose() override;
    void receive(std::string_view bytes, Clock::TimePoint now, std::string& out) override;
    void advance(Clock::TimePoint now, std::string& out) override;
    bool writeFails() const override;
    bool unplugged() const override;

    // Configuration.
    void setTimeScale(double scale);
    void setPhysics(const Physics& physics);
    void setTemperature(double celsius);
    void setIdentification(const std::string& text);
    // The panel's "F2" key: PC control on (false) or back to local (true).
    void setLocalMode(bool local);
    // Status bits reported on top of the model's own (0x01, 0x02, ...);
    // with `afterModelS`, only from that many seconds of model time after
    // the next open on.
    void setFaultBits(std::uint16_t bits);
    void faultAfter(double afterModelS);

    // Fault injection.
    // Off: a carriage return gets no prompt, so no command gets through.
    void setPromptEnabled(bool on);
    void setGarbageBetweenFrames(bool on);
    // Every reply leaves in two parts, the second `gapMs` of real time later.
    void setSplitReplies(bool on, int gapMs = 20);
    // The next reply is preceded by a frame longer than the host's buffer.
    void sendOversizedFrameNext();
    // Every reply (the prompt too) leaves `ms` of real time after the
    // command that caused it.
    void setReplyDelay(int ms);
    // Status frames carry four blanks where the status word belongs.
    void setUnreadableStatusWord(bool on);
    // The line carries nothing but noise: every host write is answered by a
    // burst of random bytes, rich in framing characters and prompts, and no
    // command is carried out (commands() still records what arrived).
    void setLineNoise(bool on);
    // Every set point ("08") is refused with an input parameters error.
    void setRefuseSetPoints(bool on);
    // The next `count` host writes that follow a prompt fail (the command
    // text after ">"; the host must write it again).
    void failWritesAfterPrompt(int count);
    // Pulls the plug: every call on the open device fails until plugged in
    // again; with `afterModelS`, from that many seconds of model time after
    // the next open on.
    void setUnplugged(bool on);
    void unplugAfter(double afterModelS);

    // Inspection.
    double temperature() const;  // the true one, without noise
    double reportedTemperature() const;
    double setPoint() const;
    bool running() const;
    bool braceMode() const;
    std::uint16_t statusWord() const;
    // Every command line received (without its carriage return), in order.
    std::vector<std::string> commands() const;

private:
    struct Pending {
        Clock::TimePoint due;
        std::string bytes;
    };

    void updateModel(Clock::TimePoint now);
    void step(double dtS);
    std::string noiseBurst();
    void execute(const std::string& line, Clock::TimePoint now, std::string& out);
    std::string replyTo(const std::string& line);
    std::string frame(const std::string& body) const;
    std::string statusFrame() const;
    std::string errorFrame(std::uint8_t bits) const;
    std::uint16_t statusWordLocked() const;
    void sendReply(std::string reply, Clock::TimePoint now, std::string& out);

    mutable std::mutex mutex_;
    Physics physics_;
    double timeScale_ = 1.0;
    std::string identification_ = "KT8800 SN 0412 FW 2.05";
    bool hasTime_ = false;
    Clock::TimePoint lastUpdate_{};
    double temperature_ = 25.0;
    double rate_ = 0.0;          // K per second of model time
    double measured_ = 25.0;     // what the sensor reads now
    double modelSeconds_ = 0.0;  // since the last open
    std::mt19937 rng_;
    double setPoint_ = 25.0;
    bool running_ = false;
    bool local_ = false;
    bool brace_ = false;
    std::uint16_t faultBits_ = 0;
    bool promptEnabled_ = true;
    bool garbage_ = false;
    bool split_ = false;
    int splitGapMs_ = 20;
    bool oversizedNext_ = false;
    int replyDelayMs_ = 0;
    bool unreadableStatusWord_ = false;
    bool lineNoise_ = false;
    bool refuseSetPoints_ = false;
    mutable int failWritesAfterPrompt_ = 0;
    bool promptOut_ = false;
    bool unplugged_ = false;
    std::optional<double> unplugAfterS_;
    std::optional<double> faultAfterS_;
    std::string line_;
    std::vector<std::string> commands_;
    std::deque<Pending> pending_;
};

}  // namespace zm::device
