#include "thermostat/ThermostatLink.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "thermostat/DeviceText.h"
#include "thermostat/FrameDecoder.h"
#include "thermostat/Identification.h"
#include "thermostat/Requests.h"

namespace zm {
namespace {

using namespace std::chrono_literals;

constexpr auto kPollPeriod = 10ms;
constexpr std::size_t kMaxBlock = 1024;
constexpr std::uint32_t kPurgeBoth = device::PurgeRx | device::PurgeTx;
constexpr char kCarriageReturn[] = "\r";
constexpr char kPrompt = '>';

std::string lowerCased(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

ThermostatLink::ThermostatLink(device::Backend& backend, const NumberFormat& displayFormat, Clock& clock)
    : backend_(backend), clock_(clock), link_(clock, displayFormat) {
    line_.setLatencyTimer = false;  // the thermostat keeps the chip's default
    link_.values.applyStatusWord(0);
}

ThermostatLink::~ThermostatLink() { close(); }

bool ThermostatLink::open() {
    if (open_) return true;  // one reader and one writer per link
    {
        std::lock_guard lock(link_.LinkLock);
        description_ = kThermostatDescription;
    }
    std::unique_ptr<device::Device> device;
    lastStatus_ = backend_.openByDescription(kThermostatDescription, device);
    if (!device::ok(lastStatus_) || !device) return false;

    if (!configureLine(*device, line_)) {
        device->close();
        return false;
    }
    std::uint32_t modem = 0;
    lastStatus_ = device->getModemStatus(modem);
    if (!device::ok(lastStatus_)) {
        device->close();
        return false;
    }
    line_.ctsSeen = (modem & device::ModemCts) != 0;
    line_.dsrSeen = (modem & device::ModemDsr) != 0;

    device->purge(kPurgeBoth);
    const std::string id = escapeDeviceText(identify(*device, clock_, timeouts_.identification, &waitsInterrupted_));
    {
        std::lock_guard lock(link_.LinkLock);
        identification_ = id;
    }
    {
        std::lock_guard lock(deviceLock_);
        device_ = std::move(device);
    }
    startThreads();
    open_ = true;
    return true;
}

void ThermostatLink::markConnected() {
    if (!open_) return;
    purgeDevice(kPurgeBoth);
    connected_ = true;
}

bool ThermostatLink::close() {
    if (!open_) return true;
    const CommandTicket modeOff = queueCommand(kPlainFramingRequest);
    commands_.waitWritten(modeOff, timeouts_.closeCommand);
    stopThreads();
    commands_.dropAll();
    link_.values.forgetLinkState();
    {
        std::lock_guard lock(link_.LinkLock);
        description_.clear();
        identification_.clear();
    }
    link_.events.SendRequest.reset();
    link_.events.PromptWanted.reset();
    link_.events.PromptSeen.reset();
    clearError();

    device::Status status;
    {
        std::lock_guard lock(deviceLock_);
        status = device_->close();
        device_.reset();
    }
    lastStatus_ = status;
    open_ = false;
    connected_ = false;
    return device::ok(status);
}

CommandTicket ThermostatLink::queueCommand(std::string_view text) {
    if (!open_) return {};
    text = text.substr(0, std::min(text.find('\0'), kCommandMaxLength));
    // Lower-cased tests, as the thermostat accepts either case.
    const std::string lower = lowerCased(text);
    if (lower.find("02 1") != std::string::npos) link_.setBraceMode(true);
    if (lower.find("02 0") != std::string::npos) link_.setBraceMode(false);
    if (text == kPollStatusRequest) link_.values.noteStatusRequest();
    // An earlier reply still unread is lost on purpose. Output is left
    // alone: bytes of a command already written must reach the device.
    // Purged before the command is queued: the writer may send it at once
    // on a prompt it already has, and its reply must not be purged.
    purgeDevice(device::PurgeRx);
    const CommandTicket ticket = commands_.push(std::string(text));
    link_.events.SendRequest.set();
    return ticket;
}

ThermostatTimeouts ThermostatTimeouts::forTimeScale(double scale) {
    if (!(scale > 0)) scale = 1.0;
    const auto scaled = [scale](std::chrono::milliseconds d) {
        return std::chrono::milliseconds(static_cast<long long>(static_cast<double>(d.count()) * scale));
    };
    ThermostatTimeouts t;
    t.setPoint = scaled(t.setPoint);
    t.staleAfter = scaled(t.staleAfter);
    return t;
}

CommandTicket ThermostatLink::pollStatus() { return queueCommand(kPollStatusRequest); }

CommandTicket ThermostatLink::readWorkRange() { return queueCommand(kReadWorkRangeRequest); }

CommandTicket ThermostatLink::startRegulation() { return queueCommand(kStartRegulationRequest); }

CommandTicket ThermostatLink::stopRegulation() { return queueCommand(kStopRegulationRequest); }

bool ThermostatLink::setSetPoint(double value) {
    // What goes on the wire: the value at two decimals.
    const double target = setPointOnTheWire(value);
    auto& values = link_.values;
    // A stale set point is old news: send it all the same.
    if (values.setPoint() == target && !values.stale()) return true;

    const std::uint64_t statusBefore = values.statusFrameCount();
    const std::uint64_t errorsBefore = values.errorFrameCount();
    if (!queueCommand(setSetPointRequest(value))) return false;
    auto& decoded = link_.events.FrameDecoded;
    const auto deadline = clock_.now() + timeouts_.setPoint;
    bool confirmed = false;
    for (;;) {
        decoded.reset();  // before looking, so that no frame slips between look and wait
        // A status frame decoded since the command was queued that shows the
        // value, at the precision its field carries, confirms it; an older
        // frame or one with another set point does not.
        if (values.statusFrameCount() != statusBefore && values.setPointMatches(target)) {
            confirmed = true;
            break;
        }
        if (values.errorFrameCount() != errorsBefore) break;  // refused: no use waiting
        if (clock_.now() >= deadline || waitsInterrupted_) break;
        decoded.wait(kPollPeriod);
    }
    return confirmed;
}

ThermostatLink::SetPointStart ThermostatLink::startAtSetPoint(double value) {
    if (isLocalMode()) return SetPointStart::LocalMode;
    if (!setSetPoint(value)) return SetPointStart::NotConfirmed;
    startRegulation();
    return SetPointStart::Started;
}

void ThermostatLink::interruptWaits() {
    waitsInterrupted_ = true;
    link_.events.FrameDecoded.set();
    commands_.endWaits();
}

void ThermostatLink::clearError() {
    link_.values.clearError();
    link_.events.errorReceived.reset();
}

bool ThermostatLink::startTrafficLog(const std::string& folder) {
    auto log = Log::startInFolder(folder);
    if (!log) return false;
    attachLog(std::move(log));
    setLogSwitch(true);
    return true;
}

std::string ThermostatLink::identification() const {
    std::lock_guard lock(link_.LinkLock);
    return identification_;
}

std::string ThermostatLink::description() const {
    std::lock_guard lock(link_.LinkLock);
    return description_;
}

std::string ThermostatLink::pendingCommand() const { return commands_.front().value_or(std::string()); }

void ThermostatLink::startThreads() {
    readerStop_.reset();
    writerStop_.reset();
    reader_ = std::thread([this] { readerLoop(); });
    writer_ = std::thread([this] { writerLoop(); });
}

void ThermostatLink::stopThreads() {
    readerStop_.set();
    if (reader_.joinable()) reader_.join();
    writerStop_.set();
    if (writer_.joinable()) writer_.join();
}

void ThermostatLink::readerLoop() {
    FrameDecoder decoder(link_);  // a frame may span blocks and passes
    while (!readerStop_.wait(kPollPeriod)) readPass(decoder);
}

void ThermostatLink::readPass(FrameDecoder& decoder) {
    std::uint32_t waiting = 0;
    if (!device::ok(waitingBytes(waiting)) || waiting == 0) return;
    std::array<std::uint8_t, kMaxBlock> block{};
    while (waiting > 0) {
        std::uint32_t got = 0;
        {
            // Looked at again under the same lock as the read: a purge from
            // queueCommand in between must not leave the read waiting out its
            // time-out for bytes that are gone.
            std::lock_guard lock(deviceLock_);
            std::uint32_t now = 0;
            if (!device::ok(device_->getQueueStatus(now)) || now == 0) return;
            const auto count = std::min({waiting, now, static_cast<std::uint32_t>(kMaxBlock)});
            if (!device::ok(device_->read(block.data(), count, got))) return;
        }
        if (got == 0) return;
        waiting -= std::min(got, waiting);
        decoder.feedBlock(block.data(), got);
        const bool hasPrompt = std::find(block.begin(), block.begin() + got, kPrompt) != block.begin() + got;
        if (hasPrompt && link_.events.PromptWanted.wait(kPollPeriod)) {
            // Reset before PromptSeen is set: once it is, the writer may send
            // its command and want the next prompt at once, and that wish
            // must not be wiped out here.
            link_.events.PromptWanted.reset();
            link_.events.PromptSeen.set();
        }
    }
}

device::Status ThermostatLink::waitingBytes(std::uint32_t& waiting) {
    std::lock_guard lock(deviceLock_);
    return device_->getQueueStatus(waiting);
}

void ThermostatLink::writerLoop() {
    auto& ev = link_.events;
    while (!writerStop_.wait(kPollPeriod)) {
        if (ev.SendRequest.wait(kPollPeriod)) {
            // Cleared before the carriage return goes out: a command queued
            // meanwhile sets it again, and its purge may have taken the
            // prompt this carriage return is about to get.
            ev.SendRequest.reset();
            if (!commands_.empty()) {
                // Wanted before the carriage return goes out, so that a
                // prompt the reader sees at once is not missed.
                ev.PromptWanted.set();
                if (!writeBytes(kCarriageReturn)) {
                    ev.PromptWanted.reset();
                    ev.SendRequest.set();  // tried again next pass
                }
            }
        }
        if (!ev.PromptSeen.wait(kPollPeriod)) continue;
        const auto command = commands_.take();
        if (!command) {
            ev.PromptSeen.reset();
            continue;
        }
        if (!writeBytes(command->text)) continue;  // PromptSeen stays: retried next pass
        ev.PromptSeen.reset();
        writeBytes(kCarriageReturn);
        link_.traffic.commandSent(command->text);
        commands_.written(command->id);
        if (!commands_.empty()) ev.SendRequest.set();  // the next one asks for its own prompt
    }
}

bool ThermostatLink::writeBytes(std::string_view bytes) {
    std::lock_guard lock(deviceLock_);
    std::uint32_t written = 0;
    const auto status = device_->write(bytes.data(), static_cast<std::uint32_t>(bytes.size()), written);
    lastStatus_ = status;
    return device::ok(status);
}

device::Status ThermostatLink::purgeDevice(std::uint32_t mask) {
    std::lock_guard lock(deviceLock_);
    if (!device_) return device::Status::DeviceNotOpened;
    return device_->purge(mask);
}

}  // namespace zm
