/*
 * Every InstrumentPort call is handed straight to the owned ZMeterLink, so the awaitReply and
 * replyKind set through the port persist in the link across commands.
 */
#pragma once
// The Z-meter link behind the worker's instrument port.
#include "engine/InstrumentPort.h"

namespace zm {

class ZMeterLinkPort final : public InstrumentPort {
public:
    ZMeterLinkPort(device::Backend& backend, const NumberFormat& nf, Clock& clock);

    // Returns false without the start-up exchange when the link fails to open; failed start-up
    // commands do not change the result.
    bool open(bool fanTool) override;
    void close() override { link_.close(); }
    // See ZMeterLink::lastStatus.
    device::Status openStatus() const override { return link_.lastStatus(); }

    void setAwaitReply(int value) override { link_.setAwaitReply(value); }
    void setReplyKind(ReplyKind kind) override { link_.setReplyKind(kind); }
    bool sendCommand(std::string_view command) override { return link_.sendCommand(command); }
    bool readDataBlock(const std::function<void(const BlockValues&)>& onBlock) override {
        return link_.readDataBlock(onBlock);
    }
    void clearStreamBuffer() override { link_.clearStreamBuffer(); }

    double ambient() const override { return link_.ambient(); }
    // Returns a copy of the link's arrays as they stand at the time of the call.
    std::array<double, kChannelCount> resistances() const override { return link_.resistances(); }
    std::array<bool, kChannelCount> present() const override { return link_.present(); }

private:
    ZMeterLink link_;
};

}  // namespace zm
