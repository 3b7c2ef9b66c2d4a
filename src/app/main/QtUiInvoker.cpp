/*
 * Hands calls to the thread that owns context_: invokeAndWait blocks until its call has run there,
 * post only queues it, and runPosted delivers the queue now.
 */
#include "app/main/QtUiInvoker.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace zm::app {

QtUiInvoker::QtUiInvoker() = default;

void QtUiInvoker::invokeAndWait(const std::function<void()>& call) {
    if (QThread::currentThread() == context_.thread()) {
        call();
        return;
    }
    // Capturing call by reference holds, because the blocking connection returns only after the
    // call ran.
    QMetaObject::invokeMethod(&context_, [&call] { call(); }, Qt::BlockingQueuedConnection);
}

void QtUiInvoker::post(std::function<void()> call) {
    QMetaObject::invokeMethod(&context_, std::move(call), Qt::QueuedConnection);
}

void QtUiInvoker::runPosted() { QCoreApplication::sendPostedEvents(&context_, QEvent::MetaCall); }

}  // namespace zm::app
