#include "app/main/RunProgress.h"

#include <algorithm>
#include <cmath>

namespace zm::app {

namespace {
const std::string kWaitingPrefix = "Waiting for ";
}

void RunProgress::start(const MeasurementInputs& inputs) {
    const double step = inputs.timeStep > 0 ? inputs.timeStep : 20.0;
    samplesPerPolarity_ = static_cast<int>(inputs.measuringTime) * 1000 / static_cast<int>(step) + 1;
    stepS_ = step / 1000.0;
    polarity_ = 0;
    taken_ = 0;
    waitTotalS_ = -1;
    waitLeftS_ = 0;
    active_ = true;
    bar_->setRange(0, samplesPerPolarity_);
    bar_->setValue(0);
    bar_->setFormat(QStringLiteral("Polarity 1: %v / %m"));
    bar_->setVisible(true);
    showRemaining();
}

void RunProgress::sample(int series, std::size_t samplesTaken) {
    if (!active_) return;
    polarity_ = series;
    taken_ = samplesTaken;
    bar_->setFormat(series == 0 ? QStringLiteral("Polarity 1: %v / %m") : QStringLiteral("Polarity 2: %v / %m"));
    bar_->setRange(0, samplesPerPolarity_);
    bar_->setValue(static_cast<int>(std::min<std::size_t>(samplesTaken, samplesPerPolarity_)));
    showRemaining();
}

void RunProgress::polarityDone(int polarity) {
    if (!active_) return;
    polarity_ = polarity;
    taken_ = static_cast<std::size_t>(samplesPerPolarity_);
    showRemaining();
}

void RunProgress::countdown(const std::string& text) {
    if (!active_ || text.rfind(kWaitingPrefix, 0) != 0) {
        waitLeftS_ = 0;
        return;
    }
    const double seconds = std::atof(text.c_str() + kWaitingPrefix.size());
    if (waitTotalS_ < 0) waitTotalS_ = std::max(seconds, 1.0);
    waitLeftS_ = seconds;
    bar_->setFormat(QStringLiteral("Waiting: %v / %m s"));
    bar_->setRange(0, static_cast<int>(waitTotalS_));
    bar_->setValue(static_cast<int>(waitTotalS_ - seconds));
    showRemaining();
}

void RunProgress::finish() {
    active_ = false;
    bar_->setVisible(false);
    remaining_->clear();
    remainingS_ = 0;
}

void RunProgress::showRemaining() {
    const double polarityS = samplesPerPolarity_ * stepS_;
    const double leftOfThis = (samplesPerPolarity_ - static_cast<double>(taken_)) * stepS_;
    double remaining = 0;
    if (polarity_ == 0 && waitTotalS_ < 0) remaining = leftOfThis + polarityS;
    else if (polarity_ == 0) remaining = waitLeftS_ + polarityS;
    else remaining = leftOfThis;
    remainingS_ = std::max(remaining, 0.0);
    const QString prefix = (polarity_ == 0 && waitTotalS_ < 0) ? QStringLiteral("≥ ") : QString();
    remaining_->setText(QStringLiteral("Remaining ") + prefix + QString::number(std::lround(remainingS_)) +
                        QStringLiteral(" s"));
}

}  // namespace zm::app
