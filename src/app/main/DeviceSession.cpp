#include "app/main/DeviceSession.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>

#include "engine/ZMeterLinkPort.h"

namespace zm::app {

namespace {
constexpr int kFinishedPollMs = 5;
}

DeviceSession::DeviceSession(std::shared_ptr<device::Backend> backend, const NumberFormat& nf,
                             WorkerReports& reports, const ToolSettings& tools, Clock& clock)
    : backend_(std::move(backend)), nf_(nf), reports_(reports), tools_(tools), clock_(clock) {}

DeviceSession::~DeviceSession() { stop(); }

bool DeviceSession::startScan(std::function<void(bool)> done) {
    if (worker_ || scanning_ || stopping_) return false;
    if (!backend_) {
        // Nothing to open: the answer is known at once, but it is still
        // given the way a scan gives it.
        openStatus_ = device::Status::DeviceNotFound;
        QMetaObject::invokeMethod(&context_, [done] { if (done) done(false); }, Qt::QueuedConnection);
        return true;
    }
    scanning_ = true;
    scanThread_ = std::thread([this, done = std::move(done)] {
        auto worker = std::make_unique<MeasurementWorker>(*backend_, nf_, reports_, invoker_, tools_, clock_);
        // An instrument that opened but never answered counts as not found.
        device::Status status = device::Status::Ok;
        if (!worker->connected())
            status = device::ok(worker->openStatus()) ? device::Status::DeviceNotFound : worker->openStatus();
        // A worker without an instrument is destroyed here: its link closes
        // off the user-interface thread too.
        if (!worker->connected()) worker.reset();
        MeasurementWorker* found = worker.release();
        QMetaObject::invokeMethod(&context_, [this, found, status, done] { finishScan(found, status, done); },
                                  Qt::QueuedConnection);
    });
    return true;
}

void DeviceSession::finishScan(MeasurementWorker* found, device::Status status,
                               const std::function<void(bool)>& done) {
    std::unique_ptr<MeasurementWorker> worker(found);
    if (scanThread_.joinable()) scanThread_.join();
    scanning_ = false;
    openStatus_ = status;
    if (stopping_) return;  // closing: the worker goes without ever running
    if (worker) {
        worker->resume();
        worker_ = std::move(worker);
    }
    if (done) done(worker_ != nullptr);
}

void DeviceSession::serveEventsUntil(const std::function<bool()>& finished) {
    if (finished()) return;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (finished()) loop.quit();
    });
    poll.start(kFinishedPollMs);
    loop.exec();
}

void DeviceSession::stop() {
    stopping_ = true;
    // The scan thread may wait for a call onto this thread (the identity),
    // and hands its result back through this thread's event queue.
    if (scanning_) serveEventsUntil([this] { return !scanning_; });
    if (worker_) {
        worker_->terminate();
        // The worker may be blocked in a call onto this thread: keep serving
        // events until it has left its loop.
        serveEventsUntil([this] { return worker_->finished(); });
        worker_.reset();
    }
    stopping_ = false;
}

}  // namespace zm::app
