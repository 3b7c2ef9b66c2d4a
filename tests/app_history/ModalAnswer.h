#pragma once
// Answers the next modal dialog of type D as soon as it is shown, so code
// that asks with a real QMessageBox or QFileDialog runs unattended.
//
// A dialog that is still up after the answer is answered again: a file
// dialog may refuse an accept while its file system model is still being
// filled on its own thread, as happens on a busy machine.
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <functional>

template <class D>
class ModalAnswer {
public:
    explicit ModalAnswer(std::function<void(D&)> answer) : answer_(std::move(answer)) {
        timer_.setInterval(kPollMs);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
            if (answered_) {
                // Done once the answered dialog has gone; another of the
                // same type is left alone, as before it was shown.
                if (dialog != answered_) {
                    timer_.stop();
                    return;
                }
            } else {
                if (!dialog) return;
                answered_ = dialog;
                ++shown_;
            }
            // No tick while the answer runs: it may open a modal of its own.
            timer_.stop();
            answer_(*dialog);
            timer_.start();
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
    QPointer<D> answered_;
    int shown_ = 0;
};
