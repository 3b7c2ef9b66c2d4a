#pragma once
// The byte-level link to the Z-meter: opening by USB description, line
// configuration, commands with the per-character echo handshake, reply
// lines and the streamed sample blocks. Used by one thread at a time (the
// worker; the "l1" indicator command runs on the user-interface thread
// while the worker waits), so it takes no locks.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "common/Clock.h"
#include "common/NumberFormat.h"
#include "device/Device.h"
#include "device/LineSettings.h"
#include "vocabulary/ChannelResult.h"

namespace zm {

inline constexpr const char* kZMeterDescriptions[] = {"D-Udivu Model: KT5310", "D-Udivu Model: KT5305"};

// The operator's line for an open that failed with `status`: "Not Found",
// or, when the instrument is there but this user may not open it, a line
// that says so and names the udev rule that grants access.
std::string openFailureText(device::Status status);

// Parser applied to a non-empty reply line.
enum class ReplyKind { Identity, Value, ChannelValues, None };

// One sample block: U then Ua for channel 1 to 10, in mV (0.0 where a token
// did not convert).
using BlockValues = std::array<double, 2 * kChannelCount>;

class ZMeterLink {
public:
    ZMeterLink(device::Backend& backend, const NumberFormat& nf, Clock& clock = Clock::system());
    ~ZMeterLink();  // closes when still open
    ZMeterLink(const ZMeterLink&) = delete;
    ZMeterLink& operator=(const ZMeterLink&) = delete;

    // Opening steps: both descriptions in order, configureLine, modem
    // status, purge, "st" as presence test. Afterwards awaitReply is 0 and
    // replyKind Identity. Returns connected.
    bool open();
    // The start-up exchange after a successful open: "id", "ht 0", and
    // "ht 1" when the fan is the active tool.
    void startupExchange(bool fanTool);
    // awaitReply = -1, "st", close the device. Safe to call twice.
    void close();

    bool connected() const { return connected_; }
    // After a failed open: the most telling answer over both descriptions.
    device::Status lastStatus() const { return lastStatus_; }
    const device::LineSettings& lineSettings() const { return line_; }

    // Persistent link settings (they keep their values between commands).
    void setAwaitReply(int value) { awaitReply_ = value; }
    int awaitReply() const { return awaitReply_; }
    void setReplyKind(ReplyKind kind) { replyKind_ = kind; }
    ReplyKind replyKind() const { return replyKind_; }

    // Sends one command with the echo handshake; reads and parses the reply
    // when awaitReply is 0. True when the command was delivered. A device
    // call that fails, also while waiting for the reply, fails the command.
    // The purges of the handshake cut into a stream that is running, so the
    // part of a block read before the command is dropped.
    bool sendCommand(std::string_view command);

    // Consumes streamed bytes and hands at most one complete block of
    // exactly twenty values to `onBlock`; garbled blocks are dropped. True
    // also when nothing was waiting; false when the device failed (queue
    // query or read), so a lost instrument never looks like a quiet one.
    bool readDataBlock(const std::function<void(const BlockValues&)>& onBlock);
    void clearStreamBuffer() { streamBuffer_.clear(); }

    // Results of the replies.
    const std::string& identity() const { return identity_; }
    double ambient() const { return ambient_; }
    const std::array<double, kChannelCount>& resistances() const { return resistances_; }
    const std::array<bool, kChannelCount>& present() const { return present_; }

    // Called after a non-empty identity reply (the worker reports it).
    std::function<void(const std::string&)> onIdentity;

private:
    bool writeByte(char c);
    bool sendCharacter(char c);
    // False only when a read failed; a reply that never came is empty.
    bool readReplyLine(std::string& reply);
    bool parseReply(const std::string& reply);
    void appendStreamBytes(const char* bytes, std::uint32_t count);
    // Takes the first whole block out of streamBuffer into `values`,
    // dropping garbled ones and what precedes them; false when none is
    // complete yet. Keeps the buffer to the size of about one block.
    bool takeBlock(BlockValues& values);
    // Waits between polls of the device, so a wait does not spin a core.
    void pause();

    device::Backend& backend_;
    NumberFormat nf_;
    Clock& clock_;
    std::unique_ptr<device::Device> device_;
    device::LineSettings line_;
    device::Status lastStatus_ = device::Status::DeviceNotOpened;
    bool connected_ = false;
    int awaitReply_ = -1;
    ReplyKind replyKind_ = ReplyKind::None;
    std::string streamBuffer_;
    std::string identity_;
    double ambient_ = 0.0;
    std::array<double, kChannelCount> resistances_{};
    std::array<bool, kChannelCount> present_{};
};

}  // namespace zm
