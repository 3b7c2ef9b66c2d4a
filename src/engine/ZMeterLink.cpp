#include "engine/ZMeterLink.h"

#include <algorithm>
#include <chrono>

#include "engine/Timeout.h"
#include "engine/ZMeterCommands.h"
#include "engine/ZMeterReplies.h"

namespace zm {
namespace {

constexpr char kCR = '\r';
constexpr char kLF = '\n';
constexpr char kPrompt = '>';
constexpr char kWirePoint = '.';
constexpr char kBlockOpen = '{';
constexpr char kBlockClose = '}';
constexpr std::int64_t kEchoTimeoutMs = 1000;
constexpr std::int64_t kReplyTimeoutMs = 5000;
constexpr std::int64_t kBlockTimeoutMs = 1000;
constexpr std::uint32_t kBlockReadBytes = 8;
// Twenty values of a few digits each fill about 150 bytes; a "{" that has
// gone this far without its "}" never gets one (a babbling line, or a
// block whose end was lost).
constexpr std::size_t kMaxBlockText = 1024;
constexpr std::uint32_t kPurgeBoth = device::PurgeRx | device::PurgeTx;
constexpr auto kPollPause = std::chrono::milliseconds(1);

}  // namespace

std::string openFailureText(device::Status status) {
    if (status == device::Status::DeviceBusy)
        return "Busy: the Z-meter is connected, but another program is using it (another zmeter or zmeter-cli). "
               "Close that program and try again.";
    if (status != device::Status::AccessDenied) return "Not Found";
    return std::string("Access Denied: the Z-meter is connected, but this user may not open it. Install the udev rule ") +
           device::kUdevRuleFile + " (see the user guide), replug the instrument and try again.";
}

ZMeterLink::ZMeterLink(device::Backend& backend, const NumberFormat& nf, Clock& clock)
    : backend_(backend), nf_(nf), clock_(clock) {}

ZMeterLink::~ZMeterLink() { close(); }

bool ZMeterLink::open() {
    close();
    // The model not plugged in answers "not found"; the other one's answer
    // (say, no permission) is the one to report.
    lastStatus_ = device::Status::DeviceNotFound;
    for (const char* description : kZMeterDescriptions) {
        lastStatus_ = device::moreTelling(lastStatus_, backend_.openByDescription(description, device_));
        if (device::ok(lastStatus_)) break;
    }
    if (!device::ok(lastStatus_)) {
        device_.reset();
        return false;
    }
    if (!configureLine(*device_, line_)) return false;

    std::uint32_t modem = 0;
    lastStatus_ = device_->getModemStatus(modem);
    if (!device::ok(lastStatus_)) return false;
    line_.ctsSeen = (modem & device::ModemCts) != 0;
    line_.dsrSeen = (modem & device::ModemDsr) != 0;
    device_->purge(kPurgeBoth);

    // "st" doubles as the presence test: only an instrument echoes it.
    awaitReply_ = -1;
    replyKind_ = ReplyKind::None;
    if (!sendCommand("st")) return false;
    connected_ = true;
    awaitReply_ = 0;
    replyKind_ = ReplyKind::Identity;
    return true;
}

void ZMeterLink::startupExchange(bool fanTool) {
    sendCommand("id");
    sendCommand(formatAuxOutputCommand(false));
    if (fanTool) sendCommand(formatAuxOutputCommand(true));
}

void ZMeterLink::close() {
    if (!device_) return;
    awaitReply_ = -1;
    sendCommand("st");
    device_->close();
    device_.reset();
    connected_ = false;
}

void ZMeterLink::pause() { clock_.sleepFor(kPollPause); }

bool ZMeterLink::writeByte(char c) {
    std::uint32_t written = 0;
    return device::ok(device_->write(&c, 1, written)) && written == 1;
}

bool ZMeterLink::sendCommand(std::string_view command) {
    if (!device_) return false;
    // Each character's purge discards stream bytes on their way, and the
    // echo wait reads into others: the head of a block read before the
    // command would be completed by the tail of a later one.
    streamBuffer_.clear();
    if (!sendCharacter(kCR)) return false;
    for (const char c : command)
        if (!sendCharacter(c)) return false;
    writeByte(kCR);  // the instrument answers it with the reply, not an echo
    if (awaitReply_ != 0) return true;

    std::string reply;
    if (!readReplyLine(reply)) return false;
    return reply.empty() || parseReply(reply);
}

bool ZMeterLink::sendCharacter(char c) {
    // Whatever is left of an earlier reply or echo must not pass for this
    // character's echo. The transmit side is left alone: it may still hold
    // the previous command's closing carriage return, and discarding that
    // would leave the instrument without the end of the command.
    device_->purge(device::PurgeRx);
    if (!writeByte(c)) return false;
    for (Timeout wait(kEchoTimeoutMs, clock_);;) {
        std::uint32_t queued = 0;
        if (!device::ok(device_->getQueueStatus(queued))) return false;
        if (queued > 0) {
            char echo = 0;
            std::uint32_t got = 0;
            if (!device::ok(device_->read(&echo, 1, got))) return false;
            if (got == 1 && (echo == c || echo == kPrompt)) return true;
        }
        if (wait.expired()) return false;
        if (queued == 0) pause();
    }
}

bool ZMeterLink::readReplyLine(std::string& reply) {
    std::uint32_t queued = 0;
    for (Timeout wait(kReplyTimeoutMs, clock_);;) {
        // A query that fails means the device is gone, not that the reply
        // is late: waiting on would pass the previous value off as new.
        if (!device::ok(device_->getQueueStatus(queued))) return false;
        if (queued > 0 || wait.expired()) break;
        pause();
    }
    if (queued == 0) return true;

    device_->setTimeouts(static_cast<std::uint32_t>(kReplyTimeoutMs), 0);
    for (Timeout wait(kReplyTimeoutMs, clock_); !wait.expired();) {
        char byte = 0;
        std::uint32_t got = 0;
        if (!device::ok(device_->read(&byte, 1, got))) return false;
        if (got == 0) {
            pause();
            continue;
        }
        if (byte == kCR || byte == kLF) return true;
        if (byte == kPrompt) continue;
        reply += byte == kWirePoint ? nf_.decimalSeparator : byte;
    }
    return true;
}

bool ZMeterLink::parseReply(const std::string& reply) {
    switch (replyKind_) {
        case ReplyKind::Identity:
            identity_ = parseIdentityReply(reply);
            replyKind_ = ReplyKind::None;
            if (onIdentity) onIdentity(identity_);
            return true;
        case ReplyKind::Value: {
            const auto value = parseValueReply(reply, nf_);
            if (value) ambient_ = *value;
            return value.has_value();
        }
        case ReplyKind::ChannelValues:
            return parseChannelValuesReply(reply, nf_, resistances_, present_);
        case ReplyKind::None:
            return true;
    }
    return true;
}

void ZMeterLink::appendStreamBytes(const char* bytes, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i) {
        const char c = bytes[i];
        if (c == kCR || c == kLF || c == kPrompt) continue;
        streamBuffer_ += c == kWirePoint ? nf_.decimalSeparator : c;
    }
}

