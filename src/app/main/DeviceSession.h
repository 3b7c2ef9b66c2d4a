#pragma once
// The main window's one measurement worker: created by the device scan,
// kept while an instrument is connected, stopped on close.
//
// The scan runs on a thread of its own: opening the instrument and the
// start-up exchange wait for replies, and the window must stay responsive
// meanwhile. The worker's constructor reports the identity through the
// user-interface thread like any other call, and the finished scan is
// handed back to that thread, where the worker's thread is resumed.
//
// Stopping keeps the user-interface thread serving the worker's blocking
// calls (and a scan still in progress) until the worker has left its loop,
// so closing during a run or a scan cannot deadlock.
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <QObject>

#include "app/main/QtUiInvoker.h"
#include "common/Clock.h"
#include "common/NumberFormat.h"
#include "device/Device.h"
#include "engine/ToolSettings.h"
#include "engine/MeasurementWorker.h"
#include "engine/WorkerReports.h"

namespace zm::app {

class DeviceSession {
public:
    DeviceSession(std::shared_ptr<device::Backend> backend, const NumberFormat& nf, WorkerReports& reports,
                  const ToolSettings& tools, Clock& clock = Clock::system());
    ~DeviceSession();  // stops the worker
    DeviceSession(const DeviceSession&) = delete;
    DeviceSession& operator=(const DeviceSession&) = delete;

    // The device scan: creates the worker on a scan thread; `done(found)`
    // runs afterwards on the user-interface thread, with the worker resumed
    // when the instrument answered (otherwise no worker remains). Refused
    // (false, `done` never runs) while connected or while a scan runs.
    bool startScan(std::function<void(bool found)> done);
    bool scanning() const { return scanning_; }
    bool connected() const { return worker_ != nullptr; }
    // Why the last scan found no instrument (DeviceNotFound, AccessDenied
    // ...); Ok once one answered.
    device::Status openStatus() const { return openStatus_; }
    MeasurementWorker* worker() const { return worker_.get(); }

    // Waits for a scan in progress (its result is dropped), ends the
    // worker's loop, then destroys it ("st" and close come last).
    void stop();

private:
    void finishScan(MeasurementWorker* found, device::Status status, const std::function<void(bool)>& done);
    // Runs a local event loop until `finished` holds.
    static void serveEventsUntil(const std::function<bool()>& finished);

    std::shared_ptr<device::Backend> backend_;
    NumberFormat nf_;
    WorkerReports& reports_;
    const ToolSettings& tools_;
    Clock& clock_;
    QtUiInvoker invoker_;
    QObject context_;  // receives the finished scan on the user-interface thread
    std::thread scanThread_;
    bool scanning_ = false;
    bool stopping_ = false;
    device::Status openStatus_ = device::Status::DeviceNotFound;
    std::unique_ptr<MeasurementWorker> worker_;
};

}  // namespace zm::app
