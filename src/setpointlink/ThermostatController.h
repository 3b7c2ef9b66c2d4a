#pragma once
// The thermostat as the program controls it, without a user interface: the
// link, the set-point table, the ready state and every exchange with the
// device. Exchanges that wait for the device (connecting, sending a set
// point) run on the controller's own thread; every operation returns at
// once, so the thread that calls it (the user-interface thread) never waits
// on the device. What the controller knows is published as a snapshot to
// its observers.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/Clock.h"
#include "common/NumberFormat.h"
#include "setpoint/ReadyState.h"
#include "setpoint/SetPointTable.h"
#include "thermostat/ThermostatLink.h"

namespace zm {
namespace device {
class Backend;
}

namespace setpoint {

// How the last set point sent has fared.
enum class SetPointExchange {
    None,       // none sent yet
    Sending,    // sent; the thermostat has not shown it yet
    Confirmed,  // shown by a status, the regulation started
    Refused,    // local mode: nothing was sent
    NotConfirmed,
};

struct ThermostatSnapshot {
    bool connecting = false;  // the connect exchange runs
    bool open = false;        // the link is open
    bool connectFailed = false;  // the last connect found no thermostat
    std::string identification;
    std::uint16_t statusWord = 0;
    bool statusReadable = true;
    bool localMode = true;
    bool fault = false;  // the fault flag
    // The fault texts of the status word, as the properties window shows
    // them; empty when the word has none of those bits.
    std::string faultTexts;
    std::string errorText;
    // The text of an error reply the polling took in, until a status
    // follows it.
    std::optional<std::string> errorReply;
    std::string setPointText;
    std::string temperatureText;
    double setPoint = 0.0;
    double temperature = 0.0;
    float workRangeLow = 0.0f;
    float workRangeHigh = 0.0f;
    bool workRangeKnown = false;  // the thermostat has reported it
    int regulationMode = 0;       // 0 PID, else program
    bool running = false;
    bool setPointReached = false;
    bool stale = false;
    bool ready = false;
    // The run's thermostat side.
    std::optional<double> requestedSetPoint;
    SetPointExchange setPointExchange = SetPointExchange::None;
};

class ThermostatObserver {
public:
    virtual ~ThermostatObserver() = default;
    // Called on the controller's thread after an exchange, and on the
    // caller's thread by publish(). A user interface hands it over to its
    // own thread.
    virtual void thermostatChanged(const ThermostatSnapshot& snapshot) = 0;
};

class ThermostatController {
public:
    // `timeScale`: the clock runs that many times faster than real time
    // (simulated instruments); the link's waits keep their real time.
    ThermostatController(device::Backend& backend, const NumberFormat& displayFormat, Clock& clock,
                         double timeScale = 1.0);
    // Ends every wait at once, then closes the link.
    ~ThermostatController();
    ThermostatController(const ThermostatController&) = delete;
    ThermostatController& operator=(const ThermostatController&) = delete;

    // Observers must be added and removed while no exchange runs or from
    // the thread that owns the controller; an observer is told until it is
    // removed.
    void addObserver(ThermostatObserver* observer);
    void removeObserver(ThermostatObserver* observer);

    // Exchanges on the controller's thread, in the order asked.
    // Opens and identifies the thermostat, then asks its status and, once a
    // status came, its work range.
    void connect();
    // Closes the link (after its own stop of the framing).
    void disconnect();
    // Sends the set point and, once the thermostat shows it, starts the
    // regulation. In local mode nothing is sent (Refused). The same set
    // point asked again while it is being sent is not sent twice.
    void sendSetPoint(double celsius);

    // One round of the polling, for a timer of the thread that owns the
    // controller (once a second, shorter on a scaled clock): takes in what
    // the link heard since the last round (an error reply, a status with or
    // without PC control) into the ready state and the texts, asks for the
    // status again when `askStatus`, and tells the observers. Waits for
    // nothing; does nothing while connecting or closed.
    void pollRound(bool askStatus);

    // Requests that wait for nothing: queued at once on the calling thread.
    void pollStatus();
    void stopRegulation();
    // True once the last stop is on the wire (or none was asked); waits at
    // most `timeout` real time. For a program about to close the link.
    bool waitStopWritten(std::chrono::milliseconds timeout) const;

    // The ready state (the thermostat can run set points).
    bool ready() const;
    // In use: the thermostat is switched on (`enabled`) and ready.
    bool inUse(bool enabled) const;
    // The properties are confirmed: ready when the link is open, takes
    // commands from the PC, there are set points and no fault is reported.
    void confirmReady();
    // An error reply, or a status in local mode: not ready.
    void errorReceived();
    void localStatus();
    // A status with PC control: ready again while there are set points.
    void remoteStatus();
    // The set points, edited by the thread that owns the controller.
    SetPointTable& table() { return table_; }
    const SetPointTable& table() const { return table_; }


    ThermostatSnapshot snapshot() const;
    // Tells the observers the snapshot now, on the calling thread.
    void publish();

    // Ends every wait of the exchanges at once and stops the controller's
    // thread; exchanges asked afterwards are ignored. The destructor does it.
    void shutdown();

    // The link, for what reads its decoded values directly (the set-point
    // run's thermostat, the command line); exchanges go through the
    // controller.
    ThermostatLink& link() { return link_; }
    const ThermostatLink& link() const { return link_; }

private:
    void post(std::function<void()> exchange);
    void exchangeLoop();
    void runConnect();
    void runSendSetPoint(double celsius);
    // The fault texts of the status word become the link's error text, as
    // the windows show it.
    void keepFaultTexts();
    // Waits on the link's clock until `done` or `wait` passed; false when
    // the controller is shutting down or the time passed first.
    bool waitFor(const std::function<bool()>& done, Clock::Duration wait);
    // A real-time wait as long on the link's clock.
    Clock::Duration onTheClock(Clock::Duration realTime) const;
    void tellObservers();

    Clock& clock_;
    const double timeScale_;
    ThermostatLink link_;
    SetPointTable table_;

    mutable std::mutex lock_;  // guards what follows
    setpoint::ReadyState ready_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> exchanges_;
    bool stopping_ = false;
    bool connecting_ = false;
    bool connectFailed_ = false;
    std::optional<std::string> errorReply_;
    std::optional<double> requested_;
    SetPointExchange setPointExchange_ = SetPointExchange::None;
    CommandTicket lastStop_;

    std::mutex observersLock_;
    std::vector<ThermostatObserver*> observers_;

    std::thread thread_;  // last: started once everything above exists
};

}  // namespace setpoint
}  // namespace zm
