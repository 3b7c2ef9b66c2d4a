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
    void setResistances(const std::array<double, kChannelCount>& r) {
        std::lock_guard lock(mutex_);
        resistances_ = r;
    }
    void setAmbient(double celsius) {
        std::lock_guard lock(mutex_);
        ambient_ = celsius;
    }
    // The command fails this many times (-1: always). May be changed while
    // the worker runs.
    void failCommand(const std::string& text, int times = -1) {
        std::lock_guard lock(mutex_);
        failures_[text] = times;
    }
    // After this many blocks in all the stream goes quiet (reads find
    // nothing), or every read fails.
    void stallAfterBlocks(int blocks) {
        std::lock_guard lock(mutex_);
        stallAfter_ = blocks;
    }
    void failReadsAfterBlocks(int blocks) {
        std::lock_guard lock(mutex_);
        failReadsAfter_ = blocks;
    }
    // Called on the worker's thread after each command has been logged,
    // before the worker sees its result.
    std::function<void(const std::string&)> onCommand;

    bool open(bool fanTool) override {
        log("open" + std::string(fanTool ? " fan" : ""));
        if (onIdentity) onIdentity("KT5310");
        return true;
    }
    device::Status openStatus() const override { return device::Status::Ok; }
    // Logged as "close": the link's own closing "st" comes with it.
    void close() override {
        {
            std::lock_guard lock(mutex_);
            log("close");
        }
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

    double ambient() const override {
        std::lock_guard lock(mutex_);
        return ambient_;
    }
    std::array<double, kChannelCount> resistances() const override {
        std::lock_guard lock(mutex_);
        return resistances_;
    }
    std::array<bool, kChannelCount> present() const override {
        const auto r = resistances();
        std::array<bool, kChannelCount> p{};
        for (int ch = 0; ch < kChannelCount; ++ch) p[ch] = r[ch] > 0.02 && r[ch] <= 100.0;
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
    double ambient_ = 23.5;
    std::map<std::string, int> failures_;
    int stallAfter_ = -1;
    int failReadsAfter_ = -1;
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
