#pragma once
// What the worker needs of its instrument link. ZMeterLinkPort puts the
// Z-meter link behind it; tests put a scripted instrument there.
#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "engine/ZMeterLink.h"

namespace zm {

class InstrumentPort {
public:
    virtual ~InstrumentPort() = default;

    // Opens the instrument and, when it answered, runs the start-up
    // exchange. Returns connected.
    virtual bool open(bool fanTool) = 0;
    // Why the last open failed; Ok after one that reached the instrument.
    virtual device::Status openStatus() const = 0;
    // "st" without reply, then the device is closed.
    virtual void close() = 0;

    virtual void setAwaitReply(int value) = 0;
    virtual void setReplyKind(ReplyKind kind) = 0;
    virtual bool sendCommand(std::string_view command) = 0;
    virtual bool readDataBlock(const std::function<void(const BlockValues&)>& onBlock) = 0;
    virtual void clearStreamBuffer() = 0;

    virtual double ambient() const = 0;
    virtual std::array<double, kChannelCount> resistances() const = 0;
    virtual std::array<bool, kChannelCount> present() const = 0;

    // Called after a non-empty identity reply.
    std::function<void(const std::string&)> onIdentity;
};

}  // namespace zm
