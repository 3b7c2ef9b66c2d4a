#pragma once
// Modal boxes shown while an action runs (a window's constructor may show
// them before it returns): title and text of each, closed at once.
#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>
#include <functional>

inline QStringList messagesDuring(const std::function<void()>& action) {
    QStringList seen;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            const auto* box = qobject_cast<QMessageBox*>(modal);
            seen << modal->windowTitle() + QStringLiteral(": ") + (box ? box->text() : QString());
            modal->close();
        }
    });
    poll.start();
    action();
    return seen;
}
