#pragma once
// Answers the next modal dialog of type D as soon as it is shown, so code
// that asks with a real QMessageBox or QFileDialog runs unattended.
#include <QApplication>
#include <QTimer>
#include <functional>

template <class D>
class ModalAnswer {
public:
    explicit ModalAnswer(std::function<void(D&)> answer) : answer_(std::move(answer)) {
        timer_.setInterval(kPollMs);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
            if (!dialog) return;
            timer_.stop();
            ++shown_;
            answer_(*dialog);
        });
        timer_.start();
    }
    // How many dialogs of type D were answered (0 or 1).
    int shown() const { return shown_; }
    QString text;  // free for the answer to record what it saw

private:
    static constexpr int kPollMs = 5;
    std::function<void(D&)> answer_;
    QTimer timer_;
    int shown_ = 0;
};
