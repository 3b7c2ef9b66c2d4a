#pragma once
// The thermostat's current values as decoded from its reply frames. The
// reader thread writes them, the user-interface thread reads them: numbers
// and flags are atomics, texts are replaced and read under the link lock
// (the error text is written from both sides).
#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <mutex>
#include <optional>
#include <string>

#include "common/Clock.h"
#include "thermostat/FrameFields.h"
#include "thermostat/StatusBits.h"

namespace zm {

// Seconds bit 0x100 must hold before the set point counts as reached.
inline constexpr int kSettleThresholdSeconds = 30;

// A poll that has waited this long without a readable status frame makes
// the link stale; a few poll periods of the windows' one-second polling.
inline constexpr std::chrono::seconds kDefaultStaleAfter{5};
// The error text of a stale link.
inline constexpr const char* kNoAnswerText = "no answer";

inline constexpr float kInitialRangeLow = -90.0f;
inline constexpr float kInitialRangeHigh = 90.0f;

class ThermostatValues {
public:
    // `linkLock` guards the texts; `clock` times the set-point-reached rule.
    ThermostatValues(std::mutex& linkLock, Clock& clock);

    // Stores S, the fault flag and the set point reached rule: the set point
    // counts as reached once bit 0x100 has held for more than the settle
    // threshold in whole seconds; one word without the bit restarts it. A
    // word that was not `readable` (its field did not convert, S is 0xFFFF)
    // counts as a word without the bit: noise never reports a set point
    // reached.
    void applyStatusWord(std::uint16_t s, bool readable = true);

    // Freshness. A status request ("06") starts a wait unless one is already
    // running; a status frame whose word converts ends it. While a wait is
    // older than the stale time the values are stale: the set point does
    // not count as reached and the error text says "no answer". When frames
    // return after that, the set point reached count starts again.
    void noteStatusRequest();                  // user-interface thread
    void noteStatusFrame(bool readable);       // reader thread, before applyStatusWord
    void setStaleAfter(Clock::Duration after);
    bool stale() const;
    // Time since the last status frame whose word converted; none before
    // the first.
    std::optional<Clock::Duration> statusAge() const;
    // At close: no wait runs, and the reached count starts again with the
    // next status frame. Only while the reader thread is stopped.
    void forgetLinkState();

    // Everything of a status frame except the status word.
    void storeStatusFields(const StatusFrame& frame);
    void storeRange(const RangeFrame& range);
    void storeAux(const AuxFrame& aux);
    void storeModeReply(int value) { modeReply_ = value; }
    // An error frame from the device.
    void storeErrorFrame(std::uint8_t bits, const std::string& text);

    // The properties window keeps its fault texts in the error text too.
    void setErrorText(const std::string& text);
    void clearError();

    std::uint16_t statusWord() const { return statusWord_; }
    bool fault() const { return fault_; }
    bool setPointReached() const { return setPointReached_ && !stale(); }
    // Whole seconds bit 0x100 has held so far in the status words; none
    // while it is clear (or the values are stale).
    std::optional<int> reachedBitSeconds() const;
    bool isLocalMode() const { return (statusWord_ & kStatusPcControl) == 0; }
    // False while the last status word did not convert (it then reads 0xFFFF).
    bool statusWordReadable() const { return statusWordReadable_; }
    int regulationMode() const { return regulationMode_; }
    bool running() const { return running_; }
    double setPoint() const { return setPoint_; }
    double temperature() const { return temperature_; }
    double aux1() const { return aux1_; }
    double aux2() const { return aux2_; }
    float workRangeLow() const { return rangeLow_; }
    float workRangeHigh() const { return rangeHigh_; }
    int modeReply() const { return modeReply_; }
    std::uint8_t errorBits() const { return errorBits_; }
    // Status and error frames decoded so far: a waiter compares them with
    // what they were before it sent its command.
    std::uint64_t statusFrameCount() const { return statusFrames_; }
    std::uint64_t errorFrameCount() const { return errorFrames_; }
    // Work range frames decoded so far: the range is the device's once one came.
    std::uint64_t rangeFrameCount() const { return rangeFrames_; }
    // Whether the last set point reported is `target` at the precision of
    // its field: five characters hold two decimals down to -9.99 but only
    // one below, so -12.25 comes back as -12.2 or -12.3.
    bool setPointMatches(double target) const;
    AuxFrame auxFrame() const;

    std::string setPointText() const;
    std::string temperatureText() const;
    std::string aux1Text() const;
    std::string aux2Text() const;
    std::string errorText() const;

private:
    std::mutex& lock_;
    Clock& clock_;

    std::atomic<std::uint16_t> statusWord_{0};
    std::atomic<bool> statusWordReadable_{true};
    bool previousReached_ = false;  // bit 0x100 of the previous word, if readable; reader thread only

    mutable std::mutex freshnessLock_;  // guards the three below
    std::optional<Clock::TimePoint> requestedSince_;
    std::optional<Clock::TimePoint> lastReadableStatus_;
    Clock::Duration staleAfter_ = kDefaultStaleAfter;
    std::optional<Clock::TimePoint> reachedSince_;  // reader thread only
    // reachedSince_ for the other threads, in ticks of the clock; kNoTime when none.
    static constexpr Clock::Duration::rep kNoTime = std::numeric_limits<Clock::Duration::rep>::min();
    std::atomic<Clock::Duration::rep> reachedSinceTicks_{kNoTime};
    std::atomic<bool> fault_{false};
    std::atomic<bool> setPointReached_{false};
    std::atomic<int> regulationMode_{0};
    std::atomic<bool> running_{false};
    std::atomic<double> setPoint_{0.0};
    std::atomic<double> temperature_{0.0};
    std::atomic<double> aux1_{0.0};
    std::atomic<double> aux2_{0.0};
    std::atomic<float> rangeLow_{kInitialRangeLow};
    std::atomic<float> rangeHigh_{kInitialRangeHigh};
    std::atomic<int> modeReply_{kFailedCode};
    std::atomic<std::uint8_t> errorBits_{0};
    std::atomic<std::uint64_t> statusFrames_{0};
    std::atomic<std::uint64_t> errorFrames_{0};
    std::atomic<std::uint64_t> rangeFrames_{0};

    // Guarded by lock_.
    std::string setPointText_, temperatureText_, aux1Text_, aux2Text_, errorText_;
    int setPointDecimals_ = 2;
    AuxFrame aux_;
};

}  // namespace zm
