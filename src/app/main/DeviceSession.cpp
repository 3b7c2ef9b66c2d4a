#include "app/main/DeviceSession.h"

#include <QEventLoop>
#include <QTimer>

namespace zm::app {

namespace {
constexpr int kFinishedPollMs = 5;
}

DeviceSession::DeviceSession(std::shared_ptr<device::Backend> backend, const NumberFormat& nf,
                             WorkerReports& reports, const ToolSettings& tools, Clock& clock)
    : backend_(std::move(backend)), nf_(nf), reports_(reports), tools_(tools), clock_(clock) {}

DeviceSession::~DeviceSession() { stop(); }

bool DeviceSession::scan() {
    if (worker_) return true;
    if (!backend_) return false;
    auto worker = std::make_unique<TUSBThread>(*backend_, nf_, reports_, invoker_, tools_, clock_);
    if (!worker->connected()) return false;  // destroying it closes the link
    worker->Resume();
    worker_ = std::move(worker);
    return true;
}

void DeviceSession::stop() {
    if (!worker_) return;
    worker_->Terminate();
    if (!worker_->Finished()) {
        // The worker may be blocked in a call onto this thread: keep serving
        // events until it has left its loop.
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (worker_->Finished()) loop.quit();
        });
        poll.start(kFinishedPollMs);
        loop.exec();
    }
    worker_.reset();
}

}  // namespace zm::app
