#pragma once
// The measurement worker: owns the instrument link and the sample store,
// and runs the measurement loop on its own thread. It polls the run command
// and reports every step through WorkerReports, each call run on the
// user-interface thread by the UiInvoker while the worker waits.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

#include "common/Clock.h"
#include "common/NumberFormat.h"
#include "device/Device.h"
#include "engine/InstrumentPort.h"
#include "engine/ToolSettings.h"
#include "engine/TransientAnalysis.h"
#include "engine/UiInvoker.h"
#include "engine/WorkerData.h"
#include "engine/WorkerReports.h"

namespace zm {

class MeasurementWorker final : public IndicatorSender {
public:
    // Opens the Z-meter through the backend (start-up exchange included).
    // The thread is created suspended: call Resume() once constructed.
    MeasurementWorker(device::Backend& backend, const NumberFormat& nf, WorkerReports& reports, UiInvoker& ui,
               const ToolSettings& tools, Clock& clock = Clock::system());
    MeasurementWorker(std::unique_ptr<InstrumentPort> port, WorkerReports& reports, UiInvoker& ui,
               const ToolSettings& tools, Clock& clock = Clock::system());
    // Ends the loop (Terminate), waits for the thread, then closes the link.
    ~MeasurementWorker() override;
    MeasurementWorker(const MeasurementWorker&) = delete;
    MeasurementWorker& operator=(const MeasurementWorker&) = delete;

    bool connected() const { return connected_; }
    // Why the instrument did not open, as the port told it; Ok when it
    // opened (an instrument that then never answered is not connected).
    device::Status openStatus() const { return openStatus_; }
    void resume();
    // Asks the loop to end at the top of its next turn; a pause or wait in
    // progress ends at once. A user-interface thread that would join must
    // keep serving calls until Finished().
    void terminate();
    bool finished() const { return finished_; }

    // "l1 " + mask as five or more hexadecimal digits; for the end-of-run
    // hand-over, which runs while the worker waits.
    void sendIndicatorMask(unsigned mask) override;

    // The worker's data; read it from the user-interface thread only inside
    // a marshalled call, or once the worker rests in a final state.
    const WorkerData& data() const { return data_; }

    static constexpr Clock::Duration kTurnPause = std::chrono::milliseconds(5);
    static constexpr Clock::Duration kWaitPause = std::chrono::milliseconds(5);
    static constexpr Clock::Duration kStopRetryPause = std::chrono::milliseconds(100);
    static constexpr int kStopAttempts = 6;
    // Sampling without a stored block for this many time steps plus the
    // margin means the instrument's stream is gone. The margin is generous:
    // a time-scaled simulator on a loaded machine must not look unplugged.
    static constexpr int kBlockTimeoutSteps = 10;
    static constexpr std::int64_t kBlockTimeoutMarginMs = 10000;

private:
    void openPort();
    void loop();
    bool commandMayHaveChanged() const;
    void actOnState();
    void closeDown();

    // Full run, sampling and the other states.
    void startFullRun();
    void sampleTurn();
    void storeBlock(const BlockValues& values);
    bool streamLost() const;
    void endOnLostStream();
    void completePolarity();
    void analysePolarity(float& largestTimeConstant);
    void resistanceOnly();
    void cancelRun();
    void redraw();
    void switchAuxiliary();
    void setFanOutput(bool on);
    void switchHeaterOff();

    // Helpers.
    void prepareChannels();
    bool sendStop();
    void startStream();
    bool waitWithCountdown(std::int64_t ms);
    bool waitFanStabilisation();
    // Sleeps for `d` of the worker's clock; false (at once) once Terminate
    // was called.
    bool pause(Clock::Duration d);
    void finishWith(RunCommand state, bool dataValid, int tracePlace);
    void endSetup(RunCommand failureState);
    bool send(std::string_view command) { return port_->sendCommand(command); }
    void noReply();
    void copyResistances();
    [[nodiscard]] bool readAmbientAndResistances();

    // A marshalled call: runs on the user-interface thread while this
    // thread waits.
    using ReportCall = void (WorkerReports::*)(WorkerData&);
    void sync(ReportCall call);
    // syncReadCommand, noting the request taken.
    void readCommand();
    // syncStateChanged, unless the window has written a new request since
    // the worker last read or wrote the run command: that request is then
    // taken as the next state instead of being overwritten.
    void reportState();

    std::unique_ptr<InstrumentPort> port_;
    WorkerReports& reports_;
    UiInvoker& ui_;
    const ToolSettings& tools_;
    Clock& clock_;
    WorkerData data_;
    TransientAnalyzer analyzer_;
    bool connected_ = false;
    device::Status openStatus_ = device::Status::DeviceNotOpened;
    // The run command as the worker last read or wrote it.
    RunCommand commandSeen_ = RunCommand::Idle;
    Clock::TimePoint lastBlockAt_{};
    std::atomic<bool> terminate_{false};
    std::atomic<bool> finished_{false};
    std::mutex pauseMutex_;
    std::condition_variable pauseSignal_;
    std::thread thread_;
};

}  // namespace zm