bool ZMeterLink::takeBlock(BlockValues& values) {
    for (;;) {
        // Text before the first "{" never belongs to a block.
        const std::size_t firstOpen = streamBuffer_.find(kBlockOpen);
        if (firstOpen == std::string::npos) {
            streamBuffer_.clear();
            return false;
        }
        streamBuffer_.erase(0, firstOpen);
        const std::size_t close = streamBuffer_.find(kBlockClose);
        if (close == std::string::npos) {
            // A "{" that ran on too long: keep only what follows the last
            // "{", where a block may still begin, or nothing.
            if (streamBuffer_.size() > kMaxBlockText) {
                const std::size_t lastOpen = streamBuffer_.rfind(kBlockOpen);
                streamBuffer_.erase(0, lastOpen);
                if (streamBuffer_.size() > kMaxBlockText) streamBuffer_.clear();
            }
            return false;
        }
        // A block is a "}" with the nearest "{" before it: a stray "{" in
        // the garbage before it must not shift the twenty values.
        const std::size_t open = streamBuffer_.rfind(kBlockOpen, close);
        const bool whole =
            parseBlockBody(std::string_view(streamBuffer_).substr(open + 1, close - open - 1), nf_, values);
        // Bytes before the block go with it.
        streamBuffer_.erase(0, close + 1);
        if (whole) return true;
    }
}

bool ZMeterLink::readDataBlock(const std::function<void(const BlockValues&)>& onBlock) {
    if (!device_) return false;
    std::uint32_t queued = 0;
    if (!device::ok(device_->getQueueStatus(queued))) return false;
    device_->setTimeouts(static_cast<std::uint32_t>(kBlockTimeoutMs), 0);
    Timeout wait(kBlockTimeoutMs, clock_);
    if (queued == 0) return true;

    const std::uint32_t chunk = std::min(kBlockReadBytes, queued);
    do {
        char bytes[kBlockReadBytes];
        std::uint32_t got = 0;
        if (!device::ok(device_->read(bytes, chunk, got))) return false;
        appendStreamBytes(bytes, std::min(got, chunk));
        BlockValues values{};
        if (takeBlock(values)) {
            if (onBlock) onBlock(values);
            return true;
        }
        if (got == 0) pause();
    } while (!wait.expired());
    return true;
}

}  // namespace zm
