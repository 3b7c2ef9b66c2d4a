/*
 * Implements each Device call on a shared SimulatedPort. Every call locks the port's mutex and
 * passes enter (closed handle, unplug, injected fault, call log), then works on the port's receive
 * queue or line settings. Model output reaches the queue only when pump runs at the current clock
 * time, which getStatus, read, write and an Rx purge do. write hands bytes to the model at once
 * and wakes any read waiting on the port's condition variable. close marks both handle and port
 * closed, so later calls on this handle return InvalidHandle.
 */
#include "device/sim/SimulatedDevice.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string_view>

namespace zm::device {

namespace {

// How long a waiting read sleeps between looks at the queue.
constexpr auto kMinimumWait = std::chrono::microseconds(100);

// These three repeat in polling loops and are not logged; every other operation goes to the port's
// log.
bool isPolled(Operation op) { return op == Operation::GetStatus || op == Operation::Read || op == Operation::Write; }

}  // namespace

SimulatedDevice::SimulatedDevice(std::shared_ptr<SimulatedPort> port, Clock& clock)
    : port_(std::move(port)), clock_(clock) {}

// If the handle was already closed, close returns InvalidHandle here and that result is dropped.
SimulatedDevice::~SimulatedDevice() { close(); }

// The order of checks sets the result. A closed handle returns before anything is logged, and a
// call is logged even when it then fails. Unplugging, by the backend's flag or by the model
// itself, wins over an injected fault.
Status SimulatedDevice::enter(Operation op) {
    if (closed_) return Status::InvalidHandle;
    if (!isPolled(op)) port_->record(op);
    if (port_->unplugged || port_->model->unplugged()) return Status::IoError;
    return port_->injected(op);
}

template <typename Apply>
Status SimulatedDevice::configure(Operation op, Status check, Apply apply) {
    std::lock_guard lock(port_->mutex);
    if (const Status s = enter(op); !ok(s)) return s;
    if (!ok(check)) return check;
    apply(port_->line);
    return Status::Ok;
}

Status SimulatedDevice::reset() {
    std::lock_guard lock(port_->mutex);
    if (const Status s = enter(Operation::Reset); !ok(s)) return s;
    // Queued bytes are dropped without pumping, then the model restarts its session at the current
    // time.
    port_->rx.clear();
    port_->model->onOpen(clock_.now());
    return Status::Ok;
}

Status SimulatedDevice::setBaudRate(std::uint32_t baud) {
    return configure(Operation::SetBaudRate, checkBaudRate(baud), [&](LineState& l) { l.baudRate = baud; });
}

Status SimulatedDevice::setDataCharacteristics(std::uint8_t wordLength, std::uint8_t stopBits, std::uint8_t parity) {
    return configure(Operation::SetDataCharacteristics, checkDataCharacteristics(wordLength, stopBits, parity),
                     [&](LineState& l) {
                         l.wordLength = wordLength;
                         l.stopBits = stopBits;
                         l.parity = parity;
                     });
}

Status SimulatedDevice::setFlowControl(std::uint16_t mode, std::uint8_t xon, std::uint8_t xoff) {
    return configure(Operation::SetFlowControl, checkFlowControl(mode), [&](LineState& l) {
        l.flowControl = mode;
        l.xon = xon;
        l.xoff = xoff;
    });
}

Status SimulatedDevice::setChars(std::uint8_t eventChar, bool eventEnabled, std::uint8_t errorChar, bool errorEnabled) {
    return configure(Operation::SetChars, Status::Ok, [&](LineState& l) {
        l.eventChar = eventChar;
        l.eventCharEnabled = eventEnabled;
        l.errorChar = errorChar;
        l.errorCharEnabled = errorEnabled;
    });
}

Status SimulatedDevice::setEventNotification(std::uint32_t mask) {
    return configure(Operation::SetEventNotification, Status::Ok, [&](LineState& l) { l.eventMask = mask; });
}

Status SimulatedDevice::setDtr(bool on) {
    return configure(Operation::SetDtr, Status::Ok, [&](LineState& l) { l.dtr = on; });
}

Status SimulatedDevice::setRts(bool on) {
    return configure(Operation::SetRts, Status::Ok, [&](LineState& l) { l.rts = on; });
}

Status SimulatedDevice::setTimeouts(std::uint32_t readMs, std::uint32_t writeMs) {
    return configure(Operation::SetTimeouts, Status::Ok, [&](LineState& l) {
        l.readTimeoutMs = readMs;
        l.writeTimeoutMs = writeMs;
    });
}

Status SimulatedDevice::setLatencyTimer(std::uint8_t ms) {
    return configure(Operation::SetLatencyTimer, checkLatency(ms), [&](LineState& l) { l.latencyMs = ms; });
}

Status SimulatedDevice::purge(std::uint32_t mask) {
    std::lock_guard lock(port_->mutex);
    if (const Status s = enter(Operation::Purge); !ok(s)) return s;
    if (mask & PurgeRx) {
        // What arrived before the purge is discarded too, as on the chip.
        port_->pump(clock_.now());
        port_->rx.clear();
    }
    // Writes reach the model at once, so there is never a transmit queue.
    return Status::Ok;
}

Status SimulatedDevice::getModemStatus(std::uint32_t& status) {
    std::lock_guard lock(port_->mutex);
    // Zeroed before enter, so a failing call leaves 0 rather than the caller's old value.
    status = 0;
    if (const Status s = enter(Operation::GetModemStatus); !ok(s)) return s;
    status = port_->modemStatus;
    return Status::Ok;
}

Status SimulatedDevice::getStatus(std::uint32_t& rxBytes, std::uint32_t& txBytes, std::uint32_t& events) {
    std::lock_guard lock(port_->mutex);
    // Only rxBytes is ever filled in; transmit and event counts stay zero.
    rxBytes = txBytes = events = 0;
    if (const Status s = enter(Operation::GetStatus); !ok(s)) return s;
    port_->pump(clock_.now());
    rxBytes = static_cast<std::uint32_t>(port_->rx.size());
    return Status::Ok;
}

Status SimulatedDevice::read(void* buffer, std::uint32_t count, std::uint32_t& got) {
    got = 0;
    std::unique_lock lock(port_->mutex);
    // The deadline is fixed once on entry from the read time-out. With a time-out of 0, the first
    // pass pumps once and returns whatever is queued.
    const auto deadline = clock_.now() + std::chrono::milliseconds(port_->line.readTimeoutMs);
    for (;;) {
        // enter runs on every pass, so an unplug or injected fault during the wait ends the read
        // with that status.
        if (const Status s = enter(Operation::Read); !ok(s)) return s;
        if (port_->model->readFails()) return Status::IoError;
        const auto now = clock_.now();
        port_->pump(now);
        // At the deadline the read returns Ok with fewer bytes than asked, possibly none.
        if (port_->rx.size() >= count || now >= deadline) break;
        // Sleep until the model's next output or the deadline; a host write
        // from another thread wakes the wait at once.
        const auto wakeAt = std::min(deadline, port_->model->nextOutputAt(now));
        // Example: with a 50 ms time-out and the model's next output 10 ms away, the wait lasts 10
        // ms. If the model reports a time at or before now, the 100 µs minimum keeps the loop from
        // spinning.
        clock_.waitFor(port_->changed, lock, std::max<Clock::Duration>(wakeAt - now, kMinimumWait));
    }
    // At most `count` bytes are taken from the front; the rest stay queued for the next read.
    got = static_cast<std::uint32_t>(std::min<std::size_t>(count, port_->rx.size()));
    std::memcpy(buffer, port_->rx.data(), got);
    port_->rx.erase(0, got);
    return Status::Ok;
}

Status SimulatedDevice::write(const void* buffer, std::uint32_t count, std::uint32_t& written) {
    std::lock_guard lock(port_->mutex);
    written = 0;
    if (const Status s = enter(Operation::Write); !ok(s)) return s;
    if (port_->model->writeFails()) return Status::IoError;
    const auto now = clock_.now();
    port_->pump(now);  // output due before these bytes comes first
    // The model may append replies straight to the receive queue.
    port_->model->receive(std::string_view(static_cast<const char*>(buffer), count), now, port_->rx);
    // The model takes every byte given, so a successful write always reports the full count.
    written = count;
    // Wakes reads sleeping in waitFor so they pump and see replies receive has just queued.
    port_->changed.notify_all();
    return Status::Ok;
}

Status SimulatedDevice::close() {
    std::lock_guard lock(port_->mutex);
    if (closed_) return Status::InvalidHandle;
    port_->record(Operation::Close);
    closed_ = true;
    // Clearing `open` lets the backend open a new device on this port; the queue is discarded
    // before the model ends its session.
    port_->open = false;
    port_->rx.clear();
    port_->model->onClose();
    return Status::Ok;
}

}  // namespace zm::device
