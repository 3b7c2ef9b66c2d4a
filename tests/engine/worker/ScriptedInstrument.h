#pragma once
// An instrument port that follows a script at the command level: it logs
// every command with the link settings in force and the blocks delivered so
// far, fails commands on request, and streams one generated block per read
// between "go" and "st". Safe to inspect from the test thread while the
// worker runs.
#include <array>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "common/Clock.h"
#include "engine/InstrumentPort.h"

namespace zm::test {

struct SentCommand {
    std::string text;
    int blocksDelivered;  // blocks handed to the worker before the command
    int awaitReply;
    ReplyKind replyKind;
    Clock::TimePoint at;
};

class ScriptedInstrument final : public InstrumentPort {
public:
    // Values of one block for a polarity and index in that polarity.
    using BlockGenerator = std::function<BlockValues(int polarity, int index, bool heaterOn)>;

    explicit ScriptedInstrument(Clock& clock) : clock_(clock) { resistances_.fill(2.0); }

    // Script, set before the worker starts.
    BlockGenerator generator = [](int, int, bool) {
        BlockValues v;
        v.fill(50.0);
        return v;
    };
    void setResistances(const std::array<double, kChannelCount>& r) { resistances_ = r; }
    // The command fails this many times (-1: always).
    void failCommand(const std::string& text, int times = -1) { failures_[text] = times; }

    bool open(bool fanTool) override {
        log("open" + std::string(fanTool ? " fan" : ""));
        if (onIdentity) onIdentity("KT5310");
        return true;
    }
    void close() override {
        if (onClose) onClose();
    }
    std::function<void()> onClose;
    void setAwaitReply(int value) override {
        std::lock_guard lock(mutex_);
        awaitReply_ = value;
    }
    void setReplyKind(ReplyKind kind) override {
        std::lock_guard lock(mutex_);
        replyKind_ = kind;
    }
    bool sendCommand(std::string_view command) override;
    bool readDataBlock(const std::function<void(const BlockValues&)>& onBlock) override;
    void clearStreamBuffer() override {}

    double ambient() const override { return 23.5; }
    std::array<double, kChannelCount> resistances() const override { return resistances_; }
    std::array<bool, kChannelCount> present() const override {
        std::array<bool, kChannelCount> p{};
        for (int ch = 0; ch < kChannelCount; ++ch) p[ch] = resistances_[ch] > 0.02 && resistances_[ch] <= 100.0;
        return p;
    }

    std::vector<SentCommand> commands() const {
        std::lock_guard lock(mutex_);
        return sent_;
    }
    std::vector<std::string> commandTexts() const;
    // Index of the n-th (0-based) command with this text, or -1.
    int find(const std::string& text, int nth = 0) const;
    int blocksDelivered() const {
        std::lock_guard lock(mutex_);
        return blocks_;
    }
    int awaitReplyNow() const {
        std::lock_guard lock(mutex_);
        return awaitReply_;
    }

private:
    void log(std::string text);

    Clock& clock_;
    mutable std::mutex mutex_;
    std::array<double, kChannelCount> resistances_{};
    std::map<std::string, int> failures_;
    std::vector<SentCommand> sent_;
    int awaitReply_ = 0;
    ReplyKind replyKind_ = ReplyKind::Identity;
    bool streaming_ = false;
    bool heaterOn_ = false;
    int polarity_ = 0;
    int blocks_ = 0;
    int indexInPolarity_ = 0;
};

}  // namespace zm::test
