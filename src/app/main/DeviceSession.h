#pragma once
// The main window's one measurement worker: created by the device scan,
// kept while an instrument is connected, stopped on close. Stopping keeps
// the user-interface thread serving the worker's blocking calls until the
// worker has left its loop, so closing during a run cannot deadlock.
#include <memory>
#include <string>

#include "app/main/QtUiInvoker.h"
#include "common/Clock.h"
#include "common/NumberFormat.h"
#include "device/Device.h"
#include "engine/ToolSettings.h"
#include "engine/USBThread.h"
#include "engine/WorkerReports.h"

namespace zm::app {

class DeviceSession {
public:
    DeviceSession(std::shared_ptr<device::Backend> backend, const NumberFormat& nf, WorkerReports& reports,
                  const ToolSettings& tools, Clock& clock = Clock::system());
    ~DeviceSession();  // stops the worker
    DeviceSession(const DeviceSession&) = delete;
    DeviceSession& operator=(const DeviceSession&) = delete;

    // The device scan: creates the worker and resumes it when the instrument
    // answers; otherwise no worker remains. Does nothing while connected.
    // Returns connected.
    bool scan();
    bool connected() const { return worker_ != nullptr; }
    TUSBThread* worker() const { return worker_.get(); }

    // Ends the worker's loop, then destroys it ("st" and close come last).
    void stop();

private:
    std::shared_ptr<device::Backend> backend_;
    NumberFormat nf_;
    WorkerReports& reports_;
    const ToolSettings& tools_;
    Clock& clock_;
    QtUiInvoker invoker_;
    std::unique_ptr<TUSBThread> worker_;
};

}  // namespace zm::app
