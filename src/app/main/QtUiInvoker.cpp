#include "app/main/QtUiInvoker.h"

#include <QMetaObject>
#include <QThread>

namespace zm::app {

QtUiInvoker::QtUiInvoker() = default;

void QtUiInvoker::invokeAndWait(const std::function<void()>& call) {
    if (QThread::currentThread() == context_.thread()) {
        call();
        return;
    }
    QMetaObject::invokeMethod(&context_, [&call] { call(); }, Qt::BlockingQueuedConnection);
}

}  // namespace zm::app
