/*
 * Holds the thermostat's decoded values, which the reader thread writes and other threads read.
 * Numbers and flags sit in atomics, texts and the set point's decimals change under the shared
 * link lock, and the poll timing has its own lock. applyStatusWord keeps the set-point-reached
 * rule, timing how long bit 0x100 has held. noteStatusRequest and noteStatusFrame measure
 * unanswered polls, which stale(), errorText and reachedBitSeconds consult. Frame counters let a
 * waiter notice frames that arrive after its command.
 */
#include "thermostat/ThermostatValues.h"

#include <cmath>

namespace zm {

ThermostatValues::ThermostatValues(std::mutex& linkLock, Clock& clock) : lock_(linkLock), clock_(clock) {}

void ThermostatValues::applyStatusWord(std::uint16_t s, bool readable) {
    statusWord_ = s;
    statusWordReadable_ = readable;
    fault_ = (s & kStatusFaultMask) != 0;
    const auto now = clock_.now();
    const bool reachedBit = readable && (s & kStatusSetPointReached) != 0;
    // A word without the bit clears the start time; the first word with the bit after one without
    // starts it; later words with the bit keep it.
    if (!reachedBit)
        reachedSince_.reset();
    else if (!previousReached_)
        reachedSince_ = now;
    // Floored to whole seconds, then strictly greater: with a threshold of 30, a bit held 30.9 s
    // gives 30 (not reached) and one held 31.0 s gives 31 (reached).
    const bool held = reachedSince_ && std::chrono::floor<std::chrono::seconds>(now - *reachedSince_).count() >
                                           kSettleThresholdSeconds;
    setPointReached_ = held;
    previousReached_ = reachedBit;
    // Published as ticks so that other threads can read the start through reachedBitSeconds
    // without touching reachedSince_.
    reachedSinceTicks_ = reachedSince_ ? reachedSince_->time_since_epoch().count() : kNoTime;
}

std::optional<int> ThermostatValues::reachedBitSeconds() const {
    const auto since = reachedSinceTicks_.load();
    // None while no start is recorded or the values are stale.
    if (since == kNoTime || stale()) return std::nullopt;
    const auto held = clock_.now() - Clock::TimePoint(Clock::Duration(since));
    return static_cast<int>(std::chrono::floor<std::chrono::seconds>(held).count());
}

void ThermostatValues::storeStatusFields(const StatusFrame& frame) {
    regulationMode_ = frame.regulationMode;
    running_ = frame.running;
    aux1_ = frame.aux1.value;
    aux2_ = frame.aux2.value;
    temperature_ = frame.temperature.value;
    {
        // Value and decimals change together under the lock, so setPointMatches never pairs one
        // frame's value with another frame's decimals.
        std::lock_guard lock(lock_);
        setPoint_ = frame.setPoint.value;  // with its precision, for setPointMatches
        setPointText_ = frame.setPoint.text;
        setPointDecimals_ = frame.setPoint.decimals;
        aux1Text_ = frame.aux1.text;
        aux2Text_ = frame.aux2.text;
        temperatureText_ = frame.temperature.text;
    }
    // Counted after the fields are stored, so a waiter that sees the count change also finds the
    // new set point.
    ++statusFrames_;
}

bool ThermostatValues::setPointMatches(double target) const {
    std::lock_guard lock(lock_);
    // Half a unit of the field's last digit, whichever way the device rounds.
    const double tolerance = 0.5 * std::pow(10.0, -setPointDecimals_) + 1e-9;
    return std::fabs(setPoint_.load() - target) <= tolerance;
}

void ThermostatValues::storeRange(const RangeFrame& range) {
    rangeLow_ = range.low;
    rangeHigh_ = range.high;
    ++rangeFrames_;
}

void ThermostatValues::storeAux(const AuxFrame& aux) {
    std::lock_guard lock(lock_);
    aux_ = aux;
}

void ThermostatValues::storeErrorFrame(std::uint8_t bits, const std::string& text) {
    {
        std::lock_guard lock(lock_);
        errorBits_ = bits;
        errorText_ = text;
    }
    // Counted after the texts, so a waiter that stops on a new error frame finds its text in
    // place.
    ++errorFrames_;
}

void ThermostatValues::setErrorText(const std::string& text) {
    std::lock_guard lock(lock_);
    errorText_ = text;
}

void ThermostatValues::clearError() {
    std::lock_guard lock(lock_);
    errorBits_ = 0;
    errorText_.clear();
}

AuxFrame ThermostatValues::auxFrame() const {
    std::lock_guard lock(lock_);
    return aux_;
}

std::string ThermostatValues::setPointText() const {
    std::lock_guard lock(lock_);
    return setPointText_;
}

std::string ThermostatValues::temperatureText() const {
    std::lock_guard lock(lock_);
    return temperatureText_;
}

std::string ThermostatValues::aux1Text() const {
    std::lock_guard lock(lock_);
    return aux1Text_;
}

std::string ThermostatValues::aux2Text() const {
    std::lock_guard lock(lock_);
    return aux2Text_;
}

std::string ThermostatValues::errorText() const {
    // Asked before lock_ is taken, so the freshness lock and lock_ are never held together.
    const bool noAnswer = stale();
    std::lock_guard lock(lock_);
    if (!noAnswer) return errorText_;
    // For example, a stale link with the error "x" gives "no answer; x", and one without an error
    // gives "no answer".
    return errorText_.empty() ? std::string(kNoAnswerText) : std::string(kNoAnswerText) + "; " + errorText_;
}

void ThermostatValues::noteStatusRequest() {
    const auto now = clock_.now();
    std::lock_guard lock(freshnessLock_);
    // Only the first unanswered request sets the time, so repeated polls do not push the stale
    // moment back.
    if (!requestedSince_) requestedSince_ = now;
}

void ThermostatValues::noteStatusFrame(bool readable) {
    if (!readable) return;  // noise is no answer
    const auto now = clock_.now();
    std::lock_guard lock(freshnessLock_);
    // Uses the same test as stale(): when the wait had outrun the stale time, the reached count
    // restarts with this frame.
    const bool wasStale = requestedSince_ && now - *requestedSince_ > staleAfter_;
    if (wasStale) previousReached_ = false;  // the bit may have dropped meanwhile
    requestedSince_.reset();
    lastReadableStatus_ = now;
}

void ThermostatValues::setStaleAfter(Clock::Duration after) {
    std::lock_guard lock(freshnessLock_);
    staleAfter_ = after;
}

bool ThermostatValues::stale() const {
    const auto now = clock_.now();
    std::lock_guard lock(freshnessLock_);
    return requestedSince_ && now - *requestedSince_ > staleAfter_;
}

std::optional<Clock::Duration> ThermostatValues::statusAge() const {
    const auto now = clock_.now();
    std::lock_guard lock(freshnessLock_);
    if (!lastReadableStatus_) return std::nullopt;
    return now - *lastReadableStatus_;
}

// Values, texts and counters stay; only the poll wait and the reached rule start again.
void ThermostatValues::forgetLinkState() {
    {
        std::lock_guard lock(freshnessLock_);
        requestedSince_.reset();
    }
    reachedSince_.reset();
    reachedSinceTicks_ = kNoTime;
    previousReached_ = false;
    setPointReached_ = false;
}

}  // namespace zm
