#pragma once
// A minimal instrument model for device tests: echoes every byte it gets and
// can be told to send a text on its own at a given time.
#include <atomic>
#include <string>

#include "device/SimulatedInstrument.h"

namespace zm::device::test {

class EchoInstrument final : public SimulatedInstrument {
public:
    explicit EchoInstrument(std::string description = "ECHO") : description_(std::move(description)) {}

    std::string description() const override { return description_; }
    void onOpen(Clock::TimePoint) override { ++opens; }
    void onClose() override { ++closes; }

    void receive(std::string_view bytes, Clock::TimePoint, std::string& out) override { out.append(bytes); }

    void advance(Clock::TimePoint now, std::string& out) override {
        if (!scheduled_.empty() && now >= due_) {
            out += scheduled_;
            scheduled_.clear();
        }
    }

    // Sends `text` once the clock reaches `due`.
    void sendAt(Clock::TimePoint due, std::string text) {
        due_ = due;
        scheduled_ = std::move(text);
    }

    bool readFails() const override { return failRead; }
    bool writeFails() const override { return failWrite; }
    bool unplugged() const override { return pulled; }

    std::atomic<bool> failRead{false};
    std::atomic<bool> failWrite{false};
    std::atomic<bool> pulled{false};
    int opens = 0;
    int closes = 0;

private:
    std::string description_;
    Clock::TimePoint due_{};
    std::string scheduled_;
};

}  // namespace zm::device::test
