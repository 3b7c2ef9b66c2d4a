/*
 * Runs the thermostat exchanges that wait for the device on one worker thread fed by a queue, and
 * keeps the state that the user-interface thread and observers read. post() queues closures, and
 * exchangeLoop runs them in order and publishes a snapshot after each. lock_ guards the queue, the
 * stop flag, the connect and set-point progress and the ready state; the link itself is read
 * outside it. shutdown() clears the queue, interrupts the link's and waitFor's waits and joins the
 * thread before the destructor closes the link.
 */
#include "setpointlink/ThermostatController.h"

#include <algorithm>

#include "thermostat/StatusBits.h"

namespace zm::setpoint {
namespace {

using namespace std::chrono_literals;

// How long the connect waits for the first status, and then for the work
// range, in real time.
constexpr auto kConnectStatusWait = 400ms;
constexpr auto kConnectRangeWait = 200ms;
// The waits look at their condition this often (real time).
constexpr auto kWaitStep = 10ms;

}  // namespace

ThermostatController::ThermostatController(device::Backend& backend, const NumberFormat& displayFormat, Clock& clock,
                                           double timeScale)
    : clock_(clock), timeScale_(timeScale > 0 ? timeScale : 1.0), link_(backend, displayFormat, clock) {
    link_.setTimeouts(ThermostatTimeouts::forTimeScale(timeScale));
    // The thread is started in the body, after the link has its timeouts, so the loop never runs
    // against a half-built controller.
    thread_ = std::thread([this] { exchangeLoop(); });
}

ThermostatController::~ThermostatController() {
    shutdown();
    link_.close();
}

void ThermostatController::addObserver(ThermostatObserver* observer) {
    std::lock_guard lock(observersLock_);
    observers_.push_back(observer);
}

void ThermostatController::removeObserver(ThermostatObserver* observer) {
    std::lock_guard lock(observersLock_);
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void ThermostatController::post(std::function<void()> exchange) {
    {
        std::lock_guard lock(lock_);
        // After shutdown nothing is queued, so exchanges asked for then never run.
        if (stopping_) return;
        exchanges_.push_back(std::move(exchange));
    }
    wake_.notify_one();
}

void ThermostatController::exchangeLoop() {
    for (;;) {
        std::function<void()> exchange;
        {
            std::unique_lock lock(lock_);
            // The loop sleeps until there is work or a stop; a stop wins even over queued work.
            wake_.wait(lock, [this] { return stopping_ || !exchanges_.empty(); });
            if (stopping_) return;
            exchange = std::move(exchanges_.front());
            exchanges_.pop_front();
        }
        // The exchange runs without lock_, so callers can keep posting and reading state while it
        // waits on the device.
        exchange();
        tellObservers();
    }
}

void ThermostatController::shutdown() {
    {
        std::lock_guard lock(lock_);
        // A second call after the thread was joined does nothing; a call that finds the flag set
        // but the thread still running goes on and joins it.
        if (stopping_ && !thread_.joinable()) return;
        stopping_ = true;
        // What was asked and never ran has ended all the same.
        exchanges_.clear();
        connecting_ = false;
        // A set point still on its way can no longer be confirmed, so its state ends as
        // NotConfirmed instead of staying Sending.
        if (setPointExchange_ == SetPointExchange::Sending) setPointExchange_ = SetPointExchange::NotConfirmed;
    }
    // This ends link waits inside a running exchange; notify_all then wakes both the idle loop and
    // any waitFor.
    link_.interruptWaits();
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void ThermostatController::connect() {
    {
        std::lock_guard lock(lock_);
        if (stopping_) return;
        connecting_ = true;
        connectFailed_ = false;
    }
    post([this] { runConnect(); });
}

void ThermostatController::runConnect() {
    // An already open link is reused; only a failed open counts as a failed connect, not a silent
    // thermostat.
    const bool opened = link_.isOpen() || link_.open();
    if (opened) {
        link_.markConnected();
        // The flag is cleared before polling so the wait below sees only a status that answers
        // this poll.
        link_.statusReply().reset();
        link_.pollStatus();
        if (waitFor([this] { return link_.statusReply().isSet(); }, onTheClock(kConnectStatusWait))) {
            // The frame count taken before asking tells a fresh work-range reply from an older
            // one; the range is asked for only when a status came in time.
            const std::uint64_t ranges = link_.values().rangeFrameCount();
            link_.readWorkRange();
            waitFor([this, ranges] { return link_.values().rangeFrameCount() != ranges; },
                    onTheClock(kConnectRangeWait));
        }
        keepFaultTexts();
    }
    std::lock_guard lock(lock_);
    connecting_ = false;
    connectFailed_ = !opened;
}

// The close waits for its framing request on the controller's thread, so the caller
// never waits on a silent device; shutdown() ends that wait.
void ThermostatController::disconnect() {
    post([this] {
        link_.close();
        std::lock_guard lock(lock_);
        errorReply_.reset();
    });
}

void ThermostatController::sendSetPoint(double celsius) {
    {
        std::lock_guard lock(lock_);
        if (stopping_) return;
        // Asked again while it is on its way: once is enough.
        if (requested_ == celsius && setPointExchange_ == SetPointExchange::Sending) return;
        // Recording the request before posting lets a later call supersede this one before its
        // exchange runs.
        requested_ = celsius;
        setPointExchange_ = SetPointExchange::Sending;
    }
    post([this, celsius] { runSendSetPoint(celsius); });
}

void ThermostatController::runSendSetPoint(double celsius) {
    using Start = ThermostatLink::SetPointStart;
    const Start started = link_.startAtSetPoint(celsius);
    std::lock_guard lock(lock_);
    if (requested_ != celsius) return;  // a newer set point was asked meanwhile
    // Started means the thermostat showed the set point and the regulation began; LocalMode means
    // nothing was sent; any other outcome is NotConfirmed.
    setPointExchange_ = started == Start::Started     ? SetPointExchange::Confirmed
                        : started == Start::LocalMode ? SetPointExchange::Refused
                                                      : SetPointExchange::NotConfirmed;
}

void ThermostatController::pollRound(bool askStatus) {
    {
        std::lock_guard lock(lock_);
        if (stopping_ || connecting_) return;
    }
    if (!link_.isOpen()) return;
    // An error reply ends the round: it is shown until a status follows.
    if (link_.errorReceived().isSet()) {
        const std::string text = link_.errorText();
        // The error is cleared on the link so the same reply is not taken in again next round; its
        // text is kept in errorReply_ instead.
        link_.clearError();
        {
            std::lock_guard lock(lock_);
            ready_.errorReceived();
            errorReply_ = text;
        }
        tellObservers();
        return;
    }
    bool statusCame = false;
    // Local status is checked first, so a round that saw both takes only the local one and leaves
    // the remote flag set for a later round.
    if (link_.localStatus().isSet()) {
        link_.localStatus().reset();
        std::lock_guard lock(lock_);
        ready_.localStatus();
        statusCame = true;
    } else if (link_.remoteStatus().isSet()) {
        link_.remoteStatus().reset();
        std::lock_guard lock(lock_);
        ready_.remoteStatus(!table_.empty());
        statusCame = true;
    }
    if (link_.statusReply().isSet()) {
        link_.statusReply().reset();
        statusCame = true;
    }
    if (statusCame) {
        // Any status, with or without PC control, refreshes the fault texts and ends the display
        // of an error reply.
        keepFaultTexts();
        std::lock_guard lock(lock_);
        errorReply_.reset();
    }
    // The poll is asked for after the flags were read and reset, so its reply is taken in by a
    // later round.
    if (askStatus) link_.pollStatus();
    tellObservers();
}

void ThermostatController::keepFaultTexts() {
    const std::uint16_t status = link_.statusWord();
    // Without fault bits, the link's error text is left as it was.
    if (status & kFaultTextBits) link_.setErrorText(faultTexts(status));
}

void ThermostatController::pollStatus() { link_.pollStatus(); }

void ThermostatController::stopRegulation() {
    const CommandTicket ticket = link_.stopRegulation();
    std::lock_guard lock(lock_);
    lastStop_ = ticket;
}

bool ThermostatController::waitStopWritten(std::chrono::milliseconds timeout) const {
    CommandTicket ticket;
    {
        std::lock_guard lock(lock_);
        ticket = lastStop_;
    }
    // The ticket is copied under lock_ and waited on outside it, so the wait does not hold up
    // other calls; an unset ticket means no stop was asked for.
    return !ticket || link_.WaitWritten(ticket, timeout);
}

Clock::Duration ThermostatController::onTheClock(Clock::Duration realTime) const {
    // Example: with timeScale 10, the 400 ms connect wait becomes 4 s on the scaled clock, which
    // is as long in real time.
    return std::chrono::duration_cast<Clock::Duration>(realTime * timeScale_);
}

bool ThermostatController::waitFor(const std::function<bool()>& done, Clock::Duration wait) {
    const auto deadline = clock_.now() + wait;
    for (;;) {
        // done is checked before the deadline, so a condition that is already true returns true
        // even with a zero wait.
        if (done()) return true;
        {
            std::unique_lock lock(lock_);
            if (stopping_) return false;
            if (clock_.now() >= deadline) return false;
            // wait_for uses real time: the condition is looked at every 10 ms, or at once when
            // shutdown notifies.
            wake_.wait_for(lock, kWaitStep, [this] { return stopping_; });
        }
    }
}

bool ThermostatController::ready() const {
    std::lock_guard lock(lock_);
    return ready_.ready();
}

bool ThermostatController::inUse(bool enabled) const {
    std::lock_guard lock(lock_);
    return ready_.inUse(enabled);
}

void ThermostatController::confirmReady() {
    const bool open = link_.isOpen();
    const bool local = link_.isLocalMode();
    const bool fault = link_.fault();
    std::lock_guard lock(lock_);
    ready_.propertiesClosed(open, local, !table_.empty(), fault);
}

void ThermostatController::errorReceived() {
    std::lock_guard lock(lock_);
    ready_.errorReceived();
}

void ThermostatController::localStatus() {
    std::lock_guard lock(lock_);
    ready_.localStatus();
}

void ThermostatController::remoteStatus() {
    std::lock_guard lock(lock_);
    ready_.remoteStatus(!table_.empty());
}

ThermostatSnapshot ThermostatController::snapshot() const {
    ThermostatSnapshot s;
    s.open = link_.isOpen();
    s.identification = link_.identification();
    s.statusWord = link_.statusWord();
    s.statusReadable = link_.statusWordReadable();
    s.localMode = link_.isLocalMode();
    s.fault = link_.fault();
    if (s.statusWord & kFaultTextBits) s.faultTexts = faultTexts(s.statusWord);
    s.errorText = link_.errorText();
    s.setPointText = link_.setPointText();
    s.temperatureText = link_.temperatureText();
    s.setPoint = link_.setPoint();
    s.temperature = link_.temperature();
    s.workRangeLow = link_.workRangeLow();
    s.workRangeHigh = link_.workRangeHigh();
    s.workRangeKnown = link_.values().rangeFrameCount() != 0;
    s.regulationMode = link_.regulationMode();
    s.running = link_.running();
    s.setPointReached = link_.setPointReached();
    s.stale = link_.stale();
    std::lock_guard lock(lock_);
    s.connecting = connecting_;
    s.connectFailed = connectFailed_;
    s.ready = ready_.ready();
    s.errorReply = errorReply_;
    s.requestedSetPoint = requested_;
    s.setPointExchange = setPointExchange_;
    return s;
}

void ThermostatController::publish() { tellObservers(); }

void ThermostatController::tellObservers() {
    // The snapshot takes lock_ only inside snapshot() and releases it before observersLock_ is
    // taken, so lock_ is not held while observers run.
    const ThermostatSnapshot s = snapshot();
    std::lock_guard lock(observersLock_);
    for (ThermostatObserver* o : observers_) o->thermostatChanged(s);
}

}  // namespace zm::setpoint
