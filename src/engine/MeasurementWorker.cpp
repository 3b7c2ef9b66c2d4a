// Life cycle, loop and the short actions of the measurement worker; the
// full run and sampling are in MeasurementWorkerRun.cpp.

#include "engine/RunStatusText.h"
#include "engine/MeasurementWorker.h"
#include "engine/ZMeterCommands.h"
#include "engine/ZMeterLinkPort.h"

namespace zm {

MeasurementWorker::MeasurementWorker(device::Backend& backend, const NumberFormat& nf, WorkerReports& reports, UiInvoker& ui,
                       const ToolSettings& tools, Clock& clock)
    : MeasurementWorker(std::make_unique<ZMeterLinkPort>(backend, nf, clock), reports, ui, tools, clock) {}

MeasurementWorker::MeasurementWorker(std::unique_ptr<InstrumentPort> port, WorkerReports& reports, UiInvoker& ui,
                       const ToolSettings& tools, Clock& clock)
    : port_(std::move(port)), reports_(reports), ui_(ui), tools_(tools), clock_(clock) {
    data_.indicators = this;
    openPort();
}

MeasurementWorker::~MeasurementWorker() {
    terminate();
    if (thread_.joinable()) thread_.join();
    port_->close();
}

void MeasurementWorker::openPort() {
    port_->onIdentity = [this](const std::string& identity) {
        data_.identity = identity;
        // The start-up "ht" commands wait for a reply line only in case the
        // identity comes late; once it is here nothing answers them, and
        // waiting out the reply time-out would only delay the start.
        port_->setAwaitReply(-1);
        sync(&WorkerReports::syncShowIdentity);
    };
    connected_ = port_->open(tools_.fanActive());
    openStatus_ = port_->openStatus();
}

void MeasurementWorker::resume() {
    if (thread_.joinable()) return;
    thread_ = std::thread([this] {
        loop();
        closeDown();
        finished_ = true;
    });
}

void MeasurementWorker::terminate() {
    {
        std::lock_guard lock(pauseMutex_);
        terminate_ = true;
    }
    pauseSignal_.notify_all();
}

bool MeasurementWorker::pause(Clock::Duration d) {
    std::unique_lock lock(pauseMutex_);
    if (!terminate_) clock_.waitFor(pauseSignal_, lock, d);
    return !terminate_;
}

void MeasurementWorker::loop() {
    while (!terminate_) {
        if (commandMayHaveChanged()) readCommand();
        actOnState();
        pause(kTurnPause);
    }
}

void MeasurementWorker::closeDown() {
    // Leaving in the middle of the heater phase must not leave the fixture
    // heating: stop the stream and switch the heater off, as a cancel does.
    if (!data_.heaterOn) return;
    port_->setAwaitReply(-1);
    send("st");
    switchHeaterOff();
}

// A turn's syncReadCommand changes nothing while the run command still holds
// the state the worker wrote back and the status text stays the same (it
// follows the heater time while the heater is on). Leaving it out spares a
// blocking call onto the user-interface thread on most sampling turns.
bool MeasurementWorker::commandMayHaveChanged() const {
    const std::optional<RunCommand> command = reports_.peekRunCommand();
    return !command || *command != data_.state || data_.heaterOn;
}

void MeasurementWorker::actOnState() {
    switch (data_.state) {
        case RunCommand::Measure: startFullRun(); break;
        case RunCommand::Sampling: sampleTurn(); break;
        case RunCommand::ResistanceOnly: resistanceOnly(); break;
        case RunCommand::Cancel: cancelRun(); break;
        case RunCommand::Redraw: redraw(); break;
        case RunCommand::AuxiliaryOff:
        case RunCommand::AuxiliaryOn: switchAuxiliary(); break;
        default: break;  // idle, final states and unknown codes only sleep
    }
}

void MeasurementWorker::sync(ReportCall call) {
    WorkerReports& reports = reports_;
    WorkerData& data = data_;
    ui_.invokeAndWait([&reports, &data, call] { (reports.*call)(data); });
}

void MeasurementWorker::readCommand() {
    sync(&WorkerReports::syncReadCommand);
    commandSeen_ = data_.state;
}

// Every writer of the run command runs on the user-interface thread, so the
// comparison and the write-back inside one marshalled call cannot be split
// by a request of the window.
void MeasurementWorker::reportState() {
    ui_.invokeAndWait([this] {
        const std::optional<RunCommand> command = reports_.peekRunCommand();
        // A cancel is answered by any final state.
        const bool newRequest = command && *command != commandSeen_ &&
                                !(*command == RunCommand::Cancel && isFinal(data_.state));
        if (newRequest) {
            reports_.syncReadCommand(data_);
        } else {
            reports_.syncStateChanged(data_);
        }
        commandSeen_ = data_.state;
    });
}

void MeasurementWorker::sendIndicatorMask(unsigned mask) { send(formatIndicatorCommand(mask)); }

// The instrument is stopped before the end is reported, as at the end of a
// complete run: whoever hears of the end (the limits' "l1" hand-over, the
// set-point run starting its next measurement, a tool that then closes the
// link) finds it quiet, not still streaming.
void MeasurementWorker::cancelRun() {
    port_->setAwaitReply(-1);
    send("st");
    switchHeaterOff();
    setFanOutput(true);
    data_.state = RunCommand::Finished;
    reportState();
}

void MeasurementWorker::switchHeaterOff() {
    // A run stopped during the heater phase must not leave the fixture
    // heating.
    if (!data_.heaterOn) return;
    send(formatAuxOutputCommand(false));
    data_.heaterOn = false;
}

void MeasurementWorker::redraw() {
    data_.state = RunCommand::Finished;
    reportState();
    sync(&WorkerReports::syncTakeParameters);
    sync(&WorkerReports::syncRedrawTraces);
    data_.dataValid = true;
    sync(&WorkerReports::syncRunFlags);
}

void MeasurementWorker::switchAuxiliary() {
    send(formatAuxOutputCommand(data_.state == RunCommand::AuxiliaryOn));
    data_.state = data_.previousState;
    reportState();
}

void MeasurementWorker::setFanOutput(bool on) {
    if (tools_.fanActive()) send(formatAuxOutputCommand(on));
}

void MeasurementWorker::finishWith(RunCommand state, bool dataValid, int tracePlace) {
    data_.state = state;
    reportState();
    data_.dataValid = dataValid;
    sync(&WorkerReports::syncRunFlags);
    data_.traceText = traceTextFor(tracePlace);
    sync(&WorkerReports::syncHistoryHook);
}

void MeasurementWorker::noReply() {
    port_->setAwaitReply(-1);
    port_->setReplyKind(ReplyKind::None);
}

}  // namespace zm
