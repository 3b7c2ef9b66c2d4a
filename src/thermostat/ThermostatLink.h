#pragma once
// The link to the KT8800 thermostat. Opens the device by its USB
// description, configures the line, identifies the device, and runs two
// threads: a reader that polls the device every 10 ms and decodes reply
// frames, and a writer that sends the queued commands one by one by the
// prompt handshake (a lone carriage return, the ">" prompt, the command, a
// carriage return). All public operations are for the user-interface
// thread; the accessors are safe while both threads run.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "common/Clock.h"
#include "common/NumberFormat.h"
#include "device/Device.h"
#include "device/LineSettings.h"
#include "eventlog/Log.h"
#include "thermostat/CommandQueue.h"
#include "thermostat/LinkShared.h"

namespace zm {

inline constexpr const char* kThermostatDescription = "THERMOSTAT KT8800";
inline constexpr std::size_t kCommandMaxLength = 31;

// Waits of the link; tests shorten them.
struct ThermostatTimeouts {
    std::chrono::milliseconds identification{10'000};  // each of the two steps
    std::chrono::milliseconds setPoint{3'000};
    std::chrono::milliseconds closeCommand{1'000};
    // A status poll unanswered this long makes the link stale.
    std::chrono::milliseconds staleAfter{kDefaultStaleAfter};

    // The waits for a link whose clock runs `scale` times faster (simulated
    // instruments; a scale that is not positive counts as 1). The set-point
    // wait and the stale time measure round trips of requests, which are
    // not faster: they stay as long in real time. The identification runs
    // on the scaled clock, as a simulated thermostat answers at once or
    // never; the close waits in real time already.
    static ThermostatTimeouts forTimeScale(double scale);
};

class ThermostatLink {
public:
    // `displayFormat` gives the decimal separator of the display texts;
    // `clock` times the identification, the set-point wait and the
    // set-point-reached rule.
    explicit ThermostatLink(device::Backend& backend,
                            const NumberFormat& displayFormat = NumberFormat::fromCurrentLocale(),
                            Clock& clock = Clock::system());
    ~ThermostatLink();  // closes an open link first
    ThermostatLink(const ThermostatLink&) = delete;
    ThermostatLink& operator=(const ThermostatLink&) = delete;

    // Opens, configures and identifies the device and starts both threads.
    // False (and nothing else changed) without a device; false after
    // closing it again when the configuration or modem status fails.
    bool open();
    // Purges both device buffers and sets the connected flag.
    void markConnected();
    // Queues "02 0", waits for it to be written (at most the close time-out,
    // and not at all once the waits were interrupted), stops both threads
    // and closes the device. True when the device closed without error or
    // was not open. The decoded values stay;
    // the set point reached count starts again after a new Open.
    bool close();

    // Queues a command for the writer (at most 31 characters) and discards
    // the input not yet read. Commands that change the device wait their
    // turn and are never dropped while the link stays open; a query ("06",
    // "07", "14", "03") replaces a query still waiting. Commands with "02 1"
    // set the brace mode flag, "02 0" clears it. While the link is closed
    // nothing is queued and the ticket is false; commands still waiting when
    // the link closes are dropped, never sent after a new Open.
    CommandTicket queueCommand(std::string_view text);
    // True once the command of `ticket` is on the wire (for a query that
    // was replaced: once its replacement is); false when it was dropped or
    // `timeout` passed first.
    bool WaitWritten(CommandTicket ticket, std::chrono::milliseconds timeout) const {
        return commands_.waitWritten(ticket, timeout);
    }
    // The named requests (Requests.h).
    CommandTicket pollStatus();
    CommandTicket readWorkRange();
    CommandTicket startRegulation();
    CommandTicket stopRegulation();
    // Sends "08 " with the value at two decimals unless the thermostat
    // already has that set point; true once a status frame shows it at the
    // precision of its field. False on an error reply (at once) or when the
    // set-point time-out of the link's clock passes first.
    bool setSetPoint(double value);
    // How a start at a set point went.
    enum class SetPointStart {
        Started,       // the set point was confirmed and regulation's start queued
        NotConfirmed,  // the device did not confirm the set point; regulation not started
        LocalMode,     // the device is in local mode: nothing was sent
    };
    SetPointStart startAtSetPoint(double value);
    void clearError();
    // Ends the waits of open (the identification), setSetPoint, WaitWritten
    // and close at once, now and from now on: the program is closing. Any
    // thread may call it.
    void interruptWaits();
    bool isLocalMode() const { return link_.values.isLocalMode(); }

    // Traffic log: attach a log and switch it on. StartTrafficLog starts a
    // new "EventLog.log" in `folder` and switches on; false when the file
    // cannot be created (the switch then stays off).
    void attachLog(std::unique_ptr<Log> log) { link_.traffic.attach(std::move(log)); }
    void setLogSwitch(bool on) { link_.traffic.setSwitch(on); }
    bool startTrafficLog(const std::string& folder);

    void setTimeouts(const ThermostatTimeouts& timeouts) {
        timeouts_ = timeouts;
        link_.values.setStaleAfter(timeouts.staleAfter);
    }
    const ThermostatTimeouts& timeouts() const { return timeouts_; }

    // State of the link.
    bool isOpen() const { return open_; }
    bool connected() const { return connected_; }
    std::string identification() const;
    std::string description() const;
    bool braceMode() const { return link_.braceMode(); }
    // The command waiting for its prompt; empty when none waits.
    std::string pendingCommand() const;
    device::Status lastStatus() const { return lastStatus_; }
    const device::LineSettings& portSettings() const { return line_; }

    // Decoded values. They stay as the last frames left them; while a status
    // poll has gone unanswered longer than the stale time, Stale() is true,
    // the set point does not count as reached and the error text begins
    // with "no answer" (the device went silent, was unplugged, or sends
    // nothing readable). Fresh status frames end it.
    const ThermostatValues& values() const { return link_.values; }
    bool stale() const { return link_.values.stale(); }
    std::optional<Clock::Duration> statusAge() const { return link_.values.statusAge(); }
    bool statusWordReadable() const { return link_.values.statusWordReadable(); }
    std::uint16_t statusWord() const { return link_.values.statusWord(); }
    bool fault() const { return link_.values.fault(); }
    bool setPointReached() const { return link_.values.setPointReached(); }
    int regulationMode() const { return link_.values.regulationMode(); }
    bool running() const { return link_.values.running(); }
    double setPoint() const { return link_.values.setPoint(); }
    std::string setPointText() const { return link_.values.setPointText(); }
    double temperature() const { return link_.values.temperature(); }
    std::string temperatureText() const { return link_.values.temperatureText(); }
    float workRangeLow() const { return link_.values.workRangeLow(); }
    float workRangeHigh() const { return link_.values.workRangeHigh(); }
    std::string errorText() const { return link_.values.errorText(); }
    // The properties window stores its fault texts as the error text.
    void setErrorText(const std::string& text) { link_.values.setErrorText(text); }

    // Notifications; the windows wait on them and reset them.
    ManualResetEvent& errorReceived() { return link_.events.errorReceived; }
    ManualResetEvent& remoteStatus() { return link_.events.remoteStatus; }
    ManualResetEvent& localStatus() { return link_.events.localStatus; }
    ManualResetEvent& statusReply() { return link_.events.statusReply; }

private:
    void startThreads();
    void stopThreads();
    void readerLoop();
    void writerLoop();
    void readPass(class FrameDecoder& decoder);
    bool writeBytes(std::string_view bytes);
    device::Status purgeDevice(std::uint32_t mask);
    device::Status waitingBytes(std::uint32_t& waiting);

    device::Backend& backend_;
    Clock& clock_;
    LinkShared link_;
    ThermostatTimeouts timeouts_;
    device::LineSettings line_;

    // The device is used by three threads; each call is made under this lock.
    std::mutex deviceLock_;
    std::unique_ptr<device::Device> device_;
    std::atomic<device::Status> lastStatus_{device::Status::DeviceNotOpened};
    std::atomic<bool> open_{false};
    std::atomic<bool> connected_{false};
    std::atomic<bool> waitsInterrupted_{false};

    // Guarded by link_.LinkLock.
    std::string description_;
    std::string identification_;

    CommandQueue commands_;

    std::thread reader_, writer_;
    ManualResetEvent readerStop_, writerStop_;
};

}  // namespace zm
